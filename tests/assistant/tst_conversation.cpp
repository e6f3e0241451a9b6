/*
 * Drives AssistantConversation against a fake WebSocket host and checks the address it connects
 * to, the questions it sends, how it sorts replies, and when waiting, reconnection and sessions
 * end or carry on. init() signs in and starts a new host; tests of the connection then open a
 * conversation through open() and send questions through ask(). The host records what arrives and
 * plays scripted replies, so silence or a held handshake has to be set before the step it affects.
 * Results come in through the event loop, hence the polling checks in place of plain comparisons.
 */
#include "testkit/TestRegistry.h"
#include "testkit/FakeSocketHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TcpSink.h"
#include "testkit/TestEnvironment.h"
#include "core/AppConfig.h"
#include "core/Preferences.h"
#include "screens/assistant/AssistantConversation.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using assistant::AssistantConversation;
using assistant::ConversationTimings;
using assistant::LaunchArguments;
using assistant::Reply;

// Lets Reply::Kind travel inside a QVariant, which is how a test table stores its columns and
// QFETCH reads them back.
Q_DECLARE_METATYPE(Reply::Kind)

namespace {
// Holds characters that query strings treat specially. A plus sign left unescaped would be read
// back as a space by form decoding, so the comparison with the decoded address fails if the
// escaping is wrong.
const QString kToken = QStringLiteral("tok+en/=x y");
// Besides the 8-4-4-4-12 shape, this fixes the version digit at 4 and the variant digit at 8, 9, a
// or b, in lower case.
const QRegularExpression kUuid4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// Short enough for a test run: a dropped connection is retried after 100 ms, while the 10 s ping
// interval and the 5 s answer limit stay out of the way of tests that don't set their own.
ConversationTimings fast()
{
    return {10s, 100ms, 5s, 1s};
}

// Gives an empty string when the key is absent, so two addresses that both lack it would compare
// equal. The query is read fully encoded because formDecode() does the decoding.
QString sessionIdOf(const QUrl &url)
{
    for (const auto &[key, value] : testkit::formDecode(url.query(QUrl::FullyEncoded)))
        if (key == QLatin1String("session-id"))
            return value;
    return {};
}

// The text goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters.
QByteArray answerFrame(const QByteArray &text = "Here it is")
{
    return R"({"type":"response","data":")" + text + R"(","timestamp":"2024-05-01T09:03:07Z"})";
}
// 100,000 levels: parsing it whole and copying it would overflow the stack.
QByteArray deepFrame()
{
    return R"({"type":"response","data":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
}
} // namespace

class AssistantConversationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::FakeSocketHost> host;

    // The timings go in before _initializeData() so that they already hold for the first
    // connection. Returning doesn't mean the handshake is done: tests that need an open connection
    // wait for the host to report one.
    std::unique_ptr<AssistantConversation> open(LaunchArguments launch = {}, ConversationTimings timings = fast())
    {
        auto conversation = std::make_unique<AssistantConversation>(std::move(launch));
        conversation->setTimings(timings);
        QCoro::waitFor(conversation->_initializeData());
        return conversation;
    }

    // A question on an open, handshaken connection.
    void ask(AssistantConversation &conversation, const QString &text)
    {
        // A topic chosen earlier, by the launch arguments or the test, is kept; "sales" only fills
        // the gap.
        if (!conversation.selectedScope())
            conversation.selectScope(QStringLiteral("sales"));
        conversation.setInput(text);
        QCoro::waitFor(conversation._sendMessage());
    }

