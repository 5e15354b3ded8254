/*
 * Provides named monochrome symbols as icons and labels. Each name maps through a fixed table to a
 * freedesktop theme icon name, which may be absent, and to a function that draws the shape in a
 * 24×24 design box. SymbolEngine renders on demand at the requested size and pixel ratio: it
 * prefers an installed theme icon, recoloured to the tint, and otherwise scales the design box
 * into a centred square and calls the table's draw function. An invalid tint makes the symbol
 * follow the palette's text colour. symbol(), setSymbol() and symbolLabel() wrap the engine, and
 * knownSymbols() lists the table's names.
 */
#include "Symbols.h"

#include <QApplication>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWindow>

#include <cmath>

namespace Tk {

namespace {

// Draws one symbol into a 24×24 design box; the painter is already scaled and set to the tint.
using Draw = void (*)(QPainter& p, const QColor& tint);

// One table entry: `name` is the key that symbol() accepts, a null themeName means the shape is
// always drawn by `draw`, and `draw` works in design-box units.
struct SymbolDef {
    const char* name;
    const char* themeName; // a monochrome ("-symbolic") icon of the freedesktop naming, tinted like ours
    Draw draw;
};

// Round caps make line ends round, and they make drawPoint paint a round dot as wide as the pen,
// which the exclamation and ellipsis dots rely on.
QPen pen(const QColor& c, qreal width = 2.0) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A cut-out mark inside a filled shape: drawn with Clear so it shows what lies behind.
void cutOut(QPainter& p) {
    // Everything drawn afterwards erases to transparent, and the mode stays set on this painter,
    // so a cut-out must be the last thing a symbol draws.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
}

void filledCircle(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A disc with radius 10 centred at (12,12), inset 2 from the box's edges.
    p.drawEllipse(QRectF(2, 2, 20, 20));
}

void outlineCircle(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // The 18-unit circle with a 1.8 pen stays inside the box with a margin of about 2 units.
    p.drawEllipse(QRectF(3, 3, 18, 18));
}

void drawCheckmarkCircleFill(QPainter& p, const QColor& c) {
    filledCircle(p, c);
    cutOut(p);
    // Under Clear only the stroke's coverage matters, so black stands for any colour here.
    p.setPen(pen(Qt::black, 2.4));
    p.drawPolyline(QPolygonF({{7.5, 12.5}, {10.8, 15.8}, {16.5, 8.8}}));
}

// The same exclamation mark serves both forms: cut out of the filled triangle, or stroked in the
// tint inside the outline.
void drawTriangle(QPainter& p, const QColor& c, bool filled) {
    QPainterPath t;
    t.moveTo(12, 2.5);
    t.lineTo(22.5, 21);
    t.lineTo(1.5, 21);
    t.closeSubpath();
    if (filled) {
        // Stroking the fill in its own colour widens it slightly and rounds its corners through
        // the pen's round joins.
        p.setPen(pen(c, 1.5));
        p.setBrush(c);
        p.drawPath(t);
        cutOut(p);
        p.setPen(pen(Qt::black, 2.4));
    } else {
        p.setPen(pen(c, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(t);
    }
    p.drawLine(QPointF(12, 9), QPointF(12, 14));
    p.drawPoint(QPointF(12, 17.6));
}
void drawTriangleFill(QPainter& p, const QColor& c) {
    drawTriangle(p, c, true);
}
void drawTriangleOutline(QPainter& p, const QColor& c) {
    drawTriangle(p, c, false);
}

void drawXmarkOctagonFill(QPainter& p, const QColor& c) {
    QPolygonF oct;
    for (int i = 0; i < 8; ++i) {
        // Vertices at 22.5° + 45°·i place flat edges at the top, bottom and sides; each lies 10.5
        // units from the centre (12,12).
        const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
        oct << QPointF(12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(oct);
    cutOut(p);
    p.setPen(pen(Qt::black, 2.4));
    p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
    p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
}

void drawWifiExclamation(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counted counter-clockwise from three o'clock:
    // 50° to 130° gives the upper part of each ring.
    p.drawArc(QRectF(1, 5, 18, 18), 50 * 16, 80 * 16);
    p.drawArc(QRectF(4.5, 9, 11, 11), 50 * 16, 80 * 16);
    p.setBrush(c);
    p.drawEllipse(QPointF(10, 17.5), 1, 1);
    // The exclamation mark beside the arcs is stroked with the same pen, so its dot is a round pen
    // point.
    p.drawLine(QPointF(20, 5), QPointF(20, 14));
    p.drawPoint(QPointF(20, 19));
}

void drawQuestionmarkCircle(QPainter& p, const QColor& c) {
    outlineCircle(p, c);
    p.setPen(pen(c, 2));
    QPainterPath q;
    q.moveTo(9, 9.5);
    // Two curves form the hook of the question mark, ending at (12,14), above the dot at 17.2.
    q.cubicTo(9, 6, 15, 6, 15, 9.5);
    q.cubicTo(15, 12, 12, 12, 12, 14);
    p.drawPath(q);
    p.drawPoint(QPointF(12, 17.2));
}

void drawInfoCircle(QPainter& p, const QColor& c) {
    outlineCircle(p, c);
    p.setPen(pen(c, 2.2));
    p.drawPoint(QPointF(12, 7.8));
    p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
}

void drawEllipsisCircle(QPainter& p, const QColor& c) {
    outlineCircle(p, c);
    p.setPen(pen(c, 2.6));
    for (double x : {8.0, 12.0, 16.0})
        p.drawPoint(QPointF(x, 12));
}

void drawMinusCircle(QPainter& p, const QColor& c) {
    outlineCircle(p, c);
    p.setPen(pen(c, 2));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
}

void drawCircle(QPainter& p, const QColor& c) {
    outlineCircle(p, c);
}

void drawLargeCircleFillCircle(QPainter& p, const QColor& c) {
    outlineCircle(p, c);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 5, 5);
}

void drawCableConnector(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 8, 12, 9), 2, 2);
    p.drawLine(QPointF(9.5, 8), QPointF(9.5, 4));
    p.drawLine(QPointF(14.5, 8), QPointF(14.5, 4));
    p.drawLine(QPointF(12, 17), QPointF(12, 22));
}

void drawNetwork(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(12, 8), QPointF(12, 12));
    p.drawLine(QPointF(5, 16), QPointF(5, 12));
    p.drawLine(QPointF(19, 16), QPointF(19, 12));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
    p.setBrush(c);
    // The three boxes are drawn after the connecting lines, so each box covers the line ends that
    // meet it.
    p.drawRoundedRect(QRectF(8.5, 2.5, 7, 5.5), 1, 1);
    p.drawRoundedRect(QRectF(1.5, 16, 7, 5.5), 1, 1);
    p.drawRoundedRect(QRectF(15.5, 16, 7, 5.5), 1, 1);
}

void drawRadioWaves(QPainter& p, const QColor& c, bool left, bool right, bool antenna) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    if (left) {
        // The left arcs span 120° to 240°, that is, around nine o'clock; the right arcs below
        // mirror them around three o'clock.
        p.drawArc(QRectF(4, 6, 12, 12), 120 * 16, 120 * 16);
        p.drawArc(QRectF(0.5, 2.5, 19, 19), 125 * 16, 110 * 16);
    }
    if (right) {
        p.drawArc(QRectF(8, 6, 12, 12), -60 * 16, 120 * 16);
        p.drawArc(QRectF(4.5, 2.5, 19, 19), -55 * 16, 110 * 16);
    }
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    // The pen is cleared first, so the dot is exactly 4.4 units wide and not widened by a stroke.
    p.drawEllipse(QPointF(12, 12), 2.2, 2.2);
    if (antenna) {
        p.setPen(pen(c, 1.8));
        p.drawLine(QPointF(12, 12), QPointF(12, 22));
    }
}
void drawDotRadiowavesLeftRight(QPainter& p, const QColor& c) {
    drawRadioWaves(p, c, true, true, false);
}
void drawDotRadiowavesRight(QPainter& p, const QColor& c) {
    drawRadioWaves(p, c, false, true, false);
}
void drawAntenna(QPainter& p, const QColor& c) {
    drawRadioWaves(p, c, true, true, true);
}

void drawGauge(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2));
    p.setBrush(Qt::NoBrush);
    // Starting at −30° and spanning 240° leaves the dial open at the bottom.
    p.drawArc(QRectF(2, 3, 20, 20), -30 * 16, 240 * 16);
    p.drawLine(QPointF(12, 13), QPointF(16, 8));
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 13), 1.8, 1.8);
}

