#pragma once

// The network managers the client sends through, used as one pool. Qt opens at most six connections
// per host and manager, so the pool grows a manager at a time while requests keep every manager busy,
// and lets requests beyond what it can carry wait their turn in a queue (in order) instead of creating
// thousands of replies at once. After a spell without requests it shrinks back to one manager, which
// frees the others' threads and idle sockets.

#include "UnheardReplies.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class Wakeup;

class ConnectionPool : public QObject {
public:
    // A request waiting for a free connection.
    struct Ticket {
        Wakeup* wakeup = nullptr;        // fired once the ticket is granted or has expired
        QDeadlineTimer deadline;         // the longest it may wait
        std::optional<std::size_t> slot; // the manager it may send through, once granted
        bool expired = false;
        bool queued = false;
        std::list<Ticket*>::iterator place; // in the queue, while queued
    };

    static constexpr int maxManagers = 32;
    static constexpr int connectionsPerManager = 6;
    static constexpr std::chrono::milliseconds defaultIdleTime{30000};

    ConnectionPool();
    ~ConnectionPool() override;

    // A manager with a free connection, counted as busy, when nobody is waiting; nothing otherwise.
    std::optional<std::size_t> tryAcquire();
    // Waits for a connection: the ticket's wakeup fires with `slot` set, or with `expired` once its
    // deadline has passed.
    void enqueue(Ticket* ticket);
    // Leaves the queue without being woken.
    void withdraw(Ticket* ticket);
    // The request through this manager has ended.
    void release(std::size_t slot);

    QNetworkAccessManager* manager(std::size_t slot) const { return m_managers[slot].get(); }
    int size() const { return int(m_managers.size()); }
    int busy() const; // requests holding a connection
    int queued() const { return int(m_queue.size()); }

    // Requests under way, queued or sent, until their exchange has let go of everything.
    void exchangeStarted() { ++m_exchanges; }
    void exchangeEnded() { --m_exchanges; }
    int exchanges() const { return m_exchanges; }
    // The requests sent whose headers have not arrived yet (see UnheardReplies).
    UnheardReplies& unheard() { return m_unheard; }

    void setManagerLimit(int managers) { m_managerLimit = managers; }
    void setIdleTime(std::chrono::milliseconds idle) {
        m_idleTime = idle;
        if (m_idle.isActive())
            m_idle.start(m_idleTime);
    }

private:
    std::optional<std::size_t> freeSlot();
    void grantWaiting();
    void expireWaiting();
    void armExpiry();
    void shrink();

    std::vector<std::unique_ptr<QNetworkAccessManager>> m_managers;
    std::vector<int> m_busy; // requests per manager
    std::list<Ticket*> m_queue;
    int m_managerLimit = maxManagers;
    std::chrono::milliseconds m_idleTime = defaultIdleTime;
    int m_exchanges = 0;
    UnheardReplies m_unheard{[this] { return m_exchanges; }};
    bool m_grantPosted = false;
    QTimer m_expiry; // wakes at the earliest deadline of the queue
    QTimer m_idle;   // shrinks the pool after a spell without requests
};
