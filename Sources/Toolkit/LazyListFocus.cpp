// How the keyboard walks a LazyList. Qt's own walk follows the window's focus chain, where rows stand in
// the order they happened to be made, and knows nothing of the rows not built: so the list takes Tab and
// Shift+Tab over while the focus is inside it, and sends a walk that arrives from outside to its first or
// last control.

#include "LazyList.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace Tk {

namespace {

bool isWalk(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

// Whether Tab stops at `w` on its way `next` (forwards) or back, as Qt's own walk decides: a widget that
// hands its focus to a part of itself, or to the whole it is part of, is passed over in one direction.
bool takesTab(QWidget* w, QWidget* window, bool next) {
    QWidget* target = w;
    while (target->focusProxy())
        target = target->focusProxy();
    const bool composite = target != w && (next ? target->isAncestorOf(w) : w->isAncestorOf(target));
    return !composite && (target->focusPolicy() & Qt::TabFocus) && target->isEnabled() && w->isEnabled() &&
           w->window() == window && w->isVisibleTo(window);
}

// The controls of a row that Tab stops at, in reading order: line by line from the top, each line from
// the left.
QList<QWidget*> controlsOf(QWidget* row) {
    if (QLayout* layout = row->layout())
        layout->activate();
    QList<QWidget*> found;
    const auto stops = [row](QWidget* w) {
        return !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
               (w == row || w->isVisibleTo(row));
    };
    if (stops(row))
        found << row;
    for (QWidget* w : row->findChildren<QWidget*>())
        if (stops(w))
            found << w;
    const auto rect = [row](QWidget* w) { return QRect(w->mapTo(row, QPoint()), w->size()); };
    std::stable_sort(found.begin(), found.end(),
                     [&](QWidget* a, QWidget* b) { return rect(a).top() < rect(b).top(); });
    // A control that starts below every control of the line so far begins the next line.
    QList<QWidget*> ordered;
    auto line = found.begin();
    while (line != found.end()) {
        int bottom = rect(*line).bottom();
        auto end = line + 1;
        while (end != found.end() && rect(*end).top() <= bottom)
            bottom = std::max(bottom, rect(*end++).bottom());
        std::stable_sort(line, end, [&](QWidget* a, QWidget* b) { return rect(a).left() < rect(b).left(); });
        for (auto it = line; it != end; ++it)
            ordered << *it;
        line = end;
    }
    return ordered;
}

// Qt's walk has every scroll area around the focus show it; the list's own walk, which replaces Qt's, does
// the same (a screen scrolls as a whole in a small window).
void reveal(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(w);
}

// The control of `controls` that is or holds `focused`.
qsizetype controlHolding(const QList<QWidget*>& controls, const QWidget* focused) {
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (controls[i] == focused || controls[i]->isAncestorOf(focused))
            return i;
    return -1;
}

} // namespace

void LazyList::watchFocus(QWidget* row) {
    QList<QWidget*> widgets = row->findChildren<QWidget*>();
    widgets.prepend(row);
    for (QWidget* w : widgets) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        w->installEventFilter(this);
        if (w->focusPolicy() & Qt::TabFocus)
            m_rowsTakeFocus = true;
    }
}

int LazyList::focusedIndex() const {
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !viewport()->isAncestorOf(focused))
        return -1;
    for (const Built& b : m_built)
        if (b.widget == focused || b.widget->isAncestorOf(focused))
            return b.index;
    return -1;
}

bool LazyList::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn && !m_movingFocus) {
        // Qt's walk came in from outside the list and stopped at whichever row it met first in the
        // window's chain: the walk goes on from the list's near end instead.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (isWalk(reason) && enterRows(reason == Qt::TabFocusReason))
            return QApplication::focusWidget() != watched; // it may be where the walk went on to
    } else if (e->type() == QEvent::FocusOut) {
        // A row kept only for the focus can rest now.
        scheduleRelayout();
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

void LazyList::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    if (!m_movingFocus && isWalk(e->reason()))
        enterRows(e->reason() == Qt::TabFocusReason);
}

bool LazyList::focusNextPrevChild(bool next) {
    const QWidget* focused = QApplication::focusWidget();
    if (m_inRelayout || m_binding) {
        // The control with the focus was hidden by a bind or a layout: the focus waits in the list.
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (focused == this)
        return (next && enterRows(true)) || leave(next);
    const int index = focusedIndex();
    if (index < 0)
        return QAbstractScrollArea::focusNextPrevChild(next);

    // The next control of the same row, else the first (last) of the rows after (before) it.
    const QList<QWidget*> controls = controlsOf(row(index));
    const qsizetype at = controlHolding(controls, focused);
    const qsizetype to = at + (next ? 1 : -1);
    if (at >= 0 && to >= 0 && to < controls.size()) {
        moveFocus(index, controls[to], next);
        return true;
    }
    for (int i = index + (next ? 1 : -1); i >= 0 && i < count(); i += next ? 1 : -1)
        if (focusRow(i, next))
            return true;
    return leave(next);
}

bool LazyList::enterRows(bool next) {
    // Rows that have nothing for Tab are not built one after another only to find that out.
    if (!m_rowsTakeFocus)
        return false;
    for (int i = next ? 0 : count() - 1; i >= 0 && i < count(); i += next ? 1 : -1)
        if (focusRow(i, next))
            return true;
    return false;
}

bool LazyList::focusRow(int index, bool next) {
    scrollToIndex(index);
    QWidget* r = row(index);
    if (!r)
        return false;
    const QList<QWidget*> controls = controlsOf(r);
    if (controls.isEmpty())
        return false;
    moveFocus(index, next ? controls.first() : controls.last(), next);
    return true;
}

void LazyList::moveFocus(int index, QWidget* control, bool next) {
    m_movingFocus = true;
    control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_movingFocus = false;
    ensureVisible(index, control);
    reveal(control);
}

void LazyList::ensureVisible(int index, QWidget* control) {
    QWidget* r = row(index);
    if (!r)
        return;
    updateTops();
    // The whole row when it fits in the view, else the control.
    const qint64 rowTop = m_padding.top() + m_tops[std::size_t(index)];
    const qint64 rowBottom = m_padding.top() + m_tops[std::size_t(index) + 1];
    const int view = viewport()->height();
    qint64 top = rowTop;
    qint64 bottom = rowBottom;
    if (rowBottom - rowTop > view) {
        top = rowTop + control->mapTo(r, QPoint()).y();
        bottom = top + control->height();
    }
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(int(top));
    else if (bottom > bar->value() + view)
        bar->setValue(int(std::min(top, bottom - view)));
}

bool LazyList::leave(bool next) {
    // The first control before or after the list in the window's chain, the rows' own passed over
    // wherever the chain holds them.
    QWidget* w = this;
    while ((w = next ? w->nextInFocusChain() : w->previousInFocusChain()) != this) {
        if (!isAncestorOf(w) && takesTab(w, window(), next)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            reveal(w);
            return true;
        }
    }
    return false;
}

} // namespace Tk
