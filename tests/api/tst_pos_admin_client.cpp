// The point of sale's administration requests against the fake host, in the host's reply shapes:
// the configuration as the screen reads it, refunds (sent once, checked against the order when
// unanswered), the dashboard, the sales summary and the card acquirers.
#include "testkit/PosLoad.h"
#include "testkit/Await.h"
#include "testkit/DemoData.h"
#include "testkit/FailureText.h"
#include "testkit/WriteOutcomes.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/pos/Acquirers.h"
#include "api/pos/Configuration.h"
#include "api/pos/Orders.h"
#include "api/pos/Reports.h"
#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
namespace client = api::pos;

namespace {
const QString kRoot = QStringLiteral("/pointofsale");
// Gives an empty string when the body is not JSON, so such a request matches no type and a handler
// falls through to its last reply.
std::string typeOf(const testkit::RecordedRequest &r) { return r.json ? json::str(*r.json, "type").toStdString() : std::string(); }
} // namespace

// Each test scripts the host per path, runs one client call and checks both the request sent and
// the value or failure it led to. The configuration, refund, order, dashboard and report calls
// have paths of their own, while the acquirer calls share the root path and are told apart by the
// type in the body. init() signs in again and resets the host before each test, so recorded
// requests count from the start of the test.
class PosAdminClientTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost m_host;

    // Does not reset the host, so several paths can be scripted side by side and recorded requests
    // keep adding up. Scripting a path again replaces its reply, which configurationDraft relies
    // on for its second half.
    void answer(const QString &path, const ScriptedReply &reply)
    {
        m_host.handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
    }

