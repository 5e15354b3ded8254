#include "PrinterListRow.h"

#include "PrintersView.h"
#include "QualityPresets.h"
#include "Style.h"
#include "Symbols.h"
#include "Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qint64 fallbackDpi = 203;

Tk::Color badgeColor(const QString& connection) {
    if (connection == QLatin1String("network"))
        return Tk::Color::Purple;
    if (connection == QLatin1String("bluetooth"))
        return Tk::Color::Indigo;
    return Tk::Color::Blue;
}

QLabel* named(QLabel* l, const char* name) {
    l->setObjectName(QLatin1String(name));
    return l;
}

QHBoxLayout* hstack(QWidget* host, int spacing) {
    auto* l = new QHBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

void setShown(QWidget* w, bool shown) {
    if (w->isHidden() == shown)
        w->setVisible(shown);
}

} // namespace

QString PrinterListRow::connectionSymbol(const QString& connection) {
    if (connection == QLatin1String("network"))
        return QStringLiteral("network");
    if (connection == QLatin1String("bluetooth"))
        return QStringLiteral("dot.radiowaves.left.and.right");
    return QStringLiteral("cable.connector");
}

QString PrinterListRow::offsetText(const OffsetResponse& offset, const DimsResponse* dims) {
    if (offset.xDots == 0 && offset.yDots == 0)
        return QStringLiteral("Print position: centred (no shift)");
    const qint64 dpi = dims && dims->dpi > 0 ? dims->dpi : fallbackDpi;
    return QStringLiteral("Print shifted: ") + formatOffset(offset.xDots, dpi, OffsetAxis::x) +
           QStringLiteral(" · ") + formatOffset(offset.yDots, dpi, OffsetAxis::y);
}

QString PrinterListRow::qualityText(const QualityResponse& quality) {
    return QStringLiteral("Print quality: Speed %1 ips · Darkness %2")
        .arg(quality.speed)
        .arg(quality.darkness);
}

PrinterListRow::PrinterListRow(PrintersView* view, PrinterDTO printer)
    : m_view(view)
    , m_printer(std::move(printer)) {
    setObjectName(QStringLiteral("printerRow:") + m_printer.uid);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_separator = new QFrame;
    static_cast<QFrame*>(m_separator)->setFrameShape(QFrame::HLine);
    static_cast<QFrame*>(m_separator)->setFrameShadow(QFrame::Sunken);
    outer->addWidget(m_separator);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 6, 0, 6);
    body->setSpacing(8);
    body->addWidget(buildInfo());
    body->addWidget(buildButtons());
    outer->addLayout(body);
    refreshIdentity();
}

