#include "testkit/TcpSink.h"
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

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

namespace {
// A TCP socket bound to a free port on 127.0.0.1, and that port; the run stops when none is free.
std::pair<int, sockaddr_in> boundLoopbackSocket()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("no loopback port is free");
    return {socket, address};
}
} // namespace

quint16 refusingPort()
{
    // A port picked and then let go can be taken at once by another test on this machine (a fake
    // host, a sink), and a printer "refusing" there would answer. A socket bound to it and never
    // listening keeps the port ours and refuses every connection; it stays open until the run
    // ends, as the port may be used to its last test.
    return ntohs(boundLoopbackSocket().second.sin_port);
}

SilentPort::SilentPort()
{
    const auto [listener, address] = boundLoopbackSocket();
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    // A queue of one, never accepted: once one connection waits in it, further attempts get no
    // answer at all.
    ::listen(m_listener, 0);
    m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(m_filler, reinterpret_cast<const sockaddr *>(&address), sizeof address);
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