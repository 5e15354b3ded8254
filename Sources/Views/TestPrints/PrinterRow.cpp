#include "PrinterRow.h"

#include "AgentText.h"
#include "Connection.h"
#include "QualityPresets.h"
#include "Symbols.h"
#include "TextLabels.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Room between one row and the next.
constexpr int rowGap = 6;
constexpr qreal surfaceRadius = 8;
// The widest a connection badge's text gets; a longer one is elided at its end.
constexpr int maxBadgeText = 120;

// The connection badge and the preset pill: small tags of corner radius 3.
Tk::Pill* tag(QWidget* parent) {
    auto* pill = new Tk::Pill(QString(), QColor(), parent);
    pill->setTagShape(3, 5, 1);
    return pill;
}

void showLine(Tk::ElidedLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

void PrinterRowSurface::fallbackBody(QPainter& painter, const QRectF& rect) const {
    const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, surfaceRadius, surfaceRadius);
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

PrinterRow::PrinterRow(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("printerRow"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // a button's own would never shrink in width
    // A label's text role follows the background role it inherits; a button's (Button) would make it
    // ButtonText and hide the labels' own colours.
    setBackgroundRole(QPalette::Window);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10 + rowGap);
    row->setSpacing(10);
    m_radio = Tk::symbolLabel(QStringLiteral("circle"), Tk::color(Tk::Color::Secondary), 16, this);
    m_radio->setObjectName(QStringLiteral("radio"));
    row->addWidget(m_radio, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    // A long name is elided at its end, never widens the window; the row's tooltip holds it whole.
    m_name = Tk::elidedLabel(QString(), Tk::TextStyle::Body, Tk::Weight::Medium);
    m_name->setObjectName(QStringLiteral("printerName"));
    m_badge = tag(this);
    m_badge->setObjectName(QStringLiteral("connectionBadge"));
    m_pill = tag(this);
    m_pill->setObjectName(QStringLiteral("presetPill"));
    nameLine->addWidget(m_name, 0, Qt::AlignVCenter);
    nameLine->addWidget(m_badge, 0, Qt::AlignVCenter);
    nameLine->addWidget(m_pill, 0, Qt::AlignVCenter);
    nameLine->addStretch(1);
    lines->addLayout(nameLine);

    const auto caption = [](const char* name) {
        auto* l =
            Tk::elidedLabel(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_geometry = caption("geometryLine");
    m_offset = caption("offsetLine");
    m_quality = caption("qualityLine");
    for (QLabel* l :
         {static_cast<QLabel*>(m_geometry), static_cast<QLabel*>(m_offset), static_cast<QLabel*>(m_quality)})
        lines->addWidget(l);
    row->addLayout(lines, 1);

    // Clicks on the texts reach the row: labels ignore the mouse, so the whole rectangle is the hit area.
    for (QLabel* l : findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PrinterRow::bind(const PrinterDTO& printer, const Context& context) {
    m_uid = printer.uid;
    setObjectName(QStringLiteral("printerRow:") + printer.uid);
    m_name->setText(shownText(printer.name));
    setAccessibleName(m_name->text());
    m_badgeText = shownText(printer.connection).toUpper();
    m_badge->setText(m_badge->fontMetrics().elidedText(m_badgeText, Qt::ElideRight, maxBadgeText));
    m_badge->setTint(Tk::color(connectionColor(printer.connection)));

    const PrinterRowLines& lines = context.lines;
    m_pill->setVisible(!lines.preset.isEmpty());
    if (!lines.preset.isEmpty()) {
        m_pill->setText(lines.preset + QStringLiteral(" preset"));
        m_pill->setTint(Tk::color(presetColor(lines.preset)));
    }
    showLine(m_geometry, lines.geometry);
    showLine(m_offset, lines.offset);
    Tk::applyColor(m_offset, lines.offsetCentred ? Tk::Color::Tertiary : Tk::Color::Secondary);
    showLine(m_quality, lines.quality);

    if (m_surface.isSelected != context.selected) {
        m_surface.isSelected = context.selected;
        if (context.selected)
            Tk::setSymbol(m_radio, QStringLiteral("largecircle.fill.circle"), Tk::color(Tk::Color::Accent),
                          16);
        else
            Tk::setSymbol(m_radio, QStringLiteral("circle"), Tk::color(Tk::Color::Secondary), 16);
    }
    if (m_last != context.last) {
        m_last = context.last;
        layout()->setContentsMargins(12, 10, 12, 10 + (m_last ? 0 : rowGap));
    }
    update();
}

QRect PrinterRow::surfaceRect() const {
    return rect().adjusted(0, 0, 0, m_last ? 0 : -rowGap);
}

bool PrinterRow::hitButton(const QPoint& pos) const {
    return surfaceRect().contains(pos);
}

bool PrinterRow::event(QEvent* e) {
    // The labels let the mouse through to the row, so the row shows the whole name and connection
    // when either is elided.
    if (e->type() == QEvent::ToolTip) {
        QStringList whole;
        if (m_name->isElided())
            whole << m_name->text();
        if (m_badge->text() != m_badgeText)
            whole << m_badgeText;
        return Tk::wholeTextsTip(this, e, whole);
    }
    if (m_focusCue.update(e))
        update();
    return QAbstractButton::event(e);
}

void PrinterRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_surface.fallbackBody(painter, QRectF(surfaceRect()));
    // Inside the surface: the list gives the row its whole width, so a ring outside would be cut off.
    if (hasFocus() && m_focusCue.shown()) {
        const qreal in = Tk::focusRingReach;
        Tk::paintFocusRing(painter, QRectF(surfaceRect()).adjusted(in, in, -in, -in), surfaceRadius - in,
                           palette());
    }
}
