#include "AgentSim.h"
#include "SimRoutes.h"
#include "SimStream.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace {

// The stand-in answers by writing raw bytes to the socket itself: it must be able to answer long
// after the request arrived, with any status and any body, and the server's own responder keeps a
// reference to a request object that the server reuses and frees with the connection.
class SimHttpServer : public QAbstractHttpServer {
public:
    std::function<void(const QHttpServerRequest&, QTcpSocket*)> handler;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        handler(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// Only "*" is special, so that "?" in "/dims?probe=true" stays a plain character.
QRegularExpression wildcard(const QString& pattern) {
    QStringList parts = pattern.split(QLatin1Char('*'));
    for (QString& part : parts)
        part = QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))),
                              QRegularExpression::DotMatchesEverythingOption);
}

// `answered` notes that the reply went out whole, so that a later close is no hang-up.
void writeReply(const QPointer<QTcpSocket>& socket, const SimReply& reply,
                const std::shared_ptr<bool>& answered) {
    // The client may have hung up (or the server gone) while the reply waited.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    *answered = true;
    socket->write(simResponseBytes(reply));
}

} // namespace

QByteArray SimRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool SimRequest::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct AgentSim::Impl {
    struct Fault {
        QRegularExpression re;
        SimFault fault;
    };
    struct Held {
        QPointer<QTcpSocket> socket;
        SimRequest request;
        std::shared_ptr<bool> answered;
    };

    std::unique_ptr<SimHttpServer> server;
    quint16 port = 0;
    std::optional<QString> token;
    std::chrono::milliseconds delay{0};
    QList<Fault> faults;
    QList<Held> held;
    QList<SimRequest> requests;
    int hangUps = 0;
    qint64 streamedBytes = 0;
    int connections = 0;

    // The last matching fault that still applies, counted as used; `answersOnly` keeps to the
    // faults that stand for a reply (Status, Garbage).
    std::optional<SimFault> takeFault(const QString& path, bool answersOnly = false) {
        for (qsizetype i = faults.size() - 1; i >= 0; --i) {
            Fault& f = faults[i];
            if (answersOnly && f.fault.kind != SimFault::Kind::Status &&
                f.fault.kind != SimFault::Kind::Garbage)
                continue;
            if (f.fault.remaining == 0 || !f.re.match(path).hasMatch())
                continue;
            SimFault found = f.fault;
            if (f.fault.remaining > 0 && --f.fault.remaining == 0)
                faults.removeAt(i);
            return found;
        }
        return std::nullopt;
    }
};

AgentSim::AgentSim(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>()) {
    resetState();
}

AgentSim::~AgentSim() {
    // Closing the server first frees every connection (held and never-answered ones included)
    // while the rest of the state is still whole.
    d->held.clear();
    d->server.reset();
}

bool AgentSim::listen(quint16 port, const QString& address) {
    d->server = std::make_unique<SimHttpServer>();
    d->server->handler = [this](const QHttpServerRequest& request, QTcpSocket* socket) {
        handle(request, socket);
    };
    // The window opens a burst of connections at once (three per printer); with the default backlog
    // of 50 the kernel drops the surplus and the client retries a second later.
    auto* tcp = new QTcpServer(d->server.get());
    tcp->setListenBacklogSize(1024);
    if (!tcp->listen(QHostAddress(address), port)) {
        d->server.reset();
        d->port = 0;
        return false;
    }
    d->server->bind(tcp);
    d->port = tcp->serverPort();
    return true;
}

quint16 AgentSim::port() const {
    return d->port;
}

QUrl AgentSim::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(d->port);
    return url;
}

void AgentSim::handle(const QHttpServerRequest& incoming, QTcpSocket* socket) {
    SimRequest request;
    request.method = methodName(incoming.method());
    const QUrl url = incoming.url();
    request.path = url.path(QUrl::FullyEncoded).toUtf8();
    request.decodedPath = QUrl::fromPercentEncoding(request.path);
    request.query = url.query(QUrl::FullyEncoded).toUtf8();
    for (const auto& header : incoming.headers())
        request.headers.append({header.first, header.second});
    request.body = incoming.body();
    d->requests.append(request);
    if (!socket->property("velmSeen").toBool()) {
        socket->setProperty("velmSeen", true);
        ++d->connections;
    }

    QPointer<QTcpSocket> guard(socket);
    QPointer<AgentSim> self(this);
    emit requestReceived(request);
    if (!self)
        return;

    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::disconnected, this, [this, answered, request] {
        if (*answered)
            return;
        *answered = true; // once per request
        ++d->hangUps;
        emit hungUp(request);
    });
    auto send = [guard, answered](const SimReply& reply, std::chrono::milliseconds delay) {
        if (delay.count() <= 0 || !guard)
            return writeReply(guard, reply, answered);
        // Precise: a coarse timer may answer up to 5 % late, and the delay is what the window is timed
        // against.
        QTimer::singleShot(delay, Qt::PreciseTimer, guard.data(),
                           [guard, reply, answered] { writeReply(guard, reply, answered); });
    };

    if (d->token && request.header("X-Velm-UI-Token") != d->token->toUtf8())
        return send(SimReply::text(401, "missing or wrong token"), d->delay);

    const std::optional<SimFault> fault = d->takeFault(request.decodedPath);
    if (!fault)
        return send(simRoute(*this, request), d->delay);
    switch (fault->kind) {
    case SimFault::Kind::Status:
        return send({fault->status, fault->contentType, fault->body}, d->delay);
    case SimFault::Kind::Never:
        return;
    case SimFault::Kind::Hold:
        d->held.append({guard, request, answered});
        return;
    case SimFault::Kind::Garbage:
        return send({200, "application/json", "<html><body>this is not JSON {"}, d->delay);
    case SimFault::Kind::Delay:
        return send(simRoute(*this, request), d->delay + fault->delay);
    case SimFault::Kind::Endless:
    case SimFault::Kind::Unframed:
    case SimFault::Kind::Drip:
    case SimFault::Kind::HugeError:
    case SimFault::Kind::Compressed:
        return stream(socket, request, *fault, answered);
    }
}

