// The financial report form against the fake host: the routes' report types, the partner
// section and search, the date checks, the request body, and what each answer shows or opens.
#include "testkit/Wait.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/MessageBar.h"
#include "screens/reports/AnalyticsCards.h"
#include "screens/reports/FinancialReportsPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testkit::js;
using testkit::ScriptedReply;

// Opens a FinancialReportsPage by route in a PageHarness with scripted answers, works its fields
// as a user would, and checks the body sent and what follows. A test first sets the partner and
// report replies it wants, then calls open, which waits for loading to end, and then download,
// which presses the button and hands back the sent JSON. The handlers and the helpers share the
// harness and the reply members, which init sets afresh before every test.
void registerReportsRoutes(RouteTable &table);

namespace {
// Both the handler set in init and the request count in download go by this path; if they
// differed, download would look at requests the handler never answers.
const QString kGetPdf = QStringLiteral("/reports/getpdf");
}

class FinancialReportsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Not owned here: it points at the launcher that installFakeUrlLauncher returns in init.
    testkit::FakeUrlLauncher *m_urls = nullptr;
    // Has to be set before open, because the page asks for the partners while it loads.
    ScriptedReply m_partners;  // what the partner list answers
    ScriptedReply m_report;    // what a report request answers

    // Gives null when the route shows some other kind of page, and then skips the wait, so callers
    // can check the result with QVERIFY.
    FinancialReportsPage *open(const QString &route = QStringLiteral("/accounting/reports"))
    {
        auto *page = qobject_cast<FinancialReportsPage *>(m_harness->open(route));
        // Without this wait a test could read partners() or the last message before the partner
        // answer has arrived.
        if (page)
            testkit::waitFor([page] { return !page->isLoading(); }, "the page never finished loading", 10000);
        return page;
    }
    // The label must match an entry exactly as shown.
    void chooseReport(FinancialReportsPage *page, const QString &label)
    {
        ChoiceBox *box = page->reportBox();
        const int index = box->findText(label);
        box->setCurrentIndex(index);
        // Sent by hand to stand for a user's choice: a QComboBox emits activated for user picks,
        // not for setCurrentIndex.
        emit box->activated(index);
    }
    // Presses Download Report and waits for the answer; the body sent, or nothing.
    std::optional<Json> download(FinancialReportsPage *page)
    {
        // A test may download several times against one host, so the count before the click is
        // what tells a new request from an earlier one.
        const qsizetype before = m_harness->api().requests(kGetPdf).size();
        page->downloadButton()->click();
        testkit::waitFor([page] { return !page->isLoading(); }, "the report request never ended", 10000);
        const QList<testkit::RecordedRequest> sent = m_harness->api().requests(kGetPdf);
        // An unchanged count means the form held the request back, as it does for a custom period
        // without dates. Going on to last() would return an older body, or fail on an empty list.
        if (sent.size() == before)
            return std::nullopt;
        return sent.last().json;
    }

