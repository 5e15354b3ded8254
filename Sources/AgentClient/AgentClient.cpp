#include "AgentClient.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QtConcurrent>

#include <numeric>

using namespace std::chrono_literals;

namespace {

constexpr auto defaultSessionTimeout = 10s;
constexpr auto defaultRequestTimeout = 60s;
constexpr auto defaultDiagnosticsTimeout = 30s;

std::chrono::milliseconds sessionTimeout = defaultSessionTimeout;
std::chrono::milliseconds requestTimeout = defaultRequestTimeout;
std::chrono::milliseconds diagnosticsTimeout = defaultDiagnosticsTimeout;

// Qt opens at most this many connections per host and manager; a manager this busy makes the pool grow.
constexpr int connectionsPerManager = 6;

// Bodies above this are parsed on a worker thread so that the window keeps drawing meanwhile.
constexpr qsizetype parseOffThreadBytes = 128 * 1024;

qint64 replyLimit = AgentClient::maxReplyBytes;

// A token file larger than this is not a token (and reading it whole could take for ever).
constexpr qint64 maxTokenBytes = 64 * 1024;

struct Parsed {
    QJsonValue value;
    QString error; // empty when the body is JSON
};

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

bool hasDotSegment(const QString& path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    return std::any_of(segments.begin(), segments.end(),
                       [](const QString& s) { return s == QLatin1String(".") || s == QLatin1String(".."); });
}

// Errors of the connection itself. Qt files some HTTP statuses under its protocol errors (400 is
// ProtocolInvalidOperationError), so those count as transport failures only when no status arrived.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    return error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
}

QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

// Owns one reply while its request waits: whatever way the waiting coroutine ends (a result, an
// exception, or its frame being destroyed), the reply is detached, aborted if still running, freed
// later and its manager counted as less busy.
struct AgentClient::ReplyGuard {
    AgentClient* client;
    std::size_t slot;
    QNetworkReply* reply;
    QByteArray body;
    bool tooLarge = false;
    bool abortedByUs = false;

    ReplyGuard(AgentClient* c, std::size_t s, QNetworkReply* r)
        : client(c)
        , slot(s)
        , reply(r) {
        ++client->m_inFlight[slot];
    }
    ReplyGuard(const ReplyGuard&) = delete;
    ReplyGuard& operator=(const ReplyGuard&) = delete;
    ~ReplyGuard() {
        QObject::disconnect(reply, nullptr, client, nullptr);
        if (!reply->isFinished()) {
            abortedByUs = true;
            reply->abort();
        }
        reply->deleteLater();
        --client->m_inFlight[slot];
    }

    // Aborting finishes the reply at once, which may resume and end the waiting coroutine (and with it
    // this guard) before abort() returns: it must stay the last thing any handler does.
    void refuse() {
        tooLarge = true;
        abortedByUs = true;
        reply->abort();
    }
    // Moves what has arrived into `body`, stopping the download once it passes the cap.
    void take() {
        if (tooLarge || !reply->isOpen())
            return;
        body += reply->readAll();
        if (body.size() > replyLimit) {
            body.clear();
            refuse();
        }
    }
    void checkAnnouncedLength() {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > replyLimit)
            refuse();
    }
};

AgentClient::AgentClient()
    : m_base(QStringLiteral("http://127.0.0.1:9100"))
    , m_token(readToken(QDir::homePath())) {}

AgentClient& AgentClient::shared() {
    // Never destroyed: it lives for the whole process, and tearing down network managers after the
    // application object is gone is not safe.
    static AgentClient* const instance = new AgentClient;
    return *instance;
}

