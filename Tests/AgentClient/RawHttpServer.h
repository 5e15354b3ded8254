#pragma once

// A loopback server that answers every request with fixed bytes and then keeps the connection open
// (or closes it): for replies the stand-in agent cannot send, such as a body without a length.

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

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            socket->setProperty("head", head);
            if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            m_requestLine = head.left(head.indexOf("\r\n"));
            socket->write(m_response);
            if (m_closeAfter)
                socket->disconnectFromHost();
        });
    }

private:
    QByteArray m_response;
    bool m_closeAfter;
    QByteArray m_requestLine;
};
