// The reports client against the fake host: the five analytics requests of one load, the
// report request's body and answers, and the partner list the report form offers.
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/reports/Analytics.h"
#include "api/reports/FinancialReports.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::js;
using testkit::qb;
using testkit::ScriptedReply;
namespace rep = api::reports;

// Runs the reports client against a fake host that each test scripts before it sends anything.
// Tests fix the answers per path, run the client's coroutine to its end with await, then compare
// both what came back and the exact bytes the host recorded. They share one host and the stored
// session values, so init has to restore both before every test and data row. The tests cover the
// joint load of five analytics reports, the single report request with its answers, and the
// partner list.
class ReportsClientTest : public QObject {
    Q_OBJECT

    testkit::FakeApiHost m_host;

    // Takes the first request recorded on the path, so a test that sends twice to one path has to
    // reset the host in between. With no request, value(0) gives a default-made record, and the
    // comparison fails on its body instead of reading past the end.
    QByteArray bodyOf(const QString &path) { return m_host.requests(path).value(0).body; }

private slots:
    // Qt Test calls this before every test function and once more for every data row. That puts
    // back the org_id and userid which missingSessionKeysAreSentEmpty removes, whatever order the
    // tests run in.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-r"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        QVERIFY(m_host.start());
        // The rows of reportBodyByPeriodAndPartner expect different bodies on one path, and bodyOf
        // reads the first one there, so requests of an earlier row must be gone by now.
        m_host.reset();
    }

    void oneLoadAsksForTheFiveReportsAndKeepsEachAnswerApart()
    {
        // Sales is held back so that it answers after the others. Its figures must still land at
        // index 0, which shows that answers are placed by report and not by arrival.
        m_host.reply(QStringLiteral("/reports/analytics/sales"),
                     ScriptedReply::json(200, js("{'metrics': {'total_sales': 1000}, 'daily_data': []}")).after(150));
        m_host.reply(QStringLiteral("/reports/analytics/stock"), ScriptedReply::json(500, js("{'message': 'Stock figures are being rebuilt'}")));
        m_host.reply(QStringLiteral("/reports/analytics/invoices"), ScriptedReply::json(200, Json::array({1, 2})));
        m_host.reply(QStringLiteral("/reports/analytics/aging"), ScriptedReply::raw(200, "<html/>"));
        m_host.reply(QStringLiteral("/reports/analytics/profit_loss"), ScriptedReply::json(200, js("{'metrics': {}}")));
        // The load itself does not throw when single reports fail: three of the five fail here,
        // and each leaves its slot in replies empty with the reason at the same index in failures.
        const rep::ReportReplies replies = testkit::await(rep::loadAllReports(QStringLiteral("last_90_days")));
        QCOMPARE(json::toNumber(json::at(json::at(*replies.replies[0], "metrics"), "total_sales")), 1000.0);
        QVERIFY(!replies.replies[1]);  // refused
        QVERIFY(!replies.replies[2]);  // a list, not an object
        QVERIFY(!replies.replies[3]);  // not JSON
        QVERIFY(replies.replies[4]);
        // Each failure says why, for the page to show in place of the report.
        QCOMPARE(replies.failures[1], QStringLiteral("Error loading stock analytics: Exception: Stock figures are being rebuilt"));
        // The text is built from the analysis type and the error's own text. For stock that error
        // is the host's message; here the status was 200, so the decoding failure is named.
        QCOMPARE(replies.failures[3], QStringLiteral("Error loading aging analytics: Exception: The reply is not JSON"));
        QVERIFY(replies.failures[0].isEmpty() && replies.failures[4].isEmpty());
        // All five were sent before the slow first one answered.
        QCOMPARE(m_host.requests().size(), 5);
        // Requests are looked up by path, since the order in which they reach the host is not
        // fixed. The five bodies differ only in analysis_type, and the comparison is of bytes, so
        // the key order counts too.
        for (rep::Report report : rep::kReports)
            QCOMPARE(bodyOf(rep::reportPath(report)),
                     qb(qPrintable(QStringLiteral("{'org_id':'9','userid':'4','analysis_type':'%1','range':{'type':'last_90_days'}}")
                                       .arg(QLatin1String(rep::analysisType(report))))));
        // The loop above takes its paths from reportPath itself; this literal pins the spelling
        // with the underscore.
        QCOMPARE(rep::reportPath(rep::Report::ProfitLoss), QStringLiteral("/reports/analytics/profit_loss"));
    }

    // A report's entries that hold no figure or label of their own (every plain value renamed or
    // gone, only nested members left) would be drawn as zeros: they are taken out and counted.
    void entriesWithNothingToDrawAreCounted()
    {
        // Three entries go: the empty one and the one with only lines in daily_data, and the one
        // with only a nested partner in partner_data. The entry with a date and a total stays.
        m_host.reply(QStringLiteral("/reports/analytics/sales"),
                     ScriptedReply::json(200, js("{'metrics': {'total_sales': 10}, 'daily_data': [{'date': '2024-05-01', 'total': 10},"
                                                 " {}, {'lines': [{'total': 4}]}], 'partner_data': [{'partner': {'name': 'Acme'}}]}")));
        // A label alone is enough to keep an entry: month is a plain value, so these four reports
        // count 0 although the entry holds no figure.
        for (rep::Report report : {rep::Report::Stock, rep::Report::Invoices, rep::Report::Aging, rep::Report::ProfitLoss})
            m_host.reply(rep::reportPath(report), ScriptedReply::json(200, js("{'metrics': {}, 'monthly_data': [{'month': 'May'}]}")));
        const rep::ReportReplies replies = testkit::await(rep::loadAllReports(QStringLiteral("this_month")));
        QCOMPARE(replies.unreadable, (std::array<int, 5>{3, 0, 0, 0, 0}));
        QCOMPARE(json::dump(json::at(*replies.replies[0], "daily_data")), qb("[{'date':'2024-05-01','total':10}]"));
        QCOMPARE(json::at(*replies.replies[0], "partner_data").size(), size_t(0));
    }

    void missingSessionKeysAreSentEmpty()
    {
        Preferences::instance().remove(QStringLiteral("org_id"));
        Preferences::instance().remove(QStringLiteral("userid"));
        // The body is built directly, without a request. Absent values leave their keys in place
        // with empty strings; the keys are not dropped and do not become null.
        QCOMPARE(json::dump(rep::analyticsBody(api::Session::current(), rep::Report::Sales, QStringLiteral("this_month"))),
                 qb("{'org_id':'','userid':'','analysis_type':'sales','range':{'type':'this_month'}}"));
    }

    void reportBodyByPeriodAndPartner_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QByteArray>("body");
        // A named period sends only its type. The test picks dates for this row as well, and they
        // must not show up in the body.
        QTest::newRow("seven days, no partner")
            << "7_days" << false
            << qb("{'org_id':'9','userid':'4','report':'partner_ledger','range':{'type':'7_days'},'output':'excel','action':'report'}");
        // A custom period sends from and to with no type beside them. The partner's key comes last
        // and stays a number, 17, and in the row without a partner the key is missing altogether.
        QTest::newRow("custom with a partner")
            << "custom" << true
            << qb("{'org_id':'9','userid':'4','report':'partner_ledger','range':{'from':'2024-03-01','to':'2024-03-31'},"
                  "'output':'excel','action':'report','partner_id':17}");
    }
    void reportBodyByPeriodAndPartner()
    {
        QFETCH(QString, period);
        QFETCH(bool, partner);
        QFETCH(QByteArray, body);
        reports::ReportForm form;
        form.setReportType(QStringLiteral("partner_ledger"));
        form.output = QStringLiteral("excel");
        form.setPeriod(period);
        form.pickStart(QDate(2024, 3, 1));
        form.pickEnd(QDate(2024, 3, 31));
        if (partner)
            form.partnerId = Json(17);  // sent back as it came
        m_host.reply(QStringLiteral("/reports/getpdf"), ScriptedReply::json(200, js("{'url': 'https://files.test/r.pdf'}")));
        const rep::ReportAnswer answer = testkit::await(rep::requestReport(form));
        QCOMPARE(answer.url, std::optional(QStringLiteral("https://files.test/r.pdf")));
        QCOMPARE(bodyOf(QStringLiteral("/reports/getpdf")), body);
    }

    // The outcome column holds both ways a request can end: text starting with "message: " for a
    // returned answer and "Exception: " for a thrown one, so one comparison serves all rows.
    void reportAnswers_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("message only") << ScriptedReply::json(200, js("{'message': 'Queued for e-mail'}")) << "message: Queued for e-mail";
        QTest::newRow("neither") << ScriptedReply::json(200, Json::object()) << "message: Report generated successfully";
        QTest::newRow("400 with error") << ScriptedReply::json(400, js("{'error': 'No journal entries'}"))
                                        << "Exception: No journal entries";
        QTest::newRow("500 without error") << ScriptedReply::json(500, Json::object()) << "Exception: Failed to generate report";
        // The status decides before the body does: the same kind of unreadable page gives the
        // general failure text under 502, but the decoding error under 200 in the next row.
        QTest::newRow("html 502") << ScriptedReply::raw(502, "<h1>Bad gateway</h1>") << "Exception: Failed to generate report";
        QTest::newRow("200 not JSON") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
    }
    void reportAnswers()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, outcome);
        m_host.reply(QStringLiteral("/reports/getpdf"), reply);
        QString got;
        try {
            // A default form will do, because only the handling of the answer is checked here.
            // None of the rows carries a url, so a returned answer must leave it unset and bring a
            // message.
            const rep::ReportAnswer answer = testkit::await(rep::requestReport(reports::ReportForm{}));
            QVERIFY(!answer.url);
            got = QStringLiteral("message: ") + answer.message;
        } catch (const std::exception &e) {
            got = errorText(e);
        }
        QCOMPARE(got, outcome);
    }

    void partnersForTheSearch()
    {
        m_host.reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners': [{'id': 1, 'name': 'A'}]}")));
        QCOMPARE(testkit::await(rep::reportPartners()).size(), 1);
        QCOMPARE(bodyOf(QStringLiteral("/crm/partners")), qb("{'org_id':'9','search_key':'','filter':'all','userid':'4'}"));
        m_host.reset();
        // Without the list, the reply is no empty search.
        m_host.reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, Json::object()));
        QCOMPARE(testkit::failureText(rep::reportPartners()), QStringLiteral("Exception: Unexpected reply from the server"));
        m_host.reset();
        m_host.reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners': []}")));
        QCOMPARE(testkit::await(rep::reportPartners()).size(), 0);
        m_host.reset();
        // One bad entry fails the whole list, even with a readable partner beside it: 5 is no
        // object, so the count in the message is 1.
        m_host.reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners': [{'id': 1, 'name': 'A'}, 5]}")));
        QCOMPARE(testkit::failureText(rep::reportPartners()), QStringLiteral("Exception: 1 of the list's entries could not be read"));
        m_host.reset();
        m_host.reply(QStringLiteral("/crm/partners"), ScriptedReply::json(403, js("{'message': 'No access'}")));
        // The host's own "No access" is not passed on here; a refused partner list gets the
        // client's fixed text, unlike a refused stock report above.
        QCOMPARE(testkit::failureText(rep::reportPartners()), QStringLiteral("Exception: Failed to fetch partners"));
    }
};
TARVEL_TEST(ReportsClientTest)

#include "tst_reports_client.moc"
