/*
 * Answers HTTP requests on a loopback port with replies that a test has scripted, and records what
 * was asked. A connection enters through a listener that keeps a copy of the request head on the
 * socket; the server then builds the record from the parsed request and that head, asks the host
 * for a reply, and sends it at once, later, cut short or not at all. The waiting methods run the
 * event loop, and judge progress by counters of recorded requests, incoming bytes and requests in
 * flight.
 */
#include "testkit/FakeApiHost.h"
#include "core/AppConfig.h"
#include "testkit/TestEnvironment.h"

#include <QAbstractHttpServer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace testkit {

namespace {
// The listener fills this socket property and the server reads and clears it, so both must use the
// same name.
const char *const rawProperty = "fakeApiHostRaw";

// The HTTP server parses requests into a hash, which loses the order of the headers.
// This listener copies each connection's bytes before the server reads them, so the
// headers can be recorded exactly as they were sent.
// Only the head is kept: a body of megabytes (a picture, a statement file) copied again at each
// chunk that arrives would take the host longer than the program takes to send it.
class PeekingTcpServer : public QTcpServer {
public:
    PeekingTcpServer(qint64 *bytesIn, QObject *parent) : QTcpServer(parent), m_bytesIn(bytesIn) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Connected before the HTTP server connects its own reader, so this runs first.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, bytesIn = m_bytesIn] {
            *bytesIn += socket->bytesAvailable();
            const QByteArray seen = socket->property(rawProperty).toByteArray();
            if (seen.contains("\r\n\r\n"))
                return;
            // peek leaves the bytes in the socket for the HTTP server to read. They are appended
            // because a head can arrive in several pieces.
            socket->setProperty(rawProperty, seen + socket->peek(socket->bytesAvailable()));
        });
        // The override replaces the step that queues a new socket, so it is queued by hand;
        // otherwise the HTTP server would never be given the connection.
        addPendingConnection(socket);
    }

private:
    // Points to the host's own counter. It serves as a sign of movement for waitFor, and grows
    // during a long body too, when no new request is recorded yet.
    qint64 *m_bytesIn;
};

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    const QMetaEnum e = QMetaEnum::fromType<QHttpServerRequest::Method>();
    const char *key = e.valueToKey(static_cast<int>(method));
    return key ? QByteArray(key).toUpper() : QByteArray("UNKNOWN");
}

// Method and headers from the raw request head; false when the bytes are not a whole head.
bool parseHead(const QByteArray &raw, QByteArray &method, Headers &headers)
{
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = raw.left(end).split('\n');
    if (lines.isEmpty())
        return false;
    method = lines.first().trimmed().split(' ').value(0);
    Headers parsed;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with nothing before it, rejects the whole head, and the
        // caller then uses the server's parsed headers.
        if (colon <= 0)
            return false;
        parsed << qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // Headers are handed over only once every line has parsed; the method may already be set when
    // the result is false, so the caller replaces both.
    headers = parsed;
    return !method.isEmpty();
}

// Content-Length is the size of the full body, also for a reply that is going to be cut, so the
// client can tell that bytes are missing.
QByteArray responseHead(const ScriptedReply &r, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    if (!r.contentType.isEmpty())
        out += "Content-Type: " + r.contentType + "\r\n";
    for (const auto &h : r.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out;
}

QByteArray responseBytes(const ScriptedReply &r, bool keepAlive = false) { return responseHead(r, keepAlive) + r.body; }

// The head, then the body as the reply holds it: the socket's buffer shares a large body rather
// than the host making a copy of it joined to its head (a host on another machine holds none of
// it in the program's memory).
void writeResponse(QTcpSocket *socket, const ScriptedReply &r, bool keepAlive)
{
    socket->write(responseHead(r, keepAlive));
    socket->write(r.body);
}
} // namespace

class FakeApiServer : public QAbstractHttpServer {
public:
    explicit FakeApiServer(FakeApiHost *host) : QAbstractHttpServer(host), m_host(host) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        RecordedRequest recorded;
        recorded.path = request.url().path();
        recorded.query = request.url().query(QUrl::FullyEncoded);
        recorded.body = request.body();
        recorded.json = json::parse(recorded.body);
        const QByteArray raw = socket->property(rawProperty).toByteArray();
        // Cleared for the next request on a connection kept alive: the listener stops copying once
        // it has a whole head, so the old head would be recorded again.
        socket->setProperty(rawProperty, QVariant());
        if (!parseHead(raw, recorded.method, recorded.headers)) {
            recorded.method = methodName(request.method());
            recorded.headers = request.headers();
        }
        // Recorded before the reply is chosen, so a handler that looks at the requests finds its
        // own among them.
        m_host->m_requests << recorded;
        ++m_host->m_recorded;
        const ScriptedReply r = m_host->answer(recorded);

