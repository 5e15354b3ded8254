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
    QByteArray piece;
    piece.reserve(max);
    while (piece.size() < max) {
        const qint64 at = m_position + piece.size();
        if (at < m_shape.start.size() || (m_shape.repeat && !m_shape.start.isEmpty())) {
            const qint64 offset = at % std::max<qint64>(1, m_shape.start.size());
            piece += m_shape.start.mid(offset, max - piece.size());
        } else {
            piece += QByteArray(max - piece.size(), ' ');
        }
    }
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