QWidget* PrinterListRow::buildInfo() {
    auto* info = new QWidget;
    auto* line = hstack(info, 12);
    line->setAlignment(Qt::AlignTop);

    m_icon = Tk::symbolLabel(QString(), Tk::color(Tk::Color::Accent), 22);
    m_icon->setObjectName(QStringLiteral("connectionIcon"));
    m_icon->setFixedSize(28, 28);
    m_icon->setAlignment(Qt::AlignCenter);
    line->addWidget(m_icon, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    line->addLayout(text, 1);

    auto* nameLine = new QWidget;
    auto* nameRow = hstack(nameLine, 8);
    m_name = named(Tk::label(QString(), Tk::TextStyle::Headline), "nameLabel");
    nameRow->addWidget(m_name);
    m_qualityPill = new Tk::Pill(QString(), QColor());
    m_qualityPill->setObjectName(QStringLiteral("qualityPill"));
    m_qualityPill->setTagShape(4);
    nameRow->addWidget(m_qualityPill);
    nameRow->addStretch();
    text->addWidget(nameLine);

    m_statusLine = new QWidget;
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    auto* statusRow = hstack(m_statusLine, 6);
    m_statusIcon = Tk::symbolLabel(QString(), QColor(), 14);
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    statusRow->addWidget(m_statusIcon);
    m_statusSummary = named(Tk::label(QString(), Tk::TextStyle::Footnote), "statusSummary");
    m_statusSummary->setWordWrap(true);
    statusRow->addWidget(m_statusSummary, 1);
    text->addWidget(m_statusLine);

    m_checkingLine = new QWidget;
    m_checkingLine->setObjectName(QStringLiteral("checkingStatus"));
    auto* checkingRow = hstack(m_checkingLine, 6);
    checkingRow->addWidget(new Tk::Spinner(nullptr, 12));
    checkingRow->addWidget(Tk::label(QStringLiteral("Checking status…"), Tk::TextStyle::Footnote,
                                     Tk::Weight::Regular, Tk::Color::Secondary));
    checkingRow->addStretch();
    text->addWidget(m_checkingLine);

    auto* badgeLine = new QWidget;
    auto* badgeRow = hstack(badgeLine, 12);
    m_badge = new Tk::Pill(QString(), QColor());
    m_badge->setObjectName(QStringLiteral("connectionBadge"));
    m_badge->setTagShape(4);
    badgeRow->addWidget(m_badge);
    m_maker = named(Tk::label(QString(), Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary),
                    "manufacturerLabel");
    badgeRow->addWidget(m_maker);
    badgeRow->addStretch();
    text->addWidget(badgeLine);

    m_uid = named(Tk::label(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary),
                  "uidLabel");
    m_uid->setFont(Tk::font(Tk::TextStyle::Caption, Tk::Weight::Regular, true));
    Tk::makeSelectable(m_uid);
    text->addWidget(m_uid);

    auto* dimsLine = new QWidget;
    auto* dimsRow = hstack(dimsLine, 6);
    m_dims = named(Tk::label(QString(), Tk::TextStyle::Caption), "dimsLabel");
    dimsRow->addWidget(m_dims);
    auto* reread = new QToolButton;
    reread->setObjectName(QStringLiteral("rereadButton"));
    reread->setIcon(Tk::symbol(QStringLiteral("arrow.clockwise")));
    reread->setIconSize(QSize(12, 12));
    reread->setAutoRaise(true);
    reread->setToolTip(QStringLiteral("Re-read the label size from this printer"));
    connect(reread, &QToolButton::clicked, this, [this] { m_view->rereadDims(m_printer.uid); });
    dimsRow->addWidget(reread);
    dimsRow->addStretch();
    text->addWidget(dimsLine);

    m_offset = named(Tk::label(QString(), Tk::TextStyle::Caption), "offsetLabel");
    text->addWidget(m_offset);
    m_quality = named(Tk::label(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary),
                      "qualityLabel");
    text->addWidget(m_quality);
    return info;
}

QWidget* PrinterListRow::buildButtons() {
    auto* buttons = new QWidget;
    auto* row = hstack(buttons, 8);
    row->setContentsMargins(40, 0, 0, 0);

    const auto add = [&](const QString& text, const char* name, auto action) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        row->addWidget(b);
        return b;
    };
    add(QStringLiteral("Diagnostics…"), "diagnosticsButton",
        [this] { m_view->setDiagnosticsTarget(m_printer); });
    add(QStringLiteral("Quality…"), "qualityButton", [this] { m_view->setQualityTarget(m_printer); });
    add(QStringLiteral("Offset…"), "offsetButton", [this] { m_view->setOffsetTarget(m_printer); });
    m_calibrate =
        add(QStringLiteral("Calibrate"), "calibrateButton", [this] { m_view->runCalibrate(m_printer); });
    m_calibrate->setToolTip(QStringLiteral(
        "Calibrate the printer. It will feed a few blank labels so it can learn the label size and gap."));
    // While this printer calibrates the label is a spinner and "Calibrating…", laid over the button.
    m_calibrateBusy = new QWidget;
    m_calibrateBusy->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* overlay = hstack(m_calibrate, 0);
    overlay->addWidget(m_calibrateBusy, 0, Qt::AlignCenter);
    auto* busyRow = hstack(m_calibrateBusy, 4);
    busyRow->addWidget(new Tk::Spinner(nullptr, 12));
    m_calibrateLabel = named(Tk::label(QStringLiteral("Calibrating…")), "calibrateLabel");
    busyRow->addWidget(m_calibrateLabel);
    m_calibrateBusy->hide();

    m_remove = new QToolButton;
    m_remove->setObjectName(QStringLiteral("removeButton"));
    m_remove->setAutoRaise(true);
    m_remove->setIcon(Tk::symbol(QStringLiteral("minus.circle"), Tk::color(Tk::Color::Red)));
    m_remove->setToolTip(QStringLiteral("Remove this network printer from your list"));
    connect(m_remove, &QToolButton::clicked, this, [this] { m_view->setPendingRemove(m_printer); });
    row->addWidget(m_remove);

    row->addStretch();
    m_flash = named(Tk::label(QString(), Tk::TextStyle::Footnote), "calibrateFlash");
    m_flash->setWordWrap(true);
    m_flash->setMaximumHeight(m_flash->fontMetrics().lineSpacing() * 2);
    m_flash->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_flash, 1);
    return buttons;
}

void PrinterListRow::setPrinter(const PrinterDTO& printer) {
    if (printer == m_printer)
        return;
    m_printer = printer;
    refreshIdentity();
}

void PrinterListRow::setSeparatorVisible(bool visible) {
    setShown(m_separator, visible);
}

