// The segmented control: a row of joined, equally wide segments, one of them chosen.

#include "Widgets.h"

#include "SerialPaint.h"
#include "Symbols.h"

#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Tk {

namespace {

constexpr int padding = 12; // between a segment's edge and what it shows
constexpr int iconGap = 6;  // between the symbol and the word
constexpr int symbolSize = 16;
constexpr qreal frameRadius = 6;
constexpr qreal chosenInset = 2; // the chosen segment's fill, inside the frame

// The colour group the window's lists draw their selection in: dimmed with the window's activity.
QPalette::ColorGroup selectionGroup(const QWidget* w) {
    // Disabled wins over the window's activity.
    if (!w->isEnabled())
        return QPalette::Disabled;
    return w->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
}

// One segment: the picker places it and draws the frame behind; the segment draws its own fill when
// chosen, and its symbol and word centred.
class Segment : public QAbstractButton {
public:
    Segment(const QString& text, const QString& symbolName, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(symbolName) {
        setText(text);
        setCheckable(true);
        // The segments never take the focus themselves; the arrow keys move the choice.
        setFocusPolicy(Qt::NoFocus); // the picker is the one stop for Tab
        // Needed for underMouse() hover changes to repaint the segment.
        setAttribute(Qt::WA_Hover);
    }

    // The width of what it shows, padded; in fractional pixels, as the eliding measures.
    int contentWidth() const {
        const qreal word = QFontMetricsF(font()).horizontalAdvance(text());
        // The word is measured in fractional pixels and rounded up so the segment is never
        // narrower than its text: with a symbol and a word of 40.3, 12 + 22 + 41 + 12 = 87.
        return padding + iconPart() + int(std::ceil(word)) + padding;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette::ColorGroup group = selectionGroup(this);
        QColor ink = palette().color(group, QPalette::WindowText);
        const QRectF cell = QRectF(rect()).adjusted(chosenInset, chosenInset, -chosenInset, -chosenInset);
        // Checked uses the Highlight fill; pressed or hovered, but unchecked, uses the text colour
        // at 14% or 7% opacity. The fill sits inside the frame by chosenInset, with its radius
        // reduced by the same amount so its curve follows the frame.
        if (isChecked() || isDown() || underMouse()) {
            QColor fill = palette().color(group, QPalette::Highlight);
            if (!isChecked()) {
                fill = ink;
                fill.setAlphaF(isDown() ? 0.14 : 0.07);
            }
            paintThroughPicture(p, rect(), [&](QPainter& q) {
                q.setPen(Qt::NoPen);
                q.setBrush(fill);
                q.drawRoundedRect(cell, frameRadius - chosenInset, frameRadius - chosenInset);
            });
        }
        // Switched only after the fill, whose hover colour comes from the unswitched text colour.
        if (isChecked())
            ink = palette().color(group, QPalette::HighlightedText);

        const QFontMetrics metrics = fontMetrics();
        const int room = width() - 2 * padding - iconPart();
        // Room can go negative on a narrow segment; clamped to zero, eliding leaves the shortest
        // form it can.
        const QString word = metrics.elidedText(text(), Qt::ElideRight, std::max(room, 0));
        // Centres the symbol and word as one block: width 100, symbol part 22, word 40 gives x =
        // 19, the symbol at 19 and the word at 41.
        int x = (width() - iconPart() - metrics.horizontalAdvance(word)) / 2;
        if (!m_symbol.isEmpty()) {
            symbol(m_symbol, ink).paint(&p, QRect(x, (height() - symbolSize) / 2, symbolSize, symbolSize));
            x += iconPart();
        }
        p.setPen(ink);
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   word);
    }

private:
    int iconPart() const { return m_symbol.isEmpty() ? 0 : symbolSize + iconGap; }
    QString m_symbol;
};

} // namespace

SegmentedPicker::SegmentedPicker(QWidget* parent)
    : QWidget(parent) {
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // Button ids are segment positions, so a click reports the index.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { emit currentIndexChanged(id); });
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The margins leave room for the focus ring painted around the frame.
    setContentsMargins(focusRingReach, focusRingReach, focusRingReach, focusRingReach);
}

void SegmentedPicker::addSegment(const QString& text, const QString& symbolName) {
    auto* b = new Segment(text, symbolName, this);
    // The id is the count before adding, so ids run 0 to n-1 in order of addition, which
    // placeSegments and button(i) rely on.
    const int id = int(m_group->buttons().size());
    b->setObjectName(QStringLiteral("segment%1").arg(id));
    m_group->addButton(b, id);
    // The first segment starts chosen, with no signal.
    if (id == 0)
        b->setChecked(true);
    placeSegments();
    updateGeometry();
}

void SegmentedPicker::setCurrentIndex(int index) {
    QAbstractButton* b = m_group->button(index);
    // An id with no segment gives null and nothing happens; choosing the current segment again
    // emits nothing.
    if (!b || b->isChecked())
        return;
    b->setChecked(true);
    emit currentIndexChanged(index);
}

