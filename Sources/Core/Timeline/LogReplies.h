#pragma once

// The two replies of a Logs load, read off the GUI thread. A reply is fingerprinted before anything
// else, so that one byte for byte equal to the reply the timeline was built from costs no parse; of a
// reply holding more items than the screen asked for, only the newest are kept.

#include "AgentClient.h"
#include "UnifiedLogEntry.h"

#include <QCoroTask>

#include <atomic>
#include <memory>

namespace LogReplies {

// How many items the screen asks each log for.
inline constexpr qsizetype zplLimit = 500;
inline constexpr qsizetype agentLimit = 1000;

// The two requests, exactly as zplLogs(zplLimit) and agentLogs(agentLimit) send them.
AgentClient::Request zplRequest();
AgentClient::Request agentRequest();

// One reply as read: the fingerprint of its bytes (a 256-bit hash; empty before the first read) and
// what the timeline takes from it.
struct ZplSource {
    QByteArray fingerprint;
    QString path;
    QList<ZplLogEntry> entries;
};
struct AgentSource {
    QByteArray fingerprint;
    QStringList lines;
};

// Set once the screen that asked for the work is gone: the work stops at its next step and throws
// Cancelled.
using CancelFlag = std::shared_ptr<std::atomic_bool>;
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

QByteArray fingerprint(const QByteArray& body, const std::atomic_bool& cancelled);

// The reply read as its record (throwing DecodingError exactly as the client's typed operations
// would), or `last` itself when the body is the one `last` was read from.
ZplSource readZpl(const QByteArray& body, const ZplSource& last, const std::atomic_bool& cancelled);
AgentSource readAgent(const QByteArray& body, const AgentSource& last, const std::atomic_bool& cancelled);

// The same, and the merge of the timeline, on a worker thread.
QCoro::Task<ZplSource> readZplOffThread(QByteArray body, ZplSource last, CancelFlag cancelled);
QCoro::Task<AgentSource> readAgentOffThread(QByteArray body, AgentSource last, CancelFlag cancelled);
QCoro::Task<QList<UnifiedLogEntry>> mergeOffThread(QList<ZplLogEntry> zpl, QStringList agentLines,
                                                   qint64 loadMsecs, CancelFlag cancelled);

} // namespace LogReplies
