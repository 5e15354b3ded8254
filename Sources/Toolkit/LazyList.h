#pragma once

// A scrolling column of row widgets for lists of any length. Only the rows in view exist: a row is made
// once, filled for an item by the bind step, and reused for another item when it scrolls out of view, so
// a list of 100,000 items costs what its visible rows cost. Rows take the list's width and the height
// they ask for at that width; items not built yet count with the average height of those that were.
// The rows' values come from the screen through the bind step and their actions go back as signals
// connected when the row is made: a row never reaches for the screen itself.
//
// The keyboard walks the rows as if all were built: Tab and Shift+Tab go through every row's controls in
// item order, building and scrolling to the rows they reach, and leave the list only past its first or
// last control. The row holding the focus is kept built while scrolled out of view, so that the focus
// stays where it was.

#include <QAbstractScrollArea>
#include <QMargins>

#include <functional>
#include <vector>

namespace Tk {

class LazyList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using MakeRow = std::function<QWidget*()>;
    using BindRow = std::function<void(QWidget* row, int index)>;

    LazyList(MakeRow make, BindRow bind, QWidget* parent = nullptr);
    ~LazyList() override;

    int count() const { return int(m_heights.size()); }
    // The items changed: every built row is bound again and every height measured anew.
    void setCount(int count);
    // Item `index` changed: its row, if built, is bound again and measured.
    void rebind(int index);
    // Every built row is bound again.
    void rebindAll();

    // The row showing item `index`, or null while it is not built.
    QWidget* row(int index) const;
    // The item a built row shows; -1 for any other widget.
    int indexOf(const QWidget* row) const;
    // The rows in view, and the one holding the focus, in item order.
    QList<QWidget*> builtRows() const;
    void scrollToIndex(int index);

    // Room around the rows inside the viewport.
    void setPadding(QMargins padding);

    // As tall as all rows (the ones not built yet estimated), as wide as the widest built row asks.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Built {
        int index;
        QWidget* widget;
    };

    void bind(QWidget* row, int index);
    void relayout();
    void scheduleRelayout();
    int measure(QWidget* row) const;
    int heightOf(int index) const;
    int estimatedHeight() const; // of an item never measured
    void updateTops() const;
    int itemAt(qint64 y) const;
    QWidget* take();
    int rowWidth() const;
    qint64 contentHeight() const;

    // The keyboard's walk (LazyListFocus.cpp).
    void watchFocus(QWidget* row);
    int focusedIndex() const;
    bool enterRows(bool next);
    bool focusRow(int index, bool next);
    void moveFocus(int index, QWidget* control, bool next);
    void ensureVisible(int index, QWidget* control);
    bool leave(bool next);

    MakeRow m_make;
    BindRow m_bind;
    std::vector<int> m_heights;         // measured height of each item; -1 while never measured
    mutable std::vector<qint64> m_tops; // top of each item within the content; m_tops[count] = bottom
    mutable bool m_topsDirty = true;
    qint64 m_measuredSum = 0; // of the items measured at least once
    int m_measuredCount = 0;
    std::vector<Built> m_built; // in item order
    std::vector<QWidget*> m_spare;
    QMargins m_padding;
    bool m_relayoutPosted = false;
    bool m_inRelayout = false;
    bool m_binding = false;
    bool m_rowsTakeFocus = false; // a row made so far has a control that Tab reaches
    bool m_movingFocus = false;   // the list itself is moving the focus between its rows
};

} // namespace Tk
