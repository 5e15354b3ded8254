/*
 * A list view over LogsModel that paints rows through the UnifiedRow delegate and lays real
 * widgets over its viewport. It keeps one ZplBlock per expanded packet id and a selectable label
 * over the current agent row's message. syncOverlays rebuilds these widgets whenever expansion,
 * the current row or the model changes, then orders the tab chain and places them. placeOverlays
 * also runs on every geometry update, so the widgets follow scrolling and resizing. A model reset
 * is bracketed by aboutToReset and afterReset, which carry the current row across by id;
 * keyPressEvent handles copying and Space/Return expansion.
 */
#include "TimelineView.h"

#include "LogsModel.h"
#include "RowTexts.h"
#include "TextLabels.h"
#include "UnifiedRow.h"
#include "ZplBlock.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

TimelineView::TimelineView(QWidget* parent)
    : QListView(parent)
    , m_delegate(new UnifiedRow(this)) {
    setObjectName(QStringLiteral("timeline"));
    setAccessibleName(QStringLiteral("Log entries"));
    setItemDelegate(m_delegate);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(Adjust);
    setUniformItemSizes(false);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    setViewportMargins(0, 4, 0, 4);
    viewport()->setAutoFillBackground(false);
    connect(m_delegate, &UnifiedRow::expandRequested, this, [this](const QModelIndex& index, bool expanded) {
        // A request carrying an index of a model the view no longer shows is ignored.
        if (index.model() == model())
            model()->setData(index, expanded, LogsModel::ExpandedRole);
    });
}

void TimelineView::setModel(QAbstractItemModel* model) {
    // The old model's signals to this view are cut, so a replaced model no longer drives the
    // overlays.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TimelineView::aboutToReset);
    connect(model, &QAbstractItemModel::modelReset, this, &TimelineView::afterReset);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(LogsModel::ExpandedRole)) {
                    syncOverlays();
                    // An expanded row changes height, so the item layout is redone.
                    scheduleDelayedItemsLayout();
                }
            });
    syncOverlays();
}

bool TimelineView::isExpanded(const QModelIndex& index) const {
    return index.data(LogsModel::ExpandedRole).toBool();
}

void TimelineView::aboutToReset() {
    // While the reset runs, currentChanged skips syncOverlays; afterReset syncs once when the rows
    // are final.
    m_resetting = true;
    m_currentId = currentIndex().data(LogsModel::IdRole).toString();
}

void TimelineView::afterReset() {
    m_resetting = false;
    // The current row is found again by id; with several rows sharing that id the first is taken,
    // and a row filtered out leaves no current row.
    if (!m_currentId.isEmpty()) {
        const QModelIndexList found =
            model()->match(model()->index(0, 0), LogsModel::IdRole, m_currentId, 1, Qt::MatchExactly);
        if (!found.isEmpty())
            selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::ClearAndSelect);
        m_currentId.clear();
    }
    syncOverlays();
}

QRect TimelineView::chevronRect(int row) const {
    const QModelIndex index = model()->index(row, 0);
    const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(index);
    // An index with no row gives no entry and so an empty rectangle.
    return entry ? m_delegate->geometry(*entry, isExpanded(index), visualRect(index)).chevron : QRect();
}

ZplBlock* TimelineView::zplBlock(int row) const {
    const QModelIndex index = model()->index(row, 0);
    if (!index.isValid() || !isExpanded(index))
        return nullptr;
    // Blocks are keyed by id, so rows sharing an id get the same block.
    return m_blocks.value(index.data(LogsModel::IdRole).toString());
}

void TimelineView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (!m_resetting)
        syncOverlays();
}