void drawGlobe(QPainter& p, const QColor& c) {
    outlineCircle(p, c);
    p.setPen(pen(c, 1.4));
    p.drawEllipse(QRectF(8, 3, 8, 18));
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    p.drawLine(QPointF(12, 3), QPointF(12, 21));
    p.drawLine(QPointF(4.8, 7.5), QPointF(19.2, 7.5));
    p.drawLine(QPointF(4.8, 16.5), QPointF(19.2, 16.5));
}

void drawPrinter(QPainter& p, const QColor& c, bool filled) {
    p.setPen(pen(c, 1.8));
    // The body is filled only in the filled form; the paper frame above it is always just stroked.
    p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(QRectF(2.5, 9, 19, 8.5), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(7, 9), QPointF(7, 3.5));
    p.drawLine(QPointF(7, 3.5), QPointF(17, 3.5));
    p.drawLine(QPointF(17, 3.5), QPointF(17, 9));
    // In the filled form the paper sheet is drawn solid over the body; in the outline form it is
    // only stroked.
    if (filled) {
        p.setBrush(c);
        p.drawRect(QRectF(7, 14.5, 10, 6.5));
    } else {
        p.drawRect(QRectF(7, 14.5, 10, 6.5));
    }
}
void drawPrinterOutline(QPainter& p, const QColor& c) {
    drawPrinter(p, c, false);
}
void drawPrinterFill(QPainter& p, const QColor& c) {
    drawPrinter(p, c, true);
}

