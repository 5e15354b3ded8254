#pragma once

// One element of the Logs timeline: a ZPL packet record or one line of the agent's own log.
// Entries are immutable and cheap to copy (one shared block), because the timeline of up to 1,500
// of them is rebuilt on every reload and handed around between the screen and its model.

#include "Records.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <limits>
#include <memory>
#include <optional>

// Times of the timeline are milliseconds since 1970 (UTC); the agent's stamps and the ZPL log's
// ISO 8601 times carry no finer precision that the window keeps.
namespace EntryTime {
// The earliest time there is: an unreadable ZPL time sorts before every readable one.
inline constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

// `ts` read as an internet date-time with fractional seconds required ("2024-05-01T12:00:00.5Z",
// "…T12:00:00.123+02:00"); nothing when it is anything else.
std::optional<qint64> parseIso8601(QStringView ts);
// "yyyy-MM-dd HH:mm:ss.SSS" in the local time zone (the distant past reads 0001-01-01 00:00:00.000).
QString exportStamp(qint64 msecs);
// "HH:mm:ss" in the local time zone.
QString timeOnly(qint64 msecs);
// Seconds since 1970 as the shortest decimal that reads back as the same double, always with a
// fraction ("1714564800.0", "1714564800.123").
QString secondsText(qint64 msecs);
} // namespace EntryTime

// An agent log line: the time of its stamp (or of the load that read it), the text after the stamp
// (or the whole line) and the line as received.
struct AgentLogLine {
    qint64 msecs = 0;
    QString message;
    QString raw;
};

class UnifiedLogEntry {
public:
    enum class Kind { Zpl, Agent };

    static UnifiedLogEntry zpl(ZplLogEntry record);
    static UnifiedLogEntry agent(qint64 msecs, QString message, QString raw);

    Kind kind() const { return m_d->kind; }
    bool isZpl() const { return m_d->kind == Kind::Zpl; }
    // Valid only for the matching kind.
    const ZplLogEntry& zplRecord() const { return m_d->zpl; }
    const AgentLogLine& agentLine() const { return m_d->agent; }

    // The entry time: a ZPL entry's `ts` (or the distant past), an agent entry's own time.
    qint64 msecs() const { return m_d->msecs; }
    bool hasReadableTime() const { return m_d->msecs != EntryTime::distantPast; }

    // "z|ts|uid|bytes" or "a|seconds|hash of the raw line" (the hash is seeded per process).
    const QString& id() const;
    // The export form: one line for an agent entry, two for a ZPL entry.
    QString plainText() const;
    // What the search looks in, before lower-casing.
    QString searchText() const;
    // Whether the lower-cased search text contains `loweredQuery` (not empty, already lower-cased).
    bool matches(const QString& loweredQuery) const;

    // The time shown in a row: "HH:mm:ss", or a ZPL entry's unreadable `ts` unchanged.
    QString rowTimeText() const;

private:
    struct Data {
        Kind kind = Kind::Zpl;
        ZplLogEntry zpl;
        AgentLogLine agent;
        qint64 msecs = 0;
        // Built on first use and kept with the entry; the GUI thread is the only reader.
        mutable QString id;
        mutable QString loweredSearch;
        mutable bool searchBuilt = false;
    };
    explicit UnifiedLogEntry(std::shared_ptr<const Data> d)
        : m_d(std::move(d)) {}
    std::shared_ptr<const Data> m_d;
};
