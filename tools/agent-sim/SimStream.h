#pragma once

// The stand-in's replies that are written bit by bit instead of at once: a body that never ends, one
// ended by closing the connection, a slow drip, a huge body. Bodies are made as they are written, so
// the stand-in itself never holds more than a little of them.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QTcpSocket;

class SimStream : public QObject {
public:
    struct Shape {
        QByteArray head;     // status line and headers, with the blank line that ends them
        QByteArray start;    // the body's first bytes
        qint64 length = 0;   // the whole body; -1 never ends
        bool repeat = false; // past `start`: `start` again and again (else spaces)
        bool chunked = false;
        bool closeAtEnd = false;
        std::chrono::milliseconds interval{0}; // a byte per interval; 0: as fast as the client reads
    };
    // `wrote` is told of every body byte written; `ended` once the whole body is out.
    SimStream(QTcpSocket* socket, Shape shape, std::function<void(qint64)> wrote,
              std::function<void()> ended);

private:
    void pump();
    QByteArray next(qint64 max);
    void write(const QByteArray& piece);

    QPointer<QTcpSocket> m_socket;
    Shape m_shape;
    qint64 m_position = 0;
    QByteArray m_repeated; // `start` repeated, for `repeat`
    bool m_done = false;
    QTimer m_drip;
    std::function<void(qint64)> m_wrote;
    std::function<void()> m_ended;
};