private slots:
    // QTest runs this before each test function and before each data row, so rows do not see one
    // another's replies.
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerReportsRoutes};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        m_urls = &testkit::installFakeUrlLauncher();
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        // The history is static and outlasts the page, so a message from an earlier test could
        // otherwise satisfy lastText.
        MessageBar::clearHistory();
        m_harness->api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'user': {}}")));
        // The two partners differ on purpose: one has a numeric id and a name, the other a text id
        // and a partnername. The page has to list both.
        m_partners = ScriptedReply::json(200, js("{'partners': [{'id': 17, 'name': 'Harbour Cafe'},"
                                                 " {'id': '18', 'partnername': 'Blue Crane Bakery'}]}"));
        m_report = ScriptedReply::json(200, js("{'message': 'Queued'}"));
        // A function rather than a fixed reply, so that a test can still change m_partners after
        // init has run.
        m_harness->api().handle(QStringLiteral("/crm/partners"), [this](const testkit::RecordedRequest &) { return m_partners; });
        m_harness->api().handle(kGetPdf, [this](const testkit::RecordedRequest &) { return m_report; });
    }

    // QTest calls this after a failed test too, so the handlers, which capture this object, go
    // before the members they read.
    void cleanup() { m_harness.reset(); }

    // The shown column is the text in the report box; sent is the value of the body's report key.
    void routesChooseTheFirstReportType_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        QTest::newRow("reports") << "/accounting/reports" << "General Ledger" << "general_ledger";
        QTest::newRow("tax report") << "/accounting/tax-report" << "VAT/TAX Report" << "vat";
        QTest::newRow("sales report") << "/reports/sales-report" << "Income & Expenditure" << "income_expenditure";
    }
    void routesChooseTheFirstReportType()
    {
        QFETCH(QString, route);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        FinancialReportsPage *page = open(route);
        QVERIFY(page);
        QCOMPARE(page->reportBox()->currentText(), shown);
        QVERIFY(!page->partnerSection()->isVisibleTo(page));
        QCOMPARE(page->partners().size(), 2);
        const std::optional<Json> body = download(page);
        QVERIFY(body);
        QCOMPARE(json::str(*body, "report"), sent);
        // No period chip has been pressed, so this is the period the form starts with.
        QCOMPARE(json::str(json::at(*body, "range"), "type"), QStringLiteral("this_year"));
        QVERIFY(!body->contains("partner_id"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Queued"));
    }

    void aChosenPartnerGoesWithAReportTypeChange()
    {
        FinancialReportsPage *page = open();
        chooseReport(page, QStringLiteral("Partner Ledger"));
        QVERIFY(page->partnerSection()->isVisibleTo(page));
        QLineEdit *search = page->partnerSearch();
        search->setFocus();
        // Capitals from the middle of the name: a search that minded case or matched only the
        // beginning would find no row.
        QTest::keyClicks(search, QStringLiteral("CRANE"));
        QCOMPARE(page->partnerCompleter()->completionModel()->rowCount(), 1);
        QCOMPARE(page->partnerCompleter()->completionModel()->index(0, 0).data().toString(), QStringLiteral("Blue Crane Bakery"));
        // Stands for a click in the completer's popup; the index comes from completionModel, the
        // model that signal refers to.
        emit page->partnerCompleter()->activated(page->partnerCompleter()->completionModel()->index(0, 0));
        QCOMPARE(search->text(), QStringLiteral("Blue Crane Bakery"));
        std::optional<Json> body = download(page);
        QCOMPARE(json::at(*body, "partner_id"), Json("18"));  // as the partner list gave it

        // Going to another type and back must forget the partner, so the second Partner Ledger
        // request carries no partner_id although one was chosen before.
        chooseReport(page, QStringLiteral("Balance Sheet"));
        QVERIFY(!page->partnerSection()->isVisibleTo(page));
        chooseReport(page, QStringLiteral("Partner Ledger"));
        body = download(page);
        QCOMPARE(json::str(*body, "report"), QStringLiteral("partner_ledger"));
        QVERIFY(!body->contains("partner_id"));
    }

    void customPeriodNeedsBothDates()
    {
        FinancialReportsPage *page = open();
        page->periodChips()->chip(QStringLiteral("Custom"))->click();
        QVERIFY(page->fromField()->isVisibleTo(page));
        // No request goes out, and both fields get their error at once rather than the first one
        // alone.
        QVERIFY(!download(page));
        QCOMPARE(page->fromError()->text(), QStringLiteral("Select start date"));
        QCOMPARE(page->toError()->text(), QStringLiteral("Select end date"));

        // The dates come from the picker; the start picked after the end moves the end too.
        const QDate day = QDate::currentDate().addDays(-3);
        // False asks for the end date: the picked day turns up in toField.
        page->_pickDate(false);
        DatePickerDialog *picker = testkit::openDialog<DatePickerDialog>();
        picker->calendar()->setSelectedDate(day.addDays(-1));
        picker->accept();
        // Retries while the event loop runs, since the field may be filled after accept returns.
        QTRY_COMPARE(page->toField()->text(), day.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
        QTest::mouseClick(page->fromField(), Qt::LeftButton);
        picker = testkit::openDialog<DatePickerDialog>();
        // With no start chosen yet, its picker opens 30 days back, even though an end date is
        // already set.
        QCOMPARE(picker->calendar()->selectedDate(), QDate::currentDate().addDays(-30));
        // The end stands at four days ago and this start is three days ago, so the end has to move
        // forward by one day.
        picker->calendar()->setSelectedDate(day);
        picker->accept();
        QTRY_COMPARE(page->fromField()->text(), day.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(page->toField()->text(), page->fromField()->text());
        const std::optional<Json> body = download(page);
        QVERIFY(body);
        // Comparing the whole text also shows that a custom range carries no type key beside from
        // and to.
        QCOMPARE(json::dump(json::at(*body, "range")),
                 QByteArray("{\"from\":\"") + day.toString(Qt::ISODate).toLatin1() + "\",\"to\":\"" + day.toString(Qt::ISODate).toLatin1()
                     + "\"}");
        QVERIFY(!page->fromError()->isVisibleTo(page));

        // Another period drops the dates.
        page->periodChips()->chip(QStringLiteral("Last 7 Days"))->click();
        QVERIFY(!page->fromField()->isVisibleTo(page));
        QCOMPARE(json::dump(json::at(*download(page), "range")), QByteArray("{\"type\":\"7_days\"}"));
        page->periodChips()->chip(QStringLiteral("Custom"))->click();
        QCOMPARE(page->fromField()->text(), QString());
    }

    // An empty message means nothing was shown, and an empty opened means no link was launched.
    void answersShowOrOpen_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        QTest::newRow("web link") << ScriptedReply::json(200, js("{'url': 'https://files.test/ledger.pdf'}")) << ""
                                  << "https://files.test/ledger.pdf";
        // The host answers 200 with a url, yet the page launches nothing and reports an error
        // instead.
        QTest::newRow("file link refused") << ScriptedReply::json(200, js("{'url': 'file:///etc/passwd'}"))
                                           << "Error generating report: Exception: Could not launch report URL" << "";
        QTest::newRow("no url, no message") << ScriptedReply::json(200, Json::object()) << "Report generated successfully" << "";
        QTest::newRow("refused with error") << ScriptedReply::json(400, js("{'error': 'No entries in period'}"))
                                            << "Error generating report: Exception: No entries in period" << "";
        // With no error text in the reply, a fixed sentence takes its place.
        QTest::newRow("refused without error") << ScriptedReply::json(500, Json::object())
                                               << "Error generating report: Exception: Failed to generate report" << "";
    }
    void answersShowOrOpen()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        m_report = reply;
        FinancialReportsPage *page = open();
        // Cleared after loading, so that the empty message expected for the web link row speaks
        // for the download alone.
        MessageBar::clearHistory();
        QVERIFY(download(page));
        QCOMPARE(MessageBar::lastText(), message);
        // first() may not be called on an empty list, hence the check for rows that open nothing.
        QCOMPARE(m_urls->opened.isEmpty() ? QString() : m_urls->opened.first().toString(), opened);
        QCOMPARE(page->reportBox()->currentText(), QStringLiteral("General Ledger"));  // the form keeps its choices
    }

    void aFailedPartnerLoadStillOffersTheForm()
    {
        m_partners = ScriptedReply::json(500, Json::object());
        FinancialReportsPage *page = open();
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Error initializing data: Exception: Error fetching partners: Exception: Failed to fetch partners"));
        QVERIFY(page->partners().isEmpty());
        chooseReport(page, QStringLiteral("Customer Outstanding Statement"));
        // The report can still be asked for with no partner to choose from; the body then leaves
        // partner_id out.
        const std::optional<Json> body = download(page);
        QVERIFY(body && !body->contains("partner_id"));
    }
};
TARVEL_TEST(FinancialReportsPageTest)

#include "tst_financial_reports_page.moc"
