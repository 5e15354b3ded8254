/*
 * Talks to the agent over HTTP/1.1 on pooled connections and turns its replies into bytes, text or
 * decoded records. A call fills in a Request. message() renders it into raw bytes and refuses
 * paths that would reach another endpoint. send() waits through an Exchange for a connection, then
 * maps how the exchange stopped to a cancellation, a transport failure or an AgentClientError with
 * the status. Large bodies are joined and decoded on worker threads. Timeouts, reply cap and pool
 * settings are shared by the whole process; the testing setters change them, and zero or less
 * restores a default.
 */
#include "AgentClient.h"

#include "ConnectionPool.h"
#include "Exchange.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonParseError>
#include <QUrlQuery>
#include <QtConcurrent>

using namespace std::chrono_literals;

namespace {

// These are the values the testing setters fall back to when given zero or less.
constexpr auto defaultSessionTimeout = 10s;
constexpr auto defaultRequestTimeout = 60s;
constexpr auto defaultDiagnosticsTimeout = 30s;

// Shared by every send() in the process; only setTimeoutsForTesting changes them.
std::chrono::milliseconds sessionTimeout = defaultSessionTimeout;
std::chrono::milliseconds requestTimeout = defaultRequestTimeout;
std::chrono::milliseconds diagnosticsTimeout = defaultDiagnosticsTimeout;

// Bodies above this are parsed on a worker thread so that the window keeps drawing meanwhile.
constexpr qsizetype parseOffThreadBytes = 128 * 1024;

// The cap handed to each Exchange. The pool's budget is repliesHeldAtOnce times this value, and
// setReplyLimitForTesting keeps the two in step.
qint64 replyLimit = AgentClient::maxReplyBytes;

// A token file larger than this is not a token (and reading it whole could take for ever).
constexpr qint64 maxTokenBytes = 64 * 1024;

// Holds either a value or a message; callers check error first.
struct Parsed {
    QJsonValue value;
    QString error; // empty when the body is JSON
};

// Example: "[1,2]" gives an array value and {"a":1} gives the object. A lone "{" gives the
// parser's message together with its byte offset.
Parsed parseBody(const QByteArray& body) {
    if (body.isEmpty())
        return {{}, QStringLiteral("is not JSON: the reply is empty")};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("is not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset)};
    if (doc.isArray())
        return {doc.array(), {}};
    return {doc.object(), {}};
}

// Only whole segments count. For example "/a/..b" passes, while "/a/../b" and "/./x" are caught.
// Empty segments from "//" or the leading slash are ignored.
bool hasDotSegment(const QString& path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    return std::any_of(segments.begin(), segments.end(),
                       [](const QString& s) { return s == QLatin1String(".") || s == QLatin1String(".."); });
}

TransportError cancelledError() {
    return TransportError(TransportError::Kind::Cancelled, QStringLiteral("The request was cancelled."));
}

} // namespace

// The default base is the agent's loopback port. The token is read once from the home folder. The
// pool's byte budget lets repliesHeldAtOnce replies of the maximum size be held together.
AgentClient::AgentClient()
    : m_base(QStringLiteral("http://127.0.0.1:9100"))
    , m_token(readToken(QDir::homePath()))
    , m_pool(std::make_unique<ConnectionPool>(maxConnections, repliesHeldAtOnce * maxReplyBytes)) {}

AgentClient::~AgentClient() = default;

AgentClient& AgentClient::shared() {
    // Never destroyed: it lives for the whole process, and tearing down sockets after the application
    // object is gone is not safe.
    static AgentClient* const instance = new AgentClient;
    return *instance;
}

// Returns none for each of these: a missing or unreadable file, one over maxTokenBytes, bytes that
// are not strict UTF-8, a blank token, or one holding a control character.
std::optional<QString> AgentClient::readToken(const QString& homePath) {
    QFile file(homePath + QStringLiteral("/.velmora/ui-token"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte past the limit tells an oversized file from one exactly at the limit
    // without reading the whole file.
    const QByteArray bytes = file.read(maxTokenBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxTokenBytes)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(bytes);
    if (!text)
        return std::nullopt;
    const QString token = text->trimmed();
    // A control character inside would end or split the header line it travels in.
    const bool headerSafe = std::none_of(token.begin(), token.end(), [](QChar c) {
        // Below 0x20 only tab is allowed, and DEL (0x7f) is refused. Surrounding whitespace is
        // already trimmed at this point.
        return c.unicode() < 0x20 ? c != QLatin1Char('\t') : c.unicode() == 0x7f;
    });
    if (token.isEmpty() || !headerSafe)
        return std::nullopt;
    return token;
}

void AgentClient::setBaseForTesting(const QUrl& base) {
    shared().m_base = base;
}

// Each timeout of zero or less restores its own default; requests sent afterwards use the new
// values.
void AgentClient::setTimeoutsForTesting(std::chrono::milliseconds session, std::chrono::milliseconds request,
                                        std::chrono::milliseconds diagnostics) {
    sessionTimeout = session.count() > 0 ? session : std::chrono::milliseconds(defaultSessionTimeout);
    requestTimeout = request.count() > 0 ? request : std::chrono::milliseconds(defaultRequestTimeout);
    diagnosticsTimeout =
        diagnostics.count() > 0 ? diagnostics : std::chrono::milliseconds(defaultDiagnosticsTimeout);
}

void AgentClient::setTokenForTesting(std::optional<QString> token) {
    shared().m_token = std::move(token);
}

// The pool budget is rescaled together with the cap, so the same number of full-size replies can
// still be held at once.
void AgentClient::setReplyLimitForTesting(qint64 bytes) {
    replyLimit = bytes > 0 ? bytes : maxReplyBytes;
    shared().m_pool->budget().setLimit(repliesHeldAtOnce * replyLimit);
}

void AgentClient::setPoolIdleTimeForTesting(std::chrono::milliseconds idle) {
    shared().m_pool->setIdleTime(idle.count() > 0 ? idle : ConnectionPool::defaultIdleTime);
}

void AgentClient::setConnectionLimitForTesting(int connections) {
    shared().m_pool->setLimit(connections > 0 ? connections : maxConnections);
}

// SectionShots reads this and treats zero as nothing left to wait for from the agent.
int AgentClient::requestsInFlight() const {
    return m_pool->exchanges();
}

int AgentClient::connectionsOpen() const {
    return m_pool->connectionsOpen();
}

// Throws InvalidRequest instead of returning a URL. Dot segments are checked before the base is
// touched.
QUrl AgentClient::buildUrl(const Request& request) const {
    // Qt drops "." and ".." segments when it sends, so such a path would reach another endpoint.
    if (hasDotSegment(request.path))
        throw TransportError(TransportError::Kind::InvalidRequest,
                             QStringLiteral("The request was not sent: its path “%1” holds a “.” or “..” "
                                            "segment, which would address another endpoint.")
                                 .arg(request.path));
    QUrl url = m_base;
    // Decoded mode: the whole path text is escaped as a path, so "?" travels as %3F and "/" separates.
    url.setPath(m_base.path() + request.path, QUrl::DecodedMode);
    if (!request.query.isEmpty()) {
        QUrlQuery query;
        for (const auto& [name, value] : request.query)
            query.addQueryItem(name, value);
        url.setQuery(query);
    }
    // This check comes after the URL is built. A path not starting with "/", such as "status", is
    // refused even when the joined URL would be valid.
    if (!url.isValid() || !request.path.startsWith(QLatin1Char('/')))
        throw TransportError(
            TransportError::Kind::InvalidRequest,
            QStringLiteral("The request was not sent: “%1” is not a valid path.").arg(request.path));
    return url;
}

QByteArray AgentClient::message(const Request& request) const {
    const QUrl url = buildUrl(request);
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    // Fully encoded, the target holds no space or control character that could end the request line.
    if (std::any_of(target.begin(), target.end(),
                    [](char c) { return uchar(c) <= 0x20 || uchar(c) == 0x7f; }))
        throw TransportError(
            TransportError::Kind::InvalidRequest,
            QStringLiteral("The request was not sent: “%1” is not a valid path.").arg(request.path));
    QByteArray out = request.method + ' ' + target +
                     " HTTP/1.1\r\nHost: " + m_base.authority(QUrl::FullyEncoded).toUtf8() + "\r\n";
    if (request.jsonBody)
        out += "Content-Type: application/json\r\n";
    if (m_token)
        out += "X-Velm-UI-Token: " + m_token->toUtf8() + "\r\n";
    // A POST without a body still sends "Content-Length: 0", as calibrate does. A request with
    // neither a body nor POST sends no length.
    if (request.jsonBody || request.method == "POST")
        out +=
            "Content-Length: " + QByteArray::number(request.jsonBody.value_or(QByteArray()).size()) + "\r\n";
    // The agent is on this computer: nothing is gained by compression, and a compressed body could
    // inflate far past the reply cap. "identity" asks for the body as it is.
    out += "Accept-Encoding: identity\r\n\r\n";
    if (request.jsonBody)
        out += *request.jsonBody;
    return out;
}

QCoro::Task<QByteArray> AgentClient::send(Request request) {
    const QByteArray bytes = message(request);
    // Example: by default a diagnostics request gets 30 s and any other request gets 60 s.
    const std::chrono::milliseconds timeout =
        request.diagnosticsTimeout ? diagnosticsTimeout : requestTimeout;
    Exchange exchange(*m_pool, request.owner, {replyLimit, request.checkStatus, timeout, sessionTimeout});

    // If the pool cannot hand over a connection now, the exchange joins the queue. Its first
    // wakeup then means either its turn has come or its owner has stopped it.
    if (!exchange.acquireNow()) {
        // Waiting for a turn costs no time of the request's own: only its owner can end the wait.
        exchange.enqueue();
        co_await exchange.wakeup();
        if (exchange.stop() == Exchange::Stop::Owner)
            throw cancelledError();
    }
    exchange.start({m_base.host(), quint16(m_base.port(80))}, bytes);
    co_await exchange.wakeup();

    // ErrorBodyKept throws the status together with the joined kept body, the same error the
    // status check below produces.
    switch (exchange.stop()) {
    case Exchange::Stop::None:
        break;
    case Exchange::Stop::Owner:
        throw cancelledError();
    case Exchange::Stop::Failed:
        throw *exchange.failure();
    case Exchange::Stop::ErrorBodyKept:
        throw AgentClientError(exchange.status(), Exchange::joinBody(exchange.takeBody()));
    }
    const int status = exchange.status();
    // Example: with checkStatus set, a 404 becomes an AgentClientError carrying the body's text.
    // Without it, the body of any status is returned.
    if (request.checkStatus && (status < 200 || status > 299))
        throw AgentClientError(status, Exchange::joinBody(exchange.takeBody()));
    // This size decides whether the pieces are joined here or on a worker.
    const qint64 size = exchange.bodySize();
    co_return co_await joinBody(exchange.takeBody(), size);
}

// Example: a single piece, or 100 KiB in many pieces, is joined inline. 200 KiB spread over
// several pieces goes to a worker.
QCoro::Task<QByteArray> AgentClient::joinBody(QByteArrayList pieces, qint64 size) {
    if (pieces.size() <= 1 || size <= parseOffThreadBytes)
        co_return Exchange::joinBody(pieces);
    // Copying megabytes would stall the window: the pieces are joined (and freed) on a worker thread.
    auto job = [pieces = std::move(pieces)]() mutable {
        return Exchange::joinBody(std::exchange(pieces, {}));
    };
    co_return co_await QtConcurrent::run(std::move(job));
}

// Throws DecodingError naming the record, carrying the parse message.
QJsonValue AgentClient::parseJsonNow(const QByteArray& body, const QString& record) {
    Parsed parsed = parseBody(body);
    if (!parsed.error.isEmpty())
        throw DecodingError(record, {}, parsed.error);
    return parsed.value;
}

// Bodies up to 128 KiB run work inline. Larger ones run it on a worker, which catches any
// exception so that it can be rethrown here to the awaiting caller.
QCoro::Task<> AgentClient::runDecoding(qsizetype bodySize, std::function<void()> work) {
    if (bodySize <= parseOffThreadBytes) {
        work();
        co_return;
    }
    // Shared so that the worker's job and this coroutine both keep the captured exception alive.
    auto failure = std::make_shared<std::exception_ptr>();
    // Named, not temporaries: g++ 12 mishandles temporaries that live across a co_await.
    auto job = [work = std::move(work), failure] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
    };
    QFuture<void> done = QtConcurrent::run(std::move(job));
    co_await done;
    if (*failure)
        std::rethrow_exception(*failure);
}

// Sends, then decodes the whole body as R. Errors from either step reach the caller.
template <class R> QCoro::Task<R> AgentClient::sendForRecord(Request request) {
    QByteArray body = co_await send(std::move(request));
    co_return co_await decode<R>(std::move(body));
}

// Query items are added in the order given. buildUrl checks and encodes the path when the request
// is sent.
template <class T>
QCoro::Task<T> AgentClient::getWithQuery(QString path, QList<std::pair<QString, QString>> query,
                                         QObject* owner) {
    Request r;
    r.path = std::move(path);
    r.query = std::move(query);
    r.owner = owner;
    return sendForRecord<T>(std::move(r));
}

// Text replies: a body that is not valid UTF-8 gives the empty text, not an error.
QCoro::Task<QString> AgentClient::sendForText(Request request) {
    QByteArray body = co_await send(std::move(request));
    auto text = std::make_shared<QString>();
    const qsizetype size = body.size();
    // A named function, not a temporary: g++ 12 mishandles temporaries that live across a co_await.
    std::function<void()> work = [text, body = std::move(body)] {
        *text = strictUtf8(body).value_or(QString());
    };
    co_await runDecoding(size, std::move(work));
    co_return std::move(*text);
}

namespace {
// Example: uid "p1" with "status" gives "/__printers/p1/status". A uid holding "." or ".."
// segments is refused later by buildUrl.
QString printerPath(const QString& uid, const char* action) {
    return QStringLiteral("/__printers/") + uid + QLatin1Char('/') + QLatin1String(action);
}
} // namespace

QCoro::Task<PrinterStatusResponse> AgentClient::printerStatus(QString uid, QObject* owner) {
    return get<PrinterStatusResponse>(printerPath(uid, "status"), owner);
}

// Example: a limit of 200 sends "/__logs/zpl?limit=200".
QCoro::Task<ZplLogsResponse> AgentClient::zplLogs(qint64 limit, QObject* owner) {
    return getWithQuery<ZplLogsResponse>(QStringLiteral("/__logs/zpl"),
                                         {{QStringLiteral("limit"), QString::number(limit)}}, owner);
}

QCoro::Task<AgentLogsResponse> AgentClient::agentLogs(qint64 limit, QObject* owner) {
    return getWithQuery<AgentLogsResponse>(QStringLiteral("/__logs/agent"),
                                           {{QStringLiteral("limit"), QString::number(limit)}}, owner);
}

// The id goes into the path as it is, and buildUrl encodes it. The demo comes back as text.
QCoro::Task<QString> AgentClient::demoZPL(QString id, qint64 dpi, QObject* owner) {
    Request r;
    r.path = QStringLiteral("/__demos/") + id;
    r.query = {{QStringLiteral("dpi"), QString::number(dpi)}};
    r.owner = owner;
    return sendForText(std::move(r));
}

// The reply body is dropped; only errors from send reach the caller.
QCoro::Task<> AgentClient::calibrate(QString uid, QObject* owner) {
    Request r;
    r.method = "POST";
    r.path = printerPath(uid, "calibrate");
    r.owner = owner;
    co_await send(std::move(r));
}

QCoro::Task<QualityResponse> AgentClient::setQuality(QString uid, qint64 speed, qint64 darkness,
                                                     QObject* owner) {
    return postJSON<QualityResponse>(printerPath(uid, "quality"), qualityBody(speed, darkness), owner);
}

QCoro::Task<OffsetResponse> AgentClient::getOffset(QString uid, QObject* owner) {
    return get<OffsetResponse>(printerPath(uid, "offset"), owner);
}

QCoro::Task<OffsetResponse> AgentClient::setOffset(QString uid, qint64 xDots, qint64 yDots, QObject* owner) {
    return postJSON<OffsetResponse>(printerPath(uid, "offset"), offsetBody(xDots, yDots), owner);
}

// Example: subnets A and B are joined into the single item "extra_subnets=A,B". An empty list
// sends no query at all.
QCoro::Task<NetworkScanResponse> AgentClient::scanNetworkPrinters(QStringList extraSubnets, QObject* owner) {
    QList<std::pair<QString, QString>> query;
    if (!extraSubnets.isEmpty())
        query.append({QStringLiteral("extra_subnets"), extraSubnets.join(QLatin1Char(','))});
    return getWithQuery<NetworkScanResponse>(QStringLiteral("/__network-printers/scan"), std::move(query),
                                             owner);
}

QCoro::Task<NetworkPrintersResponse> AgentClient::removeNetworkPrinter(QString uid, QObject* owner) {
    Request r;
    r.method = "DELETE";
    r.path = QStringLiteral("/__network-printers/") + uid;
    r.owner = owner;
    return sendForRecord<NetworkPrintersResponse>(std::move(r));
}

// Flags the diagnostics timeout, which is 30 s by default instead of 60 s.
QCoro::Task<QString> AgentClient::printerDiagnostics(QString uid, QObject* owner) {
    Request r;
    r.path = printerPath(uid, "diagnostics");
    r.diagnosticsTimeout = true;
    r.owner = owner;
    return sendForText(std::move(r));
}

// The printer and ZPL travel as a compact JSON body, so message() adds the content type and the
// body's length.
QCoro::Task<> AgentClient::write(QString zpl, PrinterDTO to, QObject* owner) {
    Request r;
    r.method = "POST";
    r.path = QStringLiteral("/write");
    r.jsonBody =
        QJsonDocument(WriteRequest{std::move(to), std::move(zpl)}.toJson()).toJson(QJsonDocument::Compact);
    r.owner = owner;
    co_await send(std::move(r));
}

// Both origin calls post the same body shape and differ only in the endpoint; each returns the
// agent's origins reply.
QCoro::Task<OriginsResponse> AgentClient::approveOrigin(QString origin, QObject* owner) {
    return postJSON<OriginsResponse>(QStringLiteral("/__origins/approve"), originBody(origin), owner);
}

QCoro::Task<OriginsResponse> AgentClient::revokeOrigin(QString origin, QObject* owner) {
    return postJSON<OriginsResponse>(QStringLiteral("/__origins/revoke"), originBody(origin), owner);
}
