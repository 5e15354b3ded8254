#pragma once

// The connections the client talks to the agent through, each a socket of its own. At most
// `limit` requests use one at a time; the rest wait their turn in a queue, in the order they came.
// A connection whose reply ended cleanly stays open for the next request to the same address, and
// the connections left idle are closed once no request has come for a while.

#include "ReplyBudget.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <list>
#include <vector>

class QTcpSocket;
class Wakeup;

// Where the agent listens.
struct Endpoint {
    QString host;
    quint16 port = 0;
    bool operator==(const Endpoint&) const = default;
};

class ConnectionPool : public QObject {
public:
    static constexpr std::chrono::milliseconds defaultIdleTime{30000};
    // How much of a reply a socket reads ahead of the client: what the client has not taken yet waits
    // in the kernel, which holds the agent back.
    static constexpr qint64 readAheadBytes = 256 * 1024;

    // A request waiting for its turn.
    struct Ticket {
        Wakeup* wakeup = nullptr; // fired once the turn is granted
        bool granted = false;
        bool queued = false;
        std::list<Ticket*>::iterator place; // in the queue, while queued
    };

    ConnectionPool(int limit, qint64 replyBudget);
    ~ConnectionPool() override;

    // A turn at once when nobody is waiting and a connection is free.
    bool tryAcquire();
    // Waits for a turn: the ticket's wakeup fires with `granted` set.
    void enqueue(Ticket* ticket);
    // Leaves the queue without being woken.
    void withdraw(Ticket* ticket);
    // A request that had its turn has let go of its connection.
    void release();

    // For a request that has its turn: an idle connection to `to` when there is one and `idleAllowed`
    // (`reused` tells), else a new one, already connecting.
    QTcpSocket* connection(const Endpoint& to, bool idleAllowed, bool* reused);
    // Takes back a connection whose reply ended cleanly, for the next request to `to`.
    void keep(QTcpSocket* socket, const Endpoint& to);
    // Hangs up at once and lets go of the socket (safe inside its own signals).
    static void close(QTcpSocket* socket);

    // Connections carrying a request or waiting idle for the next.
    int connectionsOpen() const { return m_busy + int(m_idle.size()); }

    // Requests under way, queued or sent, until their exchange has let go of everything.
    void exchangeStarted() { ++m_exchanges; }
    void exchangeEnded() { --m_exchanges; }
    int exchanges() const { return m_exchanges; }

    ReplyBudget& budget() { return m_budget; }

    void setLimit(int connections) { m_limit = connections; }
    void setIdleTime(std::chrono::milliseconds idle);

private:
    struct Idle {
        QTcpSocket* socket;
        Endpoint to;
        QMetaObject::Connection stray, closed; // what makes it unusable while it waits
    };
    static void unwatch(const Idle& idle);
    void grantWaiting();
    void closeIdle();
    void forget(QTcpSocket* socket);

    std::vector<Idle> m_idle; // oldest first
    std::list<Ticket*> m_queue;
    int m_busy = 0;
    int m_limit;
    int m_exchanges = 0;
    bool m_grantPosted = false;
    std::chrono::milliseconds m_idleTime = defaultIdleTime;
    QTimer m_idleTimer; // closes the idle connections after a spell without requests
    ReplyBudget m_budget;
};
