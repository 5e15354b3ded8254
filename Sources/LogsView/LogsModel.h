#pragma once

// The visible timeline as a list model, newest first. A reload or a search replaces every row (a
// reset); what a row keeps across that — whether a ZPL packet is expanded — is held by entry id. The
// list and its row delegate read everything through the roles below; a screen reader reads each row's
// texts (Qt::AccessibleTextRole) and whether a packet is expanded (Qt::AccessibleDescriptionRole).

#include "UnifiedLogEntry.h"

#include <QAbstractListModel>
#include <QSet>

#include <optional>

class LogsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // UnifiedLogEntry::id
        KindRole,                  // int(UnifiedLogEntry::Kind)
        ExpandedRole,              // bool; settable on ZPL rows
        PlainTextRole,             // the export line(s)
        EntryRole,                 // the UnifiedLogEntry itself (one shared block: cheap to hand out)
    };

    explicit LogsModel(QObject* parent = nullptr);

    // Shows `oldestFirst` newest first. Expanded packets stay expanded while they are listed; one
    // that leaves the list starts collapsed when it comes back.
    void setEntries(const QList<UnifiedLogEntry>& oldestFirst);
    const UnifiedLogEntry& entry(int row) const { return m_rows[row]; }
    bool isExpanded(int row) const { return m_expanded[row]; }

    // The entry an index of any model with these roles shows (its EntryRole); nothing for one of no row.
    static std::optional<UnifiedLogEntry> entryAt(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const UnifiedLogEntry* entry(const QModelIndex& index) const;

    QList<UnifiedLogEntry> m_rows; // newest first
    QList<bool> m_expanded;        // per row
    QSet<QString> m_expandedIds;
};
