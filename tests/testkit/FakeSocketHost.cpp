/*
 * Runs a local WebSocket server that plays the assistant's host and keeps a record of what clients
 * do. accept() takes in each connection and wires its signals, and received() logs every frame
 * before deciding whether to answer it. The counting and waiting methods work from those logs,
 * which only grow, so their numbers cover the whole life of the host and not just the connections
 * now open. Everything runs on the event loop, which the wait methods keep turning.
 */
#include "testkit/FakeSocketHost.h"
#include "core/AppConfig.h"
#include "testkit/TestEnvironment.h"

#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace testkit {

FakeSocketHost::FakeSocketHost(QObject *parent) : QObject(parent)
{
    m_server = new QWebSocketServer(QStringLiteral("fake assistant"), QWebSocketServer::NonSecureMode, this);
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeSocketHost::accept);
}

FakeSocketHost::~FakeSocketHost()
{
    // The entries are guarded pointers that turn null once a client has deleted itself.
    for (const auto &client : std::as_const(m_clients))
        if (client)
            client->abort();
    m_server->close();
}

bool FakeSocketHost::start(quint16 port)
{
    testkit::ignoreBrokenPipes();
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // This has to follow listen(), because the base address contains the port, which is known only
    // then when 0 was passed.
    AppConfig::overrideBases(AppConfig::apiBase(), baseUrl());
    return true;
}

QString FakeSocketHost::baseUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_server->serverPort());
}

void FakeSocketHost::reply(const QByteArray &frame) { m_replies << frame; }

void FakeSocketHost::handle(std::function<QList<QByteArray>(const Json &)> handler) { m_handler = std::move(handler); }

void FakeSocketHost::send(const QByteArray &frame)
{
    // Searches from the newest connection backwards and skips closed ones. With no open connection
    // the frame is dropped without notice.
    for (qsizetype i = m_clients.size() - 1; i >= 0; --i) {
        if (m_clients[i] && m_clients[i]->state() == QAbstractSocket::ConnectedState) {
            m_clients[i]->sendTextMessage(QString::fromUtf8(frame));
            return;
        }
    }
}

void FakeSocketHost::dropConnections()
{
    for (const auto &client : std::as_const(m_clients))
        if (client && client->state() != QAbstractSocket::UnconnectedState)
            client->abort();
}

void FakeSocketHost::holdHandshakes(bool hold)
{
    if (hold)
        m_server->pauseAccepting();
    else
        m_server->resumeAccepting();
}

int FakeSocketHost::openConnections() const
{
    int open = 0;
    for (const auto &client : m_clients)
        if (client && client->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

QList<Json> FakeSocketHost::questions() const
{
    QList<Json> out;
    for (const QString &frame : m_frames) {
        // Frames that are not valid JSON stay in frames() but are not counted as questions.
        const auto parsed = json::parse(frame.toUtf8());
        if (parsed && parsed->is_object() && json::str(*parsed, "type") != QLatin1String("ping"))
            out << *parsed;
    }
    return out;
}

int FakeSocketHost::pingCount() const
{
    int count = 0;
    for (const QString &frame : m_frames) {
        const auto parsed = json::parse(frame.toUtf8());
        if (parsed && json::str(*parsed, "type") == QLatin1String("ping"))
            ++count;
    }
    return count;
}

void FakeSocketHost::accept()
{
    // Drains the queue, since several connections may be pending by the time this runs.
    while (QWebSocket *client = m_server->nextPendingConnection()) {
        client->setParent(this);
        m_clients << client;
        m_urls << client->requestUrl();
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString &frame) { received(client, frame); });
        // Only a closing handshake from the client reaches aboutToClose with its code; a cut
        // connection does not.
        connect(client, &QWebSocket::aboutToClose, this, [this, client] { m_closeCodes << int(client->closeCode()); });
        connect(client, &QWebSocket::disconnected, client, &QObject::deleteLater);
    }
}

void FakeSocketHost::received(QWebSocket *client, const QString &frame)
{
    // Logged before the silent check, so a test can still see pings and questions that got no
    // answer.
    m_frames << frame;
    if (m_silent)
        return;
    const auto parsed = json::parse(frame.toUtf8());
    if (!parsed || !parsed->is_object())
        return;
    if (json::str(*parsed, "type") == QLatin1String("ping")) {
        client->sendTextMessage(QStringLiteral("{\"type\":\"pong\"}"));
        return;
    }
    QList<QByteArray> answers;
    // One queued frame is used per question, and the handler is asked only when the queue is
    // empty. Pings and frames that are not JSON objects have returned by now, so they never use up
    // a reply.
    if (!m_replies.isEmpty())
        answers << m_replies.takeFirst();
    else if (m_handler)
        answers = m_handler(*parsed);
    for (const QByteArray &answer : answers)
        client->sendTextMessage(QString::fromUtf8(answer));
}

bool FakeSocketHost::waitForConnections(int count, int timeoutMs)
{
    // Processes events while waiting, so the sockets make progress on this thread. More
    // connections than asked for also satisfy it.
    return QTest::qWaitFor([&] { return connectionCount() >= count; }, timeoutMs);
}

bool FakeSocketHost::waitForQuestions(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return questions().size() >= count; }, timeoutMs);
}

bool FakeSocketHost::waitForCloseCodes(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_closeCodes.size() >= count; }, timeoutMs);
}

QList<QPair<QString, QString>> formDecode(const QString &query)
{
    QList<QPair<QString, QString>> pairs;
    const auto decode = [](QString part) {
        // Plus signs must become spaces before percent-decoding, or an encoded plus would be lost:
        // "1%2B2" gives "1+2", while "x+y" gives "x y".
        part.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(part.toLatin1());
    };
    for (const QString &item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Only the first "=" separates, so "a=b=c" gives "a" and "b=c". Without one, eq is -1 and
        // left(-1) returns the whole item, so "flag" becomes a name with a null value.
        pairs << qMakePair(decode(item.left(eq)), eq < 0 ? QString() : decode(item.mid(eq + 1)));
    }
    return pairs;
}

} // namespace testkit
