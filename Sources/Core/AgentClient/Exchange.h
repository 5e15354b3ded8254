#pragma once

// One request, from its place in the pool's queue to the last byte of its reply. It sends the request
// on a connection of its own, counts every byte of the reply against the caps as it comes (whatever
// the status), and hangs up at once when its owner goes, its time is up (counted from the sending), or
// the reply is too large or unreadable.

#include "AgentErrors.h"
#include "ConnectionPool.h"
#include "ReplyParser.h"
#include "Wakeup.h"

#include <QAbstractSocket>
#include <QByteArrayList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class QTcpSocket;

class Exchange {
public:
    // Why an exchange ended before its reply did.
    enum class Stop { None, Owner, Failed, ErrorBodyKept };

    struct Limits {
        qint64 replyBytes;                 // the most a body may hold
        bool keepErrorBodyOnly;            // a status outside 200…299 keeps only what the error shows
        std::chrono::milliseconds timeout; // the longest silence once sent; twice it in all
        std::chrono::milliseconds connectTimeout; // the longest a new connection may take to open
    };

    Exchange(ConnectionPool& pool, QObject* owner, Limits limits);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // A turn at once, or a place in the queue; then await wakeup() until the turn is granted or the
    // owner has gone (stop() says which).
    bool acquireNow();
    void enqueue();

    // Sends `request` (the whole message) to `to` and starts reading its reply; then await wakeup().
    void start(const Endpoint& to, QByteArray request);

    Wakeup& wakeup() { return m_wakeup; }
    Stop stop() const { return m_stop; }
    // What went wrong when stop() is Failed.
    const std::optional<TransportError>& failure() const { return m_failure; }

    int status() const { return m_parser.status(); }
    qint64 bodySize() const { return m_bodySize; }
    // The body in the pieces it arrived in (join them with joinBody()).
    QByteArrayList takeBody() { return std::exchange(m_body, {}); }
    static QByteArray joinBody(const QByteArrayList& pieces);

private:
    void open(bool fresh);
    void onReadyRead();
    void onClosed();
    void onError(QAbstractSocket::SocketError error);
    void take(const QByteArray& bytes);
    bool keepsErrorBodyOnly() const;
    void keepBody(QByteArrayList pieces);
    void tooLarge();
    bool retry();
    void fail(TransportError::Kind kind, const QString& text);
    void finish();
    void end(Stop why);
    void resume();
    void letGo(bool keepConnection);

    ConnectionPool& m_pool;
    Limits m_limits;
    QPointer<QObject> m_owner;
    QMetaObject::Connection m_ownerWatch;
    ConnectionPool::Ticket m_ticket;
    bool m_hasTurn = false;
    Endpoint m_to;
    QByteArray m_request;
    QTcpSocket* m_socket = nullptr;
    QList<QMetaObject::Connection> m_socketWatch;
    bool m_reused = false;                                  // the connection carried an earlier request
    bool m_retried = false;                                 // the one resend on a fresh connection is spent
    bool m_heard = false;                                   // a byte of the reply has arrived
    std::optional<QTimer> m_silence, m_whole, m_connecting; // made once sent: queued requests cost less
    ReplyParser m_parser;
    Wakeup m_wakeup;
    Stop m_stop = Stop::None;
    bool m_done = false;
    std::optional<TransportError> m_failure;
    QByteArrayList m_body;
    qint64 m_bodySize = 0;
};