private slots:
    void init()
    {
        // The token matters here: acquirerLists checks that it arrives in the Authorization
        // header.
        testkit::freshSignedInSession(QStringLiteral("tok-pos"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("3"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    // The read goes first, then the load; the lists resolve the stored defaults.
    void configurationDraft()
    {
        // The stored warehouse is the text '2', while the list loaded next has the number 2. The
        // two have to be matched despite the different types.
        answer(QStringLiteral("/pointofsale/config"), ScriptedReply::json(200, js("{'config':{'default_warehouse':'2','payment_methods':[7]}}")));
        answer(QStringLiteral("/pointofsale/load"),
               ScriptedReply::json(200, testkit::posLoad(js("{'warehouses':[{'id':2,'name':'Depot'}],'payment_methods':[{'id':7,'name':'Cash'}]}"))));
        const pos::ConfigDraft draft = testkit::await(client::loadConfigDraft());
        // Exactly two requests: one for the stored configuration and one for the lists.
        QCOMPARE(m_host.requests().size(), 2);
        QCOMPARE(m_host.requests().at(0).path, QStringLiteral("/pointofsale/config"));
        QCOMPARE(m_host.requests().at(1).body, qb("{'action':'load','org_id':'9'}"));
        // The draft takes the id in the form the list uses, so the stored text '2' has become the
        // number 2.
        QCOMPARE(draft.config.defaultWarehouse, Json(2));
        QCOMPARE(draft.config.paymentMethods.size(), 1);
        // The update keeps its key order and never carries the two PIN rules.
        const QByteArray body = json::dump(client::configUpdateBody(api::Session{"9", "3"}, draft.config));
        // Comparing the raw start of the body pins the key order, which a comparison of parsed
        // JSON would not notice.
        QVERIFY(body.startsWith(R"({"action":"config","type":"update","org_id":"9","restaurant_mode":false,)"));
        QVERIFY(!body.contains("discount_auth_threshold") && !body.contains("require_auth_price_change"));

        // The configuration would still be answered, but without the lists there is nothing to
        // resolve its defaults against, so the whole draft fails.
        answer(QStringLiteral("/pointofsale/load"), ScriptedReply::json(500, js("{}")));
        QCOMPARE(testkit::failureText(client::loadConfigDraft()), QStringLiteral("Exception: Failed to load POS data"));
    }

    void refund_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("failure");
        // An empty JSON object is enough for success: no field of the reply is needed.
        QTest::newRow("done") << ScriptedReply::json(200, js("{}")) << "answered";
        // An answer that is not the host's JSON says nothing of the refund: it is looked for.
        QTest::newRow("body not read") << ScriptedReply::raw(200, "ok") << "unknown";
        // Refused: in the host's own words, or the refund's text when it gives none.
        QTest::newRow("refused") << ScriptedReply::json(400, js("{'message':'Already refunded'}")) << "Exception: Already refunded";
        QTest::newRow("refused without words") << ScriptedReply::json(400, js("{}")) << "Exception: Failed to process refund";
    }
    void refund()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, failure);
        answer(QStringLiteral("/pointofsale/refund"), reply);
        QCOMPARE(testkit::sendWrite(client::refundWrite(Id::fromJson(Json(812)))), failure);
        // The first request is checked, not the last, because the "body not read" row sends a
        // lookup after the refund. The order id goes out as text although it was given as the
        // number 812.
        QCOMPARE(m_host.requests().first().body, qb("{'action':'refund','order_id':'812','org_id':'9'}"));
    }

    // Unanswered, the refund is looked up: an order no longer in draft went through.
    void unansweredRefundIsChecked_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("failure");
        // "done" and "not done" come from the lookup, unlike "answered", which means the host
        // itself replied to the refund.
        QTest::newRow("refunded") << "refunded" << "done";
        QTest::newRow("still a draft") << "draft" << "not done";
    }
    void unansweredRefundIsChecked()
    {
        QFETCH(QString, status);
        QFETCH(QString, failure);
        // The connection ends without a reply, so the client cannot tell whether the refund was
        // carried out.
        answer(QStringLiteral("/pointofsale/refund"), ScriptedReply::dropped());
        // js() takes a C string. The temporary it points into lives until the end of this
        // statement, which is long enough for the call.
        const Json orders = js(("{'orders':[{'id':'812','pos_status':'" + status + "'}]}").toStdString().c_str());
        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, orders));
        QCOMPARE(testkit::sendWrite(client::refundWrite(Id::fromJson(Json(812)))), failure);
        // The refund must have gone out once only. Sending it again after a lost reply could pay
        // the customer back twice.
        QCOMPARE(m_host.requests(QStringLiteral("/pointofsale/refund")).size(), 1);
    }

    // An order holding none of what its card shows (its id, receipt number, total or status) as a
    // plain value refuses the list, counted, rather than be a blank card.
    void ordersWithNothingToShowAreCounted()
    {
        answer(QStringLiteral("/pointofsale/order"),
               ScriptedReply::json(200, js("{'orders':[{'id':5,'total':12.5,'status':'paid'},{'lines':[{'qty':1}],'customer':{'id':2}},"
                                           "{'receipt_number':'R-9'}]}")));
        QVERIFY2(testkit::failureText(api::pos::listOrderRows()).contains(QLatin1String("1 of the list's entries could not be read")),
                 qPrintable(testkit::failureText(api::pos::listOrderRows())));
    }

    void dashboard()
    {
        // The first session sends its numbers as text, which must read the same as numbers. The
        // second has a different case of "open" and a count that is not whole.
        answer(QStringLiteral("/pointofsale/dashboard"), ScriptedReply::json(200, js(
            "{'sessions':[{'id':'12','pos_id':'POS-1','userid':3,'pos_status':'open','total_sales':'1845.5','order_count':'7'},"
            "{'id':11,'pos_status':'OPEN','order_count':7.5}]}")));
        const QList<pos::PosSession> sessions = testkit::await(client::loadDashboard());
        QCOMPARE(m_host.requests().first().body, qb("{'action':'dashboard','org_id':'9'}"));
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions[0].id, 12);
        QCOMPARE(sessions[0].userId, QStringLiteral("3"));
        QCOMPARE(sessions[0].ordersCount, 7);
        // The text '1845.5' is read as money without loss: 184550 cents.
        QCOMPARE(sessions[0].totalSales, Money::fromCents(184550));
        // The status is compared exactly, so "OPEN" is not an open session.
        QVERIFY(sessions[0].isOpen() && !sessions[1].isOpen());
        // A count of 7.5 is not cut down to 7 but read as 0, and the session itself stays in the
        // list.
        QCOMPARE(sessions[1].ordersCount, 0);
        QCOMPARE(sessions[1].userId, QString());

        answer(QStringLiteral("/pointofsale/dashboard"), ScriptedReply::json(200, js("{'sessions':[]}")));
        // An empty list is a valid answer, unlike the reply below in which the list is missing.
        QVERIFY(testkit::await(client::loadDashboard()).isEmpty());
        // A reply without the list was not read: it is no "no sessions".
        answer(QStringLiteral("/pointofsale/dashboard"), ScriptedReply::json(200, js("{'message':5}")));
        QCOMPARE(testkit::failureText(client::loadDashboard()), QStringLiteral("Exception: Unexpected reply from the server"));
        answer(QStringLiteral("/pointofsale/dashboard"), ScriptedReply::json(500, js("{}")));
        QVERIFY(testkit::failureText(client::loadDashboard()).contains(QStringLiteral("Failed to load dashboard")));
    }

    void salesReport()
    {
        answer(QStringLiteral("/pointofsale/report"), ScriptedReply::json(200, js("{'total_sales':1500,'total_orders':4}")));
        // The range takes in both days. The end is the last millisecond of 31 March, so sales made
        // during that day are included.
        const pos::SalesReport report =
            testkit::await(client::loadSalesReport(pos::ReportRange::days(QDate(2024, 3, 1), QDate(2024, 3, 31))));
        QCOMPARE(m_host.requests().first().body,
                 qb("{'action':'report','report_type':'sales','org_id':'9','start_date':'2024-03-01T00:00:00.000',"
                    "'end_date':'2024-03-31T23:59:59.999'}"));
        // 1500 over 4 orders is 375.00, or 37500 cents. The average is optional, so it may only be
        // dereferenced when there is one.
        QCOMPARE(*report.average(), Money::fromCents(37500));
        // A lambda, so that each call loads the report anew and meets whichever reply was scripted
        // just before it.
        const auto failure = [] {
            return testkit::failureText(client::loadSalesReport(pos::ReportRange::days(QDate(2024, 3, 1), QDate(2024, 3, 1))));
        };
        answer(QStringLiteral("/pointofsale/report"), ScriptedReply::raw(200, "<html>"));
        // For a report an unreadable body is simply a failure. Nothing was changed on the host, so
        // there is nothing to look up as there is for a refund.
        QCOMPARE(failure(), QStringLiteral("Exception: The reply is not JSON"));
        // Figures that are missing or do not read are no report of "no sales".
        for (const char *reply : {"{}", "{'total_sales':'abc','total_orders':2}", "{'total_sales':5,'total_orders':'x'}",
                                  "{'total_sales':{'a':1}}"}) {
            // The replies cover both figures missing, each one unreadable in turn, and an object
            // where a number belongs. All must give the same failure.
            answer(QStringLiteral("/pointofsale/report"), ScriptedReply::json(200, js(reply)));
            QCOMPARE(failure(), QStringLiteral("Exception: The report's figures could not be read"));
        }
    }

    void acquirerLists()
    {
        // Both lists are asked for on the same path, so the handler answers by type: the templates
        // succeed and anything else is refused.
        m_host.handle(kRoot, [](const testkit::RecordedRequest &r) {
            if (typeOf(r) == "get_acquirer_templates")
                return ScriptedReply::json(200, js("{'templates':[{'name':'yoco','displayName':'Yoco'},{'name':'payfast'}]}"));
            return ScriptedReply::json(500, js("{}"));
        });
        // The configured list refused: the whole load fails, rather than show every acquirer
        // as unconfigured.
        QCOMPARE(testkit::failureText(client::loadAcquirers()), QStringLiteral("Exception: Failed to load payment acquirers"));
        // These requests name the organisation "orgid" and send it as a number, although the
        // preference holds the text "9". The templates are asked for first, then the configured
        // acquirers.
        QCOMPARE(m_host.requests().at(0).body, qb("{'action':'payment','type':'get_acquirer_templates','orgid':9}"));
        QCOMPARE(m_host.requests().at(1).body, qb("{'action':'payment','type':'get_acquirers','orgid':9}"));
        // The session's token, never a preference's.
        QCOMPARE(m_host.requests().at(0).header("Authorization"), QByteArray("Bearer tok-pos"));

        // With no organisation the reads still go out, with a null id. The writes behave
        // differently, as the end of acquirerWrites shows.
        Preferences::instance().setString(QStringLiteral("org_id"), QString());
        // One reply with both lists serves both requests, since each request takes only the list
        // it asked for.
        m_host.handle(kRoot, [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'templates':[],'acquirers':[]}")); });
        const client::AcquirerLists empty = testkit::await(client::loadAcquirers());
        QCOMPARE(m_host.requests().last().body, qb("{'action':'payment','type':'get_acquirers','orgid':null}"));
        QVERIFY(empty.templates.isEmpty() && empty.configured.isEmpty());
        // Replies without their lists say nothing of the acquirers.
        m_host.handle(kRoot, [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{}")); });
        // A missing list is a failure, while the empty lists above were a valid answer.
        QCOMPARE(testkit::failureText(client::loadAcquirers()), QStringLiteral("Exception: Unexpected reply from the server"));
    }

    void acquirerWrites()
    {
        // The template has one text-like field and one boolean, so the save below shows both kinds
        // of value passing through.
        const pos::AcquirerTemplate yoco = pos::AcquirerTemplate::fromJson(
            js("{'name':'yoco','fields':[{'key':'api_key','label':'API key','type':'password'},{'key':'live','label':'Live','type':'boolean'}]}"));
        answer(kRoot, ScriptedReply::json(200, js("{}")));
        QCOMPARE(testkit::sendWrite(client::acquirerSaveWrite(yoco, js("{'api_key':'sk_live_1','live':true}"))), QStringLiteral("answered"));
        // The boolean stays a boolean in the config and is not turned into text. The config is
        // nested under its own key, apart from the acquirer's name.
        QCOMPARE(m_host.requests().last().body,
                 qb("{'action':'payment','type':'configure_acquirer','orgid':9,'acquirer_name':'yoco',"
                    "'config':{'api_key':'sk_live_1','live':true}}"));
        QCOMPARE(testkit::sendWrite(client::acquirerDeleteWrite(QStringLiteral("yoco"))), QStringLiteral("answered"));
        // A delete names only the acquirer and carries no config.
        QCOMPARE(m_host.requests().last().body, qb("{'action':'payment','type':'delete_acquirer','orgid':9,'acquirer_name':'yoco'}"));

        // A 500 with the host's JSON is a clear refusal for both writes, so its message is
        // reported as it stands.
        answer(kRoot, ScriptedReply::json(500, js("{'message':'Bad key'}")));
        // Refused in the host's own words.
        QCOMPARE(testkit::sendWrite(client::acquirerSaveWrite(yoco, js("{}"))), QStringLiteral("Exception: Bad key"));
        QCOMPARE(testkit::sendWrite(client::acquirerDeleteWrite(QStringLiteral("yoco"))), QStringLiteral("Exception: Bad key"));

        // Without an organisation nothing is sent.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("abc"));
        // "abc" is no number, so there is no organisation id to send. The save ends with the
        // client's own text, not the "Bad key" that the host is still set to give.
        QCOMPARE(testkit::sendWrite(client::acquirerSaveWrite(yoco, js("{}"))), QStringLiteral("Exception: Failed to save configuration"));
        // The request before this save was the delete above. Had the save been sent, its
        // configure_acquirer body would now be the last one recorded and the check would fail.
        QVERIFY(m_host.requests().last().body.contains("get_acquirers") || !m_host.requests().last().body.contains("configure_acquirer"));
    }

    // The demo host's administration data reads through the same clients.
    void demoHostServesTheAdministration()
    {
        QString errors;
        QTextStream err(&errors);
        // Seeding writes its problems to the stream, so a failure here shows the reason and not
        // just a false result.
        QVERIFY2(testkit::seedDemoData(m_host, testkit::demoDataFolder(), err), qPrintable(errors));
        const pos::ConfigDraft draft = testkit::await(client::loadConfigDraft());
        // Each of the four defaults must be found in the loaded lists, so a demo configuration
        // naming an id that the lists do not have fails here.
        QVERIFY(draft.warehouse() && draft.location() && draft.salesJournal() && draft.coaAccount());
        // This count and the acquirer counts below are tied to the demo data and have to change
        // along with it.
        QCOMPARE(testkit::await(client::loadDashboard()).size(), 3);
        // The demo figures must give an average at all; its value is not checked.
        QVERIFY(testkit::await(client::loadSalesReport(pos::ReportRange::days(QDate(2024, 3, 1), QDate(2024, 3, 1)))).average());
        const client::AcquirerLists lists = testkit::await(client::loadAcquirers());
        QCOMPARE(lists.templates.size(), 3);
        // One of three acquirers is configured, so the demo has both configured and unconfigured
        // ones to show.
        QCOMPARE(lists.configured.size(), 1);
        // "answered" means the demo host replies to the refund itself, so no lookup of the order
        // is needed.
        QCOMPARE(testkit::sendWrite(client::refundWrite(Id::fromJson(Json(1004)))), QStringLiteral("answered"));
    }
};

TARVEL_TEST(PosAdminClientTest)
#include "tst_pos_admin_client.moc"
