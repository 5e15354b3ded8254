/*
 * Holds the timeline rows newest first, a per-row expanded flag and the set of expanded packet
 * ids. setEntries resets the model: it reverses the oldest-first list and restores expansion from
 * the id set. setData toggles expansion for every listed row sharing an id and emits dataChanged
 * row by row. data() answers each role through the private entry(index) guard, and entryAt reads
 * an entry back through EntryRole from whatever model owns an index. m_expanded is kept the same
 * length as m_rows so that row numbers index both lists.
 */
#include "LogsModel.h"

#include "RowTexts.h"

LogsModel::LogsModel(QObject* parent)
    : QAbstractListModel(parent) {}

void LogsModel::setEntries(const QList<UnifiedLogEntry>& oldestFirst) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(oldestFirst.size());
    // Walking backwards turns the oldest-first input into newest-first rows: entries A, B, C
    // become rows C, B, A.
    for (auto it = oldestFirst.crbegin(); it != oldestFirst.crend(); ++it)
        m_rows.append(*it);
    // fill() with a size also resizes, so every row gets a flag; all start collapsed until
    // restored below.
    m_expanded.fill(false, m_rows.size());
    // Ids not found among the new rows are dropped from the set, which is why a packet that leaves
    // the list and comes back starts collapsed; agent rows are never matched.
    if (!m_expandedIds.isEmpty()) {
        QSet<QString> stillListed;
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row].isZpl() && m_expandedIds.contains(m_rows[row].id())) {
                m_expanded[row] = true;
                stillListed.insert(m_rows[row].id());
            }
        }
        m_expandedIds = std::move(stillListed);
    }
    endResetModel();
}

const UnifiedLogEntry* LogsModel::entry(const QModelIndex& index) const {
    // Indexes of any other model, such as a proxy, are refused, and a row past the end gives null.
    if (!index.isValid() || index.model() != this || index.row() >= m_rows.size())
        return nullptr;
    return &m_rows[index.row()];
}

std::optional<UnifiedLogEntry> LogsModel::entryAt(const QModelIndex& index) {
    // index.data() asks the index's own model, so this also works for a proxy that forwards
    // EntryRole; any other value type, including the empty QVariant of an invalid index, gives
    // nothing.
    const QVariant v = index.data(EntryRole);
    if (v.metaType() != QMetaType::fromType<UnifiedLogEntry>())
        return std::nullopt;
    return *static_cast<const UnifiedLogEntry*>(v.constData());
}

int LogsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LogsModel::data(const QModelIndex& index, int role) const {
    const UnifiedLogEntry* e = entry(index);
    if (!e)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return e->isZpl() ? e->zplRecord().uid : e->agentLine().message;
    case Qt::ToolTipRole:
        return {};
    case Qt::AccessibleTextRole:
        return RowTexts(*e).spoken();
    case Qt::AccessibleDescriptionRole:
        if (!e->isZpl())
            return {};
        // Only packet rows report an expanded state to a screen reader.
        return m_expanded[index.row()] ? QStringLiteral("Expanded") : QStringLiteral("Collapsed");
    case IdRole:
        return e->id();
    case KindRole:
        return int(e->kind());
    case ExpandedRole:
        return bool(m_expanded[index.row()]);
    case PlainTextRole:
        return e->plainText();
    case EntryRole:
        return QVariant::fromValue(*e);
    default:
        return {};
    }
}

bool LogsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const UnifiedLogEntry* e = entry(index);
    if (!e || role != ExpandedRole || !e->isZpl())
        return false;
    const bool expanded = value.toBool();
    // A request for the state the row already has succeeds without any signal.
    if (m_expanded[index.row()] == expanded)
        return true;
    // Rows sharing an id (identical records) expand and collapse together.
    const QString id = e->id();
    if (expanded)
        m_expandedIds.insert(id);
    else
        m_expandedIds.remove(id);
    // Rows already in the requested state are skipped, so each changed row emits exactly one
    // dataChanged.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].isZpl() && m_expanded[row] != expanded && m_rows[row].id() == id) {
            m_expanded[row] = expanded;
            emit dataChanged(this->index(row), this->index(row), {ExpandedRole});
        }
    }
    return true;
}

Qt::ItemFlags LogsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No ItemIsEditable: expansion goes through setData from the view, never through an item
    // editor.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> LogsModel::roleNames() const {
    // The base names are kept and the custom roles added, so a delegate reading roles by name sees
    // both.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "entryId");
    names.insert(KindRole, "kind");
    names.insert(ExpandedRole, "expanded");
    names.insert(PlainTextRole, "plainText");
    names.insert(EntryRole, "entry");
    return names;
}