        // The client may close the connection before a delayed or held reply is sent; the guard
        // then turns null instead of dangling.
        QPointer<QTcpSocket> guard(socket);
        const bool keepAlive = m_host->m_keepAlive;
        auto send = [guard, r, keepAlive] {
            if (!guard)
                return;
            if (r.drop) {
                guard->abort();
                return;
            }
            if (r.cutAt >= 0) {
                const QByteArray whole = responseBytes(r, false);
                // The whole size less the body size is the length of the head, which is sent
                // complete. With a body of 100 bytes and a cut at 10, the client gets the head,
                // ten bytes and then the end of the connection.
                guard->write(whole.left(whole.size() - r.body.size() + qMin<qsizetype>(r.cutAt, r.body.size())));
                guard->disconnectFromHost();
                return;
            }
            writeResponse(guard, r, keepAlive);
            if (!keepAlive)
                guard->disconnectFromHost();
        };
        // A negative delay means held: the socket is kept for answerHeld and nothing is sent now.
        if (r.delayMs < 0) {
            m_host->m_held << guard;
            return true;
        }
        if (r.delayMs > 0)
            QTimer::singleShot(r.delayMs, this, send);
        else
            send();
        // True tells the HTTP server that the request is taken care of, even when its reply is
        // still to come.
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override
    {
        socket->write(responseBytes(ScriptedReply::json(404, Json{{"message", "Not found"}})));
        socket->disconnectFromHost();
    }

private:
    FakeApiHost *m_host;
};

// Ignores case and returns the first match; an absent header and an empty one look the same to the
// caller.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

std::string RecordedRequest::bodyText(const char *key) const
{
    return json ? json::str(*json, key).toStdString() : std::string();
}

ScriptedReply ScriptedReply::json(int status, const Json &body)
{
    ScriptedReply r;
    r.status = status;
    r.body = json::dump(body);
    return r;
}

ScriptedReply ScriptedReply::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

// Returns a changed copy, so one reply can be reused in several forms. The cut is raised to at
// least 0, because a negative one means that the reply is sent whole.
ScriptedReply ScriptedReply::cutOff(int bytes) const
{
    ScriptedReply r = *this;
    r.cutAt = qMax(0, bytes);
    return r;
}

ScriptedReply ScriptedReply::dropped()
{
    ScriptedReply r;
    r.drop = true;
    return r;
}

ScriptedReply ScriptedReply::after(int ms) const
{
    ScriptedReply r = *this;
    r.delayMs = ms;
    return r;
}

// Only the delay of this reply matters; the status and body the client finally sees come from the
// reply given to answerHeld.
ScriptedReply ScriptedReply::held()
{
    ScriptedReply r;
    r.delayMs = -1;
    return r;
}

FakeApiHost::FakeApiHost(QObject *parent) : QObject(parent) {}

FakeApiHost::~FakeApiHost() = default;

// A second call keeps the running server and its port, whatever port is asked for, and only points
// the program back at it.
bool FakeApiHost::start(quint16 port)
{
    testkit::ignoreBrokenPipes();
    if (m_server) {
        // Another test may have pointed the program elsewhere meanwhile.
        AppConfig::overrideBases(baseUrl(), QStringLiteral("ws://127.0.0.1:1"));
        return true;
    }
    auto *listener = new PeekingTcpServer(&m_bytesIn, this);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        delete listener;
        return false;
    }
    // With port 0 the system picks a free one, so the real number is read back here, before
    // baseUrl is used below.
    m_port = listener->serverPort();
    m_server = new FakeApiServer(this);
    m_server->bind(listener);
    AppConfig::overrideBases(baseUrl(), QStringLiteral("ws://127.0.0.1:1"));
    return true;
}

QString FakeApiHost::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeApiHost::reply(const QString &path, ScriptedReply r)
{
    // Calls for one path queue up, whereas a second handler for a path replaces the first.
    m_replies[path] << std::move(r);
}

void FakeApiHost::handle(const QString &path, std::function<ScriptedReply(const RecordedRequest &)> handler)
{
    m_handlers[path] = std::move(handler);
}

