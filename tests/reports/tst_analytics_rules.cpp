// The analytics page's numbers without its widgets: value formats, metric cards, table cells,
// and what each chart draws (which items, which labels, which shares).
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/list/RecordSet.h"
#include "core/reports/AnalyticsFormats.h"
#include "core/reports/ChartData.h"

#include <QTest>

using testkit::js;
using namespace reports;

namespace {
// Items {"<key>": value} for a list of values.
std::vector<Json> rowsOf(const char *labelKey, const char *valueKey, const std::vector<std::pair<QString, double>> &pairs)
{
    // Pairs {"a", 1} and {"b", 3} with the keys name and value become {"name": "a", "value": 1}
    // and {"name": "b", "value": 3}, in that order.
    std::vector<Json> rows;
    for (const auto &[label, value] : pairs) {
        Json row = Json::object();
        row[labelKey] = label.toStdString();
        row[valueKey] = value;
        rows.push_back(row);
    }
    return rows;
}

// Gives the positions of the labels, not their texts. A hidden label is an empty string that keeps
// its place, so labels stay lined up with their points: "Mar 01", "", "Mar 03", "" gives 0 and 2.
QStringList shownLabels(const AxisSeries &s)
{
    QStringList shown;
    for (int i = 0; i < s.labels.size(); ++i)
        if (!s.labels[i].isEmpty())
            shown << QString::number(i);
    return shown;
}

// Comparing the whole list of titles checks the number of slices and their order along with the
// texts.
QStringList titles(const std::vector<PieSlice> &slices)
{
    QStringList out;
    for (const PieSlice &s : slices)
        out << s.title;
    return out;
}
} // namespace

