#pragma once

// A loopback server that answers the first request on each connection with fixed bytes and then keeps
// the connection open (or closes it): for replies the stand-in agent cannot send, such as a body
// without a length, or one whose end a test sends later.

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class RawHttpServer : public QTcpServer {
public:
    explicit RawHttpServer(QByteArray response, bool closeAfter = false)
        : m_response(std::move(response))
        , m_closeAfter(closeAfter) {
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }
    // The first line of the last request whose head has arrived, as sent ("GET /path?query HTTP/1.1").
    QByteArray requestLine() const { return m_requestLine; }
    // Request heads that have arrived, on all connections.
    int requestCount() const { return m_requests; }
    // A later request on a connection that was answered closes it unanswered, as an agent that let
    // go of an idle connection just as the request was sent.
    void closeOnLaterRequests() { m_closeOnLater = true; }
    // Bytes for every connection still open (the rest of a reply held back).
    void writeToAll(const QByteArray& bytes) {
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(bytes);
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            socket->setProperty("head", head);
            if (!head.contains("\r\n\r\n"))
                return;
            socket->setProperty("head", head.mid(head.indexOf("\r\n\r\n") + 4));
            ++m_requests;
            m_requestLine = head.left(head.indexOf("\r\n"));
            if (socket->property("answered").toBool()) {
                if (m_closeOnLater)
                    socket->disconnectFromHost();
                return;
            }
            socket->setProperty("answered", true);
            socket->write(m_response);
            if (m_closeAfter)
                socket->disconnectFromHost();
        });
    }

private:
    QByteArray m_response;
    bool m_closeAfter;
    bool m_closeOnLater = false;
    QByteArray m_requestLine;
    int m_requests = 0;
};