int SegmentedPicker::currentIndex() const {
    return m_group->checkedId();
}

QAbstractButton* SegmentedPicker::segment(int index) const {
    return m_group->button(index);
}

void SegmentedPicker::choose(int index) {
    // Keys can step past either end: from the last of three segments, Right asks for 3, clamped to
    // 2, the current one, so nothing changes.
    index = std::clamp(index, 0, int(m_group->buttons().size()) - 1);
    if (index != currentIndex())
        setCurrentIndex(index);
}

int SegmentedPicker::segmentWidth() const {
    int widest = 0;
    for (QAbstractButton* b : m_group->buttons())
        widest = std::max(widest, static_cast<Segment*>(b)->contentWidth());
    return widest;
}

int SegmentedPicker::segmentHeight() const {
    // The taller of a text line and the symbol, plus 10 of breathing room.
    return std::max(fontMetrics().height(), symbolSize) + 10;
}

QSize SegmentedPicker::sizeHint() const {
    const QMargins m = contentsMargins();
    // Every segment is as wide as the widest one wants.
    return QSize(segmentWidth() * int(m_group->buttons().size()) + m.left() + m.right(),
                 segmentHeight() + m.top() + m.bottom());
}

QSize SegmentedPicker::minimumSizeHint() const {
    // Together with the fixed size policy, the picker is never squeezed below its hint.
    return sizeHint();
}

// Side by side, equally wide: as wide as the widest segment wants, or a share of a narrower picker.
void SegmentedPicker::placeSegments() {
    const QList<QAbstractButton*> segments = m_group->buttons();
    if (segments.isEmpty())
        return;
    const QRect area = contentsRect();
    // Widest 90, three segments and a content width of 240 give 80 each; the integer division can
    // leave up to n-1 pixels unused at the end.
    const int w = std::min(segmentWidth(), area.width() / int(segments.size()));
    for (int i = 0; i < segments.size(); ++i)
        m_group->button(i)->setGeometry(area.x() + i * w, area.y(), w, area.height());
}

void SegmentedPicker::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeSegments();
}

bool SegmentedPicker::event(QEvent* e) {
    // A change in the focus cue repaints the ring.
    if (m_focusCue.update(e))
        update();
    switch (e->type()) {
    // Font and style changes alter the segments' content widths, so the size and positions are
    // worked out anew.
    case QEvent::FontChange: // the segments take the picker's font
    case QEvent::StyleChange:
        updateGeometry();
        placeSegments();
        break;
    // Activation changes the selection colour group, which each segment reads when it paints.
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
        for (QAbstractButton* b : m_group->buttons())
            b->update();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* e) {
    // Left and Right follow the reading direction; Up and Down always step by position.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    switch (e->key()) {
    case Qt::Key_Left:
        choose(currentIndex() + (rightToLeft ? 1 : -1));
        break;
    case Qt::Key_Right:
        choose(currentIndex() + (rightToLeft ? -1 : 1));
        break;
    case Qt::Key_Up:
        choose(currentIndex() - 1);
        break;
    case Qt::Key_Down:
        choose(currentIndex() + 1);
        break;
    case Qt::Key_Home:
        choose(0);
        break;
    case Qt::Key_End:
        choose(int(m_group->buttons().size()) - 1);
        break;
    default:
        // Other keys go to QWidget and are left unaccepted.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

// The frame behind the segments and the lines between two that are not chosen; the focus ring around.
void SegmentedPicker::paintEvent(QPaintEvent*) {
    const QList<QAbstractButton*> segments = m_group->buttons();
    if (segments.isEmpty())
        return;
    QPainter p(this);
    const QRectF frame = QRectF(QPointF(segments.first()->geometry().topLeft()),
                                QPointF(segments.last()->geometry().bottomRight() + QPoint(1, 1)));
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.25);
    QColor line = edge;
    line.setAlphaF(0.15);
    const QColor fill = palette().color(QPalette::Button);
    paintThroughPicture(p, rect(), [&](QPainter& q) {
        q.setPen(Qt::NoPen);
        q.setBrush(edge);
        q.drawRoundedRect(frame, frameRadius, frameRadius);
        q.setBrush(fill);
        // The edge colour shows as a one-pixel border around the button fill.
        q.drawRoundedRect(frame.adjusted(1, 1, -1, -1), frameRadius - 1, frameRadius - 1);
        q.setBrush(line);
        for (int i = 1; i < segments.size(); ++i) {
            // No divider beside a chosen segment, whose own fill marks the boundary.
            if (segments.at(i)->isChecked() || segments.at(i - 1)->isChecked())
                continue;
            const QRect g = segments.at(i)->geometry();
            // One pixel wide, centred on the boundary, and 6 short of the top and bottom.
            q.drawRect(QRectF(g.left() - 0.5, g.top() + 6, 1, g.height() - 12));
        }
    });
    // The ring is drawn only while the focus cue is shown, not on every focus.
    if (hasFocus() && m_focusCue.shown())
        paintFocusRing(p, frame, frameRadius, palette());
}

} // namespace Tk
