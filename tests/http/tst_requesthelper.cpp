#include "testkit/DirectWrites.h"
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "testkit/TestRegistry.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/Http.h"
#include "api/ApiError.h"
#include "core/Preferences.h"

#include <QScopeGuard>
#include <QTest>

using testkit::FakeApiHost;
using testkit::ScriptedReply;

namespace {
Json orderedBody()
{
    Json body = Json::object();
    body["org_id"] = "7";
    body["name"] = "Café Ünïcode 日本";
    body["amount"] = 2.0;
    body["lines"] = Json::array({1, 2});
    return body;
}

HttpReply call(const QString &path, const Json &body = Json::object(), bool repeatable = false)
{
    const QUrl url = AppConfig::buildApiUrl(path);
    return testkit::await(repeatable ? RequestHelper::makeRequest(url, body) : RequestHelper::makeRequest(testkit::DirectWrites::key(), url, body));
}

QCoro::Task<void> sendCounting(HttpRequest request, int &succeeded, QStringList &failures)
{
    try {
        co_await Http::send(std::move(request));
        ++succeeded;
    } catch (const std::exception &e) {
        failures << errorText(e);
    }
}

// Our three headers as they arrived, without the ones the network stack adds.
Headers sessionHeadersOf(const testkit::RecordedRequest &r)
{
    Headers ours;
    for (const auto &h : r.headers)
        if (h.first == "Content-Type" || h.first == "Authorization" || h.first == "language")
            ours << h;
    return ours;
}
}

class RequestHelperTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-123"));
        QVERIFY(m_host.start());
    }

    void sendsSessionHeadersAndBodyInOrder()
    {
        m_host.reply("/crm/messaging", ScriptedReply::json(200, Json{{"ok", true}}));
        const HttpReply reply = call("/crm/messaging", orderedBody());
        QCOMPARE(reply.status, 200);

        const auto sent = m_host.requests("/crm/messaging");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        const Headers expected = {
            {"Content-Type", "application/json; charset=utf-8"},
            {"Authorization", "Bearer tok-123"},
            {"language", "en"},
        };
        QCOMPARE(sessionHeadersOf(sent.first()), expected);
        // UTF-8 on the wire, keys in the order they were put in, 2.0 stays a real.
        QCOMPARE(sent.first().body,
                 QByteArray(R"({"org_id":"7","name":"Café Ünïcode 日本","amount":2.0,"lines":[1,2]})"));
    }

    void languageComesFromPreference()
    {
        Preferences::instance().setString(QStringLiteral("language"), QStringLiteral("fr"));
        call("/x");
        QCOMPARE(m_host.requests("/x").first().header("language"), QByteArray("fr"));
    }

    void repliesOfAnyStatusComeBackUnchanged()
    {
        const QByteArray body = R"({"message":"Forbidden here","code":7})";
        m_host.reply("/denied", ScriptedReply::raw(403, body, "application/json"));
        const HttpReply reply = call("/denied");
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
    }

    // No answer ever comes, so only the overall limit can end the request, and it runs out once
    // the host holds the request, however slow the machine is. A read that ran out of time is a
    // time-out worth a retry; a write that went out may have been acted on.
    void overallLimitEndsTheRequest_data()
    {
        QTest::addColumn<bool>("repeatable");
        QTest::addColumn<QString>("failure");
        QTest::newRow("read") << true << QStringLiteral("Exception: Request timed out");
        QTest::newRow("write") << false << NoAnswerError::text();
    }
    void overallLimitEndsTheRequest()
    {
        QFETCH(bool, repeatable);
        QFETCH(QString, failure);
        m_host.reply("/slow", ScriptedReply::held());
        const QUrl url = AppConfig::buildApiUrl(QStringLiteral("/slow"));
        auto pending = repeatable ? RequestHelper::makeRequest(url, Json::object())
                                  : RequestHelper::makeRequest(testkit::DirectWrites::key(), url, Json::object());
        QCOMPARE(m_host.timeOutOnceSent(), 1);
        QCOMPARE(testkit::failureText(std::move(pending)), failure);
        QCOMPARE(m_host.requests("/slow").size(), 1);
    }

    void bodyBeyondTheLimitEndsTheRequest()
    {
        m_host.reply("/big", ScriptedReply::raw(200, QByteArray(64 * 1024, 'x'), "image/png"));
        HttpRequest request;
        request.method = "GET";
        request.url = AppConfig::buildApiUrl(QStringLiteral("/big"));
        request.maximumBytes = 64 * 1024;
        QCOMPARE(testkit::await(Http::send(request)).body.size(), 64 * 1024);
        request.maximumBytes = 1000;
        try {
            testkit::await(Http::send(request));
            QFAIL("no failure");
        } catch (const AppError &e) {
            // The size and the limit, never a word about the connection.
            QCOMPARE(e.message(), QStringLiteral("The reply is too large: 64 kB, more than the 1000 bytes it may have"));
        }
    }

    void bodiesHaveALimitWhenTheCallerSetsNone()
    {
        m_host.reply("/huge", ScriptedReply::raw(200, QByteArray(64 * 1024 * 1024, ' '), "application/json"));
        try {
            call("/huge");
            QFAIL("no failure");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("The reply is too large: 64 MB, more than the 16 MB it may have"));
        }
    }

    void concurrentRequestsDoNotWaitInAQueue()
    {
        // More requests than one connection pool opens per host, each answered after 1 s: none
        // may count the time spent behind the others as connecting.
        m_host.reply("/slow", ScriptedReply::json(200, Json{{"ok", true}}).after(1000));
        const int count = 8;
        int succeeded = 0;
        QStringList failures;
        std::vector<QCoro::Task<void>> running;
        for (int i = 0; i < count; ++i) {
            HttpRequest request = Http::jsonPost(AppConfig::buildApiUrl(QStringLiteral("/slow")), Json::object());
            request.connectTimeout = std::chrono::milliseconds(500);
            running.push_back(sendCounting(std::move(request), succeeded, failures));
        }
        QTRY_COMPARE_WITH_TIMEOUT(succeeded + failures.size(), count, 10000);
        QCOMPARE(failures, QStringList());
    }

    void noSessionSendsNothing()
    {
        testkit::resetSession();
        try {
            call("/anything");
            QFAIL("no failure");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("User not found"));
        }
        QVERIFY(m_host.requests().isEmpty());
    }

    void droppedConnectionIsAPlatformError()
    {
        m_host.reply("/drop", ScriptedReply::dropped());
        QVERIFY_THROWS_EXCEPTION(PlatformError, call("/drop"));
    }

    // A reply cut off mid-body (the connection reset after its status line) is no reply: a read
    // fails as a dropped connection, worth trying again; a write went out and got no answer.
    void aReplyCutOffMidBodyIsNoReply()
    {
        QVERIFY(m_host.start());
        const ScriptedReply whole = ScriptedReply::json(200, Json{{"orders", Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}});
        m_host.reply("/cut", whole.cutOff(int(whole.body.size() / 2)));
        try {
            call("/cut", Json::object(), true);
            QFAIL("a cut reply is no reply");
        } catch (const PlatformError &e) {
            QCOMPARE(e.message(), Http::cutReplyText());
        }
        try {
            call("/cut");
            QFAIL("a cut reply is no reply");
        } catch (const NoAnswerError &) {
        }
        // A gateway's page after a write: no answer either; a 4xx page is the host's refusal.
        m_host.reply("/gateway", ScriptedReply::raw(504, "<html>Gateway Time-out</html>"));
        QVERIFY_THROWS_EXCEPTION(NoAnswerError, call("/gateway"));
        m_host.reply("/refused", ScriptedReply::raw(404, "<html>Not here</html>"));
        QCOMPARE(call("/refused").status, 404);
    }

    void redirectsStayOnTheSameHost()
    {
        // "localhost" is another origin than "127.0.0.1", though the same machine.
        FakeApiHost elsewhere;
        QVERIFY(elsewhere.start());
        const QByteArray away = elsewhere.baseUrl().replace("127.0.0.1", "localhost").toUtf8() + "/collect";
        QVERIFY(m_host.start());
        ScriptedReply moved = ScriptedReply::raw(307, {}, "text/plain");
        moved.headers << qMakePair(QByteArray("Location"), away);
        m_host.reply("/away", moved);
        moved.headers = {qMakePair(QByteArray("Location"), QByteArray("/here"))};
        m_host.reply("/near", moved);
        m_host.reply("/here", ScriptedReply::json(200, Json{{"ok", true}}));

        // A read does not follow a redirect to another origin; a write follows none at all, and
        // its 3xx says nothing of what the host did: no answer, for the look to decide.
        QCOMPARE(call("/away", Json::object(), true).status, 307);
        QVERIFY(elsewhere.requests().isEmpty());
        for (const char *path : {"/away", "/near"}) {
            bool noAnswer = false;
            try {
                call(QLatin1String(path));
            } catch (...) {
                noAnswer = api::isNoAnswer(std::current_exception());
            }
            QVERIFY2(noAnswer, path);
        }
        QVERIFY(elsewhere.requests().isEmpty());
        QVERIFY(m_host.requests("/here").isEmpty());

        QCOMPARE(call("/near", Json::object(), true).status, 200);
        QCOMPARE(m_host.requests("/here").first().header("Authorization"), QByteArray("Bearer tok-123"));
    }

    void cleanup() { m_host.reset(); }

private:
    FakeApiHost m_host;
};

TARVEL_TEST(RequestHelperTest)
#include "tst_requesthelper.moc"
