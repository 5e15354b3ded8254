#include "OffsetSheet.h"

#include "AgentClient.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int minDots = -200, maxDots = 200;

// "<n> dots <direction> (about <mm> mm)" at 8 dots per millimetre, whatever the printer's resolution.
// The millimetres are rounded as printf's "%.1f" rounds the exact value, in integers so that no locale,
// no binary fraction and no magnitude up to 2^63 can change the text: a whole number of eighths of a
// millimetre has its tenths from this table, ties (2/8 and 6/8) going to the even digit.
QString describe(qint64 dots, const QString& zero, const QString& positive, const QString& negative) {
    if (dots == 0)
        return zero;
    const quint64 magnitude = dots < 0 ? 0 - quint64(dots) : quint64(dots);
    static constexpr char tenthsOfEighths[8] = {'0', '1', '2', '4', '5', '6', '8', '9'};
    const QString mm =
        QString::number(magnitude / 8) + QLatin1Char('.') + QLatin1Char(tenthsOfEighths[magnitude % 8]);
    return QStringLiteral("%1 dots %2 (about %3 mm)")
        .arg(QString::number(magnitude), dots > 0 ? positive : negative, mm);
}

// Removes the cached offset and reads it again. A fetch already under way may have read the offset
// before the save, and the store skips a second fetch of the same printer: wait for that one to end
// (whatever it got), drop what it stored, then read again, so that the cache holds what the printer
// has now.
QCoro::Task<> refreshOffset(QPointer<DimsStore> store, QString uid) {
    if (!store)
        co_return;
    store->removeOffset(uid);
    co_await store->untilFetchEnded(uid);
    if (!store)
        co_return;
    store->removeOffset(uid);
    co_await store->fetch(uid);
}

} // namespace

QString OffsetSheet::xDescription(qint64 dots) {
    return describe(dots, QStringLiteral("0 — centred"), QStringLiteral("right"), QStringLiteral("left"));
}

QString OffsetSheet::yDescription(qint64 dots) {
    return describe(dots, QStringLiteral("0 — no change"), QStringLiteral("down"), QStringLiteral("up"));
}

OffsetSheet::OffsetSheet(DimsStore* store, PrinterDTO printer, QWidget* parent)
    : PrinterSettingsSheet(store, std::move(printer), parent, 460, QStringLiteral("Print offset"),
                           QStringLiteral("Loading…"), QStringLiteral("Saved")) {
    setObjectName(QStringLiteral("offsetSheet"));

    m_xStepper =
        addStepper(QStringLiteral("Side-to-side"), 110, "xStepper", minDots, maxDots, &m_xDots, xDescription);
    m_yStepper =
        addStepper(QStringLiteral("Up/down"), 110, "yStepper", minDots, maxDots, &m_yDots, yDescription);
    QLabel* help =
        Tk::label(QStringLiteral(
                      "Use these if your prints are landing in the wrong place on the label. Positive "
                      "side-to-side shifts the print to the right; positive up/down shifts the print down. 8 "
                      "dots is roughly 1 mm. Saved on this Mac for this printer only."),
                  Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
    help->setWordWrap(true);
    controls()->addWidget(help);

    m_loadErrorLabel = SheetParts::errorLine(QStringLiteral("loadError"), Tk::TextStyle::Body);
    body()->addWidget(m_loadErrorLabel);

    m_reset = new QPushButton(QStringLiteral("Reset to 0,0"));
    m_reset->setObjectName(QStringLiteral("resetButton"));
    m_reset->setAutoDefault(false);
    QPalette destructive = m_reset->palette(); // the destructive role: a red title
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) // dimmed while disabled
        destructive.setColor(group, QPalette::ButtonText, Tk::color(Tk::Color::Red));
    m_reset->setPalette(destructive);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_xDots = 0;
        m_yDots = 0;
        updateView();
    });
    footer()->insertWidget(0, m_reset); // leading; the footer's own spacer follows
    finishForm();
    updateView();
}

QCoro::Task<> OffsetSheet::load() {
    QPointer<OffsetSheet> self(this);
    m_loading = true;
    updateView();
    const auto read = co_await SheetParts::attempt(AgentClient::shared().getOffset(m_printer.uid));
    if (!self)
        co_return;
    if (read.value) {
        // Taken as read, even outside the steppers' range: Save sends it back unchanged.
        m_xDots = read.value->xDots;
        m_yDots = read.value->yDots;
        m_loadError.reset();
    } else {
        m_loadError = read.error;
    }
    m_loading = false;
    updateView();
}

QCoro::Task<> OffsetSheet::save() {
    const QPointer<DimsStore> store = m_store;
    const QString uid = m_printer.uid;
    return runSave<OffsetResponse>(
        AgentClient::shared().setOffset(uid, m_xDots, m_yDots),
        [this](const OffsetResponse& reply) {
            m_xDots = reply.xDots;
            m_yDots = reply.yDots;
        },
        [store, uid] { return refreshOffset(store, uid); });
}

void OffsetSheet::updateView() {
    PrinterSettingsSheet::updateView();
    const bool readFailed = !m_loading && m_loadError.has_value();
    editingArea()->setVisible(!m_loading && !readFailed);
    SheetParts::showError(m_loadErrorLabel, readFailed ? m_loadError : std::nullopt);
    m_xStepper->showValue(m_xDots);
    m_yStepper->showValue(m_yDots);
    m_reset->setEnabled(!m_loading && !m_saving);
    // After a failed read the printer's real offset is unknown and the steppers are hidden: saving
    // would overwrite it with values the user never saw.
    saveButton()->setEnabled(!m_loading && !m_saving && !readFailed);
}
