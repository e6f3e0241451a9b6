#include "testkit/TcpSink.h"
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit {

TcpSink::TcpSink()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            const auto index = m_received.size();
            m_received.append(QByteArray());
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, index] { m_received[index] += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, index] {
                m_received[index] += socket->readAll();
                ++m_closed;
                socket->deleteLater();
            });
        }
    });
}

bool TcpSink::waitForClosed(int n, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_closed >= n; }, timeoutMs);
}

quint16 refusingPort()
{
    // A port picked and then let go can be taken at once by another test on this machine (a fake
    // host, a sink), and a printer "refusing" there would answer. A socket bound to it and never
    // listening keeps the port ours and refuses every connection; it stays open until the run
    // ends, as the port may be used to its last test.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (holder < 0 || ::bind(holder, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::getsockname(holder, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("no loopback port could be held for a refusing printer");
    return ntohs(address.sin_port);
}

SilentPort::SilentPort()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
    // A queue of one, never accepted: once one connection waits in it, further attempts get no
    // answer at all.
    ::listen(m_listener, 0);
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), length);
}

SilentPort::~SilentPort()
{
    ::close(m_filler);
    ::close(m_listener);
}

NativePrinterDevice loopbackPrinter(quint16 port)
{
    NativePrinterDevice p;
    p.id = QStringLiteral("127.0.0.1_%1").arg(port);
    p.name = QStringLiteral("Counter");
    p.address = QStringLiteral("127.0.0.1");
    p.port = port;
    p.status = NativePrinterStatus::available;
    p.lastSeen = QDateTime::currentDateTime();
    return p;
}

} // namespace testkit