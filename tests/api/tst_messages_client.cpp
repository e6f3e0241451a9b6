// The "/crm/messaging" family against the fake host: bodies in order, replies read into lists,
// and refusals of the requests whose answer matters.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/crm/Messages.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using namespace api::crm;

// Checks the messaging client in two ways. The body builders are dumped and compared as exact JSON
// text, so key order counts. The loads and writes go through testkit::await or testkit::sent to
// m_host, which answers with the scripted reply and keeps the request for inspection. A script has
// to be in place before the call it answers, and reset() comes before a new one.
class MessagesClientTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function. The token set here is the one inboxReplies
    // expects back as "Bearer tok-m".
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-m"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("3"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void bodies()
    {
        QCOMPARE(json::dump(itemBody("mark_read", 17, QLatin1String(kNotificationKind))),
                 QByteArray(R"({"action":"mark_read","id":17,"type":"tarvel_notifications"})"));
        QCOMPARE(json::dump(deliveredBody("a1", QLatin1String(kMessageKind), QString())),
                 QByteArray(R"({"action":"delivered","id":"a1","type":"tarvel_messaging","org_id":""})"));
        // The group is dropped, as only partners and users become recipients. Ids keep their kind:
        // "p9" stays a string under partner_id, 4 a number under user_id. The message fills the
        // description too, its outer spaces kept.
        const QList<Json> chosen = {Json::parse(R"({"id":"p9","name":"Acme","type":"partner"})"),
                                    Json::parse(R"({"id":4,"name":"bo","type":"user"})"),
                                    Json::parse(R"({"id":5,"name":"x","type":"group"})")};
        QCOMPARE(json::dump(createBody(QStringLiteral(" hi "), chosen)),
                 QByteArray(R"({"action":"create","type":"tarvel_messaging","data":{"message":" hi ","description":" hi ",)"
                            R"("recipients":[{"partner_id":"p9","recipient_type":"partner"},{"user_id":4,"recipient_type":"user"}]}})"));
        // With nobody chosen the member is still sent, as an empty list and not as null.
        QCOMPARE(json::dump(createBody(QStringLiteral("x"), {})["data"]["recipients"]), QByteArray("[]"));
    }

    void inboxReplies()
    {
        m_host.reply(QStringLiteral("/crm/messaging"),
                     ScriptedReply::json(200, Json::parse(R"({"messages":[{"id":1}],"notifications":null})")));
        InboxReply reply = testkit::await(loadInbox(false));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.inbox.messages.size(), size_t(1));
        QVERIFY(reply.inbox.notifications.empty());
        QCOMPARE(m_host.requests().last().body, QByteArray(R"({"action":"all"})"));
        QCOMPARE(m_host.requests().last().header("Authorization"), QByteArray("Bearer tok-m"));

        m_host.reset();
        // A 503 that is not even JSON does not throw: the status is handed back for the caller to
        // judge. Passing true turns the action from "all" into "polling".
        m_host.reply(QStringLiteral("/crm/messaging"), ScriptedReply::raw(503, "<html/>"));
        reply = testkit::await(loadInbox(true));
        QCOMPARE(reply.status, 503);
        QCOMPARE(m_host.requests().last().body, QByteArray(R"({"action":"polling"})"));

        m_host.reset();
        // A 200 is no guarantee: a number where the list belongs throws, unlike the null above,
        // which read as empty.
        m_host.reply(QStringLiteral("/crm/messaging"), ScriptedReply::json(200, Json::parse(R"({"messages":5})")));
        QVERIFY_THROWS_EXCEPTION(api::ApiError, testkit::await(loadInbox(false)));
    }

    void refusalsOfArchiveDeleteAndCreate()
    {
        // This one script answers all four requests up to the next reset.
        m_host.reply(QStringLiteral("/crm/messaging"), ScriptedReply::json(500, Json::object()));
        // Gives the failure's text, or an empty string when the write went through, which is how
        // the accepted archive below is recognised.
        const auto failure = [](api::Write<api::Nothing> write) {
            try {
                testkit::sent(std::move(write));
            } catch (const std::exception &e) {
                return errorText(e);
            }
            return QString();
        };
        QCOMPARE(failure(archiveWrite(1, QLatin1String(kMessageKind))), QStringLiteral("Exception: Failed to archive item"));
        QCOMPARE(failure(deleteWrite(1, QLatin1String(kMessageKind))), QStringLiteral("Exception: Failed to delete item"));
        QCOMPARE(failure(messageWrite(QStringLiteral("hi"), {})), QStringLiteral("Exception: Failed to send message"));
        // A receipt never fails its caller.
        try {
            testkit::await(notifyDelivered(1, QLatin1String(kNotificationKind)));
        } catch (const std::exception &e) {
            QFAIL(qPrintable(errorText(e)));
        }
        m_host.reset();
        m_host.reply(QStringLiteral("/crm/messaging"), ScriptedReply::json(200, Json::object()));
        // A null id is passed on as JSON null; the member is not left out.
        QCOMPARE(failure(archiveWrite(nullptr, QLatin1String(kMessageKind))), QString());
        QCOMPARE(m_host.requests().last().body, QByteArray(R"({"action":"archive","id":null,"type":"tarvel_messaging"})"));
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(MessagesClientTest)

#include "tst_messages_client.moc"
