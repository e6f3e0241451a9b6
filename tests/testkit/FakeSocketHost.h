#pragma once
// A WebSocket host on 127.0.0.1 for the assistant's tests: it records the address of every
// connection and every text frame, answers pings with pongs and questions with scripted
// frames, and drops connections, stays silent or holds handshakes on command.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include "core/Json.h"

class QWebSocket;
class QWebSocketServer;

namespace testkit {

class FakeSocketHost : public QObject {
    Q_OBJECT
public:
    explicit FakeSocketHost(QObject *parent = nullptr);
    ~FakeSocketHost() override;

    // Listens on a free port and points AppConfig's socket base at itself (the API base stays).
    bool start(quint16 port = 0);  // a free port unless one is given
    QString baseUrl() const;  // "ws://127.0.0.1:PORT"

    // The next question (a frame that is not a ping) is answered with this frame; queued in order.
    void reply(const QByteArray &frame);
    // Answers each question with what the handler returns (after the queue is used up).
    void handle(std::function<QList<QByteArray>(const Json &question)> handler);
    // Sends a frame to the most recent connection now.
    void send(const QByteArray &frame);
    // Closes every open connection without a closing handshake.
    void dropConnections();
    // No answers at all, not even pongs.
    void setSilent(bool silent) { m_silent = silent; }
    // New connections wait before their opening handshake is answered until released.
    void holdHandshakes(bool hold);

    // What was recorded.
    QList<QUrl> connectionUrls() const { return m_urls; }
    int connectionCount() const { return int(m_urls.size()); }
    int openConnections() const;
    QList<QString> frames() const { return m_frames; }
    QList<Json> questions() const;  // frames that are JSON objects other than pings
    int pingCount() const;
    QList<int> closeCodes() const { return m_closeCodes; }  // closing handshakes from clients, in order

    bool waitForConnections(int count, int timeoutMs = 5000);
    bool waitForQuestions(int count, int timeoutMs = 5000);
    bool waitForCloseCodes(int count, int timeoutMs = 5000);

private:
    void accept();
    void received(QWebSocket *client, const QString &frame);

    QWebSocketServer *m_server = nullptr;
    QList<QPointer<QWebSocket>> m_clients;
    QList<QUrl> m_urls;
    QList<QString> m_frames;
    QList<int> m_closeCodes;
    QList<QByteArray> m_replies;
    std::function<QList<QByteArray>(const Json &)> m_handler;
    bool m_silent = false;
};

// Decodes an application/x-www-form-urlencoded query into its pairs, in order.
QList<QPair<QString, QString>> formDecode(const QString &query);

} // namespace testkit
