/*
 * Builds the Logs timeline from both sources and serves search and export over it. An agent line
 * is split into stamp and message by user-perceived characters and parsed by AgentLineFormatter in
 * its fixed zone; a line without a readable stamp takes the load time. filteredRows and
 * filteredEntries both go through searchQuery, so a blank search keeps every entry.
 */
#include "Timeline.h"

#include "NumberText.h"
#include "TypedText.h"

#include <QDateTime>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

struct StampSplit {
    bool longEnough = false;    // at least 28 user-perceived characters
    qsizetype stampEnd = 0;     // code units of the first 26 characters
    qsizetype messageStart = 0; // code units of the first 27 characters
};

// Where the 26th and 27th user-perceived characters end. Agent lines are ASCII in practice, and
// between two ASCII characters other than CR LF there is always a boundary, so the common case needs
// no boundary finder.
StampSplit splitStamp(const QString& line) {
    StampSplit split;
    if (line.size() < 28)
        return split; // fewer code units than 28 means fewer characters too
    bool ascii = true;
    // Checks 28 units, not 26: a combining mark in the 27th or 28th place would move a boundary,
    // and CR is excluded because CR LF is one character.
    for (qsizetype i = 0; i < 28 && ascii; ++i)
        ascii = line[i].unicode() < 0x80 && line[i] != u'\r';
    if (ascii)
        return {true, 26, 27};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == 26)
            split.stampEnd = finder.position();
        else if (count == 27)
            split.messageStart = finder.position();
        else if (count == 28) {
            // A line of exactly 27 characters ends the loop without this, so it counts as
            // stampless.
            split.longEnough = true;
            break;
        }
    }
    return split;
}

} // namespace

AgentLineFormatter::AgentLineFormatter(QTimeZone zone)
    : m_zone(std::move(zone)) {}

std::optional<qint64> AgentLineFormatter::parse(QStringView s) const {
    // yyyy/MM/dd HH:mm:ss.SSSSSS
    if (s.size() != 26 || s[4] != u'/' || s[7] != u'/' || s[10] != u' ' || s[13] != u':' || s[16] != u':' ||
        s[19] != u'.')
        return std::nullopt;
    const int year = asciiDigits(s, 0, 4), month = asciiDigits(s, 5, 2), day = asciiDigits(s, 8, 2);
    const int hour = asciiDigits(s, 11, 2), minute = asciiDigits(s, 14, 2), second = asciiDigits(s, 17, 2);
    const int micros = asciiDigits(s, 20, 6);
    // The year is tested here because QDate accepts years below 1; month and day are left to
    // QDate.
    if (year < 1 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || micros < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    // micros / 1000 cuts rather than rounds: .999999 gives 999 ms.
    const QDateTime time(date, QTime(hour, minute, second, micros / 1000), m_zone);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

namespace Timeline {

const AgentLineFormatter& agentLineFormatter() {
    // A function-local static, so the zone is read once, on the first call, and later zone changes
    // are not seen.
    static const AgentLineFormatter formatter;
    return formatter;
}

UnifiedLogEntry agentEntry(const QString& line, qint64 loadMsecs, const AgentLineFormatter& formatter) {
    const StampSplit split = splitStamp(line);
    if (split.longEnough) {
        // The 27th character, normally a space, is skipped unchecked: "2025/03/01 10:00:00.250000
        // started" gives the message "started".
        if (const auto msecs = formatter.parse(QStringView(line).left(split.stampEnd)))
            return UnifiedLogEntry::agent(*msecs, line.mid(split.messageStart), line);
    }
    // The whole line becomes the message, placed in time by when the log was fetched.
    return UnifiedLogEntry::agent(loadMsecs, line, line);
}

QList<UnifiedLogEntry> merge(const QList<ZplLogEntry>& zpl, const QStringList& agentLines, qint64 loadMsecs,
                             const AgentLineFormatter& formatter) {
    QList<UnifiedLogEntry> merged;
    merged.reserve(zpl.size() + agentLines.size());
    for (const ZplLogEntry& record : zpl)
        merged.append(UnifiedLogEntry::zpl(record));
    for (const QString& line : agentLines)
        merged.append(agentEntry(line, loadMsecs, formatter));
    // A ZPL entry with an unreadable stamp holds distantPast and so sorts to the front.
    std::stable_sort(merged.begin(), merged.end(), [](const UnifiedLogEntry& a, const UnifiedLogEntry& b) {
        return a.msecs() < b.msecs();
    });
    return merged;
}

QString searchQuery(const QString& searchText) {
    return trimmedSpacesAndTabs(searchText).toLower();
}

QList<int> filteredRows(const QList<UnifiedLogEntry>& entries, const QString& searchText) {
    const QString query = searchQuery(searchText);
    QList<int> rows;
    rows.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        // The query is lowered once by searchQuery; each entry lowers and caches its own text on
        // its first match.
        if (query.isEmpty() || entries[i].matches(query))
            rows.append(i);
    }
    return rows;
}

QList<UnifiedLogEntry> filteredEntries(const QList<UnifiedLogEntry>& entries, const QString& searchText) {
    // An empty query returns the list as given, without walking it.
    if (searchQuery(searchText).isEmpty())
        return entries;
    QList<UnifiedLogEntry> out;
    for (int row : filteredRows(entries, searchText))
        out.append(entries[row]);
    return out;
}

QString exportText(const QList<UnifiedLogEntry>& entries) {
    QStringList lines;
    lines.reserve(entries.size());
    for (const UnifiedLogEntry& entry : entries)
        lines.append(entry.plainText());
    // Joined, not terminated, so an empty list gives "".
    return lines.join(u'\n');
}

} // namespace Timeline
