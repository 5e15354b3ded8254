#include "SimStream.h"

#include <QTcpSocket>

namespace {
// Kept in the socket's buffer at most: a fast writer waits for the client instead of piling up.
constexpr qint64 pendingBytes = 256 * 1024;
constexpr qint64 pieceBytes = 64 * 1024;
} // namespace

SimStream::SimStream(QTcpSocket* socket, Shape shape, std::function<void(qint64)> wrote,
                     std::function<void()> ended)
    : QObject(socket)
    , m_socket(socket)
    , m_shape(std::move(shape))
    , m_wrote(std::move(wrote))
    , m_ended(std::move(ended)) {
    socket->write(m_shape.head);
    if (m_shape.interval.count() > 0) {
        connect(&m_drip, &QTimer::timeout, this, &SimStream::pump);
        m_drip.start(m_shape.interval);
    } else {
        connect(socket, &QTcpSocket::bytesWritten, this, &SimStream::pump);
        pump();
    }
}

QByteArray SimStream::next(qint64 max) {
    if (m_shape.length >= 0)
        max = std::min(max, m_shape.length - m_position);
    const qint64 period = m_shape.start.size();
    if (m_shape.repeat && period > 0) {
        // `start` over and over, cut from a block made once: the stand-in writes as fast as a real
        // agent could, not at the pace of copying a few bytes at a time.
        if (m_repeated.size() < max + period)
            m_repeated = m_shape.start.repeated((max + 2 * period) / period);
        return m_repeated.mid(m_position % period, max);
    }
    QByteArray piece;
    piece.reserve(max);
    if (m_position < period)
        piece += m_shape.start.mid(m_position, max);
    if (piece.size() < max)
        piece += QByteArray(max - piece.size(), ' ');
    return piece;
}

void SimStream::write(const QByteArray& piece) {
    if (m_shape.chunked)
        m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    else
        m_socket->write(piece);
    m_position += piece.size();
    m_wrote(piece.size());
}

void SimStream::pump() {
    if (m_done || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const bool drip = m_shape.interval.count() > 0;
    while (m_shape.length < 0 || m_position < m_shape.length) {
        if (!drip && m_socket->bytesToWrite() >= pendingBytes)
            return; // bytesWritten calls again
        write(next(drip ? 1 : pieceBytes));
        if (drip)
            return; // the timer calls again
    }
    m_done = true;
    m_drip.stop();
    if (m_shape.chunked)
        m_socket->write("0\r\n\r\n");
    m_ended();
    if (m_shape.closeAtEnd)
        m_socket->disconnectFromHost();
}
