#pragma once

// One request of the client from its place in the pool's queue to the last byte of its reply. It
// holds the reply and the connection it uses, reads the body as it arrives (never more than the cap
// allows, never more of an error body than the error keeps), and ends the request early when its
// owner goes away, its whole time is up, or its body is too large. Whatever way the waiting coroutine
// ends, destroying the exchange lets go of the reply and the connection.

#include "ConnectionPool.h"
#include "Wakeup.h"

#include <QByteArrayList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class QNetworkReply;
class QObject;

class Exchange {
public:
    // Why an exchange ended before its reply did.
    enum class Stop { None, Owner, Deadline, TooLarge, ErrorBodyKept };

    struct Limits {
        qint64 replyBytes;      // the most a body may hold
        bool keepErrorBodyOnly; // a status outside 200…299 keeps only what the error shows
        std::chrono::milliseconds timeout;
    };

    Exchange(ConnectionPool& pool, QObject* owner, Limits limits);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // A free connection at once, or a place in the queue; then wait() until the ticket is decided.
    bool acquireNow();
    void enqueue();
    // After the queue's wakeup: whether a connection was granted (else the ticket expired or the
    // exchange was ended).
    bool granted();
    QNetworkAccessManager* manager() const { return m_pool.manager(*m_slot); }

    // Takes the reply just sent through manager() and starts reading it.
    void start(QNetworkReply* reply);
    QNetworkReply* reply() const { return m_reply; }

    Wakeup& wakeup() { return m_wakeup; }
    Stop stop() const { return m_stop; }

    qint64 bodySize() const { return m_bodySize; }
    // The body in the pieces it arrived in (join them with joinBody()).
    QByteArrayList takeBody() { return std::exchange(m_body, {}); }
    static QByteArray joinBody(const QByteArrayList& pieces);

    static qint64 readBufferBytes();

private:
    void end(Stop why);
    bool keepsErrorBodyOnly() const;
    void take();
    void onMetaData();
    void onFinished();

    ConnectionPool& m_pool;
    Limits m_limits;
    QPointer<QObject> m_owner;
    QMetaObject::Connection m_ownerWatch;
    QDeadlineTimer m_deadline; // the whole exchange, queue included
    ConnectionPool::Ticket m_ticket;
    std::optional<std::size_t> m_slot;
    QNetworkReply* m_reply = nullptr;
    QList<QMetaObject::Connection> m_replyWatch;
    std::optional<QTimer> m_deadlineTimer; // once sent
    Wakeup m_wakeup;
    Stop m_stop = Stop::None;
    bool m_finished = false;
    std::optional<int> m_status;
    QByteArrayList m_body;
    qint64 m_bodySize = 0;
};