void TimelineView::syncOverlays() {
    if (!model())
        return;
    // One block per expanded packet that is listed.
    QHash<QString, ZplBlock*> blocks;
    m_expanded.clear();
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (!isExpanded(index))
            continue;
        m_expanded.append(index);
        const QString id = index.data(LogsModel::IdRole).toString();
        // A later row with an id already handled gets no second block.
        if (blocks.contains(id))
            continue;
        // Taking reused blocks out of the old map leaves behind only those whose packet is no
        // longer expanded and listed.
        ZplBlock* block = m_blocks.take(id);
        if (!block) {
            block = new ZplBlock(*LogsModel::entryAt(index), m_delegate->monoCaption(), viewport());
            connect(block, &ZplBlock::copyRequested, this, &TimelineView::copyRequested);
            block->copyButton()->installEventFilter(this);
            block->textArea()->installEventFilter(this);
            block->show();
        }
        blocks.insert(id, block);
    }
    // Those leftovers are deleted here.
    qDeleteAll(m_blocks);
    m_blocks = std::move(blocks);

    // The current agent row shows its message as selectable text.
    const QModelIndex current = currentIndex();
    const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(current);
    if (entry && !entry->isZpl() && !entry->agentLine().message.isEmpty()) {
        m_messageRow = current;
        // The label is rebuilt only when the current agent entry changes, so a selection made in
        // it survives repeated syncs.
        if (!m_message || m_messageId != entry->id()) {
            delete m_message;
            // Wrapped and cut as the row paints it; the keyboard copies the message from the row itself.
            auto* message = new Tk::WrapLabel(RowTexts(*entry).message(), viewport());
            message->setObjectName(QStringLiteral("selectableMessage"));
            message->setFont(m_delegate->monoCallout());
            message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            message->setMaximumLineCount(UnifiedRow::maxMessageLines);
            Tk::makeSelectable(message);
            message->setFocusPolicy(Qt::ClickFocus);
            message->show();
            m_message = message;
            m_messageId = entry->id();
        }
    } else {
        delete m_message;
        m_messageId.clear();
        m_messageRow = QPersistentModelIndex();
    }
    m_delegate->setCoveredMessage(m_messageRow);
    orderTabChain();
    placeOverlays();
    viewport()->update();
}

void TimelineView::orderTabChain() {
    // From the list, Tab walks the expanded packets top to bottom. (The selectable message takes the
    // focus from a click only: the keyboard copies it from its row.)
    QWidget* previous = this;
    QSet<ZplBlock*> placed;
    // m_expanded was filled from row 0 down, so Tab follows the rows' order.
    for (const QPersistentModelIndex& index : std::as_const(m_expanded)) { // in the order of the rows
        ZplBlock* block = m_blocks.value(index.data(LogsModel::IdRole).toString());
        if (!block || placed.contains(block)) // one block for rows that share an entry
            continue;
        placed.insert(block);
        setTabOrder(previous, block->copyButton());
        setTabOrder(block->copyButton(), block->textArea());
        previous = block->textArea();
    }
}

bool TimelineView::eventFilter(QObject* watched, QEvent* event) {
    // A packet's Copy ZPL or ZPL that Tab reaches may lie outside the viewport: the list scrolls it into
    // view. One the mouse reaches is in view already, and stays where it is.
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            reveal(widget);
    }
    return QListView::eventFilter(watched, event);
}

void TimelineView::reveal(QWidget* overlay) {
    const QRect area = viewport()->rect();
    // The overlay's rectangle is measured in viewport coordinates.
    const QRect r(overlay->mapTo(viewport(), QPoint(0, 0)), overlay->size());
    int dy = 0;
    // With a viewport of 0..399 and a widget at 380..459, dy = min(60, 380) = 60, which brings its
    // bottom into view; for a widget at 500..1000, dy = min(601, 500) = 500, so a widget taller
    // than the viewport shows its top.
    if (r.top() < area.top())
        dy = r.top() - area.top();
    else if (r.bottom() > area.bottom())
        dy = qMin(r.bottom() - area.bottom(), r.top() - area.top());
    // The scroll mode is per pixel, so the scroll bar's value is in pixels.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void TimelineView::placeOverlays() {
    for (const QPersistentModelIndex& index : std::as_const(m_expanded)) {
        const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(index);
        // Rows sharing an id place the same block, one after the other.
        if (ZplBlock* block = entry ? m_blocks.value(entry->id()) : nullptr)
            block->setGeometry(m_delegate->geometry(*entry, true, visualRect(index)).block);
    }
    if (m_message && m_messageRow.isValid()) {
        const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(m_messageRow);
        if (entry)
            m_message->setGeometry(m_delegate->geometry(*entry, false, visualRect(m_messageRow)).message);
    }
}

void TimelineView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(current);
    // Copy takes the raw ZPL or message as received, not the texts shown in the row.
    if (entry && event->matches(QKeySequence::Copy)) {
        emit copyRequested(entry->isZpl() ? entry->zplRecord().zpl : entry->agentLine().message);
        return;
    }
    const bool press =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only an unmodified press counts, with the keypad modifier allowed so that keypad Enter
    // works.
    if (entry && entry->isZpl() && press && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // setData toggles every listed row that shares this packet's id.
        model()->setData(current, !isExpanded(current), LogsModel::ExpandedRole);
        scrollTo(current); // what opened below the list's edge comes into view
        return;
    }
    QListView::keyPressEvent(event);
}

void TimelineView::updateGeometries() {
    // The base lays out the items first, so the overlays are placed against the new row
    // rectangles.
    QListView::updateGeometries();
    placeOverlays();
}