std::optional<QString> AgentClient::readToken(const QString& homePath) {
    QFile file(homePath + QStringLiteral("/.velmora/ui-token"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(maxTokenBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxTokenBytes)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(bytes);
    if (!text)
        return std::nullopt;
    const QString token = text->trimmed();
    // A control character inside would end or split the header line it travels in.
    const bool headerSafe = std::none_of(token.begin(), token.end(), [](QChar c) {
        return c.unicode() < 0x20 ? c != QLatin1Char('\t') : c.unicode() == 0x7f;
    });
    if (token.isEmpty() || !headerSafe)
        return std::nullopt;
    return token;
}

void AgentClient::setBaseForTesting(const QUrl& base) {
    shared().m_base = base;
}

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

void AgentClient::setReplyLimitForTesting(qint64 bytes) {
    replyLimit = bytes > 0 ? bytes : maxReplyBytes;
}

int AgentClient::requestsInFlight() const {
    return std::accumulate(m_inFlight.begin(), m_inFlight.end(), 0);
}

std::size_t AgentClient::leastBusySlot() {
    const auto least = std::min_element(m_inFlight.begin(), m_inFlight.end());
    if (least != m_inFlight.end() && (*least < connectionsPerManager || int(m_pool.size()) >= poolSize))
        return std::size_t(least - m_inFlight.begin());
    m_pool.push_back(std::make_unique<QNetworkAccessManager>());
    m_inFlight.push_back(0);
    return m_pool.size() - 1;
}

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
    if (request.hasQuery && !request.query.isEmpty()) {
        QUrlQuery query;
        for (const auto& [name, value] : request.query)
            query.addQueryItem(name, value);
        url.setQuery(query);
    }
    if (!url.isValid() || !request.path.startsWith(QLatin1Char('/')))
        throw TransportError(
            TransportError::Kind::InvalidRequest,
            QStringLiteral("The request was not sent: “%1” is not a valid path.").arg(request.path));
    return url;
}

// Time-outs: Qt measures inactivity, not a total deadline. Each manager carries the session's value
// (10 s) and each request its own (60 s, 30 s for the diagnostics report); Qt lets a request's own
// value win over its manager's, so in effect a request fails after 60 s (30 s) without any traffic,
// and the session value only covers a request that would come without one.
QCoro::Task<QByteArray> AgentClient::send(Request request) {
    const QUrl url = buildUrl(request);

    QNetworkRequest req(url);
    req.setTransferTimeout(int((request.diagnosticsTimeout ? diagnosticsTimeout : requestTimeout).count()));
    // The token must never follow a redirect to another host.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (request.jsonBody)
        req.setRawHeader("Content-Type", "application/json");
    if (m_token)
        req.setRawHeader("X-Velm-UI-Token", m_token->toUtf8());

    const std::size_t slot = leastBusySlot();
    QNetworkAccessManager* manager = m_pool[slot].get();
    manager->setTransferTimeout(int(sessionTimeout.count()));
    QNetworkReply* reply = nullptr;
    if (request.jsonBody)
        reply = manager->sendCustomRequest(req, request.method, *request.jsonBody);
    else if (request.method == "GET")
        reply = manager->get(req);
    else
        reply = manager->sendCustomRequest(req, request.method);

    ReplyGuard guard(this, slot, reply);
    connect(reply, &QNetworkReply::metaDataChanged, this, [&guard] { guard.checkAnnouncedLength(); });
    connect(reply, &QNetworkReply::readyRead, this, [&guard] { guard.take(); });
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    guard.take();

    if (guard.tooLarge)
        throw TransportError(TransportError::Kind::ReplyTooLarge,
                             QStringLiteral("The agent's reply is larger than %1 and was not read.")
                                 .arg(sizeText(replyLimit)));

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(error) || (!status.isValid() && error != QNetworkReply::NoError)) {
        switch (error) {
        case QNetworkReply::OperationCanceledError:
            // Qt ends a request that ran out of time exactly like an aborted one.
            if (guard.abortedByUs)
                throw TransportError(TransportError::Kind::Cancelled,
                                     QStringLiteral("The request was cancelled."));
            [[fallthrough]];
        case QNetworkReply::TimeoutError:
            throw TransportError(TransportError::Kind::TimedOut, QStringLiteral("The request timed out."));
        case QNetworkReply::ConnectionRefusedError:
            throw TransportError(TransportError::Kind::ConnectionRefused,
                                 QStringLiteral("Connection refused"));
        case QNetworkReply::RemoteHostClosedError:
            throw TransportError(
                TransportError::Kind::Other,
                QStringLiteral("The agent closed the connection before its reply was complete."));
        default:
            throw TransportError(TransportError::Kind::Other, reply->errorString());
        }
    }
    if (request.checkStatus && status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299)
            throw AgentClientError(code, guard.body);
    }
    co_return std::move(guard.body);
}

QJsonValue AgentClient::parseJsonNow(const QByteArray& body, const QString& record) {
    Parsed parsed = parseBody(body);
    if (!parsed.error.isEmpty())
        throw DecodingError(record, {}, parsed.error);
    return parsed.value;
}