// A page outline whose top-right corner is cut 4 units on each side as a fold.
QPainterPath pagePath(double x, double y, double w, double h) {
    QPainterPath d;
    d.moveTo(x, y);
    d.lineTo(x + w - 4, y);
    d.lineTo(x + w, y + 4);
    d.lineTo(x + w, y + h);
    d.lineTo(x, y + h);
    d.closeSubpath();
    return d;
}

void drawDocText(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pagePath(5, 2.5, 14, 19));
    p.setPen(pen(c, 1.4));
    for (double y : {9.0, 12.5, 16.0})
        p.drawLine(QPointF(8.5, y), QPointF(15.5, y));
}

void drawDocOnDoc(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 2.5, 12, 15), 1.5, 1.5);
    // The front page is filled with the palette's Base colour, so it hides the back page's lines
    // where the two overlap.
    p.setBrush(QApplication::palette().color(QPalette::Base));
    p.drawRoundedRect(QRectF(9, 7, 12, 15), 1.5, 1.5);
}

void drawTextAlignLeft(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2));
    p.drawLine(QPointF(3, 5), QPointF(21, 5));
    p.drawLine(QPointF(3, 10), QPointF(15, 10));
    p.drawLine(QPointF(3, 15), QPointF(21, 15));
    p.drawLine(QPointF(3, 20), QPointF(13, 20));
}

void drawChevron(QPainter& p, const QColor& c, QPolygonF pts) {
    p.setPen(pen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pts);
}
void drawChevronRight(QPainter& p, const QColor& c) {
    drawChevron(p, c, {{9, 5}, {16, 12}, {9, 19}});
}
void drawChevronDown(QPainter& p, const QColor& c) {
    drawChevron(p, c, {{5, 9}, {12, 16}, {19, 9}});
}
void drawChevronUp(QPainter& p, const QColor& c) {
    drawChevron(p, c, {{5, 15}, {12, 8}, {19, 15}});
}

void drawArrowClockwise(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2));
    p.setBrush(Qt::NoBrush);
    // A 300° arc starting at 70° leaves a gap near the top, where the filled arrowhead sits.
    p.drawArc(QRectF(4, 4, 16, 16), 70 * 16, 300 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({{15.5, 1.0}, {16.5, 9.0}, {9.5, 5.5}}));
}

void drawArrowUpRightSquare(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
    p.drawLine(QPointF(9, 15), QPointF(15.5, 8.5));
    p.drawPolyline(QPolygonF({{10, 8.5}, {15.5, 8.5}, {15.5, 14}}));
}

void drawPlus(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2.2));
    p.drawLine(QPointF(12, 4), QPointF(12, 20));
    p.drawLine(QPointF(4, 12), QPointF(20, 12));
}

