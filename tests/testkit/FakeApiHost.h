#pragma once
// A small HTTP/1.1 API host on 127.0.0.1 for tests: it records every request and answers
// scripted replies. By default each reply closes its connection, so every request arrives on a
// connection of its own; in the kept-alive mode connections stay open between requests, as a
// real host's do, so that the client reuses them.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QString>
#include <functional>
#include <optional>
#include "core/Http.h"
#include "core/Json.h"

namespace testkit {

struct RecordedRequest {
    QByteArray method;
    QString path;
    QString query;       // without "?", empty when none
    Headers headers;     // in the order they were received
    QByteArray body;     // as received
    std::optional<Json> json;  // the body parsed, when it is JSON
    // The first header of that name (case-insensitive); empty when missing.
    QByteArray header(const QByteArray &name) const;
    // A top-level field of the JSON body as text; empty when missing or not JSON.
    std::string bodyText(const char *key) const;
};

struct ScriptedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;  // negative: never answered
    bool drop = false;
    int cutAt = -1;   // 0 or more: only this many bytes of the body go out, then the connection closes
    Headers headers;  // further headers, e.g. "Location"

    static ScriptedReply json(int status, const Json &body);
    static ScriptedReply raw(int status, const QByteArray &body, const QByteArray &contentType = "text/html");
    // Closes the connection after reading the request, without answering. Qt's network access
    // resends a request that may be repeated when its reused (kept-alive) connection closes
    // before any answer; a write is sent once and fails instead.
    static ScriptedReply dropped();
    // The status line and headers (announcing the whole body's length), then the body cut off
    // after `bytes`, and the connection closed: a reply reset mid-body.
    ScriptedReply cutOff(int bytes) const;
    ScriptedReply after(int ms) const;          // the same reply, delayed
    // Never answered: the connection stays open until the host goes. For time-out tests, so
    // that the time-out is the only thing that can happen however slow the machine is.
    static ScriptedReply held();
};

class FakeApiServer;

class FakeApiHost : public QObject {
    Q_OBJECT
public:
    explicit FakeApiHost(QObject *parent = nullptr);
    ~FakeApiHost() override;

    // Listens on 127.0.0.1 (a free port unless one is given) and points AppConfig's API base at itself.
    bool start(quint16 port = 0);
    QString baseUrl() const;      // "http://127.0.0.1:PORT"

    // Replies are queued per path and consumed in order; the last one repeats.
    void reply(const QString &path, ScriptedReply r);
    // A handler answers every request on its path; it takes precedence over queued replies.
    void handle(const QString &path, std::function<ScriptedReply(const RecordedRequest &)> handler);

    // Answers every path that has neither a handler nor a queued reply (404 otherwise).
    void setFallback(std::function<ScriptedReply(const RecordedRequest &)> handler);

    // Changes every answer before it goes out, whichever way it was scripted (the whole-page
    // checks spoil the demo data's replies with it).
    void setReplyFilter(std::function<ScriptedReply(const RecordedRequest &, ScriptedReply)> filter)
    {
        m_filter = std::move(filter);
    }

    QList<RecordedRequest> requests() const;            // every request, in order
    QList<RecordedRequest> requests(const QString &path) const;
    void clearRequests();
    // Forgets the scripted replies, the handlers and the recorded requests (between test cases).
    void reset();
    // Keeps connections open after each reply (off: each reply closes its connection).
    void setKeepAlive(bool on) { m_keepAlive = on; }
    bool keepAlive() const { return m_keepAlive; }
    // Answers every request held so far (ScriptedReply::held()) with the reply, as a slow host
    // at last would; answers how many. A test holds a write, acts while it is out, then lets it
    // be answered, without timing anything.
    int answerHeld(const ScriptedReply &reply);
    // True once a request to the path has been recorded (already, or within the time).
    bool waitForRequest(const QString &path, int timeoutMs = 5000);
    // Waits until the condition holds, for as long as the program keeps working towards it: it
    // gives up only once nothing at all has happened for stillMs (no request of the program
    // started or ended, none arrived here, not a byte of one came in). A busy machine only spaces
    // those events out; a program that will never get there stops them all.
    bool waitFor(const std::function<bool()> &condition, int stillMs = kStillMs);
    // Waits until no request of the program is in flight and this host has seen nothing new for
    // quietMs: what a check that "nothing was sent" waits for. False when nothing at all has
    // happened for stillMs without that (a request held open, never answered).
    bool settle(int quietMs = 100, int stillMs = kStillMs);
    static constexpr int kStillMs = 20000;
    // Ends, as if its time had run out, what this host holds of the program's requests (all, or
    // only the writes) once the program knows it went out (Http::expireSentRequestsForTests);
    // answers how many it ended, 0 when none was out before nothing happened for stillMs.
    int timeOutOnceSent(Http::SentRequests which = Http::SentRequests::All, int stillMs = kStillMs);

private:
    friend class FakeApiServer;
    ScriptedReply answer(const RecordedRequest &request);
    ScriptedReply scripted(const RecordedRequest &request);

    FakeApiServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_held;
    // Never lowered (clearRequests leaves them): what waitFor counts as something happening.
    qint64 m_recorded = 0;
    qint64 m_bytesIn = 0;
    bool m_keepAlive = false;
    quint16 m_port = 0;
    QList<RecordedRequest> m_requests;
    QHash<QString, QList<ScriptedReply>> m_replies;
    QHash<QString, std::function<ScriptedReply(const RecordedRequest &)>> m_handlers;
    std::function<ScriptedReply(const RecordedRequest &)> m_fallback;
    std::function<ScriptedReply(const RecordedRequest &, ScriptedReply)> m_filter;
};

} // namespace testkit

Q_DECLARE_METATYPE(testkit::ScriptedReply)