void PrinterListRow::refreshIdentity() {
    const QString& connection = m_printer.connection;
    Tk::setSymbol(m_icon, connectionSymbol(connection), Tk::color(Tk::Color::Accent), 22);
    m_name->setText(m_printer.name);
    m_badge->setText(connection.toUpper());
    m_badge->setTint(Tk::color(badgeColor(connection)));
    const QString maker = m_printer.manufacturer.value_or(QString());
    m_maker->setText(maker);
    setShown(m_maker, !maker.isEmpty());
    m_uid->setText(m_printer.uid);
    setShown(m_remove, connection == QLatin1String("network"));
}

void PrinterListRow::refresh() {
    refreshStatus();
    refreshSettings();
    refreshButtons();
}

void PrinterListRow::refreshStatus() {
    const auto& statuses = m_view->statusByUID();
    const auto it = statuses.constFind(m_printer.uid);
    const bool known = it != statuses.cend();
    setShown(m_statusLine, known);
    setShown(m_checkingLine, !known && m_view->loading());
    if (!known)
        return;
    const QString symbol = PrintersView::statusIcon(it->state);
    const QColor tint = Tk::color(PrintersView::statusColor(it->state));
    if (symbol != m_statusSymbol || m_statusSummary->palette().color(QPalette::WindowText) != tint) {
        m_statusSymbol = symbol;
        Tk::setSymbol(m_statusIcon, symbol, tint, 14);
        Tk::applyColor(m_statusSummary, tint);
    }
    m_statusSummary->setText(it->summary);
}

void PrinterListRow::refreshSettings() {
    DimsStore* store = m_view->dimsStore();
    const QString& uid = m_printer.uid;
    const DimsResponse* dims = nullptr;
    const OffsetResponse* offset = nullptr;
    const QualityResponse* quality = nullptr;
    if (store) {
        auto d = store->byUID().constFind(uid);
        dims = d != store->byUID().cend() ? &*d : nullptr;
        auto o = store->offsetByUID().constFind(uid);
        offset = o != store->offsetByUID().cend() ? &*o : nullptr;
        auto q = store->qualityByUID().constFind(uid);
        quality = q != store->qualityByUID().cend() ? &*q : nullptr;
    }

    if (!dims) {
        m_dims->setText(QStringLiteral("Reading printer info…"));
        Tk::applyColor(m_dims, Tk::Color::Tertiary);
    } else if (dims->dpi <= 0 && dims->headWidthDots <= 0 && dims->labelLengthDots <= 0) {
        m_dims->setText(QStringLiteral("Label size unknown — try Calibrate, or click the refresh icon ↻"));
        Tk::applyColor(m_dims, Tk::Color::Tertiary);
    } else {
        m_dims->setText(PrintersView::dimsDescription(*dims));
        Tk::applyColor(m_dims, Tk::Color::Secondary);
    }

    setShown(m_offset, offset != nullptr);
    if (offset) {
        m_offset->setText(offsetText(*offset, dims));
        const bool centred = offset->xDots == 0 && offset->yDots == 0;
        Tk::applyColor(m_offset, centred ? Tk::Color::Tertiary : Tk::Color::Secondary);
    }

    setShown(m_quality, quality != nullptr);
    const std::optional<QString> preset =
        quality ? matchingPreset(quality->speed, quality->darkness) : std::nullopt;
    setShown(m_qualityPill, preset.has_value());
    if (quality)
        m_quality->setText(qualityText(*quality));
    if (preset) {
        m_qualityPill->setText(*preset + QStringLiteral(" preset"));
        m_qualityPill->setTint(Tk::color(presetColor(*preset)));
    }
}

void PrinterListRow::refreshButtons() {
    const auto& calibrating = m_view->calibrating();
    const bool mine = calibrating && *calibrating == m_printer.uid;
    m_calibrate->setEnabled(!calibrating.has_value());
    if (mine == m_calibrateBusy->isHidden()) {
        if (mine) {
            // The button keeps its frame and shows the spinner and "Calibrating…" instead of its text.
            m_calibrate->setText(QString());
            m_calibrate->setMinimumWidth(m_calibrateBusy->sizeHint().width() + 20);
            m_calibrateBusy->show();
        } else {
            m_calibrateBusy->hide();
            m_calibrate->setMinimumWidth(0);
            m_calibrate->setText(QStringLiteral("Calibrate"));
        }
    }

    const auto& flash = m_view->calibrateFlash();
    const bool flashHere = flash && flash->uid == m_printer.uid;
    setShown(m_flash, flashHere);
    if (flashHere) {
        m_flash->setText(flash->message);
        Tk::applyColor(m_flash, flash->ok ? Tk::Color::Green : Tk::Color::Red);
    }
}