// A shield in `box`, its left half filled: the outline, then the half.
void drawHalfFilledShield(QPainter& p, const QColor& c, const QRectF& box, qreal penWidth) {
    // The shoulder lies at 14% of the height and the belly at 55%. The two curves meet at the
    // bottom point, and `half` repeats the left curve closed along the centre line.
    const qreal l = box.left(), r = box.right(), t = box.top(), b = box.bottom(), m = box.center().x();
    const qreal shoulder = t + box.height() * 0.14, belly = t + box.height() * 0.55;
    QPainterPath s;
    s.moveTo(m, t);
    s.lineTo(r, shoulder);
    s.cubicTo(r, belly, m + box.width() * 0.3, b - box.height() * 0.12, m, b);
    s.cubicTo(m - box.width() * 0.3, b - box.height() * 0.12, l, belly, l, shoulder);
    s.closeSubpath();
    p.setPen(pen(c, penWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
    QPainterPath half;
    half.moveTo(m, t);
    half.lineTo(m, b);
    half.cubicTo(m - box.width() * 0.3, b - box.height() * 0.12, l, belly, l, shoulder);
    half.closeSubpath();
    p.setBrush(c);
    p.drawPath(half);
}

// The network, with a small half-filled shield as its badge at the lower right, set off from the
// network by a clear margin.
void drawNetworkShield(QPainter& p, const QColor& c) {
    p.save();
    // At 0.8 scale the network fills roughly the top-left 19.2 units, leaving the lower right free
    // for the badge.
    p.scale(0.8, 0.8);
    drawNetwork(p, c);
    p.restore();
    const QRectF badge(13, 11.5, 9.25, 11.25);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Under Clear, a 5-wide pen round the badge's rectangle erases about 2.5 units beyond it,
    // which makes the margin between badge and network.
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.restore();
    drawHalfFilledShield(p, c, badge, 1.5);
}

void drawCheckmark(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2.4));
    p.drawPolyline(QPolygonF({{5, 12.5}, {10, 17.5}, {19, 6.5}}));
}

void drawXmark(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2.2));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawMagnifyingGlass(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
}

void drawTrash(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
    p.drawPolyline(QPolygonF({{9, 6}, {9, 3}, {15, 3}, {15, 6}}));
    p.drawPolyline(QPolygonF({{5.5, 6}, {7, 21}, {17, 21}, {18.5, 6}}));
}

void drawUnknown(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
}

// Names are unique here; findSymbol returns the first match, and knownSymbols lists them in this
// order.
const SymbolDef kSymbols[] = {
    {"arrow.clockwise", "view-refresh-symbolic", drawArrowClockwise},
    {"checkmark.circle.fill", "emblem-ok-symbolic", drawCheckmarkCircleFill},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic", drawTriangleFill},
    {"exclamationmark.triangle", "dialog-warning-symbolic", drawTriangleOutline},
    {"xmark.octagon.fill", "dialog-error-symbolic", drawXmarkOctagonFill},
    {"wifi.exclamationmark", "network-wireless-offline-symbolic", drawWifiExclamation},
    {"questionmark.circle", "dialog-question-symbolic", drawQuestionmarkCircle},
    {"cable.connector", "media-removable-symbolic", drawCableConnector},
    {"network", "network-wired-symbolic", drawNetwork},
    {"dot.radiowaves.left.and.right", "bluetooth-active-symbolic", drawDotRadiowavesLeftRight},
    {"dot.radiowaves.right", "network-wireless-signal-excellent-symbolic", drawDotRadiowavesRight},
    {"antenna.radiowaves.left.and.right", "network-wireless-symbolic", drawAntenna},
    {"gauge.medium", "power-profile-balanced-symbolic", drawGauge},
    {"globe", "globe-symbolic", drawGlobe},
    {"printer", "printer-symbolic", drawPrinterOutline},
    {"printer.fill", "printer-symbolic", drawPrinterFill},
    {"doc.text", "text-x-generic-symbolic", drawDocText},
    {"doc.on.doc", "edit-copy-symbolic", drawDocOnDoc},
    {"text.alignleft", "format-justify-left-symbolic", drawTextAlignLeft},
    {"info.circle", "dialog-information-symbolic", drawInfoCircle},
    {"chevron.right", "pan-end-symbolic", drawChevronRight},
    {"chevron.down", "pan-down-symbolic", drawChevronDown},
    {"chevron.up", "pan-up-symbolic", drawChevronUp},
    {"ellipsis.circle", "view-more-horizontal-symbolic", drawEllipsisCircle},
    {"minus.circle", "list-remove-symbolic", drawMinusCircle},
    {"circle", nullptr, drawCircle},
    {"largecircle.fill.circle", nullptr, drawLargeCircleFillCircle},
    {"arrow.up.right.square", "send-to-symbolic", drawArrowUpRightSquare},
    {"plus", "list-add-symbolic", drawPlus},
    {"network.badge.shield.half.filled", nullptr, drawNetworkShield}, // no theme has the two in one
    {"checkmark", "object-select-symbolic", drawCheckmark},
    {"xmark", "window-close-symbolic", drawXmark},
    {"magnifyingglass", "edit-find-symbolic", drawMagnifyingGlass},
    {"trash", "user-trash-symbolic", drawTrash},
};

