#pragma once

// A loopback port where nothing listens: the agent is down. A port that was found free and let go is
// not enough, since another test running alongside may start its stand-in there before the client
// connects; a socket bound to the port without listening keeps it taken and refuses every connection.

#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

// The base URL of such a port, the same one for the whole run.
inline QUrl closedPortBase() {
    struct Port {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        quint16 number = 0;
        Port() {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
                number = ntohs(address.sin_port);
        }
        ~Port() { ::close(fd); }
    };
    static const Port port;
    if (port.number == 0)
        qFatal("no loopback port to keep closed");
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port.number));
}

} // namespace TestSupport