// Calls the report functions directly on small JSON items and compares the plain structures they
// return. The tests share no state, so they can run alone or in any order.
class AnalyticsRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The value is kept as JSON text so that one column can hold numbers, a string and null. The
    // metric format shortens large numbers to K or M, while the currency format groups the digits
    // and keeps two decimals.
    void valueFormats_data()
    {
        QTest::addColumn<QString>("value");  // JSON
        QTest::addColumn<QString>("metric");
        QTest::addColumn<QString>("currency");
        QTest::newRow("millions") << "1500000" << "1.50M" << "1,500,000.00";
        QTest::newRow("negative millions") << "-1000000" << "-1.00M" << "-1,000,000.00";
        // The limit belongs to the shortened side: 1000 becomes 1.00K, while 999.5 below stays in
        // full.
        QTest::newRow("a thousand") << "1000" << "1.00K" << "1,000.00";
        // Size is judged without the sign; otherwise -2500 would count as small and come out
        // unshortened.
        QTest::newRow("negative thousands") << "-2500" << "-2.50K" << "-2,500.00";
        QTest::newRow("just below a thousand") << "999.5" << "999.50" << "999.50";
        QTest::newRow("rounds down") << "999.994" << "999.99" << "999.99";
        // 1234.5 / 1000 is 1.2345, cut to two decimals as 1.23K; the currency form keeps the full
        // amount.
        QTest::newRow("grouping") << "1234.5" << "1.23K" << "1,234.50";
        QTest::newRow("zero") << "0" << "0.00" << "0.00";
        QTest::newRow("negative whole") << "-12" << "-12.00" << "-12.00";
        // Text passes through the metric format as it is, but counts as zero in the currency
        // format.
        QTest::newRow("text") << "\"n/a\"" << "n/a" << "0.00";
        QTest::newRow("nothing") << "null" << "" << "0.00";
    }
    void valueFormats()
    {
        QFETCH(QString, value);
        const Json v = Json::parse(value.toStdString());
        QTEST(formatMetricValue(v), "metric");
        QTEST(formatCurrency(v), "currency");
    }

    // Text that does not read as a full date comes back unchanged, whatever the pattern.
    void datesReadAndWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso day") << "2024-03-05" << "yyyy-MM-dd" << "2024-03-05";
        QTest::newRow("short month and day") << "2024-03-05" << "MMM dd" << "Mar 05";
        QTest::newRow("month only") << "2024-03-05" << "MMM" << "Mar";
        QTest::newRow("long") << "2024-03-05" << "MMM dd, yyyy" << "Mar 05, 2024";
        QTest::newRow("slashes") << "2024-03-05" << "MM/dd" << "03/05";
        // The day is taken as written. Moved to local time, 10:30 UTC would already be the next
        // day at UTC+14 and still the day before at UTC-11.
        QTest::newRow("with time and zone, no conversion") << "2024-03-05T10:30:00Z" << "yyyy-MM-dd" << "2024-03-05";
        QTest::newRow("a month is not a date") << "2024-03" << "MMM" << "2024-03";
        QTest::newRow("a word stays") << "March" << "yyyy-MM-dd" << "March";
        QTest::newRow("empty") << "" << "MMM" << "";
    }
    void datesReadAndWrite()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QTEST(formatDate(text, pattern), "shown");
    }

    void axisAndShares()
    {
        // With nothing above zero the maximum counts as 1, so an axis built on it keeps some
        // height and a division by it stays defined.
        QCOMPARE(maxOf({}), 1.0);
        QCOMPARE(maxOf({0}), 1.0);
        QCOMPARE(maxOf({-5}), 1.0);
        QCOMPARE(maxOf({3, 7.5}), 7.5);
        // The interval is a fifth of the value, 50 / 5 = 10; for zero it is 1, since an axis
        // cannot advance in steps of zero.
        QCOMPARE(axisInterval(50), 10.0);
        QCOMPARE(axisInterval(0), 1.0);
        QCOMPARE(shareText(25, 100), QStringLiteral("25.0%"));
        // A total of zero gives 0.0% instead of a division by zero.
        QCOMPARE(shareText(1, 0), QStringLiteral("0.0%"));
        QCOMPARE(shareText(0, 0), QStringLiteral("0.0%"));
    }

    // Three different cuts of one label: bars keep eight characters and add dots when something
    // was dropped, lines keep six and pie badges eight, both without dots.
    void labelsAreCut_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("pie");
        QTest::newRow("twenty") << "Northwind Traders Ltd" << "Northwin..." << "Northw" << "Northwin";
        // The space counts as the eighth character and is not trimmed, so the pie badge ends in a
        // space.
        QTest::newRow("twelve") << "Harbour Cafe" << "Harbour ..." << "Harbou" << "Harbour ";
        // Eight characters are not over the bar's limit, so no dots are added, while the line
        // still drops two.
        QTest::newRow("exactly eight") << "Eightchr" << "Eightchr" << "Eightc" << "Eightchr";
        QTest::newRow("exactly six") << "Sixchr" << "Sixchr" << "Sixchr" << "Sixchr";
    }
    void labelsAreCut()
    {
        QFETCH(QString, label);
        const std::vector<Json> items = rowsOf("name", "value", {{label, 1}});
        QTEST(genericBar(items, "name", "value").labels.first(), "bar");
        QTEST(genericLine(items, "name", "value").labels.first(), "line");
        QTEST(genericPie(items, "name", "value").front().badge, "pie");
    }

    void metricCardsFollowTheReplyOrderAndTheKeyRules()
    {
        const std::vector<Metric> cards = metricCards(
            js("{'sales_count': 3, 'total_expenses': 1500000, 'invoice_count': 12, 'total_value': 999.5, 'profit_margin': 'high'}"));
        QStringList got;
        for (const Metric &m : cards)
            got << m.title + u'|' + m.value;
        // Titles are the keys in capitals with spaces for underscores, in the order of the reply
        // rather than sorted.
        QCOMPARE(got, QStringList({"SALES COUNT|3.00", "TOTAL EXPENSES|1.50M", "INVOICE COUNT|12.00", "TOTAL VALUE|999.50",
                                   "PROFIT MARGIN|high"}));
        // The looks follow words in the key, and some keys match more than one rule. sales_count
        // is green although invoice_count, which also holds "count", is orange, so the order in
        // which the words are tried matters.
        const std::vector<std::pair<Tone, MetricIcon>> looks = {{Tone::Green, MetricIcon::TrendUp}, {Tone::Red, MetricIcon::TrendDown},
                                                               {Tone::Orange, MetricIcon::Numbers}, {Tone::Purple, MetricIcon::Money},
                                                               {Tone::Blue, MetricIcon::Analytics}};
        for (size_t i = 0; i < looks.size(); ++i) {
            QCOMPARE(cards[i].tone, looks[i].first);
            QCOMPARE(cards[i].icon, looks[i].second);
        }
        // A reply that is not an object gives no cards.
        QVERIFY(metricCards(Json(5)).empty());
    }

    void profitLossCards()
    {
        auto cards = [](const char *metrics) { return profitLossMetrics(js(metrics)); };
        std::vector<Metric> m = cards("{'metrics': {'total_revenue': 1234.5, 'total_expenses': 1000, 'net_profit': 0, 'profit_margin': 12.345}}");
        QCOMPARE(m[0].value, QStringLiteral("1,234.50"));
        // A net profit of exactly 0 is still green; the -0.01 below is enough to turn it red.
        QCOMPARE(m[2].tone, Tone::Green);
        QCOMPARE(m[3].value, QStringLiteral("12.3%"));
        m = cards("{'metrics': {'net_profit': -0.01, 'profit_margin': 7}}");
        // total_revenue is absent from this reply, yet its card keeps its place and shows zero, so
        // the positions used here stay fixed.
        QCOMPARE(m[0].value, QStringLiteral("0.00"));
        QCOMPARE(m[2].tone, Tone::Red);
        QCOMPARE(m[3].value, QStringLiteral("7.0%"));
        // Even without a metrics object the cards are there to be indexed.
        QCOMPARE(cards("{}")[3].value, QStringLiteral("0.0%"));
    }

    void salesCards()
    {
        const std::vector<Metric> m = salesMetrics(js("{'metrics': {'total_sales': 1234.5, 'total_invoices': 12, 'avg_invoice_value': 102.875}}"));
        QStringList got;
        for (const Metric &c : m)
            got << c.title + u'|' + c.value;
        // Invoices is a count and has no decimals, unlike the amounts. 102.875 can be held exactly
        // in binary, so it is a true half and shows as 102.88. Tax is missing from the reply and
        // shows as 0.00.
        QCOMPARE(got, QStringList({"Total Sales|1,234.50", "Invoices|12", "Avg Invoice|102.88", "Tax Collected|0.00"}));
    }

    // The same range may be written with a hyphen, an underscore or an en dash, and the tone must
    // not depend on which.
    void agingColours_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<int>("tone");
        QTest::newRow("Current") << "Current" << int(Tone::Green);
        QTest::newRow("1-30") << "1-30" << int(Tone::Blue);
        QTest::newRow("1_30") << "1_30" << int(Tone::Blue);
        QTest::newRow("31–60 en dash") << QStringLiteral("31\u201360") << int(Tone::Orange);
        QTest::newRow("61_90") << "61_90" << int(Tone::DeepOrange);
        QTest::newRow("90+") << "90+" << int(Tone::Red);
        QTest::newRow("OVER_90") << "OVER_90" << int(Tone::Red);
        // A bucket that fits no known range gets grey rather than a wrong warning colour.
        QTest::newRow("other") << "later" << int(Tone::Grey);
    }
    void agingColours()
    {
        QFETCH(QString, bucket);
        QFETCH(int, tone);
        QCOMPARE(int(agingTone(bucket)), tone);
    }

    void tableCellsFollowTheirColumns()
    {
        const std::vector<Json> items = {
            js("{'date': '2024-03-05T10:00:00', 'total': 1234.5, 'count': 3, 'month': 3}"),
            js("{'count': 2.5, 'total': 7, 'date': 'March'}"),  // keys in another order
            Json(5),                                           // not an object
        };
        // The columns are worked out from the items and the wanted keys first, and the rows are
        // then read through them.
        list::RecordSet set(tableColumns(items, {"date", "total", "count", "month"}));
        set.setRows(items);
        QCOMPARE(set.columns()[2].title, QStringLiteral("COUNT"));
        auto row = [&set](int r) {
            QStringList cells;
            for (int c = 0; c < set.columnCount(); ++c)
                cells << set.text(r, c);
            return cells;
        };
        // The column decides the format: date loses its time, total is grouped, count gets two
        // decimals, and month stays a plain 3.
        QCOMPARE(row(0), QStringList({"2024-03-05", "1,234.50", "3.00", "3"}));
        // Cells are found by key, so the changed key order does no harm; the missing month leaves
        // a blank cell.
        QCOMPARE(row(1), QStringList({"March", "7.00", "2.50", ""}));
        // An item that is not an object keeps its row, with blank cells, so row numbers still
        // match the items.
        QCOMPARE(row(2), QStringList({"", "", "", ""}));

        // Without given columns the first item's keys head the table; no items, no columns.
        const std::vector<list::Column> own = tableColumns({js("{'stock_value': 1, 'product': 'A'}")}, {});
        QCOMPARE(own.size(), size_t(2));
        // Table headings keep the underscore, unlike the metric card titles.
        QCOMPARE(own[0].title, QStringLiteral("STOCK_VALUE"));
        QVERIFY(tableColumns({}, {"date"}).empty());
    }

    void genericCharts()
    {
        std::vector<std::pair<QString, double>> pairs;
        for (int i = 0; i < 25; ++i)
            pairs.push_back({QStringLiteral("Item %1").arg(i), double(i)});
        const std::vector<Json> items = rowsOf("name", "value", pairs);
        const AxisSeries line = genericLine(items, "name", "value");
        // Of the 25 items the line takes the first 20, with values 0 to 19.
        QCOMPARE(line.count(), 20);
        // Twenty points are too many to label, so every second one is; the eight points further
        // down keep all their labels.
        QCOMPARE(shownLabels(line), QStringList({"0", "2", "4", "6", "8", "10", "12", "14", "16", "18"}));
        // The top leaves a tenth of room above the largest value, 19 * 1.1 = 20.9, but the
        // interval is a fifth of 19 itself, 3.8, not of the top.
        QCOMPARE(line.top, 19 * 1.1);
        QCOMPARE(line.interval, 19 / 5.0);
        const std::vector<Json> eight(items.begin(), items.begin() + 8);
        QCOMPARE(shownLabels(genericLine(eight, "name", "value")).size(), 8);
        QCOMPARE(genericBar(items, "name", "value").count(), 10);
        // Ten bars hold the values 0 to 9, and bars get a fifth of room: 9 * 1.2 = 10.8.
        QCOMPARE(genericBar(items, "name", "value").top, 9 * 1.2);
        QCOMPARE(genericPie(items, "name", "value").size(), size_t(8));

        // All zero: the total counts as 1, every share 0.0%.
        const std::vector<PieSlice> zero = genericPie(rowsOf("name", "value", {{"a", 0}, {"b", 0}}), "name", "value");
        QCOMPARE(titles(zero), QStringList({"0.0%", "0.0%"}));
        // The total is 1 + 3 = 4, so the shares are 1/4 and 3/4.
        QCOMPARE(titles(genericPie(rowsOf("name", "value", {{"a", 1}, {"b", 3}}), "name", "value")),
                 QStringList({"25.0%", "75.0%"}));
        // Date badges: the date as "MMM dd", a month in its place when there is no date.
        const std::vector<PieSlice> dated = genericPie({js("{'date': '2024-03-05', 'total': 1}"), js("{'month': '2024-04', 'total': 1}")},
                                                       "date", "total", true);
        QCOMPARE(dated[0].badge, QStringLiteral("Mar 05"));
        // A month without a day is not a full date, so it is shown as it came.
        QCOMPARE(dated[1].badge, QStringLiteral("2024-04"));
    }

    void salesTrend()
    {
        // Every third day gets a total of 0, which leaves 21 of the 31 days with sales. The line
        // and the bars treat those empty days differently.
        std::vector<Json> days;
        for (int d = 1; d <= 31; ++d)
            days.push_back(js(qPrintable(QStringLiteral("{'date': '2024-03-%1', 'total': %2}").arg(d, 2, 10, QChar(u'0')).arg(d % 3 ? d : 0))));
        const AxisSeries line = salesLine(days);
        // The line keeps the days without sales, because leaving them out would hide the gaps in
        // the trend.
        QCOMPARE(line.count(), 31);
        QCOMPARE(line.labels.mid(0, 4), QStringList({"Mar 01", "", "Mar 03", ""}));
        // The second point has no axis label, but its tool tip still gives the full date and
        // amount.
        QCOMPARE(line.toolTips[1], QStringLiteral("Mar 02, 2024\n2.00"));
        const AxisSeries bars = dateBars(days);
        // Days 3, 6, 9 and so on are skipped before the limit is applied, so the fifteenth bar is
        // 22 March.
        QCOMPARE(bars.count(), 15);  // the first 15 days with sales
        QCOMPARE(bars.labels.mid(0, 3), QStringList({"03/01", "", "03/04"}));
        // The third bar is 4 March, not 3 March, and its total is 4.
        QCOMPARE(bars.series[0][2], 4.0);

        std::vector<Json> months;
        for (int m = 1; m <= 12; ++m)
            months.push_back(js(qPrintable(QStringLiteral("{'month': '2024-%1', 'total': 5}").arg(m, 2, 10, QChar(u'0')))));
        const Json reply = Json{{"daily_data", Json::array()}, {"monthly_data", months}};
        // The daily list is there but empty, so the chart falls back to the twelve months.
        const std::vector<Json> trend = salesTrendItems(reply);
        QCOMPARE(trend.size(), size_t(12));
        const AxisSeries monthly = salesLine(trend);
        QCOMPARE(monthly.labels.first(), QStringLiteral("Jan"));
        // December is at position 11, an odd one, so twelve points are few enough to keep every
        // label.
        QCOMPARE(monthly.labels.last(), QStringLiteral("Dec"));
        QCOMPARE(monthly.toolTips.first(), QStringLiteral("2024-01\n5.00"));
        bool present = false;
        QVERIFY(salesTrendTable(reply, &present).empty());  // the daily list, though empty
        // Tells a list that is present but empty from a reply that has no list, which the empty
        // result alone cannot do.
        QVERIFY(present);

        // All totals 0: a flat line up to 1.1, and no bars at all.
        const std::vector<Json> flat = {js("{'date': '2024-03-01', 'total': 0}")};
        QCOMPARE(salesLine(flat).top, 1.1);
        QCOMPARE(dateBars(flat).count(), 0);
    }

    void salesShares()
    {
        auto pie = [](const char *reply) { return titles(salesPie(js(reply))); };
        // Six partners give five slices. Each share is taken from the total_sales of 1000, not
        // from the sum of the list: 100 / 1000 is 10.0%, so the shares need not add up to 100%.
        QCOMPARE(pie("{'metrics': {'total_sales': 1000}, 'partner_data': [{'partner': 'A', 'total': 100}, {'total': 100},"
                     " {'total': 100}, {'total': 100}, {'total': 100}, {'total': 100}]}"),
                 QStringList({"10.0%", "10.0%", "10.0%", "10.0%", "10.0%"}));
        // When total_sales is 0, the list's own sum is used: 30 of 40 is 75.0%.
        QCOMPARE(pie("{'metrics': {'total_sales': 0}, 'partner_data': [{'total': 30}, {'total': 10}]}"), QStringList({"75.0%", "25.0%"}));
        // This badge keeps six characters, where genericPie keeps eight.
        QCOMPARE(salesPie(js("{'partner_data': [{'partner': 'Harbour Cafe', 'total': 1}]}")).front().badge, QStringLiteral("Harbou"));
    }

    void stockAndAgeing()
    {
        std::vector<std::pair<QString, double>> pairs;
        for (int i = 0; i < 12; ++i)
            pairs.push_back({QStringLiteral("Product name %1").arg(i), 0});
        const AxisSeries stock = stockBars(rowsOf("product", "stock_value", pairs));
        // Twelve products are cut to eight bars, even with every value at 0.
        QCOMPARE(stock.count(), 8);
        QCOMPARE(stock.top, 1.2);  // all values 0
        QCOMPARE(stock.labels.first(), QStringLiteral("Product ..."));
        // The tool tip holds the whole name that the axis label cuts.
        QCOMPARE(stock.toolTips.first(), QStringLiteral("Product name 0\n0.00"));

        // The title carries the amount, not the share.
        QCOMPARE(statusPie({js("{'status': 'Paid', 'total': 1234.5}")}).front().title, QStringLiteral("Paid\n1,234.50"));
        // Bucket names are not cut at eight characters as other bar labels are.
        QCOMPARE(agingBars({js("{'bucket': 'Over ninety days', 'amount': 5}")}).labels.first(), QStringLiteral("Over ninety days"));

        const std::vector<Json> balances = {js("{'partner': 'A', 'balance': 500}"), js("{'partner': 'B', 'balance': 1000}")};
        const double largest = largestBalance(balances);
        // The fraction is measured against the largest balance in the list: 500 / 1000 is 0.5.
        QCOMPARE(balanceFraction(500, largest), 0.5);
        QCOMPARE(balanceFraction(1000, largest), 1.0);
        // A largest balance of 0 gives 0 rather than a division by zero, and the negative balance
        // below is held at 0 as well.
        QCOMPARE(balanceFraction(0, 0), 0.0);
        QCOMPARE(balanceFraction(-5, 10), 0.0);
    }

    void profitLossCharts()
    {
        QCOMPARE(monthLabel(QStringLiteral("2024-03"), QStringLiteral("MMM yy")), QStringLiteral("Mar 24"));
        QCOMPARE(monthLabel(QStringLiteral("2024-03"), QStringLiteral("MMM")), QStringLiteral("Mar"));
        // A month that cannot be read comes back with -01 added, the day that turns "2024-03" into
        // a full date.
        QCOMPARE(monthLabel(QStringLiteral("Q1"), QStringLiteral("MMM")), QStringLiteral("Q1-01"));
        const std::vector<Json> months = {js("{'month': '2024-03', 'revenue': 100, 'expenses': 250}")};
        const AxisSeries bars = profitLossTrend(months, true);
        QCOMPARE(bars.series.size(), size_t(2));
        // The top follows the larger of the two series: expenses of 250 give 250 * 1.2 = 300, with
        // revenue at 100.
        QCOMPARE(bars.top, 300.0);
        QCOMPARE(profitLossTrend(months, false).labels.first(), QStringLiteral("Mar 24"));
        QCOMPARE(titles(breakdownPie({js("{'category': 'Rent', 'amount': 30}"), js("{'category': 'Salaries', 'amount': 70}")})),
                 QStringList({"Rent\n30.0%", "Salaries\n70.0%"}));
        // A lone category with amount 0 still gets its slice, with a share of 0.0%.
        QCOMPARE(titles(breakdownPie({js("{'category': 'Rent', 'amount': 0}")})), QStringList({"Rent\n0.0%"}));
    }

    void chartTypes()
    {
        ChartTypes types;
        QCOMPARE(types.get(QStringLiteral("salesTrend")), ChartType::Line);
        QCOMPARE(types.get(QStringLiteral("expense")), ChartType::Pie);
        // A chart name that is not known reads as a bar chart.
        QCOMPARE(types.get(QStringLiteral("unknown")), ChartType::Bar);
        // Setting an unknown name has no effect: the next read still gives Bar, while the known
        // name stock takes its new type.
        types.set(QStringLiteral("unknown"), ChartType::Pie);
        QCOMPARE(types.get(QStringLiteral("unknown")), ChartType::Bar);
        types.set(QStringLiteral("stock"), ChartType::Line);
        QCOMPARE(types.get(QStringLiteral("stock")), ChartType::Line);
    }
};
TARVEL_TEST(AnalyticsRulesTest)

#include "tst_analytics_rules.moc"
