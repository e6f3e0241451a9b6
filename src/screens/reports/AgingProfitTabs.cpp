// The Aging tab (receivables and payables by partner) and the P&L tab (revenue, expenses and
// profit, their monthly trend and the breakdowns by category), drawn from their reports.
#include "screens/reports/BusinessAnalyticsPage.h"

#include "core/reports/AnalyticsFormats.h"
#include "screens/partials/Theme.h"
#include "screens/reports/AnalyticsCards.h"
#include "screens/reports/AnalyticsCharts.h"

#include <QListView>
#include <QChartView>
#include <QScrollArea>

using reports::ChartType;

namespace {
// The bar and line forms of the trend both take these two colours, so revenue and expenses keep
// theirs when the chart type changes.
QColor revenueGreen() { return toneColor(reports::Tone::Green); }
QColor expenseRed() { return toneColor(reports::Tone::Red); }
} // namespace

// Emptiness is handled at two levels. Without a report the whole tab becomes an empty state that
// offers a question for the AI; with a report whose lists are empty, the tab is built and the card
// concerned shows its own short text.
QWidget *BusinessAnalyticsPage::_buildAgingAnalysis()
{
    const std::optional<Json> &aging = reply(api::reports::Report::Aging);
    if (!aging)
        return _buildEmptyState(api::reports::Report::Aging, QStringLiteral("No aging data available"), QStringLiteral("accounting"),
                                QStringLiteral("Show me accounts receivable aging"));
    const QStringList columns{QStringLiteral("partner"), QStringLiteral("balance")};
    // Picks the body of a card: a text when there are no rows, the list of balances for the bar
    // type, and a generic chart of balance by partner for the other types. It captures by
    // reference, so it must not be kept beyond this function.
    auto balances = [&](const char *key, const char *chartKey, const char *none) -> QWidget * {
        const std::vector<Json> rows = reports::itemsOf(*aging, key);
        if (rows.empty())
            return analyticsCharts::centredText(QLatin1String(none));
        const ChartType type = _getChartType(QLatin1String(chartKey));
        if (type == ChartType::Bar)
            return analyticsCharts::balanceList(rows);
        return genericChart(type, rows, "partner", "balance");
    };
    // The chart key "ar" is given twice and has to match: the card announces a newly chosen type
    // under it, and balances() looks the type up by it. With different keys, the card's menu would
    // change some other chart.
    ChartCard *receivable = _buildChartCard({QStringLiteral("Accounts Receivable"), QStringLiteral("Who owes us money?"),
                                             QStringLiteral("accounting"), QStringLiteral("ar"), reports::listedItems(*aging, "ar_data"),
                                             columns},
                                            balances("ar_data", "ar", "No receivables"));
    // Same build as the receivables, under its own key "ap", so the two cards can show different
    // chart types.
    ChartCard *payable = _buildChartCard({QStringLiteral("Accounts Payable"), QStringLiteral("Who do we owe money to?"),
                                          QStringLiteral("accounting"), QStringLiteral("ap"), reports::listedItems(*aging, "ap_data"), columns},
                                         balances("ap_data", "ap", "No payables"));
    return tabColumn({new MetricGrid(reports::metricCards(json::at(*aging, "metrics"))), receivable, payable});
}

// Follows the aging tab: no report gives an empty state for the whole tab, while an empty list
// affects its own card alone. The metrics are worked out from the report as a whole.
QWidget *BusinessAnalyticsPage::_buildProfitLossAnalysis()
{
    const std::optional<Json> &profitLoss = reply(api::reports::Report::ProfitLoss);
    if (!profitLoss)
        return _buildEmptyState(api::reports::Report::ProfitLoss, QStringLiteral("No P&L data available"), QStringLiteral("reports"),
                                QStringLiteral("Analyze my profit and loss"));
    const std::vector<Json> months = reports::itemsOf(*profitLoss, "monthly_data");
    const ChartType trendType = _getChartType(QStringLiteral("plTrend"));
    QWidget *trendChart = nullptr;
    // The empty case comes first, so the branches below have at least one month to draw. The last
    // branch takes the line type.
    if (months.empty()) {
        trendChart = analyticsCharts::centredText(QStringLiteral("No data available"));
    } else if (trendType == ChartType::Pie) {
        // A slice holds a single value, so the pie shows revenue by month and leaves the expenses
        // out.
        trendChart = genericChart(trendType, months, "month", "revenue");
    } else if (trendType == ChartType::Bar) {
        analyticsCharts::BarLook look;
        // The colours go by position, revenue first and expenses second, as in the line chart
        // below.
        look.colors = {revenueGreen(), expenseRed()};
        look.width = 0.5;
        trendChart = analyticsCharts::barChart(reports::profitLossTrend(months, true), look);
    } else {
        trendChart = analyticsCharts::lineChart(reports::profitLossTrend(months, false), {{revenueGreen(), expenseRed()}, false, 10});
    }
    // The table behind this card also lists profit, a column the chart has no colour for.
    ChartCard *trend = _buildChartCard(
        {QStringLiteral("Revenue vs Expenses"), QStringLiteral("Show me revenue vs expenses trend"), QStringLiteral("reports"),
         QStringLiteral("plTrend"), reports::listedItems(*profitLoss, "monthly_data"),
         {QStringLiteral("month"), QStringLiteral("revenue"), QStringLiteral("expenses"), QStringLiteral("profit")}},
        trendChart);

    // Here the pie gets the special treatment and the other types go to the generic chart, the
    // reverse of the aging cards, where the bar does. The touched index is a member of the page,
    // so it outlasts the chart widget that is handed its address.
    auto breakdown = [&](const char *key, const char *chartKey, const char *none, std::optional<int> *touched) -> QWidget * {
        const std::vector<Json> rows = reports::itemsOf(*profitLoss, key);
        if (rows.empty())
            return analyticsCharts::centredText(QLatin1String(none));
        const ChartType type = _getChartType(QLatin1String(chartKey));
        if (type != ChartType::Pie)
            return genericChart(type, rows, "category", "amount");
        analyticsCharts::PieLook look;
        look.titleSize = 11;
        look.touchedTitleSize = 13;
        return analyticsCharts::pieChart(reports::breakdownPie(rows), look, touched);
    };
    const QStringList categoryColumns{QStringLiteral("category"), QStringLiteral("amount")};
    // Two different keys are at work: "expense_breakdown" finds the rows in the report, and
    // "expense" names the chart whose type is chosen. The card and breakdown() must agree on both.
    ChartCard *expenses = _buildChartCard({QStringLiteral("Expense Breakdown"), QStringLiteral("What are my major expenses?"),
                                           QStringLiteral("accounting"), QStringLiteral("expense"),
                                           reports::listedItems(*profitLoss, "expense_breakdown"), categoryColumns},
                                          breakdown("expense_breakdown", "expense", "No expense data", &_touchedExpenseIndex));
    // Has its own touched index, so a slice touched here leaves the expense pie as it is.
    ChartCard *revenue = _buildChartCard({QStringLiteral("Revenue Sources"), QStringLiteral("What are my revenue sources?"),
                                          QStringLiteral("reports"), QStringLiteral("revenue"),
                                          reports::listedItems(*profitLoss, "revenue_breakdown"), categoryColumns},
                                         breakdown("revenue_breakdown", "revenue", "No revenue data", &_touchedRevenueIndex));
    return tabColumn({new MetricGrid(reports::profitLossMetrics(*profitLoss)), trend, expenses, revenue});
}
