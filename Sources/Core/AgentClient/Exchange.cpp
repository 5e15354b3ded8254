#include "Exchange.h"

#include <QTcpSocket>

namespace {

QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

Exchange::Exchange(ConnectionPool& pool, QObject* owner, Limits limits)
    : m_pool(pool)
    , m_limits(limits)
    , m_owner(owner) {
    m_pool.exchangeStarted();
    m_ticket.wakeup = &m_wakeup;
    if (owner)
        m_ownerWatch = QObject::connect(owner, &QObject::destroyed, &m_pool, [this] { end(Stop::Owner); });
}

Exchange::~Exchange() {
    letGo(false);
    m_pool.exchangeEnded();
}

bool Exchange::acquireNow() {
    m_hasTurn = m_pool.tryAcquire();
    return m_hasTurn;
}

void Exchange::enqueue() {
    m_pool.enqueue(&m_ticket);
}

void Exchange::start(const Endpoint& to, QByteArray request) {
    m_hasTurn = m_hasTurn || m_ticket.granted;
    m_to = to;
    m_request = std::move(request);
    m_pool.budget().add(this, [this] { tooLarge(); });
    // From here on the request is the agent's to answer: its time counts from now.
    const auto arm = [this](std::optional<QTimer>& timer, std::chrono::milliseconds after) {
        timer.emplace();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(&*timer, &QTimer::timeout, &m_pool, [this] {
            fail(TransportError::Kind::TimedOut, QStringLiteral("The request timed out."));
        });
        timer->start(after);
    };
    arm(m_silence, m_limits.timeout);
    arm(m_whole, 2 * m_limits.timeout);
    arm(m_connecting, m_limits.connectTimeout);
    open(false);
}

void Exchange::open(bool fresh) {
    m_socket = m_pool.connection(m_to, !fresh, &m_reused);
    m_socketWatch = {
        QObject::connect(m_socket, &QTcpSocket::readyRead, &m_pool, [this] { onReadyRead(); }),
        // A request body on its way is traffic too.
        QObject::connect(m_socket, &QTcpSocket::bytesWritten, &m_pool, [this] { m_silence->start(); }),
        QObject::connect(m_socket, &QTcpSocket::disconnected, &m_pool, [this] { onClosed(); }),
        QObject::connect(m_socket, &QAbstractSocket::errorOccurred, &m_pool,
                         [this](QAbstractSocket::SocketError error) { onError(error); }),
    };
    if (m_reused) {
        m_connecting->stop();
    } else {
        m_connecting->start(m_limits.connectTimeout);
        m_socketWatch.append(
            QObject::connect(m_socket, &QTcpSocket::connected, &m_pool, [this] { m_connecting->stop(); }));
    }
    // Written while the connection opens, the request leaves as soon as it is open.
    m_socket->write(m_request);
}

void Exchange::onReadyRead() {
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    m_heard = true;
    m_silence->start();
    take(bytes);
}

void Exchange::take(const QByteArray& bytes) {
    const bool hadHead = m_parser.headDone();
    QByteArrayList pieces;
    m_parser.feed(bytes, pieces);
    switch (m_parser.failure()) {
    case ReplyParser::Failure::None:
        break;
    case ReplyParser::Failure::NotHttp:
        return fail(TransportError::Kind::Other, QStringLiteral("The agent's reply is not valid HTTP."));
    case ReplyParser::Failure::HeadTooLarge:
        return fail(TransportError::Kind::ReplyTooLarge,
                    QStringLiteral("The agent's reply headers are larger than %1 and were not read.")
                        .arg(sizeText(ReplyParser::maxHeadBytes)));
    case ReplyParser::Failure::Encoded:
        // The client asks for the body as it is; a compressed one could inflate past any cap.
        return fail(TransportError::Kind::Other,
                    QStringLiteral("The agent's reply is compressed and was not read."));
    }
    if (!hadHead && m_parser.headDone() && !keepsErrorBodyOnly()) {
        const std::optional<qint64> length = m_parser.contentLength();
        if (length && *length > m_limits.replyBytes)
            return tooLarge();
    }
    keepBody(std::move(pieces));
    if (!m_done && m_parser.state() == ReplyParser::State::Complete)
        finish();
}

bool Exchange::keepsErrorBodyOnly() const {
    const int status = m_parser.status();
    return m_limits.keepErrorBodyOnly && m_parser.headDone() && (status < 200 || status > 299);
}

void Exchange::keepBody(QByteArrayList pieces) {
    qint64 added = 0;
    for (QByteArray& piece : pieces) {
        added += piece.size();
        m_body.append(std::move(piece));
    }
    if (added == 0)
        return;
    m_bodySize += added;
    if (keepsErrorBodyOnly()) {
        // One byte more than the error keeps, so that it knows the body was longer.
        const qint64 keep = AgentClientError::maxBodyBytes + 1;
        if (m_bodySize >= keep) {
            m_body = {joinBody(m_body).left(keep)};
            m_bodySize = keep;
            return end(Stop::ErrorBodyKept);
        }
    } else if (m_bodySize > m_limits.replyBytes) {
        return tooLarge();
    }
    m_pool.budget().grow(this, added);
}

void Exchange::tooLarge() {
    fail(TransportError::Kind::ReplyTooLarge,
         QStringLiteral("The agent's reply is larger than %1 and was not read.")
             .arg(sizeText(m_limits.replyBytes)));
}

void Exchange::onClosed() {
    if (m_done)
        return;
    // What arrived before the close is read first.
    const QByteArray rest = m_socket->readAll();
    if (!rest.isEmpty()) {
        m_heard = true;
        take(rest);
        if (m_done)
            return;
    }
    m_parser.closed();
    if (m_parser.state() == ReplyParser::State::Complete)
        return finish();
    if (retry())
        return;
    fail(TransportError::Kind::Other,
         QStringLiteral("The agent closed the connection before its reply was complete."));
}

void Exchange::onError(QAbstractSocket::SocketError error) {
    if (m_done)
        return;
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return onClosed();
    case QAbstractSocket::ConnectionRefusedError:
        return fail(TransportError::Kind::ConnectionRefused, QStringLiteral("Connection refused"));
    default:
        if (!retry())
            fail(TransportError::Kind::Other, m_socket->errorString());
    }
}

