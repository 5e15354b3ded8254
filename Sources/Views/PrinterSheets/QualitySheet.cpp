/*
 * Edits one printer's speed and darkness: the constructor builds a load warning, a preset row, two
 * steppers and a note, then finishes the shared form. On first show, load asks the agent for the
 * printer's quality, clamps it into the steppers' ranges and refreshes the store's cached quality.
 * save sends both values through runSave and refreshes the store again after the reply. m_speed
 * and m_darkness are the one place the steppers, presets and reply write to, and updateView copies
 * them back into the steppers.
 */
#include "QualitySheet.h"

#include "AgentClient.h"
#include "AgentText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The stepper ranges; values read from the printer are clamped into them before they are shown.
constexpr int minSpeed = 1, maxSpeed = 14;
constexpr int minDarkness = 0, maxDarkness = 30;

QString speedCaption(qint64 speed) {
    return QString::number(speed) + QStringLiteral(" inches per second");
}
QString darknessCaption(qint64 darkness) {
    return QString::number(darkness) + QStringLiteral(" (0 = lightest, 30 = darkest)");
}

// Drops the cached quality and reads it again, for the printer rows' pill.
QCoro::Task<> refreshQuality(QPointer<DimsStore> store, QString uid) {
    if (!store)
        co_return;
    // A store destroyed meanwhile ends the refresh quietly; the entry is removed before the fetch.
    store->removeQuality(uid);
    co_await store->fetchQuality(uid);
}

} // namespace

QualitySheet::QualitySheet(DimsStore* store, PrinterDTO printer, QWidget* parent)
    : PrinterSettingsSheet(store, std::move(printer), parent, 460, QStringLiteral("Print quality"),
                           QStringLiteral("Reading current settings from the printer…"),
                           QStringLiteral("Saved on the printer")) {
    setObjectName(QStringLiteral("qualitySheet"));

    m_loadErrorRow = SheetParts::iconLine(
        QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("Couldn't read the printer's current settings — the values shown are defaults. "
                       "You can still save new values."),
        Tk::Color::Orange);
    m_loadErrorRow->setObjectName(QStringLiteral("loadErrorLabel"));
    // Index 0 of the editing layout lies above the controls layout the base added, so the warning
    // shows at the top of the form.
    editing()->insertWidget(0, m_loadErrorRow);

    addPresetRow();
    // Both stepper rows use title width 90, as the preset row does, so the three titles line up.
    m_speedStepper =
        addStepper(QStringLiteral("Speed"), 90, "speedStepper", minSpeed, maxSpeed, &m_speed, speedCaption);
    m_darknessStepper = addStepper(QStringLiteral("Darkness"), 90, "darknessStepper", minDarkness,
                                   maxDarkness, &m_darkness, darknessCaption);

    QLabel* note =
        Tk::label(QStringLiteral("Higher darkness means crisper print but wears the printhead out "
                                 "faster. Faster speeds usually need a higher darkness to look right."),
                  Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
    note->setWordWrap(true);
    controls()->addWidget(note);

    // finishForm must come before updateView, which uses the save button and the lines finishForm
    // creates.
    finishForm();
    updateView();
}

void QualitySheet::addPresetRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(
        SheetParts::rowTitle(QStringLiteral("Presets"), 90, Tk::TextStyle::Caption, Tk::Color::Secondary));
    for (const Preset& preset : presets()) {
        auto* button = new QPushButton(preset.label);
        button->setObjectName(QStringLiteral("preset_") + preset.label);
        button->setAutoDefault(false);
        Tk::applyFont(button, Tk::TextStyle::Footnote); // the small control size
        // Small buttons need not be as wide as the style's full-size ones: the row fits the sheet.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(preset.label) + 16);
        button->setToolTip(QStringLiteral("Sets speed to %1 inches per second, darkness to %2")
                               .arg(preset.speed)
                               .arg(preset.darkness));
        // Copied out of the preset so the lambda keeps plain values, not a reference into the
        // presets list.
        const qint64 speed = preset.speed, darkness = preset.darkness;
        // Only the steppers change: nothing is sent, and the save state stays as it is.
        connect(button, &QPushButton::clicked, this, [this, speed, darkness] {
            m_speed = speed;
            m_darkness = darkness;
            // For example, a preset of speed 4 and darkness 25 sets both fields and shows them at
            // once; only Save sends them.
            updateView();
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    controls()->addLayout(row);
}

// If the read fails, the steppers keep the starting values 6 and 10.
QCoro::Task<> QualitySheet::load() {
    QPointer<QualitySheet> self(this);
    m_loading = true;
    updateView();
    const QString uid = m_printer.uid;
    const auto read = co_await SheetParts::attempt(AgentClient::shared().get<QualityResponse>(
        QStringLiteral("/__printers/") + uid + QStringLiteral("/quality")));
    // The sheet may have closed while the request ran; the guarded pointer is then null and no
    // member is touched.
    if (!self)
        co_return;
    if (!read.value) {
        m_loadError = read.error; // speed and darkness keep their starting values; the store is not touched
    } else {
        // Clamped for the steppers: a printer reporting speed 20 and darkness -3 shows 14 and 0.
        m_speed = std::clamp<qint64>(read.value->speed, minSpeed, maxSpeed);
        m_darkness = std::clamp<qint64>(read.value->darkness, minDarkness, maxDarkness);
        // Sets the steppers while the form is still hidden, since m_loading stays true until the
        // store refresh ends.
        updateView();
        // The rows' pill reads the store, which keeps the printer's own values, unclamped.
        if (m_store) {
            m_store->removeQuality(uid);
            co_await m_store->fetchQuality(uid);
            if (!self)
                co_return;
        }
        // Cleared only after a successful read and store refresh; a failed read leaves it set so
        // the warning row shows.
        m_loadError.reset();
    }
    // Reached on both outcomes, so the form opens with either the read values or the starting ones
    // plus the warning.
    m_loading = false;
    updateView();
}

QCoro::Task<> QualitySheet::save() {
    // Copied so that the refresh lambda needs nothing from the sheet, since runSave runs it even
    // after the sheet has closed.
    const QPointer<DimsStore> store = m_store;
    const QString uid = m_printer.uid;
    return runSave<QualityResponse>(
        AgentClient::shared().setQuality(uid, m_speed, m_darkness),
        [this](const QualityResponse& reply) {
            m_speed = reply.speed; // as the printer answered, unclamped
            m_darkness = reply.darkness;
        },
        [store, uid] { return refreshQuality(store, uid); });
}

void QualitySheet::updateView() {
    PrinterSettingsSheet::updateView();
    m_loadErrorRow->setVisible(m_loadError.has_value());
    m_loadErrorRow->setToolTip(Tk::plainToolTip(shownText(m_loadError.value_or(QString()))));
    // Runs on every state change, so after a save the printer's unclamped reply values appear here
    // as given.
    m_speedStepper->showValue(m_speed);
    m_darknessStepper->showValue(m_darkness);
}
