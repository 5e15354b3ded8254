/*
 * Builds a printer row's widgets once and updates them from PrinterRowValues. The constructor
 * stacks a hidden separator above a body made of an info block and a button line. bind compares
 * the new values with the last ones and calls only the show methods whose inputs changed, all of
 * them on the first bind. Clicks emit signals carrying the printer or uid from the values last
 * bound, so a row rebound to another printer reports the new one. The setText and setColor helpers
 * skip values already shown, so a repeated bind leaves unchanged labels untouched.
 */
#include "PrinterListRow.h"

#include "AgentText.h"
#include "ButtonLineLayout.h"
#include "Connection.h"
#include "PrintersView.h"
#include "QualityPresets.h"
#include "Style.h"
#include "Symbols.h"
#include "TextLabels.h"
#include "Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The calibration message takes at most this many lines at the end of the button line.
constexpr int flashLines = 2;

// Sets the object name and hands the widget back, so a widget can be made, named and stored in one
// expression.
template <class L> L* named(L* l, const char* name) {
    l->setObjectName(QLatin1String(name));
    return l;
}

QHBoxLayout* hstack(QWidget* host, int spacing) {
    auto* l = new QHBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

void setText(QLabel* l, const QString& text) {
    if (l->text() != text)
        l->setText(text);
}

// The check reads WindowText, so the colour is applied only when that role does not already hold
// it.
void setColor(QWidget* w, const QColor& c) {
    if (w->palette().color(QPalette::WindowText) != c)
        Tk::applyColor(w, c);
}

} // namespace

QString PrinterListRow::offsetText(const OffsetResponse& offset, const DimsResponse* dims) {
    // A missing dims record passes a dpi of 0 to offsetLine.
    return offsetLine(offset.xDots, offset.yDots, dims ? dims->dpi : 0);
}

QString PrinterListRow::qualityText(const QualityResponse& quality) {
    return qualityLine(quality.speed, quality.darkness);
}

PrinterListRow::PrinterListRow(QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    // Hidden until a bind with separator set, so a row shown before any bind has no line above it.
    separator->hide();
    m_separator = separator;
    outer->addWidget(m_separator);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 6, 0, 6);
    body->setSpacing(8);
    body->addWidget(buildInfo());
    body->addWidget(buildButtons());
    outer->addLayout(body);
}