// A linear search over the table; an unknown name gives nullptr, which render draws as
// drawUnknown.
const SymbolDef* findSymbol(const QString& name) {
    for (const SymbolDef& s : kSymbols) {
        if (name == QLatin1String(s.name))
            return &s;
    }
    return nullptr;
}

// Paints the symbol at any size, so icons stay sharp at every scale and follow the palette when untinted.
class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(QString name, QColor tint)
        : m_name(std::move(name))
        , m_tint(std::move(tint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // A painter without a device renders at ratio 1.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage img = render(rect.size(), dpr, mode);
        // The image carries its device pixel ratio, and drawing it into `rect` lays it over the
        // logical rectangle.
        painter->drawImage(rect, img);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // Without a scale, the pixmap is rendered at ratio 1, one pixel per logical pixel.
        return QPixmap::fromImage(render(size, 1.0, mode));
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // `size` is logical and `scale` becomes the image's pixel ratio, so 16×16 at scale 2
        // renders 32×32 pixels.
        QPixmap pm = QPixmap::fromImage(render(size, scale, mode));
        return pm;
    }

    // The clone gets its own engine with the same name and tint.
    QIconEngine* clone() const override { return new SymbolEngine(m_name, m_tint); }
    QString key() const override { return QStringLiteral("TkSymbol"); }
    QString iconName() override { return m_name; }

private:
    QColor tintFor(QIcon::Mode mode) const {
        // Untinted symbols follow the text colour, the highlighted one on a selected row.
        const QPalette palette = QApplication::palette();
        // A valid tint always wins; otherwise the colour comes from the application palette at
        // render time.
        QColor c = m_tint.isValid()          ? m_tint
                   : mode == QIcon::Selected ? palette.color(QPalette::HighlightedText)
                                             : palette.color(QPalette::WindowText);
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4);
        return c;
    }

    QImage render(const QSize& logical, qreal dpr, QIcon::Mode mode) const {
        // Multiplying QSize by a real rounds each side: 16×16 at 1.5 gives 24×24 pixels.
        const QSize px = logical * dpr;
        // An empty size falls back to a 1×1 image, so the painter below gets a valid device.
        QImage img(px.isEmpty() ? QSize(1, 1) : px, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setDevicePixelRatio(dpr);
        const QColor c = tintFor(mode);
        const SymbolDef* def = findSymbol(m_name);
        if (def && def->themeName && QIcon::hasThemeIcon(QLatin1String(def->themeName))) {
            const QPixmap themed = QIcon::fromTheme(QLatin1String(def->themeName)).pixmap(logical, dpr);
            QPainter p(&img);
            p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(logical)), themed, themed.rect());
            // SourceIn keeps the theme icon's alpha but replaces its colour with the tint, so
            // themed and drawn symbols tint alike.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(QPointF(0, 0), QSizeF(logical)), c);
            return img;
        }
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The design box becomes the largest centred square: a 32×24 area gives side 24, an offset
        // of (4,0) and scale 1.
        const qreal side = qMin(logical.width(), logical.height());
        p.translate((logical.width() - side) / 2.0, (logical.height() - side) / 2.0);
        p.scale(side / 24.0, side / 24.0);
        (def ? def->draw : drawUnknown)(p, c);
        return img;
    }

    QString m_name;
    QColor m_tint;
};

} // namespace

QIcon symbol(const QString& name, const QColor& tint) {
    return QIcon(new SymbolEngine(name, tint));
}

void setSymbol(QLabel* label, const QString& name, const QColor& tint, int pixelSize) {
    // The name is stored on the label as a dynamic property.
    label->setProperty("symbol", name);
    const qreal dpr = label->devicePixelRatioF();
    // The pixmap is rendered once, at the label's pixel ratio at the time of the call.
    label->setPixmap(symbol(name, tint).pixmap(QSize(pixelSize, pixelSize), dpr));
    // The label is fixed to the symbol's logical size, so a layout neither stretches nor crops it.
    label->setFixedSize(pixelSize, pixelSize);
}

QLabel* symbolLabel(const QString& name, const QColor& tint, int pixelSize, QWidget* parent) {
    auto* l = new QLabel(parent);
    setSymbol(l, name, tint, pixelSize);
    return l;
}

QStringList knownSymbols() {
    QStringList names;
    for (const SymbolDef& s : kSymbols)
        names << QLatin1String(s.name);
    return names;
}

} // namespace Tk
