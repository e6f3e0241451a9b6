/*
 * Tests the scripted HTTP host that other tests can talk to, by sending it requests through the
 * program's own Http code. Starting the host also makes its address the API base, so it has to run
 * before a request is built from that base. The checks then look at both ends: what the host
 * recorded and what reply came back.
 */
#include "testkit/FakeApiHost.h"
#include "testkit/Await.h"
#include "testkit/TestRegistry.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/Http.h"

#include <QTest>

using testkit::FakeApiHost;
using testkit::ScriptedReply;

namespace {
// The address is put together at the time of the call, so it follows the host that was started
// last. Waiting here makes the reply available at once, and error statuses such as 404 are
// returned like any other.
HttpReply post(const QString &path, const QByteArray &body = "{}", const Headers &headers = {})
{
    HttpRequest request;
    request.url = QUrl(AppConfig::apiBase() + path);
    request.headers = headers;
    request.body = body;
    return testkit::await(Http::send(request));
}
}

class FakeApiHostTest : public QObject {
    Q_OBJECT
private slots:
    void recordsRequestsAsSent()
    {
        FakeApiHost host;
        QVERIFY(host.start());
        QVERIFY(host.baseUrl().startsWith("http://127.0.0.1:"));
        QCOMPARE(AppConfig::apiBase(), host.baseUrl());

        // The names are deliberately not in alphabetical order, so a list sorted on the way would
        // be noticed.
        Headers headers;
        headers << qMakePair(QByteArray("Zeta"), QByteArray("1"))
                << qMakePair(QByteArray("Alpha"), QByteArray("2"))
                << qMakePair(QByteArray("Mid"), QByteArray("3"));
        // The key "b" comes before "a" and the text holds a letter outside ASCII, so both the key
        // order and the exact bytes are put to the test.
        const QByteArray body = R"({"b":1,"a":"é"})";
        post("/items/list?page=2&q=x", body, headers);

        const auto all = host.requests();
        QCOMPARE(all.size(), 1);
        const auto &r = all.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QString("/items/list"));
        QCOMPARE(r.query, QString("page=2&q=x"));
        QCOMPARE(r.body, body);
        QVERIFY(r.json);
        QCOMPARE(r.json->begin().key(), std::string("b"));
        // The header was sent as "Alpha": looking one up ignores case.
        QCOMPARE(r.header("alpha"), QByteArray("2"));
        // Only the test's own three headers are compared, since the HTTP client adds others of its
        // own.
        QStringList names;
        for (const auto &h : r.headers)
            if (h.first == "Zeta" || h.first == "Alpha" || h.first == "Mid")
                names << QString::fromLatin1(h.first);
        QCOMPARE(names, QStringList({"Zeta", "Alpha", "Mid"}));

        host.clearRequests();
        QVERIFY(host.requests().isEmpty());
    }

    void queuedRepliesThenLastRepeats()
    {
        FakeApiHost host;
        QVERIFY(host.start());
        // Replies are used up in order, except that the last one stays. Three requests therefore
        // get 200, 500 and 500 again.
        host.reply("/a", ScriptedReply::json(200, Json{{"n", 1}}));
        host.reply("/a", ScriptedReply::raw(500, "<html>oops</html>"));
        QCOMPARE(post("/a").body, QByteArray(R"({"n":1})"));
        const HttpReply second = post("/a");
        QCOMPARE(second.status, 500);
        QCOMPARE(second.header("Content-Type"), QByteArray("text/html"));
        QCOMPARE(second.body, QByteArray("<html>oops</html>"));
        QCOMPARE(post("/a").status, 500);

        // A path with no script gets a 404 with a JSON body, not a broken connection.
        const HttpReply missing = post("/nowhere");
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.body, QByteArray(R"({"message":"Not found"})"));
        // Counts the requests to this path only, so the one to "/nowhere" is not among the three.
        QCOMPARE(host.requests("/a").size(), 3);
    }

    void handlerWinsOverQueue()
    {
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply("/h", ScriptedReply::json(200, Json{{"from", "queue"}}));
        // The queued reply was set first and is still waiting, but the handler answers. It sees
        // the recorded request and can build its reply from it.
        host.handle("/h", [](const testkit::RecordedRequest &r) {
            return ScriptedReply::json(201, Json{{"echo", r.json.value_or(Json())}});
        });
        const HttpReply reply = post("/h", R"({"x":1})");
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.body, QByteArray(R"({"echo":{"x":1}})"));
    }

    void delayedAndDroppedReplies()
    {
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply("/slow", ScriptedReply::json(200, Json::object()).after(150));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(post("/slow").status, 200);
        // The limit is 10 ms below the requested delay, because a timer may fire slightly early.
        QVERIFY(clock.elapsed() >= 140);

        host.reply("/drop", ScriptedReply::dropped());
        // A dropped connection has no status to return, so it reaches the caller as an exception
        // thrown while waiting.
        QVERIFY_THROWS_EXCEPTION(PlatformError, post("/drop"));
    }

    void waitsForARequest()
    {
        FakeApiHost host;
        QVERIFY(host.start());
        // With no request coming in, the wait ends after 50 ms and reports false instead of
        // blocking.
        QVERIFY(!host.waitForRequest("/later", 50));
        // The request is started but not waited for, so the host can be seen to receive it first.
        // The reply is collected afterwards from the same task, which is moved into the wait.
        auto task = Http::send(Http::jsonPost(AppConfig::buildApiUrl("/later"), Json::object()));
        QVERIFY(host.waitForRequest("/later"));
        QCOMPARE(testkit::await(std::move(task)).status, 404);
    }
};

TARVEL_TEST(FakeApiHostTest)
#include "tst_fakeapihost.moc"
