// The restaurant's floors and tables against the fake host, in the host's reply shapes: the
// lists (a refusal told apart from a reply that cannot be read), the layout and the table
// editor's writes with their bodies in the host's key order.
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/pos/Restaurant.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
namespace client = api::pos;

// Checks the point of sale's floor and table requests against a fake host, reading lists through
// await and sending changes through sendWrite, which turns the outcome into a text to compare.
// Each test sets a standing answer for a path, makes the call, then looks at the last body the
// host recorded. Bodies are compared as bytes, so key order and the difference between 2 and '2'
// both matter. The host and the stored org_id are shared, and init sets them up again before every
// test and data row.
class RestaurantClientTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost m_host;

    // The handler gives the same reply to every request on the path until a later call replaces
    // it, which lets one test go through several replies. The reply is captured by value because
    // callers pass temporaries that are gone before the request arrives.
    void answer(const QString &path, const ScriptedReply &reply)
    {
        m_host.handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
    }
    // Looks across all paths, so it must be read before the next request goes out. The check for
    // an empty list is needed because last() may not be called on one; no request then shows up as
    // an empty body.
    QByteArray lastBody() const { return m_host.requests().isEmpty() ? QByteArray() : m_host.requests().last().body; }

private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-floor"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void floorsAndTablesAreRead()
    {
        // The second floor has a text id and neither width nor height: such an entry is still
        // listed, not dropped as unreadable.
        answer(QStringLiteral("/pointofsale/floor"),
                     ScriptedReply::json(200, js("{'floors':[{'id':1,'name':'Main Dining','width':1200,'height':800},"
                                                 "{'id':'2','name':'Terrace'}]}")));
        const QList<Json> floors = testkit::await(client::listFloors());
        QCOMPARE(lastBody(), qb("{'action':'floor','type':'list','org_id':'9'}"));
        QCOMPARE(m_host.requests().last().header("Authorization"), QByteArray("Bearer tok-floor"));
        QCOMPARE(floors.size(), 2);
        QCOMPARE(floors[1]["id"], Json("2"));  // kept as it came

        answer(QStringLiteral("/pointofsale/table"),
                     ScriptedReply::json(200, js("{'tables':[{'id':11,'table_name':'Table 1','floor_id':2,'capacity':4,"
                                                 "'pos_status':'available','x_position':50,'y_position':'100'}]}")));
        const QList<Json> tables = testkit::await(client::listTables(2));
        // The floor id passed as the number 2 is sent as a number, while org_id comes from the
        // preferences as text and closes the body.
        QCOMPARE(lastBody(), qb("{'action':'table','type':'list','floor_id':2,'org_id':'9'}"));
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0]["y_position"], Json("100"));

        // A missing list is no "no floors": the reply could not be read; an empty one is none.
        answer(QStringLiteral("/pointofsale/floor"), ScriptedReply::json(200, js("{}")));
        QCOMPARE(testkit::failureText(client::listFloors()), QStringLiteral("Exception: Unexpected reply from the server"));
        answer(QStringLiteral("/pointofsale/floor"), ScriptedReply::json(200, js("{'floors':[]}")));
        QVERIFY(testkit::await(client::listFloors()).isEmpty());
    }

    // The floor keeps what it shows on a refusal and falls back on its caches otherwise: the two
    // must stay apart.
    void aRefusalIsToldApartFromAnUnreadableReply_data()
    {
        // The status draws the line: 403 and 502 are refusals, even when the body is an HTML page.
        // A 200 whose body is not JSON or has the wrong shape is not one, nor is a dropped
        // connection, which brings no status at all.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("refused") << ScriptedReply::json(403, js("{'message':'No access'}")) << true;
        QTest::newRow("server page") << ScriptedReply::raw(502, "<html>Bad gateway</html>") << true;
        QTest::newRow("not json") << ScriptedReply::raw(200, "<html>") << false;
        QTest::newRow("wrong shape") << ScriptedReply::json(200, js("{'floors':{'id':1}}")) << false;
        QTest::newRow("a list") << ScriptedReply::json(200, js("[1,2]")) << false;
        QTest::newRow("dropped") << ScriptedReply::dropped() << false;
    }
    void aRefusalIsToldApartFromAnUnreadableReply()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, refusal);
        answer(QStringLiteral("/pointofsale/floor"), reply);
        try {
            testkit::await(client::listFloors());
            // Without this, a list that loads would end the test with nothing compared, and the
            // row would pass.
            QFAIL("the list must fail");
        } catch (const std::exception &e) {
            QCOMPARE(api::isRefusal(e), refusal);
        }
    }

    void layoutKeepsTheTablesAsHeld()
    {
        // The tables go out with all their fields, including has_items and the fraction in 120.5,
        // in the order they are held. Only the action, type, floor_id and org_id are put around
        // them.
        const Json tables = js("[{'id':11,'table_name':'Table 1','floor_id':1,'pos_status':'reserved','x_position':120.5,"
                               "'y_position':100,'has_items':false}]");
        answer(QStringLiteral("/pointofsale/table"), ScriptedReply::json(200, js("{'message':'ok'}")));
        QCOMPARE(testkit::sendWrite(client::layoutWrite(Json(1), tables)), QStringLiteral("answered"));
        QCOMPARE(lastBody(), qb("{'action':'table','type':'save_layout','floor_id':1,'tables':[{'id':11,'table_name':'Table 1',"
                                "'floor_id':1,'pos_status':'reserved','x_position':120.5,'y_position':100,'has_items':false}],"
                                "'org_id':'9'}"));
        answer(QStringLiteral("/pointofsale/table"), ScriptedReply::json(500, js("{'message':'boom'}")));
        // A null floor and an empty table list are still sent, as null and [], not left out or
        // stopped beforehand. The error text is the host's own message, since it gave one.
        QCOMPARE(testkit::sendWrite(client::layoutWrite(Json(nullptr), Json::array())), QStringLiteral("Exception: boom"));
        QCOMPARE(lastBody(), qb("{'action':'table','type':'save_layout','floor_id':null,'tables':[],'org_id':'9'}"));
    }

    void tableWrites_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("refused");
        QTest::newRow("create") << "create"
                                << qb("{'action':'table','type':'create','org_id':'9','table_name':'Window 4','floor_id':'2',"
                                      "'capacity':6,'pos_status':'reserved'}")
                                << "Exception: Failed to save table";
        // The update is the create body with another type and table_id added at the end. The id
        // 1717171717123 is beyond 32 bits (at most 4294967295 unsigned), so it must be carried in
        // a wider type to arrive unchanged.
        QTest::newRow("update") << "update"
                                << qb("{'action':'table','type':'update','org_id':'9','table_name':'Window 4','floor_id':'2',"
                                      "'capacity':6,'pos_status':'reserved','table_id':1717171717123}")
                                << "Exception: Failed to save table";
        // Deleting sends just the table's id, kept as text. The floor id '2' that the test also
        // hands to tableDeleteWrite does not appear in the body.
        QTest::newRow("delete") << "delete" << qb("{'action':'table','type':'delete','org_id':'9','table_id':'14'}")
                                << "Exception: Failed to delete table";
    }
    void tableWrites()
    {
        QFETCH(QString, write);
        QFETCH(QByteArray, body);
        QFETCH(QString, refused);
        // The name has spaces at both ends on purpose: the expected bodies hold 'Window 4', so the
        // client trims it before sending.
        const client::TableDraft draft{QStringLiteral("  Window 4 "), Json("2"), 6, QStringLiteral("reserved")};
        // Builds a new write on every call, because the test sends the same one twice: once to be
        // accepted and once to be refused. Any name other than create or update falls through to
        // the delete.
        const auto send = [&] {
            if (write == QLatin1String("create"))
                return testkit::sendWrite(client::tableCreateWrite(draft));
            if (write == QLatin1String("update"))
                return testkit::sendWrite(client::tableUpdateWrite(draft, Json(1717171717123)));
            return testkit::sendWrite(client::tableDeleteWrite(Json("14"), Json("2")));
        };
        answer(QStringLiteral("/pointofsale/table"), ScriptedReply::json(200, js("{'message':'ok'}")));
        QCOMPARE(send(), QStringLiteral("answered"));
        // Has to come before the second send, since lastBody only sees the latest request.
        QCOMPARE(lastBody(), body);
        // Refused without words of the host's: the editor's own (its words when it gives any, as
        // the layout's above).
        answer(QStringLiteral("/pointofsale/table"), ScriptedReply::json(400, js("{}")));
        QCOMPARE(send(), refused);
    }
};
TARVEL_TEST(RestaurantClientTest)

#include "tst_restaurant_client.moc"
