#include "LazyList.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace Tk {

namespace {

// Spare rows kept beyond those in view, so that scrolling back and forth makes no new rows.
constexpr std::size_t spareRows = 8;

void invalidateAll(QLayout* layout) {
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* inner = layout->itemAt(i)->layout())
            invalidateAll(inner);
    }
}

// The layouts nested in a row hear of a changed label only through layout requests, which wait for the
// event loop and which a hidden widget ignores: after a bind every size they keep is dropped, so that the
// row is measured with what it shows now.
void dropSizeCaches(QWidget* row) {
    const QList<QWidget*> children = row->findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->updateGeometry();
        if (QLayout* layout = child->layout())
            invalidateAll(layout);
    }
    if (QLayout* layout = row->layout())
        invalidateAll(layout);
}

} // namespace

LazyList::LazyList(MakeRow make, BindRow bind, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_make(std::move(make))
    , m_bind(std::move(bind)) {
    // Rows always take the list's width: text that does not fit is the row's to elide or wrap.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

LazyList::~LazyList() = default;

void LazyList::setCount(int count) {
    count = std::max(count, 0);
    // Every item may be another one now: all rows are bound again and all heights measured anew. The row
    // holding the focus stays built at its place, bound to what is there now, so the focus stays put.
    const int focused = focusedIndex();
    std::vector<Built> held;
    for (const Built& b : m_built) {
        if (b.index == focused && focused < count) {
            held.push_back(b);
            continue;
        }
        if (b.index == focused)
            setFocus(Qt::OtherFocusReason); // its item is gone: the focus stays in the list
        b.widget->hide();
        m_spare.push_back(b.widget);
    }
    m_built = std::move(held);
    m_heights.assign(std::size_t(count), -1);
    m_measuredSum = 0;
    m_measuredCount = 0;
    m_topsDirty = true;
    for (const Built& b : m_built)
        bind(b.widget, b.index);
    relayout();
    updateGeometry();
}

void LazyList::bind(QWidget* row, int index) {
    m_binding = true;
    m_bind(row, index);
    m_binding = false;
    dropSizeCaches(row);
}

void LazyList::rebind(int index) {
    if (QWidget* w = row(index)) {
        bind(w, index);
        scheduleRelayout();
    }
}

void LazyList::rebindAll() {
    for (const Built& b : m_built)
        bind(b.widget, b.index);
    if (!m_built.empty())
        scheduleRelayout();
}

QWidget* LazyList::row(int index) const {
    for (const Built& b : m_built)
        if (b.index == index)
            return b.widget;
    return nullptr;
}

int LazyList::indexOf(const QWidget* w) const {
    for (const Built& b : m_built)
        if (b.widget == w)
            return b.index;
    return -1;
}

QList<QWidget*> LazyList::builtRows() const {
    QList<QWidget*> rows;
    rows.reserve(qsizetype(m_built.size()));
    for (const Built& b : m_built)
        rows.append(b.widget);
    return rows;
}

void LazyList::scrollToIndex(int index) {
    if (index < 0 || index >= count())
        return;
    // Scrolling builds and measures the rows it comes to, which may move the item from where it was
    // estimated to be: scroll again until it stands in view (the heights above it are measured by then).
    QScrollBar* bar = verticalScrollBar();
    for (int attempt = 0; attempt < 4; ++attempt) {
        updateTops();
        const qint64 top = m_tops[std::size_t(index)] + m_padding.top();
        const qint64 bottom = m_tops[std::size_t(index) + 1] + m_padding.top();
        const int view = viewport()->height();
        if (top < bar->value())
            bar->setValue(int(top));
        else if (bottom > bar->value() + view)
            bar->setValue(int(std::min(top, bottom - view)));
        else if (row(index))
            return;
        else
            relayout();
    }
}

void LazyList::setPadding(QMargins padding) {
    m_padding = padding;
    relayout();
    updateGeometry();
}

int LazyList::rowWidth() const {
    return std::max(0, viewport()->width() - m_padding.left() - m_padding.right());
}

int LazyList::measure(QWidget* w) const {
    const int width = rowWidth();
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    return std::clamp(h, std::max(w->minimumHeight(), 1), std::max(w->maximumHeight(), 1));
}

int LazyList::heightOf(int index) const {
    const int h = m_heights[std::size_t(index)];
    return h >= 0 ? h : estimatedHeight();
}

int LazyList::estimatedHeight() const {
    if (m_measuredCount > 0)
        return int(m_measuredSum / m_measuredCount);
    return 2 * fontMetrics().height();
}

void LazyList::updateTops() const {
    if (!m_topsDirty && m_tops.size() == m_heights.size() + 1)
        return;
    m_tops.resize(m_heights.size() + 1);
    // The estimate for items never measured is the same for all of them: taken once, not per item.
    const int estimate = estimatedHeight();
    qint64 y = 0;
    for (std::size_t i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = y;
        const int h = m_heights[i];
        y += h >= 0 ? h : estimate;
    }
    m_tops.back() = y;
    m_topsDirty = false;
}

qint64 LazyList::contentHeight() const {
    updateTops();
    return m_tops.back();
}

int LazyList::itemAt(qint64 y) const {
    updateTops();
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::clamp(int(it - m_tops.begin()) - 1, 0, std::max(count() - 1, 0));
}

QWidget* LazyList::take() {
    if (!m_spare.empty()) {
        QWidget* w = m_spare.back();
        m_spare.pop_back();
        return w;
    }
    QWidget* w = m_make();
    w->setParent(viewport());
    watchFocus(w);
    return w;
}

void LazyList::scheduleRelayout() {
    if (m_relayoutPosted)
        return;
    m_relayoutPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPosted = false;
            relayout();
        },
        Qt::QueuedConnection);
}

