// The Sales tab: four headline figures, the trend over days or months, the best customers and
// how sales are spread over customers, drawn from the sales report.
#include "screens/reports/BusinessAnalyticsPage.h"

#include "core/reports/AnalyticsFormats.h"
#include "screens/reports/AnalyticsCards.h"
#include "screens/reports/AnalyticsCharts.h"

#include <QChartView>
#include <QScrollArea>

using analyticsCharts::seriesColor;
using reports::ChartType;

namespace {
// Entry i is seriesColor(i), so a bar's colour follows from its place in the list; a count of zero
// gives an empty palette.
std::vector<QColor> salesPalette(int count)
{
    std::vector<QColor> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(seriesColor(i));
    return colours;
}

// The customers' bars: a light track behind each bar up to the axis's top.
QWidget *customerBarChart(const std::vector<Json> &items)
{
    analyticsCharts::BarLook look;
    look.colors = salesPalette(10);
    look.track = true;
    look.width = 0.4;
    return analyticsCharts::barChart(reports::customerBars(items), look);
}

// Picks the trend drawing from the chosen chart type. An empty list is caught before the switch,
// so none of the chart builders is called without items.
QWidget *salesTrendChart(ChartType type, const Json &reply)
{
    const std::vector<Json> items = reports::salesTrendItems(reply);
    if (items.empty())
        return analyticsCharts::centredText(QStringLiteral("No data available"));
    switch (type) {
    case ChartType::Line:
        return analyticsCharts::lineChart(reports::salesLine(items), {{seriesColor(0)}, true, 10});
    case ChartType::Pie:
        return analyticsCharts::pieChart(reports::genericPie(items, "date", "total", true), {}, nullptr);
    // Bar leaves the switch, and the code below it draws the bars.
    case ChartType::Bar: break;
    }
    // Items can be present and still yield no bars, so the emptiness check is repeated on the
    // converted series.
    const reports::AxisSeries bars = reports::dateBars(items);
    if (bars.count() == 0)
        return analyticsCharts::centredText(QStringLiteral("No data available"));
    analyticsCharts::BarLook look;
    look.colors = {seriesColor(0)};
    look.width = 0.35;
    return analyticsCharts::barChart(bars, look);
}
} // namespace

// Builds the whole tab from one stored reply. Without a reply it returns the empty state at once,
// so everything below may dereference the optional freely. A reply that merely lacks partners
// still gets all three cards, with a text in place of the customer charts.
QWidget *BusinessAnalyticsPage::_buildSalesAnalysis()
{
    const std::optional<Json> &sales = reply(api::reports::Report::Sales);
    if (!sales)
        return _buildEmptyState(api::reports::Report::Sales, QStringLiteral("No sales data available"), QStringLiteral("sales"),
                                QStringLiteral("Show me my sales trends"));
    const Json &data = *sales;
    const QStringList columns{QStringLiteral("date"), QStringLiteral("total"), QStringLiteral("count")};
    const QStringList partnerColumns{QStringLiteral("partner"), QStringLiteral("total"), QStringLiteral("count")};

    // The flag is filled in by salesTrendTable, so that call has to come before the card is built.
    // It keeps two cases apart: listed but empty passes an empty table, while not listed passes no
    // table at all. The table is moved into the card and must not be read afterwards.
    bool trendListed = false;
    std::vector<Json> trendTable = reports::salesTrendTable(data, &trendListed);
    ChartCard *trend = _buildChartCard(
        {QStringLiteral("Sales Trend"), QStringLiteral("Analyze sales trends"), QStringLiteral("reports"),
         QStringLiteral("salesTrend"), trendListed ? std::optional(std::move(trendTable)) : std::nullopt, columns},
        salesTrendChart(_getChartType(QStringLiteral("salesTrend")), data));

    // The charts share this one list, while the lambda fetches the table rows afresh for each of
    // the two customer cards, so each card is handed its own result.
    const std::vector<Json> partners = reports::itemsOf(data, "partner_data");
    auto partnerData = [&] { return reports::listedItems(data, "partner_data"); };

    QWidget *top = nullptr;
    // The chart type is looked up by the card's own key. The two customer cards use different
    // keys, so one can show bars while the other shows a pie of the same partners.
    const ChartType topType = _getChartType(QStringLiteral("topCustomers"));
    if (partners.empty())
        top = analyticsCharts::centredText(QStringLiteral("No customer data available"));
    else if (topType == ChartType::Bar)
        top = customerBarChart(partners);
    else
        top = genericChart(topType, partners, "partner", "total");
    ChartCard *customers = _buildChartCard({QStringLiteral("Top Customers"), QStringLiteral("Who are my top customers?"),
                                            QStringLiteral("sales"), QStringLiteral("topCustomers"), partnerData(), partnerColumns},
                                           top);

    QWidget *spread = nullptr;
    const ChartType spreadType = _getChartType(QStringLiteral("salesDistribution"));
    if (partners.empty()) {
        spread = analyticsCharts::centredText(QStringLiteral("No data available"));
    } else if (spreadType == ChartType::Pie) {
        // Unlike the trend's pie, this one is given a pointer to a touched index. The index is a
        // member of the page, not a local, so the pointer does not dangle when this method
        // returns.
        analyticsCharts::PieLook look;
        look.hole = 50;
        look.titleSize = 14;
        look.touchedTitleSize = 16;
        look.badgeSize = 10;
        look.badgeDistance = 1.4;
        spread = analyticsCharts::pieChart(reports::salesPie(data), look, &_touchedSalesIndex);
    } else if (spreadType == ChartType::Bar) {
        spread = customerBarChart(partners);
    } else {
        spread = genericChart(spreadType, partners, "partner", "total");
    }
    ChartCard *distribution = _buildChartCard(
        {QStringLiteral("Sales Distribution"), QStringLiteral("Show customer sales distribution"), QStringLiteral("reports"),
         QStringLiteral("salesDistribution"), partnerData(), partnerColumns},
        spread);

    return tabColumn({new MetricGrid(reports::salesMetrics(data)), trend, customers, distribution});
}
