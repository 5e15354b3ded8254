#include "ConnectionPool.h"

#include "Wakeup.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>

namespace {
// Requests let through in one turn of the event loop at most.
constexpr int grantsPerTurn = 16;
} // namespace

ConnectionPool::ConnectionPool(int limit, qint64 replyBudget)
    : m_limit(limit)
    , m_budget(replyBudget) {
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &ConnectionPool::closeIdle);
}

ConnectionPool::~ConnectionPool() {
    closeIdle();
}

void ConnectionPool::setIdleTime(std::chrono::milliseconds idle) {
    m_idleTime = idle;
    if (m_idleTimer.isActive())
        m_idleTimer.start(m_idleTime);
}

bool ConnectionPool::tryAcquire() {
    if (!m_queue.empty() || m_busy >= std::max(1, m_limit))
        return false;
    ++m_busy;
    m_idleTimer.stop();
    return true;
}

void ConnectionPool::enqueue(Ticket* ticket) {
    ticket->place = m_queue.insert(m_queue.end(), ticket);
    ticket->queued = true;
}

void ConnectionPool::withdraw(Ticket* ticket) {
    if (!ticket->queued)
        return;
    m_queue.erase(ticket->place);
    ticket->queued = false;
}

void ConnectionPool::release() {
    --m_busy;
    // Waiting requests are let through from the event loop, never from inside the call that ended a
    // request (which may itself run inside a socket's signal).
    if (!m_queue.empty() && !m_grantPosted) {
        m_grantPosted = true;
        QMetaObject::invokeMethod(this, &ConnectionPool::grantWaiting, Qt::QueuedConnection);
    }
    if (m_busy == 0 && m_queue.empty() && !m_idle.empty())
        m_idleTimer.start(m_idleTime);
}

void ConnectionPool::grantWaiting() {
    m_grantPosted = false;
    for (int granted = 0; !m_queue.empty() && m_busy < std::max(1, m_limit); ++granted) {
        if (granted == grantsPerTurn) {
            // Sending is the costly part of a request on this thread: the rest wait for the next turn.
            m_grantPosted = true;
            QMetaObject::invokeMethod(this, &ConnectionPool::grantWaiting, Qt::QueuedConnection);
            return;
        }
        Ticket* ticket = m_queue.front();
        m_queue.pop_front();
        ticket->queued = false;
        ticket->granted = true;
        ++m_busy;
        m_idleTimer.stop();
        // The request goes out now, before the next one is let through.
        ticket->wakeup->fire();
    }
}

QTcpSocket* ConnectionPool::connection(const Endpoint& to, bool idleAllowed, bool* reused) {
    const auto idle =
        std::find_if(m_idle.rbegin(), m_idle.rend(), [&to](const Idle& i) { return i.to == to; });
    if (idleAllowed && idle != m_idle.rend()) {
        QTcpSocket* socket = idle->socket;
        unwatch(*idle);
        m_idle.erase(std::next(idle).base());
        *reused = true;
        return socket;
    }
    // Room for the new one: the connections open never outnumber the requests allowed at once.
    if (!m_idle.empty() && connectionsOpen() > std::max(1, m_limit)) {
        unwatch(m_idle.front());
        close(m_idle.front().socket);
        m_idle.erase(m_idle.begin());
    }
    auto* socket = new QTcpSocket;
    // The agent is on this computer: no proxy may ever see its requests (and their token).
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(readAheadBytes);
    socket->connectToHost(to.host, to.port);
    *reused = false;
    return socket;
}

void ConnectionPool::keep(QTcpSocket* socket, const Endpoint& to) {
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0 ||
        connectionsOpen() > std::max(1, m_limit)) {
        close(socket);
        return;
    }
    // An idle connection that the agent closes, or that receives anything at all, is not used again.
    const auto gone = [this, socket] { forget(socket); };
    m_idle.push_back({socket, to, connect(socket, &QTcpSocket::readyRead, this, gone),
                      connect(socket, &QTcpSocket::disconnected, this, gone)});
}

void ConnectionPool::forget(QTcpSocket* socket) {
    const auto idle =
        std::find_if(m_idle.begin(), m_idle.end(), [socket](const Idle& i) { return i.socket == socket; });
    if (idle == m_idle.end())
        return;
    unwatch(*idle);
    m_idle.erase(idle);
    close(socket);
}

void ConnectionPool::close(QTcpSocket* socket) {
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

void ConnectionPool::closeIdle() {
    for (const Idle& idle : std::exchange(m_idle, {})) {
        unwatch(idle);
        close(idle.socket);
    }
}

void ConnectionPool::unwatch(const Idle& idle) {
    QObject::disconnect(idle.stray);
    QObject::disconnect(idle.closed);
}