QCoro::Task<> AgentClient::runDecoding(qsizetype bodySize, std::function<void()> work) {
    if (bodySize <= parseOffThreadBytes) {
        work();
        co_return;
    }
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

template <class R> QCoro::Task<R> AgentClient::sendForRecord(Request request) {
    QByteArray body = co_await send(std::move(request));
    co_return co_await decode<R>(std::move(body));
}

template <class T>
QCoro::Task<T> AgentClient::getWithQuery(QString path, QList<std::pair<QString, QString>> query) {
    Request r;
    r.path = std::move(path);
    r.query = std::move(query);
    r.hasQuery = true;
    return sendForRecord<T>(std::move(r));
}

// Text replies: a body that is not valid UTF-8 gives the empty text, not an error.
QCoro::Task<QString> AgentClient::sendForText(Request request) {
    const QByteArray body = co_await send(std::move(request));
    co_return strictUtf8(body).value_or(QString());
}

QCoro::Task<PrinterStatusResponse> AgentClient::printerStatus(QString uid) {
    return get<PrinterStatusResponse>(QStringLiteral("/__printers/") + uid + QStringLiteral("/status"));
}

QCoro::Task<ZplLogsResponse> AgentClient::zplLogs(qint64 limit) {
    return getWithQuery<ZplLogsResponse>(QStringLiteral("/__logs/zpl"),
                                         {{QStringLiteral("limit"), QString::number(limit)}});
}

QCoro::Task<AgentLogsResponse> AgentClient::agentLogs(qint64 limit) {
    return getWithQuery<AgentLogsResponse>(QStringLiteral("/__logs/agent"),
                                           {{QStringLiteral("limit"), QString::number(limit)}});
}

QCoro::Task<QString> AgentClient::demoZPL(QString id, qint64 dpi) {
    Request r;
    r.path = QStringLiteral("/__demos/") + id;
    r.query = {{QStringLiteral("dpi"), QString::number(dpi)}};
    r.hasQuery = true;
    return sendForText(std::move(r));
}

QCoro::Task<> AgentClient::calibrate(QString uid) {
    Request r;
    r.method = "POST";
    r.path = QStringLiteral("/__printers/") + uid + QStringLiteral("/calibrate");
    co_await send(std::move(r));
}

QCoro::Task<QualityResponse> AgentClient::setQuality(QString uid, qint64 speed, qint64 darkness) {
    return postJSON<QualityResponse>(QStringLiteral("/__printers/") + uid + QStringLiteral("/quality"),
                                     qualityBody(speed, darkness));
}

QCoro::Task<OffsetResponse> AgentClient::getOffset(QString uid) {
    return get<OffsetResponse>(QStringLiteral("/__printers/") + uid + QStringLiteral("/offset"));
}

QCoro::Task<OffsetResponse> AgentClient::setOffset(QString uid, qint64 xDots, qint64 yDots) {
    return postJSON<OffsetResponse>(QStringLiteral("/__printers/") + uid + QStringLiteral("/offset"),
                                    offsetBody(xDots, yDots));
}

QCoro::Task<NetworkScanResponse> AgentClient::scanNetworkPrinters(QStringList extraSubnets) {
    QList<std::pair<QString, QString>> query;
    if (!extraSubnets.isEmpty())
        query.append({QStringLiteral("extra_subnets"), extraSubnets.join(QLatin1Char(','))});
    return getWithQuery<NetworkScanResponse>(QStringLiteral("/__network-printers/scan"), std::move(query));
}

QCoro::Task<NetworkPrintersResponse> AgentClient::removeNetworkPrinter(QString uid) {
    Request r;
    r.method = "DELETE";
    r.path = QStringLiteral("/__network-printers/") + uid;
    return sendForRecord<NetworkPrintersResponse>(std::move(r));
}

QCoro::Task<QString> AgentClient::printerDiagnostics(QString uid) {
    Request r;
    r.path = QStringLiteral("/__printers/") + uid + QStringLiteral("/diagnostics");
    r.diagnosticsTimeout = true;
    return sendForText(std::move(r));
}

QCoro::Task<> AgentClient::write(QString zpl, PrinterDTO to) {
    Request r;
    r.method = "POST";
    r.path = QStringLiteral("/write");
    r.jsonBody =
        QJsonDocument(WriteRequest{std::move(to), std::move(zpl)}.toJson()).toJson(QJsonDocument::Compact);
    co_await send(std::move(r));
}

QCoro::Task<OriginsResponse> AgentClient::approveOrigin(QString origin) {
    return postJSON<OriginsResponse>(QStringLiteral("/__origins/approve"), originBody(origin));
}

QCoro::Task<OriginsResponse> AgentClient::revokeOrigin(QString origin) {
    return postJSON<OriginsResponse>(QStringLiteral("/__origins/revoke"), originBody(origin));
}