// A kept connection may have been closed by the agent while it sat idle, before this request was
// sent on it; then the request never reached the agent and goes once more, on a new connection.
bool Exchange::retry() {
    if (!m_reused || m_heard || m_retried)
        return false;
    m_retried = true;
    for (const QMetaObject::Connection& c : std::as_const(m_socketWatch))
        QObject::disconnect(c);
    ConnectionPool::close(std::exchange(m_socket, nullptr));
    open(true);
    return true;
}

void Exchange::fail(TransportError::Kind kind, const QString& text) {
    if (m_done)
        return;
    m_failure = TransportError(kind, text);
    end(Stop::Failed);
}

void Exchange::finish() {
    m_done = true;
    letGo(m_parser.reusable());
    resume();
}

void Exchange::end(Stop why) {
    if (m_done)
        return;
    m_done = true;
    m_stop = why;
    if (why != Stop::ErrorBodyKept) {
        m_body.clear();
        m_bodySize = 0;
    }
    letGo(false);
    resume();
}

void Exchange::resume() {
    // The waiting coroutine goes on from the event loop, never from here: this may run inside the
    // owner's destructor (whose QPointers may not read null yet) or inside a socket's signal.
    QMetaObject::invokeMethod(
        &m_pool, [this] { m_wakeup.fire(); }, Qt::QueuedConnection);
}

void Exchange::letGo(bool keepConnection) {
    QObject::disconnect(m_ownerWatch);
    m_pool.withdraw(&m_ticket);
    m_pool.budget().remove(this);
    for (std::optional<QTimer>* timer : {&m_silence, &m_whole, &m_connecting})
        if (*timer)
            (*timer)->stop(); // not destroyed: this may run inside one of their signals
    if (m_socket) {
        for (const QMetaObject::Connection& c : std::as_const(m_socketWatch))
            QObject::disconnect(c);
        if (keepConnection)
            m_pool.keep(m_socket, m_to);
        else
            ConnectionPool::close(m_socket); // hangs up at once: the agent sees the connection close
        m_socket = nullptr;
    }
    if (m_hasTurn || m_ticket.granted) {
        m_hasTurn = m_ticket.granted = false;
        m_pool.release();
    }
}

QByteArray Exchange::joinBody(const QByteArrayList& pieces) {
    if (pieces.size() == 1)
        return pieces.constFirst();
    return pieces.join();
}
