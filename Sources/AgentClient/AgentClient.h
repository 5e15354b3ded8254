#pragma once

// The one client of the local print agent. Every operation runs on the GUI thread, returns a
// QCoro::Task and throws an AgentError on failure. Arguments are taken by value on purpose: a
// coroutine must own what it reads after its first suspension.

#include "AgentErrors.h"
#include "Records.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkReply;

class AgentClient : public QObject {
    Q_OBJECT
public:
    static AgentClient& shared();

    QUrl base() const { return m_base; }
    const std::optional<QString>& token() const { return m_token; }

    // Reads `<homePath>/.velmora/ui-token`: trimmed; absent when missing, unreadable, not UTF-8 or blank.
    static std::optional<QString> readToken(const QString& homePath);

    // No status check: whatever body arrives is decoded as T.
    template <class T> QCoro::Task<T> get(QString path);
    // Status checked; the body is any JSON object (a record's toJson() or one of the map bodies).
    template <class R> QCoro::Task<R> postJSON(QString path, QJsonObject body);

    QCoro::Task<PrinterStatusResponse> printerStatus(QString uid);
    QCoro::Task<ZplLogsResponse> zplLogs(qint64 limit);
    QCoro::Task<AgentLogsResponse> agentLogs(qint64 limit);
    QCoro::Task<QString> demoZPL(QString id, qint64 dpi);
    QCoro::Task<> calibrate(QString uid);
    QCoro::Task<QualityResponse> setQuality(QString uid, qint64 speed, qint64 darkness);
    QCoro::Task<OffsetResponse> getOffset(QString uid);
    QCoro::Task<OffsetResponse> setOffset(QString uid, qint64 xDots, qint64 yDots);
    QCoro::Task<NetworkScanResponse> scanNetworkPrinters(QStringList extraSubnets);
    QCoro::Task<NetworkPrintersResponse> removeNetworkPrinter(QString uid);
    QCoro::Task<QString> printerDiagnostics(QString uid);
    QCoro::Task<> write(QString zpl, PrinterDTO to);
    QCoro::Task<OriginsResponse> approveOrigin(QString origin);
    QCoro::Task<OriginsResponse> revokeOrigin(QString origin);

    // The largest reply body the client accepts; larger ones fail with TransportError::ReplyTooLarge.
    static constexpr qint64 maxReplyBytes = 64ll * 1024 * 1024;

    // Test seams, for tests only: users get no configuration. The base may be set at any time;
    // requests started afterwards use it. Zero time-outs restore the defaults (10 s / 60 s / 30 s).
    static void setBaseForTesting(const QUrl& base);
    static void setTimeoutsForTesting(std::chrono::milliseconds session, std::chrono::milliseconds request,
                                      std::chrono::milliseconds diagnostics);
    static void setTokenForTesting(std::optional<QString> token);
    // Lowers the reply cap for tests (0 restores maxReplyBytes).
    static void setReplyLimitForTesting(qint64 bytes);
    // Requests whose reply is still held by the client; 0 once every reply has been released.
    int requestsInFlight() const;

    struct Request {
        QByteArray method = "GET";
        QString path;
        QList<std::pair<QString, QString>> query; // only on the query path
        bool hasQuery = false;
        std::optional<QByteArray> jsonBody; // sets "Content-Type: application/json"
        bool diagnosticsTimeout = false;
        bool checkStatus = true;
    };
    // Sends one request and returns the whole body; throws AgentClientError (when checkStatus) or
    // TransportError.
    QCoro::Task<QByteArray> send(Request request);
    // The body parsed as JSON for `record`, as the typed operations parse it before the record's
    // fromJson(); throws DecodingError. For callers of send() that decode the body themselves.
    static QJsonValue parseJson(const QByteArray& body, const QString& record) {
        return parseJsonNow(body, record);
    }

    // How many managers the pool may grow to: Qt opens at most 6 connections per host and manager, so
    // this many managers carry up to 6 × poolSize requests at once.
    static constexpr int poolSize = 32;
    int poolInUse() const { return int(m_pool.size()); }

private:
    AgentClient();
    // The whole body as the record T; throws DecodingError. A large body is parsed and decoded on a
    // worker thread so that the window keeps drawing meanwhile.
    template <class T> static QCoro::Task<T> decode(QByteArray body);
    static QJsonValue parseJsonNow(const QByteArray& body, const QString& record);
    static QCoro::Task<> runDecoding(qsizetype bodySize, std::function<void()> work);
    template <class T> QCoro::Task<T> getWithQuery(QString path, QList<std::pair<QString, QString>> query);
    template <class R> QCoro::Task<R> sendForRecord(Request request);
    QCoro::Task<QString> sendForText(Request request);
    QUrl buildUrl(const Request& request) const;
    std::size_t leastBusySlot();

    QUrl m_base;
    std::optional<QString> m_token;
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_pool;
    std::vector<int> m_inFlight; // requests in flight per manager of m_pool

    struct ReplyGuard; // owns one reply while a request waits for it
};

template <class T> QCoro::Task<T> AgentClient::get(QString path) {
    Request r;
    r.path = std::move(path);
    r.checkStatus = false;
    QByteArray body = co_await send(std::move(r));
    co_return co_await decode<T>(std::move(body));
}

template <class R> QCoro::Task<R> AgentClient::postJSON(QString path, QJsonObject body) {
    Request r;
    r.method = "POST";
    r.path = std::move(path);
    r.jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray reply = co_await send(std::move(r));
    co_return co_await decode<R>(std::move(reply));
}

template <class T> QCoro::Task<T> AgentClient::decode(QByteArray body) {
    // Shared, so that the worker never reads a frame that is gone.
    auto out = std::make_shared<std::optional<T>>();
    const qsizetype size = body.size();
    // A named function, not a temporary: g++ 12 mishandles temporaries that live across a co_await.
    std::function<void()> work = [out, body = std::move(body)] {
        *out = T::fromJson(parseJsonNow(body, T::recordName()));
    };
    co_await runDecoding(size, std::move(work));
    co_return std::move(**out);
}
