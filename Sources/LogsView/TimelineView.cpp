#include "TimelineView.h"

#include "LogsModel.h"
#include "UnifiedRow.h"
#include "ZplBlock.h"

#include <QLabel>

TimelineView::TimelineView(QWidget* parent)
    : QListView(parent)
    , m_delegate(new UnifiedRow(this)) {
    setObjectName(QStringLiteral("timeline"));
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
        if (index.model() == model())
            model()->setData(index, expanded, LogsModel::ExpandedRole);
    });
}

void TimelineView::setModel(QAbstractItemModel* model) {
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
                    scheduleDelayedItemsLayout();
                }
            });
    syncOverlays();
}

bool TimelineView::isExpanded(const QModelIndex& index) const {
    return index.data(LogsModel::ExpandedRole).toBool();
}

void TimelineView::aboutToReset() {
    m_resetting = true;
    m_currentId = currentIndex().data(LogsModel::IdRole).toString();
}

void TimelineView::afterReset() {
    m_resetting = false;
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
    return entry ? m_delegate->geometry(*entry, isExpanded(index), visualRect(index)).chevron : QRect();
}

ZplBlock* TimelineView::zplBlock(int row) const {
    const QModelIndex index = model()->index(row, 0);
    if (!index.isValid() || !isExpanded(index))
        return nullptr;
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
        if (blocks.contains(id))
            continue;
        ZplBlock* block = m_blocks.take(id);
        if (!block) {
            block =
                new ZplBlock(LogsModel::entryAt(index)->zplRecord(), m_delegate->monoCaption(), viewport());
            connect(block, &ZplBlock::copyRequested, this, &TimelineView::copyZplRequested);
            block->show();
        }
        blocks.insert(id, block);
    }
    qDeleteAll(m_blocks);
    m_blocks = std::move(blocks);

    // The current agent row shows its message as selectable text.
    const QModelIndex current = currentIndex();
    const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(current);
    if (entry && !entry->isZpl()) {
        m_messageRow = current;
        if (!m_message || m_messageId != entry->id()) {
            delete m_message;
            m_message = new QLabel(viewport());
            m_message->setObjectName(QStringLiteral("selectableMessage"));
            m_message->setTextFormat(Qt::PlainText);
            // A row shows three lines of the message: the label need not lay out a huge line whole.
            m_message->setText(entry->agentLine().message.left(20000));
            m_message->setWordWrap(true);
            m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            m_message->setFont(m_delegate->monoCallout());
            m_message->setCursor(Qt::IBeamCursor);
            m_message->show();
            m_messageId = entry->id();
        }
    } else {
        delete m_message;
        m_messageId.clear();
        m_messageRow = QPersistentModelIndex();
    }
    m_delegate->setCoveredMessage(m_messageRow);
    placeOverlays();
    viewport()->update();
}

void TimelineView::placeOverlays() {
    for (const QPersistentModelIndex& index : std::as_const(m_expanded)) {
        const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(index);
        if (ZplBlock* block = entry ? m_blocks.value(entry->id()) : nullptr)
            block->setGeometry(m_delegate->geometry(*entry, true, visualRect(index)).block);
    }
    if (m_message && m_messageRow.isValid()) {
        const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(m_messageRow);
        if (entry)
            m_message->setGeometry(m_delegate->geometry(*entry, false, visualRect(m_messageRow)).message);
    }
}

void TimelineView::updateGeometries() {
    QListView::updateGeometries();
    placeOverlays();
}
