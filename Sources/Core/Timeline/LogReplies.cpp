#include "LogReplies.h"

#include "Timeline.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QtConcurrent>

#include <functional>

namespace {

void check(const std::atomic_bool& cancelled) {
    if (cancelled.load(std::memory_order_relaxed))
        throw LogReplies::Cancelled();
}

// Runs `work` on a worker thread; the awaiting coroutine resumes on its own thread with the result,
// or with what `work` threw.
template <class T> QCoro::Task<T> onWorker(std::function<T()> work) {
    auto out = std::make_shared<std::optional<T>>();
    auto failure = std::make_shared<std::exception_ptr>();
    // Named, not temporaries: g++ 12 mishandles temporaries that live across a co_await. The job
    // (and with it the reply bytes it holds) is freed on the worker as soon as it has run.
    std::function<void()> job = [work = std::move(work), out, failure] {
        try {
            *out = work();
        } catch (...) {
            *failure = std::current_exception();
        }
    };
    QFuture<void> done = QtConcurrent::run(std::move(job));
    co_await done;
    if (*failure)
        std::rethrow_exception(*failure);
    co_return std::move(**out);
}

AgentClient::Request logRequest(const QString& path, qsizetype limit) {
    AgentClient::Request r;
    r.path = path;
    r.query = {{QStringLiteral("limit"), QString::number(limit)}};
    return r;
}

bool zplItemOk(const QJsonValue& item) {
    try {
        ZplLogEntry::fromJson(item);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

bool agentItemOk(const QJsonValue& item) {
    return item.isString();
}

// The record R of `reply`, keeping only the newest `limit` items of its "entries" list: the last
// ones, as both logs list theirs oldest first. The screen asked the agent for no more than `limit`,
// so from an agent that sends more (one that ignores the limit, with a log grown huge) it shows what
// that agent would have sent had it kept to the limit, and the window's memory and work stay bounded
// by the limit rather than by the log. Every item is still checked as R's decoder checks it, so a
// reply the client would refuse is refused with the same error.
template <class R>
R newestOnly(const QJsonValue& reply, qsizetype limit, bool (*itemOk)(const QJsonValue&),
             const std::atomic_bool& cancelled) {
    const QJsonValue list = reply.toObject().value(QLatin1String("entries"));
    const QJsonArray items = list.toArray();
    if (!list.isArray() || items.size() <= limit)
        return R::fromJson(reply);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i % 4096 == 0)
            check(cancelled);
        if (!itemOk(items.at(i)))
            return R::fromJson(reply); // throws the decoder's own error for the item
    }
    QJsonArray newest;
    for (qsizetype i = items.size() - limit; i < items.size(); ++i)
        newest.append(items.at(i));
    QJsonObject trimmed = reply.toObject();
    trimmed.insert(QLatin1String("entries"), newest);
    return R::fromJson(trimmed);
}

// The reply as the record R with only its newest `limit` items, or nothing when the fingerprint of
// `body` (left in `print` either way) is `last`.
template <class R>
std::optional<R> readChanged(const QByteArray& body, const QByteArray& last, QByteArray& print,
                             qsizetype limit, bool (*itemOk)(const QJsonValue&),
                             const std::atomic_bool& cancelled) {
    print = LogReplies::fingerprint(body, cancelled);
    if (print == last)
        return std::nullopt;
    const QJsonValue json = AgentClient::parseJson(body, R::recordName());
    check(cancelled);
    return newestOnly<R>(json, limit, itemOk, cancelled);
}

template <class Source>
QCoro::Task<Source> readOnWorker(QByteArray body, Source last, LogReplies::CancelFlag cancelled,
                                 Source (*read)(const QByteArray&, const Source&, const std::atomic_bool&)) {
    std::function<Source()> work = [body = std::move(body), last = std::move(last), cancelled, read] {
        return read(body, last, *cancelled);
    };
    co_return co_await onWorker(std::move(work));
}

} // namespace

namespace LogReplies {

AgentClient::Request zplRequest() {
    return logRequest(QStringLiteral("/__logs/zpl"), zplLimit);
}

AgentClient::Request agentRequest() {
    return logRequest(QStringLiteral("/__logs/agent"), agentLimit);
}

QByteArray fingerprint(const QByteArray& body, const std::atomic_bool& cancelled) {
    constexpr qsizetype slice = 1 << 20;
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    for (qsizetype at = 0; at < body.size(); at += slice) {
        check(cancelled);
        hash.addData(QByteArrayView(body).sliced(at, std::min(slice, body.size() - at)));
    }
    return hash.result();
}

ZplSource readZpl(const QByteArray& body, const ZplSource& last, const std::atomic_bool& cancelled) {
    QByteArray print;
    std::optional<ZplLogsResponse> reply =
        readChanged<ZplLogsResponse>(body, last.fingerprint, print, zplLimit, zplItemOk, cancelled);
    if (!reply)
        return last;
    return {std::move(print), std::move(reply->path), std::move(reply->entries)};
}

AgentSource readAgent(const QByteArray& body, const AgentSource& last, const std::atomic_bool& cancelled) {
    QByteArray print;
    std::optional<AgentLogsResponse> reply =
        readChanged<AgentLogsResponse>(body, last.fingerprint, print, agentLimit, agentItemOk, cancelled);
    if (!reply)
        return last;
    return {std::move(print), std::move(reply->entries)};
}

QCoro::Task<ZplSource> readZplOffThread(QByteArray body, ZplSource last, CancelFlag cancelled) {
    return readOnWorker(std::move(body), std::move(last), std::move(cancelled), readZpl);
}

QCoro::Task<AgentSource> readAgentOffThread(QByteArray body, AgentSource last, CancelFlag cancelled) {
    return readOnWorker(std::move(body), std::move(last), std::move(cancelled), readAgent);
}

QCoro::Task<QList<UnifiedLogEntry>> mergeOffThread(QList<ZplLogEntry> zpl, QStringList agentLines,
                                                   qint64 loadMsecs, CancelFlag cancelled) {
    std::function<QList<UnifiedLogEntry>()> work = [zpl = std::move(zpl), agentLines = std::move(agentLines),
                                                    loadMsecs, cancelled] {
        check(*cancelled);
        return Timeline::merge(zpl, agentLines, loadMsecs);
    };
    co_return co_await onWorker(std::move(work));
}

} // namespace LogReplies
