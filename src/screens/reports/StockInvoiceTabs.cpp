// The Stock tab (stock levels by value) and the Invoices tab (invoices by status and by age),
// drawn from the stock and invoices reports.
#include "screens/reports/BusinessAnalyticsPage.h"

#include "core/reports/AnalyticsFormats.h"
#include "screens/reports/AnalyticsCards.h"
#include "screens/reports/AnalyticsCharts.h"

#include <QChartView>
#include <QScrollArea>

using analyticsCharts::seriesColor;
using reports::ChartType;

// Shows stock levels as one card under the metric grid. The chart is limited to the first eight
// levels in the reply's order, while the card's table is taken from the reply itself and is not
// cut here, so a ninth product can be listed without being drawn.
QWidget *BusinessAnalyticsPage::_buildStockAnalysis()
{
    const std::optional<Json> &stock = reply(api::reports::Report::Stock);
    if (!stock)
        return _buildEmptyState(api::reports::Report::Stock, QStringLiteral("No stock data available"), QStringLiteral("reports"),
                                QStringLiteral("Show me inventory insights"));
    const std::vector<Json> levels = reports::itemsOf(*stock, "stock_levels");
    // The smaller of the two counts keeps the end iterator inside the list: 12 levels copy 8, 3
    // levels copy 3, and none gives an empty list, which the next check turns into a text.
    const std::vector<Json> drawn(levels.begin(), levels.begin() + std::min<size_t>(levels.size(), 8));
    const ChartType type = _getChartType(QStringLiteral("stock"));
    QWidget *chart = nullptr;
    if (drawn.empty()) {
        chart = analyticsCharts::centredText(QStringLiteral("No stock data available"));
    } else if (type == ChartType::Bar) {
        analyticsCharts::BarLook look;
        // The palette has eight entries because at most eight levels are drawn. Change both
        // numbers together, or some bars will have no entry of their own.
        for (int i = 0; i < 8; ++i)
            look.colors.push_back(seriesColor(i));
        look.track = true;
        look.width = 0.4;
        chart = analyticsCharts::barChart(reports::stockBars(drawn), look);
    } else {
        chart = genericChart(type, drawn, "product", "stock_value");
    }
    ChartCard *card = _buildChartCard(
        {QStringLiteral("Stock Levels"), QStringLiteral("Analyze stock movements"), QStringLiteral("reports"),
         QStringLiteral("stock"), reports::listedItems(*stock, "stock_levels"),
         {QStringLiteral("product"), QStringLiteral("on_hand"), QStringLiteral("unit_cost"), QStringLiteral("stock_value"),
          QStringLiteral("reorder_level")}},
        chart);
    return tabColumn({new MetricGrid(reports::metricCards(json::at(*stock, "metrics"))), card});
}

// Builds two independent cards from the invoices reply. Status and aging are each checked for
// emptiness on their own, so one can show its chart while the other shows only a text. As in the
// other tabs, a missing reply returns early, before the optional is dereferenced.
QWidget *BusinessAnalyticsPage::_buildInvoiceAnalysis()
{
    const std::optional<Json> &invoices = reply(api::reports::Report::Invoices);
    if (!invoices)
        return _buildEmptyState(api::reports::Report::Invoices, QStringLiteral("No invoice data available"), QStringLiteral("invoices"),
                                QStringLiteral("Analyze my invoices"));
    const std::vector<Json> statuses = reports::itemsOf(*invoices, "status_data");
    const ChartType statusType = _getChartType(QStringLiteral("invoiceStatus"));
    QWidget *statusChart = nullptr;
    if (statuses.empty()) {
        statusChart = analyticsCharts::centredText(QStringLiteral("No data available"));
    } else if (statusType == ChartType::Pie) {
        // A touched slice grows from radius 100 to 110. Which slice that is lives in a member of
        // the page kept apart from the sales pie's index, so touching one pie does not mark a
        // slice in the other.
        analyticsCharts::PieLook look;
        look.radius = 100;
        look.touchedRadius = 110;
        look.touchedTitleSize = 14;
        statusChart = analyticsCharts::pieChart(reports::statusPie(statuses), look, &_touchedInvoiceStatusIndex);
    } else {
        statusChart = genericChart(statusType, statuses, "status", "total");
    }
    // The column list is left empty here, while the aging card below names its columns.
    ChartCard *status = _buildChartCard({QStringLiteral("Invoice Status Breakdown"), QStringLiteral("Show me invoice status breakdown"),
                                         QStringLiteral("invoices"), QStringLiteral("invoiceStatus"),
                                         reports::listedItems(*invoices, "status_data"), {}},
                                        statusChart);

    const std::vector<Json> buckets = reports::itemsOf(*invoices, "aging_data");
    const ChartType agingType = _getChartType(QStringLiteral("invoiceAging"));
    QWidget *agingChart = nullptr;
    if (buckets.empty()) {
        agingChart = analyticsCharts::centredText(QStringLiteral("No data available"));
    } else if (agingType == ChartType::Bar) {
        analyticsCharts::BarLook look;
        // One colour is added per bucket, chosen by the tone of its label rather than by its
        // position. The loop runs over the same list that agingBars gets, so colour i belongs to
        // bucket i; filtering or sorting only one of the two would pair bars with the wrong tones.
        for (const Json &bucket : buckets)
            look.colors.push_back(toneColor(reports::agingTone(reports::labelOf(bucket, "bucket"))));
        look.width = 0.5;
        look.labelSize = 10;
        look.border = false;
        agingChart = analyticsCharts::barChart(reports::agingBars(buckets), look);
    } else {
        agingChart = genericChart(agingType, buckets, "bucket", "amount");
    }
    ChartCard *aging = _buildChartCard({QStringLiteral("Aging Analysis"), QStringLiteral("What invoices are overdue?"),
                                        QStringLiteral("invoices"), QStringLiteral("invoiceAging"),
                                        reports::listedItems(*invoices, "aging_data"), {QStringLiteral("bucket"), QStringLiteral("amount")}},
                                       agingChart);
    return tabColumn({new MetricGrid(reports::metricCards(json::at(*invoices, "metrics"))), status, aging});
}
