#include "DeepLinkChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
// A link is one short line; anything longer is not from our own launcher.
constexpr qint64 maxMessageBytes = 64 * 1024;
} // namespace

DeepLinkChannel::DeepLinkChannel(const QString& instanceSuffix, QObject* parent)
    : QObject(parent)
    , m_suffix(instanceSuffix) {}

QString DeepLinkChannel::serverName(const QString& instanceSuffix) {
    // Per user: the home folder identifies the user on every platform without asking the system.
    const QByteArray user =
        QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    QString name = QStringLiteral("velmora-browser-") + QString::fromLatin1(user);
    if (!instanceSuffix.isEmpty())
        name += QLatin1Char('-') + instanceSuffix;
    return name;
}

bool DeepLinkChannel::sendToRunning(const QUrl& url, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(url.toEncoded() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Wait for the running instance to read and close, so that the link is not lost when we exit.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

bool DeepLinkChannel::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName())) {
        // A socket file left by a crashed run: nobody answered sendToRunning(), so it is stale.
        QLocalServer::removeServer(serverName());
        if (!m_server->listen(serverName()))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
            readClient(socket);
        }
    });
    return true;
}

void DeepLinkChannel::readClient(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessageBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxMessageBytes).trimmed();
    socket->disconnectFromServer();
    emit activationRequested();
    if (!line.isEmpty())
        emit urlReceived(QUrl::fromEncoded(line));
}
