#pragma once

// The list of the Logs timeline: a QListView over LogsModel painted by UnifiedRow. It lays the few
// widgets a row needs over the painted rows — a ZplBlock for each expanded packet, a selectable label
// over the message of the current agent row — and keeps them (with the current row) by entry across
// the model resets of every reload.

#include "UnifiedLogEntry.h"

#include <QHash>
#include <QLabel>
#include <QListView>
#include <QPointer>

#include <optional>

class LogsModel;
class UnifiedRow;
class ZplBlock;

class TimelineView : public QListView {
    Q_OBJECT
public:
    explicit TimelineView(QWidget* parent = nullptr);
    void setLogsModel(LogsModel* model);
    LogsModel* logsModel() const { return m_model; }
    UnifiedRow* rowDelegate() const { return m_delegate; }

    // The chevron of a ZPL row, in viewport coordinates.
    QRect chevronRect(int row) const;
    ZplBlock* zplBlock(int row) const;
    QLabel* messageOverlay() const { return m_message; }
    bool hasMessageOverlay(const QModelIndex& index) const;

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void aboutToReset();
    void afterReset();
    void syncOverlays();
    void placeOverlays();

    LogsModel* m_model = nullptr;
    UnifiedRow* m_delegate;
    QHash<QString, ZplBlock*> m_blocks; // by entry id
    QPointer<QLabel> m_message;
    std::optional<UnifiedLogEntry> m_messageEntry;
    int m_messageRow = -1;
    std::optional<UnifiedLogEntry> m_current; // kept across a reset
    bool m_resetting = false;
};
