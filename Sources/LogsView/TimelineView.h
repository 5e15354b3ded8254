#pragma once

// The list of the Logs timeline: a QListView over a model with LogsModel's roles, painted by UnifiedRow.
// It lays the few widgets a row needs over the painted rows — a ZplBlock for each expanded packet, a
// selectable label over the message of the current agent row — and keeps them (with the current row) by
// entry across the model resets of every reload. It reads rows through the roles only; a click on a
// chevron, or Space or Return on the current row, expands or collapses a packet through its expanded
// role, and Copy ZPL or the copy key on the current row is reported upwards.

#include <QHash>
#include <QLabel>
#include <QListView>
#include <QPointer>

class UnifiedRow;
class ZplBlock;

class TimelineView : public QListView {
    Q_OBJECT
public:
    explicit TimelineView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    UnifiedRow* rowDelegate() const { return m_delegate; }

    // The chevron of a ZPL row, in viewport coordinates.
    QRect chevronRect(int row) const;
    ZplBlock* zplBlock(int row) const;
    QLabel* messageOverlay() const { return m_message; }

signals:
    // Copy ZPL of an expanded packet, or the copy key on the current row: the packet's ZPL or the
    // line's message, whole and unchanged.
    void copyRequested(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void aboutToReset();
    void afterReset();
    void syncOverlays();
    void orderTabChain();
    void reveal(QWidget* overlay);
    void placeOverlays();
    bool isExpanded(const QModelIndex& index) const;

    UnifiedRow* m_delegate;
    QHash<QString, ZplBlock*> m_blocks;      // by entry id
    QList<QPersistentModelIndex> m_expanded; // the rows of the blocks, top to bottom
    QPointer<QLabel> m_message;
    QString m_messageId; // the entry whose message it shows
    QPersistentModelIndex m_messageRow;
    QString m_currentId; // the current entry, kept across a reset
    bool m_resetting = false;
};
