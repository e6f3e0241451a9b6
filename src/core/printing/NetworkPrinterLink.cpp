#include "core/printing/NetworkPrinterLink.h"
#include <QTcpSocket>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <qcoro/qcorotimer.h>

namespace printing {
namespace {

// Waits until the socket is connected (or, once connected, has handed every byte to the system),
// until it fails, or until the limit passes, whichever comes first. GCC copies an awaiter before
// the wait starts, so what the wait learns lives in state the copies share.
class SocketReady {
public:
    enum class Goal { Connected, Flushed };

    SocketReady(QTcpSocket *socket, Goal goal, std::chrono::milliseconds limit)
        : m_state(std::make_shared<State>(socket, goal, limit))
    {
    }

    bool await_ready() const
    {
        return m_state->reached() || m_state->socket->state() == QAbstractSocket::UnconnectedState;
    }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        State *state = m_state.get();
        state->waiting = waiting;
        auto check = [state] {
            if (state->reached())
                state->finish();
        };
        auto failed = [state] { state->finish(); };
        QTcpSocket *socket = state->socket;
        state->watches = {QObject::connect(socket, &QAbstractSocket::connected, check),
                          QObject::connect(socket, &QAbstractSocket::bytesWritten, check),
                          QObject::connect(socket, &QAbstractSocket::errorOccurred, failed),
                          QObject::connect(socket, &QAbstractSocket::disconnected, failed)};
        state->timer.setSingleShot(true);
        QObject::connect(&state->timer, &QTimer::timeout, [state] {
            state->timedOut = true;
            state->finish();
        });
        state->timer.start(state->limit);
    }

    // True when the goal was reached; otherwise timedOut() or the socket's error says why.
    bool await_resume() const { return m_state->reached(); }
    bool timedOut() const { return m_state->timedOut; }

private:
    struct State {
        State(QTcpSocket *s, Goal g, std::chrono::milliseconds l) : socket(s), goal(g), limit(l) {}
        ~State() { stopWatching(); }

        bool reached() const
        {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return false;
            return goal == Goal::Connected || socket->bytesToWrite() == 0;
        }
        void stopWatching()
        {
            for (const auto &c : watches)
                QObject::disconnect(c);
            watches.clear();
            timer.stop();
        }
        void finish()
        {
            if (!waiting)
                return;
            stopWatching();
            // Resumed from the event loop, not from inside the socket's own signal: the resumed
            // code may close and destroy the socket.
            QTimer::singleShot(0, socket, [w = std::exchange(waiting, {})] { w.resume(); });
        }

        QTcpSocket *socket;
        Goal goal;
        std::chrono::milliseconds limit;
        std::coroutine_handle<> waiting;
        std::vector<QMetaObject::Connection> watches;
        QTimer timer;
        bool timedOut = false;
    };
    std::shared_ptr<State> m_state;
};

QString failure(QTcpSocket &socket, bool timedOut, const char *during)
{
    if (timedOut)
        return QStringLiteral("timed out while %1").arg(QLatin1String(during));
    return socket.errorString();
}

} // namespace

QCoro::Task<LinkResult> sendToPrinter(QString address, quint16 port, QByteArray bytes,
                                      std::chrono::milliseconds connectLimit, std::chrono::milliseconds hold)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    {
        SocketReady connected(&socket, SocketReady::Goal::Connected, connectLimit);
        if (!co_await connected) {
            const QString error = failure(socket, connected.timedOut(), "connecting");
            socket.abort();
            co_return LinkResult{false, error};
        }
    }
    if (socket.write(bytes) != bytes.size()) {
        const QString error = socket.errorString();
        socket.abort();
        co_return LinkResult{false, error};
    }
    {
        SocketReady flushed(&socket, SocketReady::Goal::Flushed, connectLimit);
        if (!co_await flushed) {
            const QString error = failure(socket, flushed.timedOut(), "sending");
            socket.abort();
            co_return LinkResult{false, error};
        }
    }
    // A precise timer: the default coarse one may fire a twentieth early, and the wait is a
    // promise to the printer.
    QTimer holdTimer;
    holdTimer.setSingleShot(true);
    holdTimer.setTimerType(Qt::PreciseTimer);
    holdTimer.start(hold);
    co_await holdTimer;
    socket.disconnectFromHost();
    co_return LinkResult{true, {}};
}

} // namespace printing
