#pragma once

// The list of the Logs timeline: a QListView over a model with LogsModel's roles, painted by UnifiedRow.
// It lays the few widgets a row needs over the painted rows — a ZplBlock for each expanded packet, a
// selectable label over the message of the current agent row — and keeps them (with the current row) by
// entry across the model resets of every reload. It reads rows through the roles only; a click on a
// chevron expands or collapses the row through its expanded role, and Copy ZPL is reported upwards.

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
    // Copy ZPL of an expanded packet: its ZPL, whole and unchanged.
    void copyZplRequested(const QString& zpl);

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void aboutToReset();
    void afterReset();
    void syncOverlays();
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
