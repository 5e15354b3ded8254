#include "PrinterRow.h"

#include "DimsStore.h"
#include "NumberText.h"
#include "QualityPresets.h"
#include "Symbols.h"
#include "TestPrintsView.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The connection badge and the preset pill: small tags of corner radius 3.
Tk::Pill* tag(const QString& text, const QColor& tint, QWidget* parent) {
    auto* pill = new Tk::Pill(text, tint, parent);
    pill->setTagShape(3, 5, 1);
    return pill;
}

constexpr qint64 fallbackDpi = 203;

QColor connectionColor(const QString& connection) {
    if (connection == QLatin1String("network"))
        return Tk::color(Tk::Color::Purple);
    if (connection == QLatin1String("bluetooth"))
        return Tk::color(Tk::Color::Indigo);
    return Tk::color(Tk::Color::Blue);
}

QString lengthPart(const QString& name, qint64 dots, qint64 divisor) {
    const double inches = double(dots) / double(divisor);
    return name + QLatin1Char(' ') + fixedDecimals(inches, 2) + QStringLiteral("\u2033 / ") +
           fixedDecimals(inches * 25.4, 0) + QStringLiteral(" mm");
}

} // namespace

QString TestPrintsView::testPrintsDimsSubtitle(const DimsResponse& dims) {
    QStringList parts;
    const qint64 divisor = dims.dpi > 0 ? dims.dpi : fallbackDpi;
    if (dims.dpi > 0)
        parts << QStringLiteral("%1 dpi").arg(dims.dpi);
    if (dims.headWidthDots > 0)
        parts << lengthPart(QStringLiteral("Print width"), dims.headWidthDots, divisor);
    if (dims.labelLengthDots > 0)
        parts << lengthPart(QStringLiteral("Label length"), dims.labelLengthDots, divisor);
    return parts.join(QStringLiteral(" · "));
}

PrinterRowLines printerRowLines(const QString& uid, const DimsStore& store) {
    PrinterRowLines lines;
    const auto dims = store.byUID().find(uid);
    const bool hasDims = dims != store.byUID().end();
    if (hasDims)
        lines.geometry = TestPrintsView::testPrintsDimsSubtitle(*dims);

    const auto offset = store.offsetByUID().find(uid);
    if (offset != store.offsetByUID().end()) {
        const qint64 dpi = hasDims && dims->dpi > 0 ? dims->dpi : fallbackDpi;
        if (offset->xDots != 0 || offset->yDots != 0) {
            lines.offset = QStringLiteral("Print shifted: ") +
                           formatOffset(offset->xDots, dpi, OffsetAxis::x) + QStringLiteral(" · ") +
                           formatOffset(offset->yDots, dpi, OffsetAxis::y);
        } else {
            lines.offset = QStringLiteral("Print position: centred (no shift)");
            lines.offsetCentred = true;
        }
    }

    const auto quality = store.qualityByUID().find(uid);
    if (quality != store.qualityByUID().end()) {
        lines.quality = QStringLiteral("Print quality: Speed %1 ips · Darkness %2")
                            .arg(quality->speed)
                            .arg(quality->darkness);
        lines.preset = matchingPreset(quality->speed, quality->darkness).value_or(QString());
    }
    return lines;
}

void PrinterRowSurface::fallbackBody(QPainter& painter, const QRectF& rect) const {
    const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, 8, 8);
    QColor fill = isSelected ? Tk::color(Tk::Color::Accent) : QColor(Qt::gray);
    fill.setAlphaF(isSelected ? 0.10f : 0.06f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    if (isSelected) {
        painter.setPen(QPen(Tk::color(Tk::Color::Accent), 1));
        painter.drawPath(path);
    }
    painter.restore();
}

PrinterRow::PrinterRow(const PrinterDTO& printer, DimsStore* store, QWidget* parent)
    : QAbstractButton(parent)
    , m_printer(printer)
    , m_store(store) {
    setObjectName(QStringLiteral("printerRow:") + printer.uid);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // a button's own would never shrink in width
    // A label's text role follows the background role it inherits; a button's (Button) would make it
    // ButtonText and hide the labels' own colours.
    setBackgroundRole(QPalette::Window);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    m_radio = Tk::symbolLabel(QStringLiteral("circle"), Tk::color(Tk::Color::Secondary), 16, this);
    m_radio->setObjectName(QStringLiteral("radio"));
    row->addWidget(m_radio, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    auto* name = Tk::label(printer.name, Tk::TextStyle::Body, Tk::Weight::Medium);
    name->setObjectName(QStringLiteral("printerName"));
    name->setMinimumWidth(1); // a long name from the agent is cut at the row's edge, never widens the window
    auto* badge = tag(printer.connection.toUpper(), connectionColor(printer.connection), this);
    badge->setObjectName(QStringLiteral("connectionBadge"));
    m_pill = tag(QString(), QColor(), this);
    m_pill->setObjectName(QStringLiteral("presetPill"));
    nameLine->addWidget(name, 0, Qt::AlignVCenter);
    nameLine->addWidget(badge, 0, Qt::AlignVCenter);
    nameLine->addWidget(m_pill, 0, Qt::AlignVCenter);
    nameLine->addStretch(1);
    lines->addLayout(nameLine);

    m_geometry = Tk::label(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary);
    m_geometry->setObjectName(QStringLiteral("geometryLine"));
    m_offset = Tk::label(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary);
    m_offset->setObjectName(QStringLiteral("offsetLine"));
    m_quality = Tk::label(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary);
    m_quality->setObjectName(QStringLiteral("qualityLine"));
    for (QLabel* l : {m_geometry, m_offset, m_quality})
        lines->addWidget(l);
    row->addLayout(lines, 1);

    // Clicks on the texts reach the row: labels ignore the mouse, so the whole rectangle is the hit area.
    for (QLabel* l : findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);

    setSelectedRow(false);
    refreshLines();
}

void PrinterRow::setSelectedRow(bool selected) {
    m_surface.isSelected = selected;
    if (selected)
        Tk::setSymbol(m_radio, QStringLiteral("largecircle.fill.circle"), Tk::color(Tk::Color::Accent), 16);
    else
        Tk::setSymbol(m_radio, QStringLiteral("circle"), Tk::color(Tk::Color::Secondary), 16);
    update();
}

void PrinterRow::refreshLines() {
    const PrinterRowLines lines = printerRowLines(m_printer.uid, *m_store);
    m_pill->setVisible(!lines.preset.isEmpty());
    if (!lines.preset.isEmpty()) {
        m_pill->setText(lines.preset + QStringLiteral(" preset"));
        m_pill->setTint(Tk::color(presetColor(lines.preset)));
    }
    m_geometry->setText(lines.geometry);
    m_geometry->setVisible(!lines.geometry.isEmpty());
    m_offset->setText(lines.offset);
    m_offset->setVisible(!lines.offset.isEmpty());
    Tk::applyColor(m_offset, lines.offsetCentred ? Tk::Color::Tertiary : Tk::Color::Secondary);
    m_quality->setText(lines.quality);
    m_quality->setVisible(!lines.quality.isEmpty());
}

void PrinterRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_surface.fallbackBody(painter, QRectF(rect()));
}
