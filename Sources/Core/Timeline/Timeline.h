#pragma once

// Building, ordering, searching and exporting the Logs timeline. Pure logic on the GUI thread's data;
// no widgets.

#include "UnifiedLogEntry.h"

#include <QList>
#include <QTimeZone>

#include <optional>

// Reads the 26-character stamp that begins an agent log line, "yyyy/MM/dd HH:mm:ss.SSSSSS", in the
// time zone the computer had when the parser was made. Fractions finer than a millisecond are dropped.
class AgentLineFormatter {
public:
    explicit AgentLineFormatter(QTimeZone zone = QTimeZone::systemTimeZone());
    std::optional<qint64> parse(QStringView stamp) const;

private:
    QTimeZone m_zone;
};

namespace Timeline {

// The one parser of agent stamps, made on first use and kept for the rest of the process.
const AgentLineFormatter& agentLineFormatter();

// One agent log line as an entry: a line of at least 28 characters (user-perceived) whose first 26
// are a stamp gives (stamp time, the line after its 27th character, line); any other line gives
// (`loadMsecs`, line, line).
UnifiedLogEntry agentEntry(const QString& line, qint64 loadMsecs,
                           const AgentLineFormatter& formatter = agentLineFormatter());

// Every ZPL record, then every agent line, ordered by entry time with a stable sort: among equal
// times the ZPL records stay ahead and each log keeps the agent's order. Oldest first.
QList<UnifiedLogEntry> merge(const QList<ZplLogEntry>& zpl, const QStringList& agentLines, qint64 loadMsecs,
                             const AgentLineFormatter& formatter = agentLineFormatter());

// The search text trimmed of spaces and tabs at both ends, lower-cased.
QString searchQuery(const QString& searchText);
// Positions in `entries` of those that pass the search, in order.
QList<int> filteredRows(const QList<UnifiedLogEntry>& entries, const QString& searchText);
QList<UnifiedLogEntry> filteredEntries(const QList<UnifiedLogEntry>& entries, const QString& searchText);

// The export text: each entry's plainText in the given order, joined by line feeds, none at the end.
QString exportText(const QList<UnifiedLogEntry>& entries);

} // namespace Timeline
