#pragma once
// A stand-in receipt printer: listens on 127.0.0.1 and records the bytes of every connection,
// in the order the connections came in.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include "core/printing/NativePrinterDevice.h"

namespace testkit {
class TcpSink {
public:
    TcpSink();
    quint16 port() const { return m_server.serverPort(); }
    // One entry per connection accepted so far.
    const QList<QByteArray> &received() const { return m_received; }
    int closedCount() const { return m_closed; }
    // Waits (running the event loop) until n connections have been closed by the other side.
    bool waitForClosed(int n, int timeoutMs = 5000);

private:
    // The recordings outlive the server, whose sockets may still report as it closes them.
    QList<QByteArray> m_received;
    int m_closed = 0;
    QTcpServer m_server;
};

// A port on 127.0.0.1 where nothing listens: connections to it are refused at once.
quint16 refusingPort();

// An available network receipt printer at 127.0.0.1 and the port, named "Counter".
NativePrinterDevice loopbackPrinter(quint16 port);
} // namespace testkit

namespace testkit {
// A port on 127.0.0.1 that takes no more connections and never answers them: its accept queue
// is full, so a new connection hangs until the caller's own time limit.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};
} // namespace testkit