QWidget* PrinterListRow::buildInfo() {
    auto* info = new QWidget;
    auto* line = hstack(info, 12);
    line->setAlignment(Qt::AlignTop);

    m_icon = Tk::symbolLabel(QString(), Tk::color(Tk::Color::Accent), 22);
    m_icon->setObjectName(QStringLiteral("connectionIcon"));
    // The fixed 28-by-28 frame keeps the text column at the same horizontal position whatever
    // symbol is set; showIdentity sets it again after each setSymbol.
    m_icon->setFixedSize(28, 28);
    m_icon->setAlignment(Qt::AlignCenter);
    line->addWidget(m_icon, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    line->addLayout(text, 1);

    auto* nameLine = new QWidget;
    auto* nameRow = hstack(nameLine, 8);
    m_name = named(Tk::elidedLabel(QString(), Tk::TextStyle::Headline), "nameLabel");
    nameRow->addWidget(m_name);
    m_qualityPill = named(new Tk::Pill(QString(), QColor()), "qualityPill");
    m_qualityPill->setTagShape(4);
    m_qualityPill->hide();
    nameRow->addWidget(m_qualityPill);
    nameRow->addStretch();
    text->addWidget(nameLine);

    m_statusLine = new QWidget;
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    auto* statusRow = hstack(m_statusLine, 6);
    m_statusIcon = Tk::symbolLabel(QString(), QColor(), 14);
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    m_statusSummary = named(Tk::wrapLabel(QString(), Tk::TextStyle::Footnote), "statusSummary");
    statusRow->addWidget(m_statusSummary, 1);
    m_statusLine->hide();
    text->addWidget(m_statusLine);

    m_checkingLine = new Tk::ProgressRow(QStringLiteral("Checking status…"), Tk::TextStyle::Footnote,
                                         Tk::Color::Secondary, 12);
    m_checkingLine->setObjectName(QStringLiteral("checkingStatus"));
    m_checkingLine->hide();
    text->addWidget(m_checkingLine);

    auto* badgeLine = new QWidget;
    auto* badgeRow = hstack(badgeLine, 12);
    m_badge = named(new Tk::Pill(QString(), QColor()), "connectionBadge");
    m_badge->setTagShape(4);
    badgeRow->addWidget(m_badge);
    m_maker =
        named(Tk::elidedLabel(QString(), Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary),
              "manufacturerLabel");
    m_maker->hide();
    badgeRow->addWidget(m_maker);
    badgeRow->addStretch();
    text->addWidget(badgeLine);

    m_uid = named(Tk::wrapLabel(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary),
                  "uidLabel");
    m_uid->setFont(Tk::font(Tk::TextStyle::Caption, Tk::Weight::Regular, true));
    Tk::makeSelectable(m_uid);
    text->addWidget(m_uid);

    auto* dimsLine = new QWidget;
    auto* dimsRow = hstack(dimsLine, 6);
    m_dims = named(Tk::wrapLabel(QString(), Tk::TextStyle::Caption), "dimsLabel");
    m_dims->setPrefersOneLine(true);
    dimsRow->addWidget(m_dims);
    auto* reread = new QToolButton;
    reread->setObjectName(QStringLiteral("rereadButton"));
    reread->setIcon(Tk::symbol(QStringLiteral("arrow.clockwise")));
    reread->setIconSize(QSize(12, 12));
    reread->setAutoRaise(true);
    reread->setToolTip(QStringLiteral("Re-read the label size from this printer"));
    // The lambda reads m_values when clicked, not when connected, so the signal names the printer
    // bound most recently.
    connect(reread, &QToolButton::clicked, this, [this] { emit rereadRequested(m_values.printer.uid); });
    dimsRow->addWidget(reread, 0, Qt::AlignTop);
    dimsRow->addStretch();
    text->addWidget(dimsLine);

    m_offset = named(Tk::wrapLabel(QString(), Tk::TextStyle::Caption), "offsetLabel");
    m_offset->hide();
    text->addWidget(m_offset);
    m_quality =
        named(Tk::wrapLabel(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary),
              "qualityLabel");
    m_quality->hide();
    text->addWidget(m_quality);
    return info;
}

QWidget* PrinterListRow::buildButtons() {
    auto* buttons = new QWidget;
    auto* row = hstack(buttons, 8);
    // 40 is the icon's 28-point frame plus the 12-point spacing of the info line, so the buttons
    // start under the text column; setMessageInset(40) below puts a message on its own line there
    // too.
    row->setContentsMargins(40, 0, 0, 0);

    const auto add = [&](const QString& text, const char* name, auto signal) {
        auto* b = new Tk::BusyButton(text);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // signal is a pointer to a member signal; this->*signal emits it with the row's printer at
        // click time.
        connect(b, &QPushButton::clicked, this, [this, signal] { emit(this->*signal)(m_values.printer); });
        row->addWidget(b);
        return b;
    };
    add(QStringLiteral("Diagnostics…"), "diagnosticsButton", &PrinterListRow::diagnosticsRequested);
    add(QStringLiteral("Quality…"), "qualityButton", &PrinterListRow::qualityRequested);
    add(QStringLiteral("Offset…"), "offsetButton", &PrinterListRow::offsetRequested);
    m_calibrate = add(QStringLiteral("Calibrate"), "calibrateButton", &PrinterListRow::calibrateRequested);
    m_calibrate->setToolTip(QStringLiteral(
        "Calibrate the printer. It will feed a few blank labels so it can learn the label size and gap."));
    // While this printer calibrates the label is a spinner and "Calibrating…".
    m_calibrate->setBusyText(QStringLiteral("Calibrating…"));
    m_calibrate->busyIndicator()->label()->setObjectName(QStringLiteral("calibrateLabel"));

    m_remove = new QToolButton;
    m_remove->setObjectName(QStringLiteral("removeButton"));
    m_remove->setAutoRaise(true);
    m_remove->setIcon(Tk::symbol(QStringLiteral("minus.circle"), Tk::color(Tk::Color::Red)));
    m_remove->setToolTip(QStringLiteral("Remove this network printer from your list"));
    m_remove->hide();
    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_values.printer); });
    row->addWidget(m_remove);

    m_flash = named(Tk::wrapLabel(QString(), Tk::TextStyle::Footnote), "calibrateFlash");
    m_flash->setMaximumLineCount(flashLines);
    m_flash->setPrefersOneLine(true);
    m_flash->hide();
    auto* line = new QWidget;
    // The layout is installed on line and holds both the button strip and m_flash; with flashLines
    // at 2 and a preference for one line, the message wraps to at most two lines, beside or under
    // the buttons.
    auto* layout = new ButtonLineLayout(buttons, m_flash, line);
    layout->setSpacing(8);
    layout->setMessageInset(40);
    return line;
}

