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
}

void TimelineView::setLogsModel(LogsModel* model) {
    m_model = model;
    setModel(model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TimelineView::aboutToReset);
    connect(model, &QAbstractItemModel::modelReset, this, &TimelineView::afterReset);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(LogsModel::ExpandedRole)) {
                    syncOverlays();
                    scheduleDelayedItemsLayout();
                }
            });
}

void TimelineView::aboutToReset() {
    m_resetting = true;
    const QModelIndex current = currentIndex();
    m_current.reset();
    if (const UnifiedLogEntry* e = m_model->entry(current))
        m_current = *e;
}

void TimelineView::afterReset() {
    m_resetting = false;
    m_messageRow = -1;
    if (m_current) {
        const int row = m_model->rowOf(*m_current);
        if (row >= 0)
            selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
        m_current.reset();
    }
    syncOverlays();
}

QRect TimelineView::chevronRect(int row) const {
    const QModelIndex index = m_model->index(row);
    return m_delegate->geometry(m_model->entry(row), m_model->isExpanded(row), visualRect(index)).chevron;
}

ZplBlock* TimelineView::zplBlock(int row) const {
    if (row < 0 || row >= m_model->rowCount() || !m_model->isExpanded(row))
        return nullptr;
    return m_blocks.value(m_model->entry(row).id());
}

bool TimelineView::hasMessageOverlay(const QModelIndex& index) const {
    return m_message && index.row() == m_messageRow && index.isValid();
}

void TimelineView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (!m_resetting)
        syncOverlays();
}

void TimelineView::syncOverlays() {
    if (!m_model)
        return;
    // One block per expanded packet that is listed.
    QHash<QString, ZplBlock*> blocks;
    for (int row : m_model->expandedRows()) {
        const QString id = m_model->entry(row).id();
        if (blocks.contains(id))
            continue;
        ZplBlock* block = m_blocks.take(id);
        if (!block) {
            block = new ZplBlock(m_model->entry(row).zplRecord(), m_delegate->monoCaption(), viewport());
            block->show();
        }
        blocks.insert(id, block);
    }
    qDeleteAll(m_blocks);
    m_blocks = std::move(blocks);

    // The current agent row shows its message as selectable text.
    const UnifiedLogEntry* current = m_model->entry(currentIndex());
    if (current && !current->isZpl()) {
        m_messageRow = currentIndex().row();
        if (!m_message || !m_messageEntry || m_messageEntry->id() != current->id()) {
            delete m_message;
            m_message = new QLabel(viewport());
            m_message->setObjectName(QStringLiteral("selectableMessage"));
            m_message->setTextFormat(Qt::PlainText);
            // A row shows three lines of the message: the label need not lay out a huge line whole.
            m_message->setText(current->agentLine().message.left(20000));
            m_message->setWordWrap(true);
            m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            m_message->setFont(m_delegate->monoCallout());
            m_message->setCursor(Qt::IBeamCursor);
            m_message->show();
            m_messageEntry = *current;
        }
    } else {
        delete m_message;
        m_messageEntry.reset();
        m_messageRow = -1;
    }
    placeOverlays();
    viewport()->update();
}

void TimelineView::placeOverlays() {
    if (!m_model)
        return;
    for (int row : m_model->expandedRows()) {
        if (ZplBlock* block = m_blocks.value(m_model->entry(row).id())) {
            const QRect rect = visualRect(m_model->index(row));
            block->setGeometry(m_delegate->geometry(m_model->entry(row), true, rect).block);
        }
    }
    if (m_message && m_messageRow >= 0 && m_messageRow < m_model->rowCount()) {
        const QRect rect = visualRect(m_model->index(m_messageRow));
        m_message->setGeometry(m_delegate->geometry(m_model->entry(m_messageRow), false, rect).message);
    }
}

void TimelineView::updateGeometries() {
    QListView::updateGeometries();
    placeOverlays();
}
