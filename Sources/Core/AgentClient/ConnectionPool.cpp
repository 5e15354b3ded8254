#include "ConnectionPool.h"

#include "Wakeup.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <algorithm>
#include <numeric>

namespace {
// Requests let through in one turn of the event loop at most.
constexpr int grantsPerTurn = 16;
} // namespace

ConnectionPool::ConnectionPool() {
    m_expiry.setSingleShot(true);
    m_expiry.setTimerType(Qt::PreciseTimer);
    connect(&m_expiry, &QTimer::timeout, this, &ConnectionPool::expireWaiting);
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &ConnectionPool::shrink);
}

ConnectionPool::~ConnectionPool() = default;

int ConnectionPool::busy() const {
    return std::accumulate(m_busy.begin(), m_busy.end(), 0);
}

std::optional<std::size_t> ConnectionPool::freeSlot() {
    const std::size_t limit = std::size_t(std::max(1, m_managerLimit));
    const auto usable = m_busy.begin() + std::min(m_busy.size(), limit);
    const auto least = std::min_element(m_busy.begin(), usable);
    if (least != usable && *least < connectionsPerManager)
        return std::size_t(least - m_busy.begin());
    if (m_managers.size() >= limit)
        return std::nullopt;
    auto manager = std::make_unique<QNetworkAccessManager>();
    // The agent is on this computer: no proxy may ever see its requests (and their token).
    manager->setProxy(QNetworkProxy::NoProxy);
    m_managers.push_back(std::move(manager));
    m_busy.push_back(0);
    return m_managers.size() - 1;
}

std::optional<std::size_t> ConnectionPool::tryAcquire() {
    if (!m_queue.empty())
        return std::nullopt;
    const std::optional<std::size_t> slot = freeSlot();
    if (slot) {
        ++m_busy[*slot];
        m_idle.stop();
    }
    return slot;
}

void ConnectionPool::enqueue(Ticket* ticket) {
    ticket->place = m_queue.insert(m_queue.end(), ticket);
    ticket->queued = true;
    if (!m_expiry.isActive() || ticket->deadline.remainingTime() < m_expiry.remainingTime())
        m_expiry.start(std::max<qint64>(0, ticket->deadline.remainingTime()));
}

void ConnectionPool::withdraw(Ticket* ticket) {
    if (!ticket->queued)
        return;
    m_queue.erase(ticket->place);
    ticket->queued = false;
}

void ConnectionPool::release(std::size_t slot) {
    --m_busy[slot];
    // Waiting requests are let through from the event loop, never from inside the call that ended a
    // request (which may itself run inside a reply's signal).
    if (!m_queue.empty() && !m_grantPosted) {
        m_grantPosted = true;
        QMetaObject::invokeMethod(this, &ConnectionPool::grantWaiting, Qt::QueuedConnection);
    }
    if (busy() == 0 && m_queue.empty() && m_managers.size() > 1)
        m_idle.start(m_idleTime);
}

void ConnectionPool::grantWaiting() {
    m_grantPosted = false;
    for (int granted = 0; !m_queue.empty(); ++granted) {
        const std::optional<std::size_t> slot = freeSlot();
        if (!slot)
            return;
        if (granted == grantsPerTurn) {
            // Sending is the costly part of a request on this thread: the rest wait for the next turn.
            m_grantPosted = true;
            QMetaObject::invokeMethod(this, &ConnectionPool::grantWaiting, Qt::QueuedConnection);
            return;
        }
        Ticket* ticket = m_queue.front();
        m_queue.pop_front();
        ticket->queued = false;
        ticket->slot = slot;
        ++m_busy[*slot];
        // The request goes out now, before the next one is let through.
        ticket->wakeup->fire();
    }
}

void ConnectionPool::expireWaiting() {
    std::vector<Ticket*> expired;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if ((*it)->deadline.hasExpired()) {
            (*it)->queued = false;
            (*it)->expired = true;
            expired.push_back(*it);
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    armExpiry();
    for (Ticket* ticket : expired)
        ticket->wakeup->fire();
}

void ConnectionPool::armExpiry() {
    if (m_queue.empty()) {
        m_expiry.stop();
        return;
    }
    const auto earliest = std::min_element(m_queue.begin(), m_queue.end(),
                                           [](Ticket* a, Ticket* b) { return a->deadline < b->deadline; });
    m_expiry.start(std::max<qint64>(0, (*earliest)->deadline.remainingTime()));
}

void ConnectionPool::shrink() {
    if (busy() > 0 || !m_queue.empty())
        return;
    // Deleting a manager ends its thread and closes its idle connections.
    m_managers.resize(std::min<std::size_t>(m_managers.size(), 1));
    m_busy.resize(m_managers.size());
}