void PrinterListRow::bind(const PrinterRowValues& values) {
    const bool first = !m_bound;
    m_bound = true;
    // The first bind has nothing to compare with, so every part is shown; later binds touch a part
    // only when one of its inputs differs.
    if (first || values.printer != m_values.printer) {
        showIdentity(values.printer);
        // The object name carries the uid, so the row can be found by the printer it shows.
        setObjectName(QStringLiteral("printerRow:") + values.printer.uid);
    }
    if (first || values.separator != m_values.separator)
        Tk::setShown(m_separator, values.separator);
    if (first || values.status != m_values.status || values.loading != m_values.loading)
        showStatus(values);
    if (first || values.dims != m_values.dims || values.offset != m_values.offset ||
        values.quality != m_values.quality)
        showSettings(values);
    if (first || values.calibrating != m_values.calibrating ||
        values.calibrateEnabled != m_values.calibrateEnabled || values.flash != m_values.flash)
        showCalibration(values);
    // Stored only after all comparisons, because each of them reads the previously shown values.
    m_values = values;
}

void PrinterListRow::showIdentity(const PrinterDTO& printer) {
    const QString& connection = printer.connection;
    Tk::setSymbol(m_icon, connectionSymbol(connection), Tk::color(Tk::Color::Accent), 22);
    m_icon->setFixedSize(28, 28); // the symbol centred in its frame
    setText(m_name, shownText(printer.name));
    setText(m_badge, shownText(connection).toUpper());
    m_badge->setTint(Tk::color(connectionColor(connection)));
    const QString maker = shownText(printer.manufacturer.value_or(QString()));
    setText(m_maker, maker);
    Tk::setShown(m_maker, !maker.isEmpty());
    setText(m_uid, shownText(printer.uid));
    // Only rows whose connection is exactly "network" offer removal.
    Tk::setShown(m_remove, connection == QLatin1String("network"));
}

void PrinterListRow::showStatus(const PrinterRowValues& v) {
    Tk::setShown(m_statusLine, v.status.has_value());
    // With no status the checking line shows only while a load runs; with a status it is hidden
    // and the status line shown, so at most one of the two is visible.
    Tk::setShown(m_checkingLine, !v.status && v.loading);
    if (!v.status)
        return;
    const QString symbol = PrintersView::statusIcon(v.status->state);
    const QColor tint = Tk::color(PrintersView::statusColor(v.status->state));
    // Symbol and tint are reapplied only when either differs from what the icon's "symbol"
    // property and the summary's palette already hold.
    if (m_statusIcon->property("symbol").toString() != symbol ||
        m_statusSummary->palette().color(QPalette::WindowText) != tint) {
        Tk::setSymbol(m_statusIcon, symbol, tint, 14);
        setColor(m_statusSummary, tint);
    }
    setText(m_statusSummary, shownText(v.status->summary));
}

void PrinterListRow::showSettings(const PrinterRowValues& v) {
    const DimsResponse* dims = v.dims ? &*v.dims : nullptr;
    if (!dims) {
        setText(m_dims, QStringLiteral("Reading printer info…"));
        setColor(m_dims, Tk::color(Tk::Color::Tertiary));
    } else if (dims->dpi <= 0 && dims->headWidthDots <= 0 && dims->labelLengthDots <= 0) {
        setText(m_dims, QStringLiteral("Label size unknown — try Calibrate, or click the refresh icon ↻"));
        setColor(m_dims, Tk::color(Tk::Color::Tertiary));
    } else {
        setText(m_dims, PrintersView::dimsDescription(*dims));
        setColor(m_dims, Tk::color(Tk::Color::Secondary));
    }

    Tk::setShown(m_offset, v.offset.has_value());
    if (v.offset) {
        setText(m_offset, offsetText(*v.offset, dims));
        // A zero offset on both axes is shown in the tertiary colour, a non-zero one in secondary.
        const bool centred = v.offset->xDots == 0 && v.offset->yDots == 0;
        setColor(m_offset, Tk::color(centred ? Tk::Color::Tertiary : Tk::Color::Secondary));
    }

    Tk::setShown(m_quality, v.quality.has_value());
    if (v.quality)
        setText(m_quality, qualityText(*v.quality));
    // The pill appears only when speed and darkness match a preset; a quality with no match shows
    // its line but no pill.
    const std::optional<QString> preset =
        v.quality ? matchingPreset(v.quality->speed, v.quality->darkness) : std::nullopt;
    Tk::setShown(m_qualityPill, preset.has_value());
    if (preset) {
        setText(m_qualityPill, *preset + QStringLiteral(" preset"));
        m_qualityPill->setTint(Tk::color(presetColor(*preset)));
    }
}

void PrinterListRow::showCalibration(const PrinterRowValues& v) {
    m_calibrate->setEnabled(v.calibrateEnabled);
    // Enablement and busy state are separate: calibrateEnabled is false while any printer on the
    // screen calibrates, calibrating is true only for this printer.
    m_calibrate->setBusy(v.calibrating);

    Tk::setShown(m_flash, v.flash.has_value());
    if (v.flash) {
        setText(m_flash, shownText(v.flash->message));
        // Green for a success message, red for a failure.
        setColor(m_flash, Tk::color(v.flash->ok ? Tk::Color::Green : Tk::Color::Red));
    }
}
