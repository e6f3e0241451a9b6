// The point of sale's dashboard, orders, sales report and card acquirers as a manager uses them,
// against the fake host answering in its own reply shapes.
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "api/WriteCatalog.h"
#include "app/Navigator.h"
#include "core/WriteOutcome.h"
#include "core/Preferences.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/admin/PaymentAcquirersScreen.h"
#include "screens/pos/admin/PosDashboardScreen.h"
#include "screens/pos/admin/PosOrdersScreen.h"
#include "screens/pos/admin/PosReportsScreen.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Runs the dashboard, orders, reports and acquirer screens against a scripted host and checks both
// what they show and what they send. init() builds a new harness for each test and installs
// handlers that read the class's reply members when a request arrives, so a test changes the
// host's answer by assigning a member before the next load. A page is opened by route or pushed
// directly, settle() lets its requests finish, and the recorded requests are then counted, because
// several tests turn on a request not being sent again.
void registerPosRoutes(RouteTable &table);

using testkit::ScriptedReply;
using testkit::js;

namespace {
const QString kDashboard = QStringLiteral("/pointofsale/dashboard");
const QString kOrders = QStringLiteral("/pointofsale/order");
const QString kRefund = QStringLiteral("/pointofsale/refund");
const QString kReport = QStringLiteral("/pointofsale/report");
const QString kRoot = QStringLiteral("/pointofsale");

// The cards are rows of a model and not widgets, so what they say is read from the accessible
// text. An invalid index gives an empty string.
QString cardText(QListView *view, int row) { return view->model()->index(row, 0).data(Qt::AccessibleTextRole).toString(); }

// The text must match exactly; nullptr when no button of the dialog has it.
QPushButton *dialogButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}
} // namespace

class PosAdminPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // The replies from here down to m_acquirersRefused are what the host answers at present. The
    // handlers capture this and not a copy, so an assignment takes effect with the next request.
    // init() sets them anew.
    ScriptedReply m_refund = ScriptedReply::json(200, js("{}"));
    ScriptedReply m_dashboard = ScriptedReply::json(200, js("{}"));
    ScriptedReply m_report = ScriptedReply::json(200, js("{}"));
    // Just the body: the orders handler wraps it in a 200, so a test that wants the list to fail
    // has to install another handler.
    Json m_orders;
    ScriptedReply m_configure = ScriptedReply::json(200, js("{}"));
    Json m_configured;
    // While true, get_acquirers fails with a 503 and the templates still load, which separates a
    // list that could not be read from one that is empty.
    bool m_acquirersRefused = false;

    // Opens the route and lets its requests finish, so callers can check the page at once. The
    // result is nullptr when the route leads to another type of page.
    template <typename T>
    T *openPage(const QString &route)
    {
        auto *page = qobject_cast<T *>(m_harness->open(route));
        m_harness->settle();
        return page;
    }

    // The acquirer requests share one path and differ in the "type" of their body, so counting by
    // path would mix reads, saves and deletions.
    QList<testkit::RecordedRequest> sent(const std::string &type)
    {
        QList<testkit::RecordedRequest> found;
        for (const auto &r : m_harness->api().requests(kRoot))
            if (r.bodyText("type") == type)
                found << r;
        return found;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerPosRoutes};
        // The dashboard leads to these two routes. The tests need to see it arrive there, not what
        // those pages do.
        options.standIns = {QStringLiteral("/pos/session"), QStringLiteral("/pos/config")};
        // The old harness takes its stand-ins with it: it goes before the new one adds them.
        m_harness.reset();
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        // Set before a page is opened, since the requests carry the organisation: as the text "17"
        // for the dashboard, as the number 17 when an acquirer is saved.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("17"));
        Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        m_harness->api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'user':{'id':1,'org_id':17},'organisation':{'id':17,'currency_format':'R {0.00}'}}")));
        // Ids, totals and counts come as text in one session and as numbers in the other, and the
        // second lacks several fields, so the cards show both the conversions and the fallbacks.
        m_dashboard = ScriptedReply::json(200, js(
            "{'sessions':[{'id':'12','pos_id':'POS-1','userid':3,'pos_status':'open','total_sales':'1845.5','order_count':'7'},"
            "{'id':11,'pos_status':'closed','order_count':7.5}]}"));
        m_harness->api().handle(kDashboard, [this](const testkit::RecordedRequest &) { return m_dashboard; });
        m_report = ScriptedReply::json(200, js("{'total_sales':1500,'total_orders':4}"));
        m_harness->api().handle(kReport, [this](const testkit::RecordedRequest &) { return m_report; });
        // Three orders, each with less to go on: a full draft, a completed one whose total is not
        // a number, and one with nothing but its id.
        m_orders = js("{'orders':[{'id':812,'pos_status':'draft','created_at':'2024-03-05T14:07:00','total':'12.5',"
                      "'line_items':[{'description':'Tea','quantity':2,'price':'6.25','total':12.5}]},"
                      "{'id':'813','pos_status':'completed','total':'x'},{'id':814}]}");
        m_refund = ScriptedReply::json(200, js("{}"));
        m_harness->api().handle(kOrders, [this](const testkit::RecordedRequest &) { return ScriptedReply::json(200, m_orders); });
        m_harness->api().handle(kRefund, [this](const testkit::RecordedRequest &) { return m_refund; });
        m_configure = ScriptedReply::json(200, js("{}"));
        m_configured = js("{'acquirers':[{'name':'yoco','config':{'terminal_id':'T-1'}}]}");
        m_acquirersRefused = false;
        // The refusal is checked before the configured list, so it wins over m_configured. What is
        // neither of the two reads, a save or a deletion, gets m_configure.
        m_harness->api().handle(kRoot, [this](const testkit::RecordedRequest &r) {
            const std::string type = r.bodyText("type");
            if (m_acquirersRefused && type == "get_acquirers")
                return ScriptedReply::json(503, js("{'message':'Payments are being updated'}"));
            if (type == "get_acquirer_templates")
                return ScriptedReply::json(200, js(
                    "{'templates':[{'name':'yoco','displayName':'Yoco','description':'Card machines',"
                    "'fields':[{'key':'api_key','label':'API Key','type':'password'},{'key':'terminal_id','label':'Terminal ID'}]},"
                    "{'name':'flag','display_name':'Flag only','fields':[{'key':'live','label':'Live','type':'boolean'}]}]}"));
            if (type == "get_acquirers")
                return ScriptedReply::json(200, m_configured);
            return m_configure;
        });
        // A page beneath the tested one, so that popping has somewhere to go and the route count
        // starts from a known number.
        m_harness->navigator().push(new QWidget, QStringLiteral("/home"));
    }

    void dashboardRefreshesTheSessionThenLists()
    {
        auto *screen = openPage<PosDashboardScreen>(QStringLiteral("/pos/dashboard"));
        QVERIFY(screen);
        const QList<testkit::RecordedRequest> all = m_harness->api().requests();
        // One request refreshes the signed-in user and organisation, the next reads the dashboard.
        // Their order is checked too, as the title of the test asks.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].path, QStringLiteral("/users/link/"));
        QCOMPARE(all[1].body, QByteArray(R"({"action":"dashboard","org_id":"17"})"));
        auto *view = screen->findChild<QListView *>(QStringLiteral("sessionCards"));
        // The text '1845.5' is read as an amount and written in the currency format, and the text
        // '7' is read as the count 7.
        QCOMPARE(cardText(view, 0), QStringLiteral("POS-1, User: 3, Orders: 7, R 1,845.50, OPEN"));
        // Without a pos_id the card says "Unknown", and without a userid the place after "User:"
        // stays empty. 7.5 is not a whole number of orders, so the count falls back to 0 and is
        // not rounded.
        QCOMPARE(cardText(view, 1), QStringLiteral("Unknown, User: , Orders: 0, R 0.00, CLOSED"));

        // An open session sells; a closed one does nothing.
        screen->openSession(screen->sessions().at(1));
        // Two routes are the home page and the dashboard: the closed session pushed nothing.
        QCOMPARE(m_harness->navigator().routeNames().size(), 2);
        screen->openSession(screen->sessions().at(0));
        QCOMPARE(m_harness->navigator().currentRouteName(), QStringLiteral("/pos/session"));
        // The id came as the text '12', and the session route gets it as an argument that reads as
        // the number 12.
        QCOMPARE(m_harness->navigator().currentArgument().toLongLong(), 12);
    }

    // Back from orders or reports: nothing is read again; back from sessions or the
    // configuration: the dashboard reloads.
    void reloadsOnlyAfterSessionsOrConfiguration_data()
    {
        QTest::addColumn<QString>("control");
        // Counts the dashboard's reads over the whole trip: 1 is the load at opening, 2 adds the
        // reload on the way back.
        QTest::addColumn<int>("loads");
        QTest::newRow("orders") << "menuOrders" << 1;
        QTest::newRow("reports") << "quickReports" << 1;
        QTest::newRow("sessions") << "menuSessions" << 2;
        QTest::newRow("new session") << "quickNewSession" << 2;
        QTest::newRow("configuration") << "menuConfiguration" << 2;
    }
    void reloadsOnlyAfterSessionsOrConfiguration()
    {
        QFETCH(QString, control);
        QFETCH(int, loads);
        auto *screen = openPage<PosDashboardScreen>(QStringLiteral("/pos/dashboard"));
        // The name may belong to a ClickableFrame or to a push button. The frame is tried first
        // and its signal emitted directly; otherwise the button is clicked.
        if (auto *entry = screen->findChild<ClickableFrame *>(control))
            emit entry->activated();
        else
            QTest::mouseClick(screen->findChild<QPushButton *>(control), Qt::LeftButton);
        m_harness->settle();
        // Had the control led nowhere, the pop below would remove the dashboard itself, and the
        // rows that expect a single load would pass without having tested the return.
        QVERIFY2(m_harness->currentPage() != screen, qPrintable(m_harness->navigator().routeNames().join(',')));
        m_harness->navigator().pop();
        m_harness->settle();
        QCOMPARE(m_harness->api().requests(kDashboard).size(), loads);
    }

    // No sessions says so; a list that could not be read says why, with "Retry", and never
    // "No active POS sessions". Sessions once listed stay when a reload fails, and the bar says so.
    void dashboardWithoutSessionsOrRefused()
    {
        // An empty list is a good reply, so the screen may say that there are no sessions.
        m_dashboard = ScriptedReply::json(200, js("{'sessions':[]}"));
        auto *screen = openPage<PosDashboardScreen>(QStringLiteral("/pos/dashboard"));
        auto *none = screen->findChild<QWidget *>(QStringLiteral("noSessions"));
        QVERIFY(none->isVisibleTo(screen));
        // No session has been listed so far, so there is nothing worth keeping: the error takes
        // the place of the empty notice, with the host's own message in it.
        m_dashboard = ScriptedReply::json(500, js("{'message':'Server down'}"));
        screen->reload();
        m_harness->settle();
        QVERIFY(!none->isVisibleTo(screen));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("loadError"))->text(),
                 QStringLiteral("Error loading dashboard: Exception: Server down"));
        m_dashboard = ScriptedReply::json(200, js("{'sessions':[{'id':'12','pos_id':'POS-1','userid':3,'pos_status':'open'}]}"));
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
        m_harness->settle();
        QVERIFY(screen->findChild<QListView *>(QStringLiteral("sessionCards"))->isVisibleTo(screen));
        // Cleared here so that the history below holds what the last reload said and nothing from
        // the failure before it.
        MessageBar::clearHistory();
        // A 200 whose body is not JSON counts as a failure like the 500 above. This time there are
        // cards to keep, so the error goes to the bar, once, and the list stays.
        m_dashboard = ScriptedReply::raw(200, "<html>");
        screen->reload();
        m_harness->settle();
        QVERIFY(screen->findChild<QListView *>(QStringLiteral("sessionCards"))->isVisibleTo(screen));
        QCOMPARE(MessageBar::kindHistory(), QList<MessageBar::Kind>{MessageBar::Kind::Error});
        QVERIFY(MessageBar::lastText().startsWith(QStringLiteral("Error loading dashboard: ")));
    }

    void ordersListAndOpenCard()
    {
        auto *screen = openPage<PosOrdersScreen>(QStringLiteral("/pos/orders"));
        auto *view = screen->findChild<QListView *>(QStringLiteral("orderCards"));
        QCOMPARE(cardText(view, 0), QStringLiteral("Order #812, Status: DRAFT, Mar 5, 2024 14:07, R 12.50"));
        // A total that is not a number becomes zero in the currency format, while the order
        // without a total gets a bare 0.00 in the next check. A missing date leaves its place
        // between the commas empty.
        QCOMPARE(cardText(view, 1), QStringLiteral("Order #813, Status: COMPLETED, , R 0.00"));
        QCOMPARE(cardText(view, 2), QStringLiteral("Order #814, Status: UNKNOWN, , 0.00"));  // no total at all
        auto *details = screen->findChild<QWidget *>(QStringLiteral("orderDetails"));
        QVERIFY(!details->isVisibleTo(screen));
        // A card has no widget to click, so the press goes to the viewport at the middle of the
        // row's rectangle.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        QVERIFY(details->isVisibleTo(screen));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("orderItems"))->text(), QStringLiteral("Items: 1"));
        // These figures are not worked out from the lines: 2 at 6.25 make 12.50, yet the subtotal
        // stays 0.00 because the reply has none.
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("orderTotals"))->text(),
                 QStringLiteral("Subtotal: 0.00\nTax: 0.00\nDiscount: 0.00"));  // none sent
        auto *refund = screen->findChild<QPushButton *>(QStringLiteral("refundOrder"));
        QVERIFY(refund->isVisibleTo(screen));
        // Of the three orders the draft alone offers a refund. Selecting the completed one and
        // then the one without a status hides the button again.
        view->setCurrentIndex(view->model()->index(1, 0));
        QVERIFY(!refund->isVisibleTo(screen));
        view->setCurrentIndex(view->model()->index(2, 0));
        QVERIFY(!refund->isVisibleTo(screen));

        m_orders = js("{'orders':[]}");
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("refreshOrders")), Qt::LeftButton);
        m_harness->settle();
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("noOrders"))->isVisibleTo(screen));
    }

    // Orders the host would not list are an error with "Retry", never "No orders found".
    void ordersThatCouldNotBeReadSayWhy()
    {
        // The handler is replaced because the usual one answers 200 whatever m_orders holds.
        m_harness->api().handle(kOrders, [](const testkit::RecordedRequest &) { return ScriptedReply::raw(500, "<h1>Error</h1>"); });
        auto *screen = openPage<PosOrdersScreen>(QStringLiteral("/pos/orders"));
        QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("noOrders"))->isVisibleTo(screen));
        // An HTML body has no message from the host to pass on, so the text says what was wrong
        // with the reply itself.
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("loadError"))->text(),
                 QStringLiteral("Error: Exception: The reply is not JSON"));
        // The usual handler goes back in before "Retry" is pressed; the retry is a new request and
        // meets whichever handler is there by then.
        m_harness->api().handle(kOrders, [this](const testkit::RecordedRequest &) { return ScriptedReply::json(200, m_orders); });
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
        m_harness->settle();
        QCOMPARE(screen->orderCount(), 3);
        QVERIFY(screen->findChild<QListView *>(QStringLiteral("orderCards"))->isVisibleTo(screen));
    }

    void refundAsksThenSendsOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("refunds");
        // Counts the reads of the list including the one at opening, so 1 means that the refund
        // led to no further read and 2 that the list was read again after it.
        QTest::addColumn<int>("lists");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancel") << "Cancel" << ScriptedReply::json(200, js("{}")) << 0 << 1 << "";
        QTest::newRow("refunded") << "Refund" << ScriptedReply::json(200, js("{}")) << 1 << 2 << "Refund processed successfully";
        // A 400 is a clear refusal, so there is nothing to look up and the list is not read again.
        // The empty body gives no reason, which brings out the screen's own text.
        QTest::newRow("refused") << "Refund" << ScriptedReply::json(400, js("{}")) << 1 << 1
                                 << "Error: Exception: Failed to process refund";
        // Unanswered: the order is read again, still a draft, and the manager is told so.
        QTest::newRow("dropped") << "Refund" << ScriptedReply::dropped() << 1 << 2 << outcome::notDoneText();
    }
    void refundAsksThenSendsOnce()
    {
        QFETCH(QString, answer);
        QFETCH(ScriptedReply, reply);
        QFETCH(int, refunds);
        QFETCH(int, lists);
        QFETCH(QString, message);
        m_refund = reply;
        auto *screen = openPage<PosOrdersScreen>(QStringLiteral("/pos/orders"));
        // The refund button is among the details, which are opened here without clicking a card.
        // The question below then confirms that order 812 is the one meant.
        screen->setExpanded(true);
        // Emptied before the press so that the cancelled row can prove that nothing was said at
        // all.
        MessageBar::clearHistory();
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("refundOrder")), Qt::LeftButton);
        auto *box = testkit::openDialog<QMessageBox>();
        QCOMPARE(box->text(), QStringLiteral("Refund order #812?"));
        QVERIFY(testkit::pressButton(box, answer));
        m_harness->settle();
        QCOMPARE(m_harness->api().requests(kRefund).size(), refunds);
        // The cancelled row sent nothing, and first() needs a list that is not empty.
        if (refunds)
            QCOMPARE(m_harness->api().requests(kRefund).first().body, QByteArray(R"({"action":"refund","order_id":"812","org_id":"17"})"));
        QCOMPARE(m_harness->api().requests(kOrders).size(), lists);
        // The message is compared by its beginning, so a longer text on the bar still passes; the
        // cancelled row must leave the history empty.
        if (message.isEmpty())
            QVERIFY(MessageBar::history().isEmpty());
        else
            QVERIFY2(MessageBar::lastText().startsWith(message), qPrintable(MessageBar::lastText()));
    }

    // A refund whose look could not be made, across a restart, of an order the list now shows
    // refunded: the list settles it by its look, never leaving it standing with nothing to show it.
    void aRefundTheListShowsDoneIsSettled()
    {
        // With the reply dropped, the client cannot tell whether the host made the refund.
        m_refund = ScriptedReply::dropped();
        m_harness->api().setKeepAlive(true);
        auto *screen = openPage<PosOrdersScreen>(QStringLiteral("/pos/orders"));
        screen->setExpanded(true);
        // The orders read after it went out fail: its outcome is not known.
        m_harness->api().handle(kOrders, [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, js("{}")); });
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("refundOrder")), Qt::LeftButton);
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Refund")));
        // The request has to be out before settling, so that what settle() waits for is the look
        // at the orders that follows it.
        QTRY_COMPARE(m_harness->api().requests(kRefund).size(), 1);
        m_harness->settle();
        // Neither the refund nor the read after it gave an answer, so the write stays on record as
        // unresolved, under a key made from the order's id.
        QVERIFY(CheckedWrites::isUnresolved(api::declared::refundOrder, QStringLiteral("order:812")));

        // The program starts again; the host shows the order refunded, and it is not the one shown.
        api::PendingWrites::instance().reload();
        // Order 812 now comes second, behind another one, so the settling cannot lean on the order
        // that happens to be first.
        m_orders = js("{'orders':[{'id':'813','pos_status':'completed','total':'x'},{'id':812,'pos_status':'refunded','total':'12.5'}]}");
        m_harness->api().handle(kOrders, [this](const testkit::RecordedRequest &) { return ScriptedReply::json(200, m_orders); });
        openPage<PosOrdersScreen>(QStringLiteral("/pos/orders"));
        // Loading the list is enough to settle the write: nobody selects the order or presses a
        // button. It is polled for, as it need not be done the moment the page has opened.
        QTRY_VERIFY(!CheckedWrites::isUnresolved(api::declared::refundOrder, QStringLiteral("order:812")));
        m_harness->api().setKeepAlive(false);
        // Still the one request from the beginning: the refund was settled by reading and not by
        // sending it a second time.
        QCOMPARE(m_harness->api().requests(kRefund).size(), 1);
    }

    void aSecondRefundPressSendsNothing()
    {
        // The reply is held back, so the first refund is still under way during the checks below.
        m_refund = ScriptedReply::held();
        auto *screen = openPage<PosOrdersScreen>(QStringLiteral("/pos/orders"));
        screen->refund(Id::fromJson(Json(812)));
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Refund")));
        // The second press has to come after the request is out, otherwise the test would not be
        // about a refund in progress.
        QVERIFY(m_harness->api().waitForRequest(kRefund));
        screen->setExpanded(true);
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("refundOrder"))->isEnabled());
        // Called directly, since a click on the disabled button would do nothing and would leave
        // refund() itself untested.
        screen->refund(Id::fromJson(Json(812)));
        QTest::qWait(50);
        // The second call may or may not ask again. If it does, the question is confirmed here, so
        // the count of one holds in both cases.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                testkit::pressButton(box, QStringLiteral("Refund"));
        QTest::qWait(100);
        QCOMPARE(m_harness->api().requests(kRefund).size(), 1);
    }

    void reportOverWholeDays()
    {
        auto *screen = openPage<PosReportsScreen>(QStringLiteral("/pos/reports"));
        // Opening the page asks the host for nothing and shows no summary; the first report waits
        // for the button.
        QVERIFY(m_harness->api().requests(kReport).isEmpty());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("salesSummary"))->isVisibleTo(screen));
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("generateReport")), Qt::LeftButton);
        m_harness->settle();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Without a choice of days the report covers today, from its first to its last
        // millisecond, written without a time zone.
        QCOMPARE(json::str(*m_harness->api().requests(kReport).first().json, "start_date"), today + QStringLiteral("T00:00:00.000"));
        QCOMPARE(json::str(*m_harness->api().requests(kReport).first().json, "end_date"), today + QStringLiteral("T23:59:59.999"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("totalSales"))->text(), QStringLiteral("R 1,500.00"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("totalOrders"))->text(), QStringLiteral("4"));
        // The average is worked out on the screen, as the reply has no such figure: 1500 over 4
        // orders is 375.
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("averageOrder"))->text(), QStringLiteral("R 375.00"));

        // Picking days asks nothing of the host; the next report covers them.
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("dateRange")), Qt::LeftButton);
        auto *picker = testkit::openDialog<DateRangePickerDialog>();
        picker->startCalendar()->setSelectedDate(QDate(2024, 3, 1));
        picker->endCalendar()->setSelectedDate(QDate(2024, 3, 31));
        picker->accept();
        m_harness->settle();
        // Still the request of the first report: accepting the picker changed the range and its
        // label, nothing more.
        QCOMPARE(m_harness->api().requests(kReport).size(), 1);
        QCOMPARE(screen->range().start, QDate(2024, 3, 1));
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("dateRange"))->text().startsWith(QStringLiteral("Mar 1, 2024 - Mar 31, 2024")));

        // This reply leaves out the number of orders. It shows as 0, and the average is hidden
        // because 20 over 0 orders has no value.
        m_report = ScriptedReply::json(200, js("{'total_sales':'20'}"));
        screen->generate();
        m_harness->settle();
        // The last day counts in full. Ending at its midnight would leave out the sales of 31
        // March.
        QCOMPARE(json::str(*m_harness->api().requests(kReport).last().json, "end_date"), QStringLiteral("2024-03-31T23:59:59.999"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("totalOrders"))->text(), QStringLiteral("0"));
        QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("averageOrder"))->isVisibleTo(screen));
    }

    // A refused or unreadable report is told with Retry, in place of the figures of the last
    // report (which were for another range) and never as zero sales.
    void aFailedReportIsToldWithRetry_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("told");
        QTest::newRow("500") << ScriptedReply::json(500, js("{'message':'Report service down'}")) << "Report service down";
        QTest::newRow("html 500") << ScriptedReply::raw(500, "<h1>down</h1>") << "The reply is not JSON";
        // This reply is a 200 with valid JSON, so neither the status nor the parser objects. It
        // has to be noticed by its missing figures, or it would show as zero sales.
        QTest::newRow("no figures") << ScriptedReply::json(200, js("{}")) << "The report's figures could not be read";
    }
    void aFailedReportIsToldWithRetry()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, told);
        MessageBar::clearHistory();
        auto *screen = openPage<PosReportsScreen>(QStringLiteral("/pos/reports"));
        QVERIFY(screen);
        auto *generate = screen->findChild<QPushButton *>(QStringLiteral("generateReport"));
        // The first report succeeds with the figures from init(), so the failure that follows has
        // something on the screen to take away.
        QTest::mouseClick(generate, Qt::LeftButton);
        m_harness->settle();
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("salesSummary"))->isVisibleTo(screen));

        m_report = reply;
        QTest::mouseClick(generate, Qt::LeftButton);
        m_harness->settle();
        auto *failed = screen->findChild<LoadFailedView *>(QStringLiteral("reportFailed"));
        QVERIFY(failed->isVisibleTo(screen));
        // Compared by part of the text, since the view may add its own words around the reason.
        QVERIFY2(failed->errorText().contains(told), qPrintable(failed->errorText()));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("salesSummary"))->isVisibleTo(screen));
        QVERIFY(MessageBar::kindHistory().contains(MessageBar::Kind::Error));

        // The figures differ from those of the first report, so seeing R 99.50 proves that they
        // come from the retry and are not the old ones shown again.
        m_report = ScriptedReply::json(200, js("{'total_sales':99.5,'total_orders':1}"));
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        m_harness->settle();
        QVERIFY(!failed->isVisibleTo(screen));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("totalSales"))->text(), QStringLiteral("R 99.50"));
    }

    void aSecondGeneratePressSendsNothing()
    {
        // Held back so that the report is still being read when the second request for it is made.
        m_report = ScriptedReply::held();
        auto *screen = openPage<PosReportsScreen>(QStringLiteral("/pos/reports"));
        auto *generate = screen->findChild<QPushButton *>(QStringLiteral("generateReport"));
        QTest::mouseClick(generate, Qt::LeftButton);
        QVERIFY(m_harness->api().waitForRequest(kReport));
        QVERIFY(!generate->isEnabled());
        // Goes around the disabled button, so that generate() itself has to turn the second call
        // away.
        screen->generate();
        // There is no event to wait for when nothing should happen, so a second request gets a
        // little time in which it would show up.
        QTest::qWait(100);
        QCOMPARE(m_harness->api().requests(kReport).size(), 1);
    }

    void acquirerFormChecksThenSaves()
    {
        // Built and pushed here instead of being opened by its route, so the test holds the screen
        // by its own type without a cast.
        auto *screen = new PaymentAcquirersScreen;
        m_harness->push(screen);
        m_harness->settle();
        auto *view = screen->findChild<QListView *>(QStringLiteral("acquirerCards"));
        // The templates make the cards and the configured list marks them by name, so the first
        // says "Configured" and the second does not. One template writes its title as displayName
        // and the other as display_name; both are read.
        QCOMPARE(cardText(view, 0), QStringLiteral("Yoco, Card machines, Configured"));
        QCOMPARE(cardText(view, 1), QStringLiteral("Flag only, "));
        // findChild gives one button of this name, here the one for the first acquirer. It says
        // "Edit" because that acquirer is configured already.
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("configureAcquirer"))->text(), QStringLiteral("Edit"));

        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("configureAcquirer")), Qt::LeftButton);
        auto *form = testkit::openDialog<AcquirerConfigDialog>();
        QCOMPARE(form->windowTitle(), QStringLiteral("Configure Yoco"));
        // One line edit for each field of the template, in the template's order, so index 0 is the
        // key and index 1 the terminal.
        const QList<QLineEdit *> fields = form->findChildren<QLineEdit *>();
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[0]->echoMode(), QLineEdit::Password);
        QCOMPARE(fields[1]->text(), QStringLiteral("T-1"));  // as the host keeps it
        // The stored configuration has a terminal and no key, so the key field is empty and the
        // form has to stop this save before a request is made.
        dialogButton(form, QStringLiteral("Save"))->click();
        m_harness->settle();
        QVERIFY(form->findChild<QLabel *>() != nullptr);
        bool said = false;
        // The complaint is looked for by its text among the visible labels. It uses the field's
        // label in lower case: "API Key" becomes "api key".
        for (QLabel *label : form->findChildren<QLabel *>())
            said = said || (label->isVisibleTo(form) && label->text() == QLatin1String("Please enter api key"));
        QVERIFY(said);
        QVERIFY(sent("configure_acquirer").isEmpty());

        // A refused save keeps the form open with what was typed.
        m_configure = ScriptedReply::json(500, js("{}"));
        QTest::keyClicks(fields[0], QStringLiteral("sk_live_1"));
        dialogButton(form, QStringLiteral("Save"))->click();
        m_harness->settle();
        QVERIFY(form->isVisible());
        QCOMPARE(fields[0]->text(), QStringLiteral("sk_live_1"));
        // Its reason once, on the error bar.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Failed to save configuration"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);

        // The same open form is saved again without typing anything, which works only if the
        // refused save left its contents alone.
        m_configure = ScriptedReply::json(200, js("{}"));
        dialogButton(form, QStringLiteral("Save"))->click();
        m_harness->settle();
        // The refused save and the accepted one. The attempt stopped by the form's own check is
        // not among them.
        QCOMPARE(sent("configure_acquirer").size(), 2);
        // Compared byte by byte, so the order of the keys and the number 17 count as well. The
        // configuration holds the typed key together with the terminal nobody touched.
        QCOMPARE(sent("configure_acquirer").last().body,
                 QByteArray(R"({"action":"payment","type":"configure_acquirer","orgid":17,"acquirer_name":"yoco",)"
                            R"("config":{"api_key":"sk_live_1","terminal_id":"T-1"}})"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("yoco configuration saved"));
        // Read once at opening and once after the accepted save; the refused save did not lead to
        // a read.
        QCOMPARE(sent("get_acquirers").size(), 2);
    }

    // A configured list that could not be read never shows every acquirer as unconfigured: the
    // load's error and "Retry"; once read, a reload that fails keeps the cards and says so.
    void acquirersThatCouldNotBeReadSaySo()
    {
        // Set before the screen is pushed, so that its very first read is refused.
        m_acquirersRefused = true;
        auto *screen = new PaymentAcquirersScreen;
        m_harness->push(screen);
        m_harness->settle();
        auto *error = screen->findChild<QLabel *>(QStringLiteral("loadError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Error loading payment acquirers: Exception: Payments are being updated"));
        // The templates did load, yet no card may appear from them alone, because it would offer
        // to configure an acquirer that may be set up already.
        QVERIFY(!screen->findChild<QListView *>(QStringLiteral("acquirerCards"))->isVisible());
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("configureAcquirer"))->isVisible());
        m_acquirersRefused = false;
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
        m_harness->settle();
        auto *view = screen->findChild<QListView *>(QStringLiteral("acquirerCards"));
        QVERIFY(view->isVisible() && !error->isVisible());
        // The retry brings back the mark as well as the card, so the configured list was read
        // again.
        QCOMPARE(cardText(view, 0), QStringLiteral("Yoco, Card machines, Configured"));
    }

    void acquirerDeletionAsksFirst()
    {
        auto *screen = new PaymentAcquirersScreen;
        m_harness->push(screen);
        m_harness->settle();
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("deleteAcquirer")), Qt::LeftButton);
        auto *box = testkit::openDialog<QMessageBox>();
        // The question uses the acquirer's name as the host keeps it, not the title on the card.
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to delete the configuration for yoco?"));
        QVERIFY(testkit::pressButton(box, QStringLiteral("Cancel")));
        m_harness->settle();
        QVERIFY(sent("delete_acquirer").isEmpty());

        // Changed before the deletion is confirmed, so that a read of the list after it finds the
        // acquirer gone.
        m_configured = js("{'acquirers':[]}");
        screen->deleteAcquirer(QStringLiteral("yoco"));
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Delete")));
        m_harness->settle();
        QCOMPARE(sent("delete_acquirer").size(), 1);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("yoco configuration deleted"));
        // With nothing configured there is nothing to delete, so the button goes away while the
        // screen stays open.
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("deleteAcquirer"))->isVisibleTo(screen));
    }
};

TARVEL_TEST(PosAdminPagesTest)
#include "tst_pos_admin_pages.moc"