void AgentSim::stream(QTcpSocket* socket, const SimRequest& request, const SimFault& fault,
                      const std::shared_ptr<bool>& answered) {
    const SimReply normal = simRoute(*this, request);
    SimStream::Shape shape;
    shape.start = normal.body;
    QByteArray headers = "Content-Type: " + normal.contentType + "\r\n";
    switch (fault.kind) {
    case SimFault::Kind::Endless:
        shape.head = simStatusLine(normal.status) + headers + "Transfer-Encoding: chunked\r\n\r\n";
        shape.length = -1;
        shape.chunked = true;
        break;
    case SimFault::Kind::Unframed:
        shape.head = simStatusLine(normal.status) + headers + "Connection: close\r\n\r\n";
        shape.length = fault.size == 0 ? normal.body.size() : fault.size;
        shape.closeAtEnd = true;
        break;
    case SimFault::Kind::Drip:
        shape.head = simStatusLine(normal.status) + headers +
                     "Content-Length: " + QByteArray::number(normal.body.size()) + "\r\n\r\n";
        shape.length = normal.body.size();
        shape.interval = fault.delay.count() > 0 ? fault.delay : std::chrono::milliseconds(1000);
        break;
    case SimFault::Kind::Compressed:
        // Whatever the client asked for; the bytes need not inflate to anything for a client that
        // rightly refuses them, and one that inflates them never sees an end.
        shape.head = simStatusLine(normal.status) + headers +
                     "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n";
        shape.start = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
        shape.length = -1;
        shape.chunked = true;
        break;
    default: // HugeError
        shape.head = simStatusLine(fault.status) + "Content-Type: " + fault.contentType + "\r\n" +
                     (fault.size < 0 ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                                     : "Content-Length: " + QByteArray::number(fault.size) + "\r\n\r\n");
        shape.start = fault.body;
        shape.length = fault.size;
        shape.repeat = true;
        shape.chunked = fault.size < 0;
        break;
    }
    QPointer<AgentSim> self(this);
    new SimStream(
        socket, shape,
        [self](qint64 bytes) {
            if (self)
                self->d->streamedBytes += bytes;
        },
        [answered] { *answered = true; });
}

void AgentSim::setToken(std::optional<QString> token) {
    d->token = std::move(token);
}

void AgentSim::setDelay(std::chrono::milliseconds delay) {
    d->delay = delay;
}

void AgentSim::setFault(const QString& pattern, SimFault fault) {
    d->faults.append({wildcard(pattern), fault});
}

void AgentSim::clearFaults() {
    d->faults.clear();
}

int AgentSim::heldCount() const {
    return int(d->held.size());
}

void AgentSim::releaseHeld() {
    const QList<Impl::Held> held = std::exchange(d->held, {});
    QPointer<AgentSim> self(this);
    for (const Impl::Held& h : held) {
        if (!self)
            return;
        // A fault that turns up for the path meanwhile (a Status or Garbage one) decides the
        // released reply; otherwise it is the normal reply from the state as it is now.
        const std::optional<SimFault> fault = d->takeFault(h.request.decodedPath, true);
        SimReply reply;
        if (fault && fault->kind == SimFault::Kind::Status)
            reply = {fault->status, fault->contentType, fault->body};
        else if (fault && fault->kind == SimFault::Kind::Garbage)
            reply = {200, "application/json", "<html><body>this is not JSON {"};
        else
            reply = simRoute(*this, h.request);
        writeReply(h.socket, reply, h.answered);
    }
}

void AgentSim::dropHeld() {
    // A kept connection closed before any byte of the reply makes the client send the request again;
    // cutting the reply short after its first bytes is a failure it reports.
    const QList<Impl::Held> held = std::exchange(d->held, {});
    for (const Impl::Held& h : held) {
        if (!h.socket || h.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        *h.answered = true; // the stand-in hangs up here, not the client
        h.socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"cut");
        h.socket->disconnectFromHost();
    }
}

QList<SimRequest> AgentSim::requests() const {
    return d->requests;
}

QList<SimRequest> AgentSim::requests(const QString& pattern) const {
    const QRegularExpression re = wildcard(pattern);
    QList<SimRequest> found;
    for (const SimRequest& r : d->requests)
        if (re.match(r.decodedPath).hasMatch())
            found.append(r);
    return found;
}

int AgentSim::count(const QString& pattern) const {
    return int(requests(pattern).size());
}

void AgentSim::clearRequests() {
    d->requests.clear();
}

int AgentSim::hangUps() const {
    return d->hangUps;
}

qint64 AgentSim::streamedBytes() const {
    return d->streamedBytes;
}

int AgentSim::connections() const {
    return d->connections;
}
