/*
 * Lays out exactly two widgets given at construction, a button strip and a message, and decides
 * for each width whether the message sits at the trailing end of the buttons' line or on a line of
 * its own underneath. place computes both rectangles and setGeometry applies them. heightForWidth
 * runs the same place on a zero-height rectangle, so the height the layout asks for matches what
 * setGeometry produces.
 */
#include "ButtonLineLayout.h"

#include <QWidget>

#include <algorithm>

namespace {

// The least room, in average characters of the message's font, that keeps the message beside the
// buttons; with less it goes under them.
constexpr int besideChars = 24;

} // namespace

ButtonLineLayout::ButtonLineLayout(QWidget* buttons, QWidget* message, QWidget* parent)
    : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    // The widgets are reparented to the layout's widget here; the two items live in the
    // unique_ptrs for the layout's whole life.
    addChildWidget(buttons);
    addChildWidget(message);
    m_buttons.reset(new QWidgetItemV2(buttons));
    m_message.reset(new QWidgetItemV2(message));
}

ButtonLineLayout::~ButtonLineLayout() = default;

void ButtonLineLayout::addItem(QLayoutItem*) {
    // The two items are given at construction; nothing else belongs here.
}

int ButtonLineLayout::count() const {
    return 2;
}

QLayoutItem* ButtonLineLayout::itemAt(int index) const {
    return index == 0 ? m_buttons.get() : index == 1 ? m_message.get() : nullptr;
}

QLayoutItem* ButtonLineLayout::takeAt(int) {
    return nullptr; // the items stay for the layout's life
}

bool ButtonLineLayout::messageShown() const {
    return !m_message->isEmpty();
}

ButtonLineLayout::Placement ButtonLineLayout::place(const QRect& rect) const {
    Placement p;
    const QSize buttons = m_buttons->sizeHint();
    const int buttonsWidth = std::min(buttons.width(), rect.width());
    p.buttons = QRect(rect.left(), rect.top(), buttonsWidth, buttons.height());
    if (!messageShown())
        return p;
    const int gap = std::max(spacing(), 0);
    const QWidget* message = m_message->widget();
    const int wanted = m_message->sizeHint().width();
    const int room = rect.width() - buttonsWidth - gap;
    // The message stays beside the buttons when the room left fits its full width or 24 average
    // characters, whichever is smaller: with a 10-point average character and a wanted width of
    // 300, a room of 240 suffices, while a 150-wide message needs only 150.
    const int least = std::min(wanted, message->fontMetrics().averageCharWidth() * besideChars);
    if (room >= least) {
        const int width = std::min(wanted, room);
        const int height = m_message->heightForWidth(width);
        const int lineHeight = std::max(buttons.height(), height);
        // Both parts are centred vertically on the taller of the two, and the message is aligned
        // to the right edge.
        p.buttons.moveTop(rect.top() + (lineHeight - buttons.height()) / 2);
        p.message = QRect(rect.right() + 1 - width, rect.top() + (lineHeight - height) / 2, width, height);
        return p;
    }
    // Under the buttons the message starts at the inset and spans the rest, at least 1 point wide
    // so heightForWidth gets a positive width.
    const int width = std::max(rect.width() - m_inset, 1);
    p.message =
        QRect(rect.left() + m_inset, p.buttons.bottom() + 1 + gap, width, m_message->heightForWidth(width));
    return p;
}

int ButtonLineLayout::heightForWidth(int width) const {
    const Placement p = place(QRect(0, 0, width, 0));
    return std::max(p.buttons.bottom(), p.message.isNull() ? 0 : p.message.bottom()) + 1;
}

QSize ButtonLineLayout::sizeHint() const {
    QSize size = m_buttons->sizeHint();
    if (messageShown()) {
        const QSize message = m_message->sizeHint();
        size = QSize(size.width() + std::max(spacing(), 0) + message.width(),
                     std::max(size.height(), message.height()));
    }
    return size;
}

QSize ButtonLineLayout::minimumSize() const {
    // The buttons never shrink; the message can always go under them.
    return QSize(m_buttons->minimumSize().width(), m_buttons->sizeHint().height());
}

void ButtonLineLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const Placement p = place(rect);
    m_buttons->setGeometry(p.buttons);
    if (!p.message.isNull())
        m_message->setGeometry(p.message);
}
