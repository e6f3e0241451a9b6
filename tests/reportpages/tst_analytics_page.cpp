// The business analytics page against the fake host: the opening sequence, the period filter,
// failed reloads that keep what was shown, the empty states and their hand-off to the
// assistant, and the chart cards (type switch, table view, menu).
#include "testkit/Wait.h"
#include "testkit/JsonText.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"
#include "screens/assistant/AiRequests.h"
#include "screens/partials/MessageBar.h"
#include "screens/reports/AnalyticsCards.h"
#include "screens/reports/AnalyticsCharts.h"
#include "screens/partials/Theme.h"
#include "screens/reports/BusinessAnalyticsPage.h"

#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QMenu>
#include <QPieSeries>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <QToolButton>

using testkit::js;
using testkit::ScriptedReply;
using api::reports::Report;

// Opens the analytics page by its route in a PageHarness and checks both the requests it sends and
// the widgets it draws. init() stores a sales and a stock reply in m_replies, and the host's
// fallback looks a path up there when the request arrives, so a test changes an answer by
// replacing an entry before open() or before a reload. open() waits until loading has ended. After
// that, reportRequests() and periodsSent() read the recorded traffic, while card() and
// metricTexts() find what is on screen.
void registerReportsRoutes(RouteTable &table);
// Declared by hand and passed to the harness in init(). The assistant's routes are needed because
// the page hands over to that page.
void registerAssistantRoutes(RouteTable &table);

namespace {
// The total is set after parsing, so a test can choose it and later recognise it. There is no
// partner list; a test that needs one adds it.
Json salesReply(double total)
{
    Json reply = js("{'metrics': {'total_sales': 0, 'total_invoices': 12, 'avg_invoice_value': 102.875, 'total_tax': 15},"
                    " 'daily_data': [{'date': '2024-03-01', 'total': 10, 'count': 1}, {'date': '2024-03-02', 'total': 20, 'count': 2}]}");
    reply["metrics"]["total_sales"] = total;
    return reply;
}

Json stockReply()
{
    Json rows = Json::array();
    // Twelve rows are more than the eight bars the card draws, which lets a test tell the chart
    // from the full table. The first arg fills each %1 and the second fills %2: row 1 is Product 1
    // with 1 on hand and a stock value of 2.
    for (int i = 0; i < 12; ++i)
        rows.push_back(js(qPrintable(QStringLiteral("{'product': 'Product %1', 'on_hand': %1, 'unit_cost': 2, 'stock_value': %2,"
                                                    " 'reorder_level': 1}").arg(i).arg(i * 2))));
    Json reply = js("{'metrics': {'total_value': 1500000, 'low_stock_count': 3}}");
    reply["stock_levels"] = rows;
    return reply;
}

// Finds the titles by object name below the given view, so passing the current view keeps other
// tabs out. They come back in child order, which the callers compare.
QStringList metricTexts(QWidget *view)
{
    QStringList texts;
    for (QLabel *title : view->findChildren<QLabel *>(QStringLiteral("metricTitle")))
        texts << title->text();
    return texts;
}
} // namespace

class AnalyticsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Qt Test uses one object for all slots, so entries would last from test to test if init() did
    // not clear them.
    QHash<QString, ScriptedReply> m_replies;

    // Gives null when the route leads to another kind of page. The wait ends when loading does,
    // whether or not the reports could be read.
    BusinessAnalyticsPage *open()
    {
        auto *page = qobject_cast<BusinessAnalyticsPage *>(m_harness->open(QStringLiteral("/reports/analysis")));
        if (page)
            testkit::waitFor([page] { return !page->isLoading(); }, "the page never finished loading", 10000);
        return page;
    }
    // The prefix keeps the session request and other traffic out, so the result can be counted as
    // reports.
    QList<testkit::RecordedRequest> reportRequests()
    {
        QList<testkit::RecordedRequest> found;
        for (const testkit::RecordedRequest &r : m_harness->api().requests())
            if (r.path.startsWith(QLatin1String("/reports/analytics/")))
                found << r;
        return found;
    }
    // Gives one period per report request, so a full load yields five equal entries. Each report
    // request must have a JSON body, since it is read without a test.
    QStringList periodsSent()
    {
        QStringList periods;
        for (const testkit::RecordedRequest &r : reportRequests())
            periods << json::str(json::at(*r.json, "range"), "type");
        return periods;
    }
    // Returns the first card with this title among the page's current cards, or null. Look the
    // card up again after a reload instead of keeping the pointer.
    ChartCard *card(BusinessAnalyticsPage *page, const QString &title)
    {
        for (ChartCard *c : page->cards())
            if (c->content().title == title)
                return c;
        return nullptr;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerReportsRoutes, registerAssistantRoutes};
        options.socketHost = true;
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        MessageBar::clearHistory();
        m_replies.clear();
        m_replies.insert(QStringLiteral("/reports/analytics/sales"), ScriptedReply::json(200, salesReply(1000)));
        m_replies.insert(QStringLiteral("/reports/analytics/stock"), ScriptedReply::json(200, stockReply()));
        // The map is read when the request arrives, not when the handler is set, so later changes
        // take effect at the next load. Paths without an entry get empty metrics, which still
        // counts as a successful report.
        m_harness->api().setFallback([this](const testkit::RecordedRequest &r) {
            if (m_replies.contains(r.path))
                return m_replies.value(r.path);
            return ScriptedReply::json(200, js("{'metrics': {}}"));
        });
        // The session refresh comes before the reports and names the same organisation as the
        // org_id preference above.
        m_harness->api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'user': {'org_id': '9'}}")));
    }

    void cleanup() { m_harness.reset(); }

    void opensWithTheSessionRefreshThenTheFiveReports()
    {
        BusinessAnalyticsPage *page = open();
        QVERIFY(page);
        const QList<testkit::RecordedRequest> all = m_harness->api().requests();
        // The session refresh must reach the host before any report does.
        QCOMPARE(all.first().path, QStringLiteral("/users/link/"));
        QStringList paths;
        for (const testkit::RecordedRequest &r : reportRequests())
            paths << r.path;
        // Sorted because the order in which the five reports arrive is not part of the check.
        paths.sort();
        QCOMPARE(paths, QStringList({"/reports/analytics/aging", "/reports/analytics/invoices", "/reports/analytics/profit_loss",
                                     "/reports/analytics/sales", "/reports/analytics/stock"}));
        QCOMPARE(periodsSent(), QStringList(5, QStringLiteral("this_month")));
        QCOMPARE(metricTexts(page->currentView()), QStringList({"Total Sales", "Invoices", "Avg Invoice", "Tax Collected"}));
        QCOMPARE(page->cards().size(), 3);
    }

    void filterAppliesOrKeepsThePeriod()
    {
        BusinessAnalyticsPage *page = open();
        // Drops the requests of the opening load, so that the five counted below come from the
        // filter alone.
        m_harness->api().clearRequests();
        page->filterButton()->click();
        QTRY_VERIFY(page->filterDialog() && page->filterDialog()->isVisible());
        auto *chips = page->filterDialog()->findChild<ChoiceChips *>();
        chips->chip(QStringLiteral("Last 90 Days"))->click();
        page->filterDialog()->findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
        // Loading has to start within the click itself. This also keeps the next wait from passing
        // before the reload has begun.
        QVERIFY(page->isLoading());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(periodsSent(), QStringList(5, QStringLiteral("last_90_days")));

        // A period tapped before Cancel loads nothing, yet the next refresh sends it.
        m_harness->api().clearRequests();
        page->filterButton()->click();
        QTRY_VERIFY(page->filterDialog() && page->filterDialog()->isVisible());
        page->filterDialog()->findChild<ChoiceChips *>()->chip(QStringLiteral("This Year"))->click();
        page->filterDialog()->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        // Nothing signals that a request was not sent, so the test leaves time for a wrong one to
        // arrive.
        QTest::qWait(200);
        QVERIFY(reportRequests().isEmpty());
        page->refreshButton()->click();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(periodsSent(), QStringList(5, QStringLiteral("this_year")));
        QVERIFY(m_harness->api().requests(QStringLiteral("/users/link/")).isEmpty());  // a refresh does not renew the session
        page->filterButton()->click();
        QTRY_VERIFY(page->filterDialog() && page->filterDialog()->isVisible());
        // Chips are found by their label, This Year, but the choice is reported as the key that is
        // sent, this_year.
        QCOMPARE(page->filterDialog()->findChild<ChoiceChips *>()->chosen(), QStringLiteral("this_year"));
        page->filterDialog()->reject();
    }

    // A report that could not be read says so with "Retry", never "No sales data available";
    // a later failure keeps the figures it had.
    void aFirstFailureShowsTheErrorAndAFailedReloadKeepsTheData()
    {
        // The body is HTML and offers no message, so the error text expected below names the
        // status instead.
        m_replies.insert(QStringLiteral("/reports/analytics/sales"), ScriptedReply::raw(500, "<h1>Error</h1>"));
        BusinessAnalyticsPage *page = open();
        // Nothing has been read for this report yet, so there is no reply to hold on to and the
        // error takes the place of the figures.
        QVERIFY(!page->reply(Report::Sales));
        QVERIFY(page->reply(Report::Stock));  // the others are drawn from their own replies
        QVERIFY(!page->currentView()->findChild<QLabel *>(QStringLiteral("emptyMessage")));
        QCOMPARE(page->currentView()->findChild<QLabel *>(QStringLiteral("loadError"))->text(),
                 QStringLiteral("Error loading sales analytics: Exception: The report could not be loaded (status 500)"));

        m_replies.insert(QStringLiteral("/reports/analytics/sales"), ScriptedReply::json(200, salesReply(1000)));
        QTest::mouseClick(page->currentView()->findChild<QPushButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->reply(Report::Sales));
        // Two kinds of failure follow at once: an error status for sales and, for stock, a
        // successful status with a list where an object is needed.
        m_replies.insert(QStringLiteral("/reports/analytics/sales"), ScriptedReply::json(500, Json::object()));
        m_replies.insert(QStringLiteral("/reports/analytics/stock"), ScriptedReply::json(200, Json::array()));
        page->refreshButton()->click();
        QTRY_VERIFY(!page->isLoading());
        // The 1000 comes from the retry that worked and the twelve rows from the first load, so
        // neither failed reply replaced its data.
        QCOMPARE(json::toNumber(json::at(json::at(*page->reply(Report::Sales), "metrics"), "total_sales")), 1000.0);
        QCOMPARE(json::at(*page->reply(Report::Stock), "stock_levels").size(), size_t(12));
        // The figures stay on screen too; the error view is not shown over data that is already
        // there.
        QCOMPARE(metricTexts(page->currentView()).first(), QStringLiteral("Total Sales"));
    }

    void emptyStateAndTitleBarOpenTheAssistant()
    {
        // A 404 leads to the empty state with its button to the assistant, where a status of 500
        // leads to the error with a retry button.
        m_replies.insert(QStringLiteral("/reports/analytics/sales"), ScriptedReply::json(404, Json::object()));
        BusinessAnalyticsPage *page = open();
        page->currentView()->findChild<QPushButton *>(QStringLiteral("askAiForInsights"))->click();
        // The assistant page is current as soon as the click returns, so no wait is needed here.
        auto *assistant = qobject_cast<AiRequests *>(m_harness->currentPage());
        QVERIFY(assistant);
        // The button in the empty state passes the tab's own scope and question; the one in the
        // title bar below asks about reports as a whole.
        QCOMPARE(assistant->launchArguments().scope, QStringLiteral("sales"));
        QCOMPARE(assistant->launchArguments().text, QStringLiteral("Show me my sales trends"));
        QVERIFY(!assistant->launchArguments().dataScope);
        m_harness->navigator().pop();
        // Going back must return to the same page object, not to a new one.
        QTRY_COMPARE(m_harness->currentPage(), page);
        page->assistantButton()->click();
        assistant = qobject_cast<AiRequests *>(m_harness->currentPage());
        QVERIFY(assistant);
        QCOMPARE(assistant->launchArguments().scope, QStringLiteral("reports"));
        QCOMPARE(assistant->launchArguments().text, QStringLiteral("Analyze my business metrics"));
    }

    void stockCardDrawsEightBarsAndTablesAllRows()
    {
        BusinessAnalyticsPage *page = open();
        page->tabBar()->setCurrentIndex(1);
        ChartCard *stock = card(page, QStringLiteral("Stock Levels"));
        QVERIFY(stock);
        auto *view = stock->findChild<QChartView *>();
        auto *axis = qobject_cast<QBarCategoryAxis *>(view->chart()->axes(Qt::Horizontal).first());
        QCOMPARE(axis->count(), 8);
        // Axis labels are shortened: Product 0 has nine characters, of which eight are kept and
        // followed by three dots.
        QCOMPARE(axis->at(0), QStringLiteral("Product ..."));
        QCOMPARE(stock->menuEntries(), QStringList({"View Table", "Export Data", "Share"}));

        stock->choose(QStringLiteral("table"));
        auto *table = stock->findChild<AnalyticsTableDialog *>();
        QVERIFY(table && table->isVisible());
        QCOMPARE(table->model()->rowCount(), 12);
        // Columns follow the key order of the rows, so index 3 is stock_value, and the heading is
        // the key in capitals.
        QCOMPARE(table->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("STOCK_VALUE"));
        QCOMPARE(table->model()->data(table->model()->index(1, 1)).toString(), QStringLiteral("1.00"));  // on_hand as an amount
        table->findChild<QPushButton *>()->click();
        // findChild also finds hidden widgets, so this waits until the dialog is really deleted.
        QTRY_VERIFY(!stock->findChild<AnalyticsTableDialog *>());

        stock->choose(QStringLiteral("export"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Export feature coming soon"));

        // The type switch redraws the card as a pie; the choice lasts through a reload.
        auto pieOf = [&] {
            // The card and its chart are looked up on each call, so the answer does not rest on
            // widgets from before a redraw.
            QChartView *v = card(page, QStringLiteral("Stock Levels"))->findChild<QChartView *>();
            for (QAbstractSeries *s : v->chart()->series())
                if (auto *pie = qobject_cast<QPieSeries *>(s); pie && pie->slices().value(0) && pie->slices().value(0)->color().alpha() > 0)
                    return pie;
            // The cast gives both returns the same type, which a lambda without a declared return
            // type requires.
            return static_cast<QPieSeries *>(nullptr);
        };
        QVERIFY(!pieOf());
        // The third entry of the type menu is the pie.
        stock->typeButton()->menu()->actions().at(2)->trigger();
        QTRY_VERIFY(pieOf());
        QCOMPARE(page->_getChartType(QStringLiteral("stock")), reports::ChartType::Pie);
        QCOMPARE(pieOf()->count(), 8);
        page->refreshButton()->click();
        QTRY_VERIFY(!page->isLoading());
        // The reload must keep the open tab as well as the chosen chart type.
        QCOMPARE(page->tabBar()->currentIndex(), 1);
        QVERIFY(pieOf());
    }

    void cardsWithoutAListOfferNoTable()
    {
        m_replies.insert(QStringLiteral("/reports/analytics/sales"), ScriptedReply::json(200, js("{'metrics': {}}")));
        BusinessAnalyticsPage *page = open();
        ChartCard *customers = card(page, QStringLiteral("Top Customers"));
        // Without customer rows the View Table entry is missing, while the other two stay.
        QCOMPARE(customers->menuEntries(), QStringList({"Export Data", "Share"}));
        QVERIFY(customers->findChild<QLabel *>());
        // The card holds several labels, so all of them are searched for the one with the message.
        bool saysNoCustomers = false;
        for (QLabel *label : customers->findChildren<QLabel *>())
            saysNoCustomers = saysNoCustomers || label->text() == QLatin1String("No customer data available");
        QVERIFY(saysNoCustomers);
        // The trend card's table shows the daily list even when empty.
        m_replies.insert(QStringLiteral("/reports/analytics/sales"),
                         ScriptedReply::json(200, js("{'metrics': {}, 'daily_data': [], 'monthly_data': [{'month': '2024-01', 'total': 1}]}")));
        page->refreshButton()->click();
        QTRY_VERIFY(!page->isLoading());
        ChartCard *trend = card(page, QStringLiteral("Sales Trend"));
        trend->choose(QStringLiteral("table"));
        auto *table = trend->findChild<AnalyticsTableDialog *>();
        QVERIFY(table);
        // The monthly list has one row, so a count of 0 shows that the table was not filled from
        // it. With no rows there are no keys to make columns from either.
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(table->model()->columnCount(), 0);
        table->reject();
    }

    void profitAndLossFigures()
    {
        m_replies.insert(QStringLiteral("/reports/analytics/profit_loss"),
                         ScriptedReply::json(200, js("{'metrics': {'total_revenue': 1234.5, 'total_expenses': 1000,"
                                                     " 'net_profit': -0.01, 'profit_margin': 12.345}}")));
        BusinessAnalyticsPage *page = open();
        page->tabBar()->setCurrentIndex(4);
        QStringList values;
        for (QLabel *value : page->currentView()->findChildren<QLabel *>(QStringLiteral("metricValue")))
            values << value->text();
        // Amounts get thousands separators and two decimals, a small loss keeps its sign, and the
        // margin is cut to one decimal: 12.345 becomes 12.3%.
        QCOMPARE(values, QStringList({"1,234.50", "1,000.00", "-0.01", "12.3%"}));
        QCOMPARE(page->cards().size(), 3);
    }

    // The sales distribution pie as the Sales tab draws it, narrow and wide: the hole keeps its
    // share of the pie (a ring, never a thin band), and every label reads: inside only on a dark
    // slice it fits in whole, otherwise beside the pie, over neither the pie nor another label,
    // and within the chart.
    void theSalesPieKeepsEveryLabelReadable_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("400 px") << 400;
        QTest::newRow("1200 px") << 1200;
    }
    void theSalesPieKeepsEveryLabelReadable()
    {
        QFETCH(int, width);
        Json reply = salesReply(1000);
        // The five totals add up to 1000, so the shares run from 62% down to 3.5% and include
        // slices too narrow to hold a label.
        reply["partner_data"] = js("[{'partner': 'Northwind Traders', 'total': 620}, {'partner': 'Contoso Ltd', 'total': 203},"
                                   " {'partner': 'Fabrikam', 'total': 90}, {'partner': 'Tailspin Toys', 'total': 52},"
                                   " {'partner': 'Wide World Importers', 'total': 35}]");
        m_replies.insert(QStringLiteral("/reports/analytics/sales"), ScriptedReply::json(200, reply));
        // The size is set before the page opens, so the chart is laid out at this width from the
        // start.
        m_harness->resize(QSize(width, 900));
        BusinessAnalyticsPage *page = open();
        QVERIFY(page);
        ChartCard *distribution = card(page, QStringLiteral("Sales Distribution"));
        QVERIFY(distribution);
        auto *view = distribution->findChild<QChartView *>();
        QVERIFY(view);
        // With animations on, slices and labels could be measured halfway to their final place.
        view->chart()->setAnimationOptions(QChart::NoAnimation);
        auto *pie = qobject_cast<QPieSeries *>(view->chart()->series().first());
        QVERIFY(pie);
        // The hole is compared with the pie and not with the chart: 50 to 80 is 0.625 of the pie's
        // size at both widths.
        QCOMPARE(pie->holeSize() / pie->pieSize(), 50.0 / 80.0);
        // Rendering the view once makes sure it has been laid out and painted before its geometry
        // is read.
        view->grab();
        const analyticsCharts::PieGeometry ring = analyticsCharts::pieGeometry(view);
        const std::vector<analyticsCharts::PieLabelBox> labels = analyticsCharts::pieLabelBoxes(view);
        QCOMPARE(labels.size(), size_t(5));
        const QRectF shownArea = view->viewport()->rect();
        // Clamping the centre to the box gives the box's nearest point, and the box touches the
        // pie if that point is closer than the radius. With centre (100, 100), radius 50 and a box
        // from x 140 to 200 and y 90 to 110, the point is (140, 100) at distance 40, so it is over
        // the pie. The hole counts as pie too.
        const auto overThePie = [&](const QRectF &box) {
            const qreal x = std::clamp(ring.centre.x(), box.left(), box.right());
            const qreal y = std::clamp(ring.centre.y(), box.top(), box.bottom());
            return std::hypot(x - ring.centre.x(), y - ring.centre.y()) < ring.radius;
        };
        // Every box drawn (the titles, and the names beside slices whose title is inside).
        QList<QRectF> drawn;
        for (size_t i = 0; i < labels.size(); ++i) {
            QVERIFY(labels[i].shown);
            if (labels[i].inside) {
                // The text inside a slice is taken as white, so the slice must be dark enough for
                // a contrast of at least 3.
                QVERIFY(Theme::contrast(Qt::white, pie->slices().at(int(i))->color()) >= 3.0);
                QVERIFY2(!labels[i].nameBox.isEmpty(), "a slice without its name");
                QVERIFY2(!overThePie(labels[i].nameBox), qPrintable(QStringLiteral("name %1 over the pie").arg(i)));
                // A slice with its title inside adds two boxes, its name and its title, and both
                // take part in the overlap check.
                drawn << labels[i].nameBox;
            } else {
                QVERIFY2(!overThePie(labels[i].box), qPrintable(QStringLiteral("label %1 over the pie").arg(i)));
            }
            drawn << labels[i].box;
        }
        // The numbers in these messages count drawn boxes, not slices: if slice 0 has its title
        // inside, boxes 0 and 1 both belong to it.
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            QVERIFY2(shownArea.contains(drawn[i]), qPrintable(QStringLiteral("label %1 cut off").arg(i)));
            // Starting at i + 1 compares each pair once and never a box with itself.
            for (qsizetype j = i + 1; j < drawn.size(); ++j)
                QVERIFY2(!drawn[i].intersects(drawn[j]), qPrintable(QStringLiteral("labels %1 and %2 overlap").arg(i).arg(j)));
        }
    }
};
TARVEL_TEST(AnalyticsPageTest)

#include "tst_analytics_page.moc"