// Builds the rows in view, measures them, and places them. A measured height that differs from the
// estimate moves the rows below it and may change which rows are in view, so this repeats until the
// heights in view hold (twice, usually).
void LazyList::relayout() {
    if (m_inRelayout)
        return;
    m_inRelayout = true;
    const qint64 heightBefore = contentHeight();
    QScrollBar* bar = verticalScrollBar();
    const int width = rowWidth();
    const int view = viewport()->height();
    // A hidden list builds nothing: its size is not known yet, and it relays out when shown.
    const bool showing = count() > 0 && view > 0 && width > 0 && isVisible();
    const int scrolledTo = bar->value();
    // A view scrolled to the end stays at the end while the rows there turn out taller or shorter than
    // estimated: dragging the scroll bar down shows the last item.
    const bool atEnd = scrolledTo > 0 && scrolledTo >= bar->maximum();

    // The row holding the focus is not recycled when it leaves the view: hiding it would send the focus
    // elsewhere.
    const int focused = focusedIndex();
    std::optional<Built> held;
    const auto rest = [&](const Built& b) {
        if (b.index == focused) {
            held = b;
        } else {
            b.widget->hide();
            m_spare.push_back(b.widget);
        }
    };
    // Back among the built rows, in item order, for the next pass or the placing.
    const auto keepHeld = [&] {
        if (!held)
            return;
        const auto at = std::lower_bound(m_built.begin(), m_built.end(), held->index,
                                         [](const Built& b, int index) { return b.index < index; });
        m_built.insert(at, *held);
        held.reset();
    };

    for (int pass = 0; pass < 8; ++pass) {
        keepHeld();
        qint64 top = 0;
        int first = 0, last = 0; // the items in view as estimated: [first, last)
        if (showing) {
            const qint64 end = contentHeight() + m_padding.bottom() - view;
            top = std::max<qint64>(0, atEnd ? end : bar->value() - m_padding.top());
            first = last = itemAt(top);
            while (last < count() && m_tops[std::size_t(last)] < top + view)
                ++last;
        }
        // Rows out of view rest as spares, ready for the items coming into view.
        std::vector<Built> inView;
        for (const Built& b : m_built) {
            if (b.index >= first && b.index < last)
                inView.push_back(b);
            else
                rest(b);
        }
        m_built.clear();
        bool changed = false;
        // Each row measured moves the ones below it, so the end of the view is found as the rows are
        // measured: an estimate far too small for the rows builds no row that is not in view.
        for (int i = first; showing && i < count() && (updateTops(), m_tops[std::size_t(i)] < top + view);
             ++i) {
            auto same =
                std::find_if(inView.begin(), inView.end(), [i](const Built& b) { return b.index == i; });
            QWidget* w = nullptr;
            if (same != inView.end()) {
                w = same->widget;
                inView.erase(same);
            } else {
                w = take();
                bind(w, i);
            }
            m_built.push_back({i, w});
            const int h = measure(w);
            int& known = m_heights[std::size_t(i)];
            if (h != known) {
                if (known < 0)
                    ++m_measuredCount;
                else
                    m_measuredSum -= known;
                m_measuredSum += h;
                known = h;
                m_topsDirty = true;
                changed = true;
            }
        }
        for (const Built& b : inView)
            rest(b);
        if (!changed)
            break;
    }
    keepHeld();
    while (m_spare.size() > spareRows) {
        delete m_spare.back();
        m_spare.pop_back();
    }

    const qint64 total = contentHeight() + m_padding.top() + m_padding.bottom();
    bar->setPageStep(view);
    bar->setRange(0, int(std::clamp<qint64>(total - view, 0, INT_MAX)));
    if (atEnd)
        bar->setValue(bar->maximum());
    const int scroll = bar->value();
    for (const Built& b : m_built) {
        const int h = std::max(m_heights[std::size_t(b.index)], 1);
        // The held row may lie any distance away: it waits just outside the view.
        const qint64 y = std::clamp<qint64>(m_padding.top() + m_tops[std::size_t(b.index)] - scroll,
                                            -qint64(h), std::max(view, 0));
        b.widget->setGeometry(m_padding.left(), int(y), width, h);
        b.widget->show();
    }
    m_inRelayout = false;
    if (heightBefore != contentHeight())
        updateGeometry();
    // A shorter content may have moved the view onto rows not built yet.
    if (scroll != scrolledTo)
        relayout();
}

void LazyList::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

void LazyList::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    relayout();
}

void LazyList::scrollContentsBy(int, int) {
    relayout();
}

bool LazyList::viewportEvent(QEvent* e) {
    // A row whose content changed asks its parent, the viewport, for a new layout.
    if (e->type() == QEvent::LayoutRequest) {
        scheduleRelayout();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

QSize LazyList::sizeHint() const {
    int width = 0;
    for (const Built& b : m_built)
        width = std::max(width, b.widget->sizeHint().width());
    const int frame = 2 * frameWidth();
    const qint64 height = contentHeight() + m_padding.top() + m_padding.bottom() + frame;
    return QSize(width + m_padding.left() + m_padding.right() + frame,
                 int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
}

QSize LazyList::minimumSizeHint() const {
    int width = 0;
    for (const Built& b : m_built)
        width = std::max(width, b.widget->minimumSizeHint().width());
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const qint64 first = count() > 0 ? heightOf(0) : 0;
    return QSize(width + m_padding.left() + m_padding.right() + frame + bar,
                 int(std::min(first, contentHeight())) + m_padding.top() + m_padding.bottom() + frame);
}

} // namespace Tk
