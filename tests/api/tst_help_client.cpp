// The help desk client against the fake host: bodies in order, replies read into tickets.
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/help/Tickets.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;


// Every test scripts the host's reply for a path, runs the client call to its end, then checks the
// value or error it gives, and where the body matters, the exact bytes sent.
class HelpClientTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The token comes back in the list test as "Bearer tok-2", and org_id 9 opens both bodies
        // compared below, so a change here breaks those literals.
        testkit::freshSignedInSession(QStringLiteral("tok-2"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        QVERIFY(m_host.start());
        // One host serves all the tests, and they read the first recorded request, so each must
        // begin with a reset host.
        m_host.reset();
    }

    void listSendsItsBodyAndReadsTickets()
    {
        m_host.reply(QStringLiteral("/help/ticket"),
                     ScriptedReply::json(200, Json::parse("{\"tickets\":[{\"subject\":\"A\"},{\"subject\":\"B\"}]}")));
        const list::Rows tickets = testkit::await(api::help::listTickets());
        QCOMPARE(tickets.size(), size_t(2));
        QCOMPARE(json::str(tickets.at(1), "subject"), QStringLiteral("B"));
        // The body is compared as bytes, so the key order counts: org_id has to come before
        // action.
        QCOMPARE(m_host.requests(QStringLiteral("/help/ticket")).first().body,
                 QByteArray("{\"org_id\":\"9\",\"action\":\"list\"}"));
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-2"));
    }

    void listFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("no tickets key") << ScriptedReply::json(200, Json::object()) << "Exception: Unexpected reply from the server";
        // An empty text stands for success: an empty list is a valid answer, while a missing key
        // is a failure.
        QTest::newRow("no tickets") << ScriptedReply::json(200, Json{{"tickets", Json::array()}}) << "";
        QTest::newRow("tickets not a list") << ScriptedReply::json(200, Json{{"tickets", 5}})
                                            << "Exception: Unexpected reply from the server";
        QTest::newRow("a ticket not an object") << ScriptedReply::json(200, Json{{"tickets", Json::array({1})}})
                                                << "Exception: 1 of the list's entries could not be read";
        QTest::newRow("refused without message") << ScriptedReply::json(403, Json::object())
                                                 << "Exception: Failed to load tickets";
        QTest::newRow("html 502") << ScriptedReply::raw(502, "<html/>") << "Exception: The reply is not JSON";
    }
    void listFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/help/ticket"), reply);
        try {
            // A reply that raises nothing must give no rows and have an empty expected text. A row
            // that expects an error therefore fails on the next line if the call returns normally.
            QCOMPARE(testkit::await(api::help::listTickets()).size(), size_t(0));
            QCOMPARE(text, QString());
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), text);
        }
    }

    void createSendsTheDraftInOrder()
    {
        m_host.reply(QStringLiteral("/help/create"), ScriptedReply::json(200, Json::object()));
        // The fields go by position: subject, description, priority, category. The quotes in the
        // description check that the body escapes them.
        const QString message = testkit::sent(api::help::ticketWrite(
            {QStringLiteral("Printer"), QStringLiteral("Jams \"daily\""), QStringLiteral("high"), QStringLiteral("technical")}));
        // The reply is an empty object, so this text cannot have come from the host.
        QCOMPARE(message, QStringLiteral("Ticket created successfully"));
        QCOMPARE(m_host.requests(QStringLiteral("/help/create")).first().body,
                 QByteArray("{\"org_id\":\"9\",\"action\":\"create\",\"subject\":\"Printer\",\"description\":\"Jams \\\"daily\\\"\","
                            "\"priority\":\"high\",\"category\":\"technical\"}"));
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(HelpClientTest)

#include "tst_help_client.moc"
