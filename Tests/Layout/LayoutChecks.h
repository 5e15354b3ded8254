#pragma once

// The layout rules every window obeys, checked over its widget tree whatever the screen: wrapped text
// gets the height it needs, single-line text fits or is elided, nothing is pushed past the edge of what
// holds it, no horizontal scroll bar, and every label shows agent text bounded and bidi-safe.

#include "AgentText.h"
#include "TextLabels.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace LayoutChecks {

// "QLabel sheetPrinterName in sheet/…: «Desk Label…»", to find the widget from a failure message.
inline QString describe(const QWidget* w) {
    QStringList path;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty())
            path.prepend(p->objectName());
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    QString d = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
                QStringLiteral(" in ") + w->window()->objectName() + QLatin1Char('/') +
                path.join(QLatin1Char('/'));
    if (!text.isEmpty())
        d += QStringLiteral(": «") + text.left(30) + QStringLiteral("»");
    return d;
}

inline QString size(const QSize& s) {
    return QStringLiteral("%1×%2").arg(s.width()).arg(s.height());
}

inline bool isWrapped(const QLabel* l) {
    return qobject_cast<const Tk::WrapLabel*>(l) || l->wordWrap();
}

// The label's own text: within the display bound, and no mark that reorders what is read.
inline void checkText(const QLabel* l, QStringList& faults) {
    const QString t = l->text();
    if (t.size() > shownTextLimit + 1)
        faults << QStringLiteral("%1 holds %2 characters").arg(describe(l)).arg(t.size());
    for (QChar c : t) {
        if (isBidiControl(c.unicode())) {
            faults << QStringLiteral("%1 holds the bidi control U+%2")
                          .arg(describe(l))
                          .arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        }
    }
}

// Whether an elided label draws less than its whole line.
inline bool drawnCut(const Tk::ElidedLabel* l) {
    QString whole = shownText(l->text());
    for (QChar& c : whole)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return l->shownLine() != whole;
}

// Wrapped text gets the height of all its lines and is never narrower than its longest unbreakable
// piece; single-line text fits, unless it is drawn elided.
inline void checkFit(const QLabel* l, QStringList& faults) {
    if (l->text().isEmpty())
        return;
    const QSize least = l->minimumSizeHint();
    const bool elided = qobject_cast<const Tk::ElidedLabel*>(l);
    if (isWrapped(l)) {
        const int needed = l->heightForWidth(l->width());
        if (l->height() < needed)
            faults << QStringLiteral("%1 is %2 px high and needs %3 at %4 px")
                          .arg(describe(l))
                          .arg(l->height())
                          .arg(needed)
                          .arg(l->width());
    } else if (l->height() < least.height()) {
        faults << QStringLiteral("%1 is cut: %2 where it needs %3")
                      .arg(describe(l), size(l->size()), size(least));
    }
    if (elided && l->width() >= l->sizeHint().width() && drawnCut(static_cast<const Tk::ElidedLabel*>(l)))
        faults
            << QStringLiteral("%1 is drawn elided at %2 px, its full width").arg(describe(l)).arg(l->width());
    if (!elided && l->width() < least.width())
        faults << QStringLiteral("%1 is cut: %2 px wide where it needs %3")
                      .arg(describe(l))
                      .arg(l->width())
                      .arg(least.width());
}

// The widget lies within every widget that holds it. Inside a scroll area only across: its content
// scrolls up and down, and what lies outside the viewport is reached by scrolling.
inline void checkContained(const QWidget* w, QStringList& faults) {
    bool scrolled = false;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        scrolled = scrolled || (area && area->viewport() == p);
        const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
        const bool across = r.left() >= 0 && r.right() <= p->width() - 1;
        const bool down = scrolled || (r.top() >= 0 && r.bottom() <= p->height() - 1);
        if (!across || !down) {
            faults << QStringLiteral("%1 lies outside %2: %3 at (%4, %5) in %6")
                          .arg(describe(w), describe(p), size(r.size()))
                          .arg(r.left())
                          .arg(r.top())
                          .arg(size(p->size()));
            return;
        }
        if (p->isWindow())
            return;
    }
}

// A control or a list gets at least its minimum size: below it, its title is cut or its rows hidden.
inline void checkNotSqueezed(const QWidget* w, QStringList& faults) {
    const QSize hint = w->minimumSizeHint();
    const QSize least(w->minimumWidth() > 0 ? w->minimumWidth() : hint.width(),
                      w->minimumHeight() > 0 ? w->minimumHeight() : hint.height());
    if (w->width() < least.width() || w->height() < least.height())
        faults << QStringLiteral("%1 is squeezed: %2 where it needs %3")
                      .arg(describe(w), size(w->size()), size(least));
}

// No horizontal scroll bar; a scroll area's content is never squeezed below its minimum, content taller
// than the viewport comes with a vertical scroll bar, and a scroll area never collapses below two lines
// of a content that has them.
inline void checkScrollArea(const QAbstractScrollArea* a, QStringList& faults) {
    if (a->horizontalScrollBar()->isVisible())
        faults << QStringLiteral("%1 shows a horizontal scroll bar").arg(describe(a));
    auto* s = qobject_cast<const QScrollArea*>(a);
    if (!s || !s->widget())
        return;
    const QWidget* content = s->widget();
    if (content->height() < content->minimumSizeHint().height())
        faults << QStringLiteral("%1's content is squeezed: %2 high, needs %3")
                      .arg(describe(a))
                      .arg(content->height())
                      .arg(content->minimumSizeHint().height());
    const int least = std::min(content->height(), 2 * a->fontMetrics().height());
    if (s->viewport()->height() < least)
        faults << QStringLiteral("%1 shows %2 px of its content where at least %3 are due")
                      .arg(describe(a))
                      .arg(s->viewport()->height())
                      .arg(least);
    if (content->height() > s->viewport()->height() && !a->verticalScrollBar()->isVisible() &&
        a->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        faults << QStringLiteral("%1 hides %2 px of its content without a scroll bar")
                      .arg(describe(a))
                      .arg(content->height() - s->viewport()->height());
}

// Every fault of the window's visible widgets (not those of windows it holds, such as its sheets).
inline QStringList faults(QWidget* window) {
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            checkText(l, found);
            checkFit(l, found);
            checkContained(l, found);
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)) {
            checkContained(w, found);
            checkNotSqueezed(w, found);
        } else if (auto* a = qobject_cast<QAbstractScrollArea*>(w)) {
            checkScrollArea(a, found);
            checkNotSqueezed(a, found);
            checkContained(a, found);
        }
    }
    return found;
}

} // namespace LayoutChecks
