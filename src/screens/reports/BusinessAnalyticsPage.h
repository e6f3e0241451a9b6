#pragma once
// The organisation's business figures as charts in five tabs (Sales, Stock, Invoices, Aging,
// P&L), each drawn from one analytics report of the API host for the chosen period. The page
// asks for the five reports together when it opens, on Refresh Data and when a period is
// applied in the filter dialog; a report that fails keeps the one shown before (or the tab's
// empty state). Chart types, the period and the replies live as long as the page.
#include <QWidget>
#include <array>
#include <optional>
#include "api/reports/Analytics.h"
#include "core/Json.h"
#include "core/reports/ChartData.h"

class ChartCard;
class PageTasks;
class QDialog;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
struct ChartCardContent;

class BusinessAnalyticsPage : public QWidget {
    Q_OBJECT
public:
    explicit BusinessAnalyticsPage(QWidget *parent = nullptr);

    bool isLoading() const { return _isLoading; }
    const QString &selectedPeriod() const { return _selectedPeriod; }
    const std::optional<Json> &reply(api::reports::Report report) const { return _replies[size_t(report)]; }
    reports::ChartType _getChartType(const QString &chartKey) const { return _chartTypes.get(chartKey); }
    void _setChartType(const QString &chartKey, reports::ChartType type);

    QTabBar *tabBar() const { return _tabBar; }
    QToolButton *refreshButton() const { return _refresh; }
    QToolButton *filterButton() const { return _filter; }
    QToolButton *assistantButton() const { return _assistant; }
    // The view of the tab shown now (null while loading).
    QWidget *currentView() const;
    // The chart cards of the tab shown now, in order.
    QList<ChartCard *> cards() const;
    QDialog *filterDialog() const { return _filterDialog; }

    void _refreshAllData();
    void _showFilterDialog();
    void _openAIAssistant(const QString &scope, const QString &prompt);

private:
    enum Task { Load };

    void _initializeData();
    void startLoad(bool refreshSession);
    void setLoading(bool loading);
    void rebuild();
    void showTab(int index);

    // The tabs, built afresh from the stored replies.
    QWidget *_buildSalesAnalysis();
    QWidget *_buildStockAnalysis();
    QWidget *_buildInvoiceAnalysis();
    QWidget *_buildAgingAnalysis();
    QWidget *_buildProfitLossAnalysis();

    // What the tabs share: a scrolling column, a card, the empty state, the generic charts.
    QScrollArea *tabColumn(QList<QWidget *> blocks);
    ChartCard *_buildChartCard(ChartCardContent content, QWidget *chart);
    // A report without a reply: why its load failed, with "Retry", or the empty state when it
    // did not fail.
    QWidget *_buildEmptyState(api::reports::Report report, const QString &message, const QString &scope, const QString &prompt);
    QWidget *genericChart(reports::ChartType type, const std::vector<Json> &items, const char *labelKey,
                          const char *valueKey, bool showDate = false);

    PageTasks *_tasks;
    bool _isLoading = false;
    QString _selectedPeriod = QStringLiteral("this_month");
    std::array<std::optional<Json>, 5> _replies;
    std::array<QString, 5> _failures;  // of the reports that have no reply
    reports::ChartTypes _chartTypes;
    std::optional<int> _touchedSalesIndex, _touchedInvoiceStatusIndex, _touchedExpenseIndex, _touchedRevenueIndex;

    QToolButton *_refresh, *_filter, *_assistant;
    QTabBar *_tabBar;
    QStackedWidget *_body;
    QWidget *_loading;
    std::array<QWidget *, 5> _views{};
    std::array<bool, 5> _stale{};
    QDialog *_filterDialog = nullptr;
};