private slots:
    void init()
    {
        // Comes before any conversation is made, since the token and the preferences are what the
        // address and the question body are built from.
        testkit::freshSignedInSession(kToken);
        host = std::make_unique<testkit::FakeSocketHost>();
        QVERIFY(host->start());
    }
    void cleanup() { host.reset(); }

    // The "missing" row stores nothing and expects the fallbacks: "en" for the language and an
    // empty userid, whose key must still be present in the address.
    void connectionAddressCarriesTheSessionKeys_data()
    {
        QTest::addColumn<bool>("withPreferences");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("userid");
        QTest::newRow("stored") << true << "fr" << "42";
        QTest::newRow("missing") << false << "en" << "";
    }
    void connectionAddressCarriesTheSessionKeys()
    {
        QFETCH(bool, withPreferences);
        QFETCH(QString, language);
        QFETCH(QString, userid);
        if (withPreferences) {
            Preferences::instance().setString(QStringLiteral("language"), language);
            Preferences::instance().setString(QStringLiteral("userid"), userid);
        }
        auto conversation = open();
        QVERIFY(host->waitForConnections(1));
        const QUrl url = host->connectionUrls().first();
        QVERIFY(url.path().isEmpty() || url.path() == QLatin1String("/"));
        const auto pairs = testkit::formDecode(url.query(QUrl::FullyEncoded));
        // The decoded pairs form a list, so comparing the keys checks their order and rules out
        // extra or repeated ones. It also makes the fixed indexes below valid, as QCOMPARE leaves
        // the test on a mismatch.
        QStringList keys;
        for (const auto &pair : pairs)
            keys << pair.first;
        QCOMPARE(keys, (QStringList{"Authorization", "language", "userid", "session-id"}));
        QCOMPARE(pairs[0].second, kToken);  // bare, no "Bearer "
        QCOMPARE(pairs[1].second, language);
        QCOMPARE(pairs[2].second, userid);
        QVERIFY2(kUuid4.match(pairs[3].second).hasMatch(), qPrintable(pairs[3].second));
        // The id in the address has to be the one the conversation reports, not merely a
        // well-formed one.
        QCOMPARE(pairs[3].second, conversation->sessionId());
    }

    void questionBody_data()
    {
        QTest::addColumn<bool>("withLaunchData");
        QTest::newRow("no launch data") << false;
        QTest::newRow("invoice list data") << true;
    }
    // Checks the whole JSON body of a question, with and without data handed over at launch. Only
    // org_id is stored as a preference, so language and userid show their fallbacks here.
    void questionBody()
    {
        QFETCH(bool, withLaunchData);
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("7"));
        LaunchArguments launch;
        const QString table = QStringLiteral("tarvel_invoices,tarvel_invoice_line_items,tarvel_org_partners");
        Json scope = Json::object();
        scope["search_key"] = "acme";
        // An explicit null must reach the host as null: the comparison with data_scope below would
        // fail if the key were dropped.
        scope["id"] = nullptr;
        if (withLaunchData) {
            launch.dataScope = scope;
            launch.dataTable = table;
        }
        auto conversation = open(launch);
        ask(*conversation, QStringLiteral("  totals? "));
        QVERIFY(host->waitForQuestions(1));
        const Json q = host->questions().first();
        // Iteration follows insertion order here, so the list fixes the order in which the fields
        // are written as well as their names.
        QStringList keys;
        for (auto it = q.begin(); it != q.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"scope", "Authorization", "org_id", "prompt", "language", "userid", "data_scope",
                                    "data_table", "context"}));
        QCOMPARE(json::str(q, "scope"), QStringLiteral("sales"));
        QCOMPARE(json::str(q, "Authorization"), kToken);
        QCOMPARE(json::str(q, "org_id"), QStringLiteral("7"));
        QCOMPARE(json::str(q, "prompt"), QStringLiteral("  totals? "));  // exactly as typed
        QCOMPARE(json::str(q, "language"), QStringLiteral("en"));
        QCOMPARE(json::str(q, "userid"), QString());
        if (withLaunchData) {
            QCOMPARE(q["data_scope"], scope);
            // The comma-separated table names stay one string in a one-element array; they are not
            // split into three.
            QCOMPARE(q["data_table"], Json::array({table.toStdString()}));
        } else {
            QVERIFY(q["data_scope"].is_null());
            // Without a table the field is still an array, [null], rather than null or an empty
            // array.
            QVERIFY(q["data_table"].is_array() && q["data_table"].size() == 1 && q["data_table"][0].is_null());
        }
        QCOMPARE(json::str(q["context"], "user"), QStringLiteral("User"));
        // Local-style ISO time with exactly three millisecond digits and no zone suffix, for
        // example 2024-05-01T09:03:07.250.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)"))
                    .match(json::str(q["context"], "timestamp"))
                    .hasMatch());
    }

    void classifiesReplies_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Reply::Kind>("kind");
        QTest::addColumn<QString>("text");  // message text, or the detail of a server error
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("queries");
        using K = Reply::Kind;
        QTest::newRow("error wins over a response")
            << QByteArray(R"({"type":"response","error":"quota","data":"x","timestamp":"2024-05-01T09:00:00"})")
            << K::ErrorReply << "quota" << 0 << 0;
        // An error needs no "type" to count, and a value that isn't text is shown as its compact
        // JSON.
        QTest::newRow("error value as text") << QByteArray(R"({"error":{"code":5}})") << K::ErrorReply
                                             << R"({"code":5})" << 0 << 0;
        // A null app_link is accepted, and the number 3 among the queries still counts, which
        // gives two suggestions rather than one.
        QTest::newRow("full answer")
            << QByteArray(R"({"type":"response","data":"Done","timestamp":"2024-05-01 09:00:00.5",)"
                          R"("actions":[{"display":"Open","web_link":"https://x.test","app_link":null}],)"
                          R"("queries":["Next?",3]})")
            << K::Answer << "Done" << 1 << 2;
        QTest::newRow("answer without extras") << answerFrame("Plain") << K::Answer << "Plain" << 0 << 0;
        // One bad required field makes the whole frame Unreadable; no half-filled answer comes
        // out. The same goes for the two rows after it.
        QTest::newRow("bad timestamp") << QByteArray(R"({"type":"response","data":"x","timestamp":"yesterday"})")
                                       << K::Unreadable << "" << 0 << 0;
        QTest::newRow("data not text") << QByteArray(R"({"type":"response","data":5,"timestamp":"2024-05-01"})")
                                       << K::Unreadable << "" << 0 << 0;
        QTest::newRow("action without display")
            << QByteArray(R"({"type":"response","data":"x","timestamp":"2024-05-01","actions":[{"web_link":"a"}]})")
            << K::Unreadable << "" << 0 << 0;
        QTest::newRow("pong") << QByteArray(R"({"type":"pong"})") << K::Pong << "" << 0 << 0;
        QTest::newRow("server error") << QByteArray(R"({"type":"error","message":"boom"})") << K::ServerError
                                      << "boom" << 0 << 0;
        QTest::newRow("server error without message") << QByteArray(R"({"type":"error"})") << K::ServerError
                                                      << "Unknown error" << 0 << 0;
        // Well-formed but unfamiliar types are told apart from broken frames, because the two
        // differ in whether waiting ends.
        QTest::newRow("unknown type") << QByteArray(R"({"type":"progress"})") << K::Ignored << "" << 0 << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << K::Unreadable << "" << 0 << 0;
        QTest::newRow("not an object") << QByteArray("[1]") << K::Unreadable << "" << 0 << 0;
        QTest::newRow("nested too deep") << deepFrame() << K::Unreadable << "" << 0 << 0;
    }
    void classifiesReplies()
    {
        QFETCH(QByteArray, frame);
        QFETCH(Reply::Kind, kind);
        QFETCH(QString, text);
        QFETCH(int, actions);
        QFETCH(int, queries);
        // classify() is called without any conversation or connection, so these rows test the
        // sorting alone.
        const Reply reply = AssistantConversation::classify(QString::fromUtf8(frame), QDateTime::currentDateTime());
        QCOMPARE(reply.kind, kind);
        // Only these two kinds have their message compared. For a server error the text column is
        // matched against the detail instead, and for the rest the kind is the whole result.
        if (kind == Reply::Kind::ErrorReply || kind == Reply::Kind::Answer) {
            QCOMPARE(reply.message.text, text);
            QCOMPARE(reply.message.isError, kind == Reply::Kind::ErrorReply);
            QCOMPARE(reply.message.actions.size(), actions);
            QCOMPARE(reply.message.suggestedQueries.size(), queries);
        }
        if (kind == Reply::Kind::ServerError)
            QCOMPARE(reply.detail, text);
    }

    // Each row says whether the frame ends the wait, how many messages it adds after the question
    // and what error text is signalled. An error reply becomes a message, whereas a server error
    // is only signalled.
    void repliesSettleWaiting_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("stillWaiting");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("shown");
        QTest::newRow("answer") << answerFrame() << false << 1 << "";
        QTest::newRow("error reply") << QByteArray(R"({"type":"response","error":"no"})") << false << 1 << "";
        QTest::newRow("bad timestamp drops the answer")
            << QByteArray(R"({"type":"response","data":"x","timestamp":"soon"})") << false << 0 << "";
        QTest::newRow("server error") << QByteArray(R"({"type":"error","message":"boom"})") << false << 0
                                      << "Server error: boom";
        QTest::newRow("unknown type keeps waiting") << QByteArray(R"({"type":"typing"})") << true << 0 << "";
        QTest::newRow("nested too deep drops the answer") << deepFrame() << false << 0 << "";
    }
    void repliesSettleWaiting()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, stillWaiting);
        QFETCH(int, added);
        QFETCH(QString, shown);
        auto conversation = open();
        QSignalSpy errors(conversation.get(), &AssistantConversation::errorShown);
        // Scripted before the question goes out, so the host has the frame ready when the question
        // arrives.
        host->reply(frame);
        ask(*conversation, QStringLiteral("hello"));
        QCOMPARE(conversation->messages().size(), 1);
        QVERIFY(conversation->isWaiting());
        if (stillWaiting) {
            // That nothing happens can't be polled for, so the frame gets 300 ms to arrive. This
            // stays far below the 5 s answer limit, which would end the waiting by itself.
            QTest::qWait(300);
            QVERIFY(conversation->isWaiting());
        } else {
            QTRY_VERIFY(!conversation->isWaiting());
        }
        QCOMPARE(conversation->messages().size(), 1 + added);
        // Takes the first argument of the last signal, or an empty string if none came. A wait
        // that ended through the answer limit would show up here by its own text.
        QCOMPARE(errors.isEmpty() ? QString() : errors.last().first().toString(), shown);
    }

    void oversizedMessageEndsTheConnection()
    {
        auto conversation = open();
        QTRY_COMPARE(host->openConnections(), 1);
        // 2 * 1024 * 1024 is 2,097,152 letters in a valid answer, so only the size can be the
        // reason for refusing it.
        host->send(answerFrame(QByteArray(2 * 1024 * 1024, 'a')));
        QVERIFY(host->waitForCloseCodes(1));
        QCOMPARE(host->closeCodes().first(), 1009);  // message too big
        QVERIFY(conversation->messages().isEmpty());
    }

    void answerTimeoutEndsWaiting()
    {
        host->setSilent(true);
        // The third timing, 150 ms, is the answer limit; the silent host makes sure that it runs
        // out.
        auto conversation = open({}, {10s, 100ms, 150ms, 1s});
        QSignalSpy errors(conversation.get(), &AssistantConversation::errorShown);
        ask(*conversation, QStringLiteral("anyone?"));
        QTRY_VERIFY(!conversation->isWaiting());
        QCOMPARE(errors.last().first().toString(), QStringLiteral("No response received from server"));
        QCOMPARE(conversation->messages().size(), 1);  // the question stays
        host->send(answerFrame("Late"));
        QTRY_COMPARE(conversation->messages().size(), 2);  // a late answer still joins
    }

    void dropReconnectsOnceAfterTheDelay()
    {
        auto conversation = open();
        QTRY_COMPARE(host->openConnections(), 1);
        host->dropConnections();
        QTRY_VERIFY(!conversation->isConnected());
        QVERIFY(host->waitForConnections(2));
        // Five times the 100 ms reconnect delay, so a second, surplus attempt would have shown up
        // as a third connection.
        QTest::qWait(500);
        QCOMPARE(host->connectionCount(), 2);
        QVERIFY(conversation->isConnected());
        // A reconnection after a drop carries on the same session; only reset() changes the id.
        QCOMPARE(sessionIdOf(host->connectionUrls().at(1)), sessionIdOf(host->connectionUrls().at(0)));
    }

    void unreachableHostIsReported()
    {
        host.reset();
        // A port held refused for the run: the one the host let go may be taken by another test.
        AppConfig::overrideBases(AppConfig::apiBase(),
                                 QStringLiteral("ws://127.0.0.1:%1").arg(testkit::refusingPort()));
        auto conversation = open();
        // Attaching the spy after open() is early enough, because the refusal is delivered later,
        // while QTRY_VERIFY runs the event loop.
        QSignalSpy errors(conversation.get(), &AssistantConversation::errorShown);
        QTRY_VERIFY(!errors.isEmpty());
        QVERIFY(errors.first().first().toString().startsWith(QStringLiteral("Connection error: ")));
        QVERIFY(!conversation->isConnected());
    }

    void reconnectClosesNormallyAndKeepsTheSession()
    {
        auto conversation = open();
        // The first connection must be open at the host before it is replaced, or there would be
        // no normal close, code 1000, to record.
        QTRY_COMPARE(host->openConnections(), 1);
        QCoro::waitFor(conversation->_connectWebSocket());
        QVERIFY(host->waitForCloseCodes(1));
        QCOMPARE(host->closeCodes().first(), 1000);
        QVERIFY(host->waitForConnections(2));
        QCOMPARE(sessionIdOf(host->connectionUrls().at(1)), sessionIdOf(host->connectionUrls().at(0)));
        QTRY_COMPARE(host->openConnections(), 1);
        QTest::qWait(400);  // the replaced channel's end starts no reconnection
        QCOMPARE(host->connectionCount(), 2);
        QVERIFY(conversation->isConnected());
    }

    void resetStartsANewSession()
    {
        LaunchArguments launch;
        launch.scope = QStringLiteral("sales");
        auto conversation = open(launch);
        QTRY_COMPARE(host->openConnections(), 1);
        QCOMPARE(conversation->messages().size(), 1);  // the greeting
        const QString first = conversation->sessionId();
        // Clears messages and topic at once, while the new connection follows through the event
        // loop, so the address is read only after the second connection is in.
        conversation->reset();
        QVERIFY(conversation->messages().isEmpty());
        QVERIFY(!conversation->selectedScope());
        QVERIFY(host->waitForConnections(2));
        // value() with a default gives -1 for an empty list, so a missing close code fails the
        // comparison instead of reading out of range.
        QCOMPARE(host->closeCodes().value(0, -1), 1000);
        const QString second = sessionIdOf(host->connectionUrls().at(1));
        QVERIFY(kUuid4.match(second).hasMatch());
        QVERIFY(second != first);
        QCOMPARE(second, conversation->sessionId());
        QVERIFY(conversation->messages().isEmpty());  // no topic, no greeting
    }

    void questionBeforeTheHandshakeIsDelivered()
    {
        host->holdHandshakes(true);
        auto conversation = open();
        QVERIFY(conversation->isConnected());  // the channel exists; its handshake is pending
        ask(*conversation, QStringLiteral("early bird"));
        QCOMPARE(conversation->messages().size(), 1);
        // Gives a question sent too early time to reach the host, which must still have none while
        // the handshake is held.
        QTest::qWait(100);
        QVERIFY(host->questions().isEmpty());
        host->holdHandshakes(false);
        QVERIFY(host->waitForQuestions(1));
        QCOMPARE(json::str(host->questions().first(), "prompt"), QStringLiteral("early bird"));
    }

    void pingsWhileConnected()
    {
        // The first timing is the ping interval. Waiting for two pings at 60 ms shows that they
        // repeat, and the first frame being a ping shows that nothing else was sent ahead of it.
        auto conversation = open({}, {60ms, 100ms, 5s, 1s});
        QTRY_VERIFY(host->pingCount() >= 2);
        QCOMPARE(host->frames().first(), QStringLiteral(R"({"type":"ping"})"));
    }
};

// Registers the class with the shared test runner. The .moc file is included below because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
TARVEL_TEST(AssistantConversationTest)
#include "tst_conversation.moc"
