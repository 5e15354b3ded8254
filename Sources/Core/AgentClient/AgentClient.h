#pragma once

// The one client of the local print agent. Every operation runs on the GUI thread, returns a
// QCoro::Task and throws an AgentError on failure. Arguments are taken by value on purpose: a
// coroutine must own what it reads after its first suspension.
//
// Every operation takes an optional owner last: when that object is destroyed while the request is
// queued or under way, the request is aborted (the connection to the agent is closed at once) and
// the operation fails with TransportError::Kind::Cancelled on the next turn of the event loop. Tie a
// request to the sheet or screen that shows its result, or to a small QObject deleted once the result
// is no longer wanted; leave the owner out for work that must outlive its screen.

#include "AgentErrors.h"
#include "Records.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ConnectionPool;

class AgentClient : public QObject {
    Q_OBJECT
public:
    static AgentClient& shared();

    QUrl base() const { return m_base; }
    const std::optional<QString>& token() const { return m_token; }

    // Reads `<homePath>/.velmora/ui-token`: trimmed; absent when missing, unreadable, not UTF-8 or blank.
    static std::optional<QString> readToken(const QString& homePath);

    // No status check: whatever body arrives (with any status) is decoded as T.
    template <class T> QCoro::Task<T> get(QString path, QObject* owner = nullptr);
    // Status checked; the body is any JSON object (a record's toJson() or one of the map bodies).
    template <class R> QCoro::Task<R> postJSON(QString path, QJsonObject body, QObject* owner = nullptr);

    QCoro::Task<PrinterStatusResponse> printerStatus(QString uid, QObject* owner = nullptr);
    QCoro::Task<ZplLogsResponse> zplLogs(qint64 limit, QObject* owner = nullptr);
    QCoro::Task<AgentLogsResponse> agentLogs(qint64 limit, QObject* owner = nullptr);
    QCoro::Task<QString> demoZPL(QString id, qint64 dpi, QObject* owner = nullptr);
    QCoro::Task<> calibrate(QString uid, QObject* owner = nullptr);
    QCoro::Task<QualityResponse> setQuality(QString uid, qint64 speed, qint64 darkness,
                                            QObject* owner = nullptr);
    QCoro::Task<OffsetResponse> getOffset(QString uid, QObject* owner = nullptr);
    QCoro::Task<OffsetResponse> setOffset(QString uid, qint64 xDots, qint64 yDots, QObject* owner = nullptr);
    QCoro::Task<NetworkScanResponse> scanNetworkPrinters(QStringList extraSubnets, QObject* owner = nullptr);
    QCoro::Task<NetworkPrintersResponse> removeNetworkPrinter(QString uid, QObject* owner = nullptr);
    QCoro::Task<QString> printerDiagnostics(QString uid, QObject* owner = nullptr);
    QCoro::Task<> write(QString zpl, PrinterDTO to, QObject* owner = nullptr);
    QCoro::Task<OriginsResponse> approveOrigin(QString origin, QObject* owner = nullptr);
    QCoro::Task<OriginsResponse> revokeOrigin(QString origin, QObject* owner = nullptr);

    // The largest reply body the client accepts; larger ones fail with TransportError::ReplyTooLarge
    // as soon as more has arrived, whatever the headers announced and whatever the status.
    static constexpr qint64 maxReplyBytes = 64ll * 1024 * 1024;
    // What all replies being read may hold together, in replies at the cap: beyond it the reply that
    // holds the most fails as too large (see ReplyBudget).
    static constexpr int repliesHeldAtOnce = 4;

    // Test seams, for tests only: users get no configuration. The base may be set at any time;
    // requests started afterwards use it. Zero time-outs restore the defaults (10 s / 60 s / 30 s).
    static void setBaseForTesting(const QUrl& base);
    static void setTimeoutsForTesting(std::chrono::milliseconds session, std::chrono::milliseconds request,
                                      std::chrono::milliseconds diagnostics);
    static void setTokenForTesting(std::optional<QString> token);
    // Lowers the reply cap for tests (0 restores maxReplyBytes); the budget of all replies follows it.
    static void setReplyLimitForTesting(qint64 bytes);
    // After this long without requests the idle connections are closed (0 restores 30 s).
    static void setPoolIdleTimeForTesting(std::chrono::milliseconds idle);
    // At most this many requests on the wire at once (0 restores maxConnections), so that a test fills
    // the pool with a few requests.
    static void setConnectionLimitForTesting(int connections);
    // Requests under way, queued or sent; 0 once every reply has been released.
    int requestsInFlight() const;

    struct Request {
        QByteArray method = "GET";
        QString path;
        QList<std::pair<QString, QString>> query; // none: no "?" at all
        std::optional<QByteArray> jsonBody;       // sets "Content-Type: application/json"
        bool diagnosticsTimeout = false;
        bool checkStatus = true;
        QObject* owner = nullptr; // its destruction aborts the request
    };
    // Sends one request and returns the whole body; throws AgentClientError (when checkStatus) or
    // TransportError. Requests beyond what the pool carries at once wait their turn. Time-outs count
    // from when the request is sent: it fails with "The request timed out." after its time-out (60 s;
    // 30 s for the diagnostics report) without any traffic, or after twice that in all, however slowly
    // its reply keeps arriving; a new connection that takes the session's time-out (10 s) to open fails
    // the same way.
    QCoro::Task<QByteArray> send(Request request);
    // The body parsed as JSON for `record`, as the typed operations parse it before the record's
    // fromJson(); throws DecodingError. For callers of send() that decode the body themselves.
    static QJsonValue parseJson(const QByteArray& body, const QString& record) {
        return parseJsonNow(body, record);
    }

    // How many requests may be on the wire at once, each on a connection of its own: a burst of three
    // requests for each of 50 printers goes out together.
    static constexpr int maxConnections = 192;
    // Connections open now, carrying a request or kept for the next one.
    int connectionsOpen() const;

private:
    AgentClient();
    ~AgentClient() override;
    // The whole body as the record T; throws DecodingError. A large body is parsed and decoded on a
    // worker thread so that the window keeps drawing meanwhile.
    template <class T> static QCoro::Task<T> decode(QByteArray body);
    static QJsonValue parseJsonNow(const QByteArray& body, const QString& record);
    static QCoro::Task<> runDecoding(qsizetype bodySize, std::function<void()> work);
    static QCoro::Task<QByteArray> joinBody(QByteArrayList pieces, qint64 size);
    template <class T>
    QCoro::Task<T> getWithQuery(QString path, QList<std::pair<QString, QString>> query, QObject* owner);
    template <class R> QCoro::Task<R> sendForRecord(Request request);
    QCoro::Task<QString> sendForText(Request request);
    QUrl buildUrl(const Request& request) const;
    // The request as it goes on the wire: request line, headers, body.
    QByteArray message(const Request& request) const;

    QUrl m_base;
    std::optional<QString> m_token;
    std::unique_ptr<ConnectionPool> m_pool;
};

template <class T> QCoro::Task<T> AgentClient::get(QString path, QObject* owner) {
    Request r;
    r.path = std::move(path);
    r.checkStatus = false;
    r.owner = owner;
    QByteArray body = co_await send(std::move(r));
    co_return co_await decode<T>(std::move(body));
}

template <class R> QCoro::Task<R> AgentClient::postJSON(QString path, QJsonObject body, QObject* owner) {
    Request r;
    r.method = "POST";
    r.path = std::move(path);
    r.jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact);
    r.owner = owner;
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