// The filter sees every reply, whether it came from a handler, the queue, the fallback or the
// default 404.
ScriptedReply FakeApiHost::answer(const RecordedRequest &request)
{
    ScriptedReply reply = scripted(request);
    return m_filter ? m_filter(request, std::move(reply)) : reply;
}

// A handler for the path wins over queued replies, and the fallback is asked only when neither
// exists. The lookup uses the path without its query.
ScriptedReply FakeApiHost::scripted(const RecordedRequest &request)
{
    if (const auto handler = m_handlers.constFind(request.path); handler != m_handlers.constEnd())
        return (*handler)(request);
    auto queued = m_replies.find(request.path);
    if (queued == m_replies.end() || queued->isEmpty())
        return m_fallback ? m_fallback(request) : ScriptedReply::json(404, Json{{"message", "Not found"}});
    // The last reply stays in the queue: with A and B queued, the requests get A, B, B and so on.
    if (queued->size() > 1)
        return queued->takeFirst();
    return queued->first();
}

QList<RecordedRequest> FakeApiHost::requests() const
{
    return m_requests;
}

QList<RecordedRequest> FakeApiHost::requests(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const auto &r : m_requests)
        if (r.path == path)
            matching << r;
    return matching;
}

void FakeApiHost::clearRequests()
{
    m_requests.clear();
}

// Held sockets are forgotten here, neither answered nor closed. The running server, its port and
// the counters stay, so a wait never sees a count go backwards.
void FakeApiHost::reset()
{
    m_replies.clear();
    m_handlers.clear();
    m_requests.clear();
    m_held.clear();
    m_fallback = nullptr;
    m_filter = nullptr;
}

void FakeApiHost::setFallback(std::function<ScriptedReply(const RecordedRequest &)> handler)
{
    m_fallback = std::move(handler);
}

// stillMs limits the time without any change, not the whole wait: each new request, incoming byte
// or change in flight starts the clock again. The condition is checked before the clock, so one
// that already holds returns true at once.
bool FakeApiHost::waitFor(const std::function<bool()> &condition, int stillMs)
{
    struct Moment {
        qint64 recorded, bytesIn;
        int inFlight;
        bool operator==(const Moment &) const = default;
    };
    const auto now = [this] { return Moment{m_recorded, m_bytesIn, Http::requestsInFlight()}; };
    Moment last = now();
    QElapsedTimer still;
    still.start();
    while (!condition()) {
        if (still.elapsed() >= stillMs)
            return false;
        // Runs the event loop, without which neither the host nor the program could make progress
        // in this thread.
        QTest::qWait(10);
        if (const Moment moment = now(); !(moment == last)) {
            last = moment;
            still.start();
        }
    }
    return true;
}

int FakeApiHost::timeOutOnceSent(Http::SentRequests which, int stillMs)
{
    int ended = 0;
    // Tries again until at least one request could be expired, as a request may not have gone out
    // yet; the result is 0 when the wait gives up.
    waitFor([&] { return (ended = Http::expireSentRequestsForTests(which)) > 0; }, stillMs);
    return ended;
}

// stillMs has to be longer than quietMs: nothing changes during the quiet stretch, so waitFor
// would otherwise give up first. A request that stays in flight, such as a held one, makes this
// return false.
bool FakeApiHost::settle(int quietMs, int stillMs)
{
    // No count is ever -1, so the first check always starts the quiet clock before it is read.
    qint64 seen = -1;
    QElapsedTimer quiet;
    return waitFor(
        [&] {
            if (m_recorded != seen || Http::requestsInFlight() > 0) {
                seen = m_recorded;
                quiet.start();
                return false;
            }
            return quiet.elapsed() >= quietMs;
        },
        stillMs);
}

int FakeApiHost::answerHeld(const ScriptedReply &reply)
{
    int answered = 0;
    // The list is emptied before the loop, so each held request is answered at most once.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
        // Connections that have closed meanwhile are skipped and do not count in the result.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        writeResponse(socket, reply, m_keepAlive);
        if (!m_keepAlive)
            socket->disconnectFromHost();
        ++answered;
    }
    return answered;
}

// The limit is on the total time here, unlike in waitFor. A request recorded earlier counts as
// well, so call clearRequests first to wait for a new one.
bool FakeApiHost::waitForRequest(const QString &path, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (requests(path).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace testkit
