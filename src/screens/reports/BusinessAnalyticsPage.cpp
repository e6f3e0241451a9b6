/*
 * Turns five report replies into chart tabs that are built only when they are shown. Opening the
 * page, Refresh Data, a retry and the filter dialog lead to startLoad, whose callbacks store the
 * replies and failure texts and then call setLoading(false). That marks the tabs stale and has
 * showTab build the one in front; the others wait until they are selected. Changing a chart type
 * takes the same rebuild path without asking for reports again. Replies, failures, views and stale
 * flags are arrays indexed by number, so the order of reports and tabs matters throughout.
 */
#include "screens/reports/BusinessAnalyticsPage.h"
#include "screens/partials/MessageBar.h"

#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "screens/assistant/AiRequests.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/reports/AnalyticsCards.h"
#include "screens/reports/AnalyticsCharts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QChartView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using api::reports::Report;
using api::reports::ReportReplies;

namespace {
// The opening load: the session refresh first (its reply is not used; it brings "org_id" up to
// date for the reports), then the five reports together. A refresh that fails or ends the
// session does not hold the page in its loading state.
QCoro::Task<ReportReplies> analyticsLoad(QPointer<QObject> origin, bool refreshSession, QString period)
{
    // True only for the load made when the page opens; later loads go straight to the reports. The
    // coroutine holds the page through a QPointer, which turns null if the page is destroyed
    // during the wait.
    if (refreshSession) {
        try {
            co_await StandardOrg(origin).loadUserData();
        } catch (const std::exception &e) {
            qDebug().noquote() << "Analytics session refresh failed:" << QString::fromUtf8(e.what());
        }
        // A page closed meanwhile wants no reports: none are asked for.
        if (!origin)
            co_return ReportReplies{};
    }
    co_return co_await api::reports::loadAllReports(period);
}
} // namespace

// Builds the fixed frame of title bar, tab bar and stack, then starts the first load. The tabs'
// own contents are not made here: they need replies, so showTab makes them later.
BusinessAnalyticsPage::BusinessAnalyticsPage(QWidget *parent) : QWidget(parent), _tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("BusinessAnalyticsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const TitleBar top = makeTitleBar(this, QStringLiteral("Business Analytics"));
    _refresh = iconButton(Icons::RotateRight, QStringLiteral("Refresh Data"), top.bar);
    _refresh->setObjectName(QStringLiteral("refreshData"));
    _filter = iconButton(Icons::Filter, QStringLiteral("Filter"), top.bar);
    _filter->setObjectName(QStringLiteral("filterButton"));
    _assistant = iconButton(0xF544, QStringLiteral("AI Assistant"), top.bar);  // robot
    _assistant->setObjectName(QStringLiteral("aiAssistantButton"));
    for (QToolButton *button : {_refresh, _filter, _assistant})
        top.row->addWidget(button);
    connect(_refresh, &QToolButton::clicked, this, &BusinessAnalyticsPage::_refreshAllData);
    connect(_filter, &QToolButton::clicked, this, &BusinessAnalyticsPage::_showFilterDialog);
    connect(_assistant, &QToolButton::clicked, this,
            [this] { _openAIAssistant(QStringLiteral("reports"), QStringLiteral("Analyze my business metrics")); });
    layout->addWidget(top.bar);

    _tabBar = new QTabBar(this);
    _tabBar->setObjectName(QStringLiteral("analyticsTabs"));
    _tabBar->setAccessibleName(QStringLiteral("Analytics"));
    _tabBar->setExpanding(false);
    _tabBar->setUsesScrollButtons(true);
    _tabBar->setDrawBase(true);
    _tabBar->setFocusPolicy(Qt::StrongFocus);
    // The position in this list is the index used for _views, _stale and the builders in showTab.
    // Moving or adding a tab means changing those in step, including the array sizes of 5 in the
    // header.
    const std::pair<char32_t, const char *> tabs[] = {
        {0xE098, "Sales"}, {Icons::BoxesStacked, "Stock"}, {Icons::Receipt, "Invoices"}, {Icons::BuildingColumns, "Aging"},
        {0xF681, "P&&L"}};  // "&&": a lone "&" would mark a shortcut  // arrow-trend-up, …, square-poll-vertical
    for (const auto &[glyph, label] : tabs)
        _tabBar->addTab(Icons::icon(glyph), QString::fromUtf8(label));
    // Connected after the tabs are added on purpose: the first addTab makes tab 0 current and
    // emits currentChanged, which would call showTab before _body exists.
    connect(_tabBar, &QTabBar::currentChanged, this, &BusinessAnalyticsPage::showTab);
    layout->addWidget(_tabBar);

    _body = new QStackedWidget(this);
    _loading = loadingView(_body);
    _body->addWidget(_loading);
    layout->addWidget(_body, 1);
    // The views start as null pointers. Marking each one stale makes showTab build a view before
    // it hands the pointer to the stack.
    _stale.fill(true);
    _initializeData();
}

void BusinessAnalyticsPage::_initializeData() { startLoad(true); }

void BusinessAnalyticsPage::_refreshAllData() { startLoad(false); }

// Starts a load with the period as it is now. The coroutine takes its own copy of the string, so a
// chip chosen while the load runs counts only for the next one.
void BusinessAnalyticsPage::startLoad(bool refreshSession)
{
    // With the flag set, showTab ignores tab clicks. The tab bar still moves, and the tab selected
    // when the load ends is the one that gets built.
    setLoading(true);
    // A newer load wins: its replies are the ones kept, and the page shows when it has ended.
    _tasks->latest<ReportReplies>(
        Load, analyticsLoad(QPointer<QObject>(this), refreshSession, _selectedPeriod),
        [this](ReportReplies replies) {
            // A report that failed keeps the figures an earlier load gave it.
            int unreadable = 0;
            // The index stands for the same report in all the arrays. A reply is moved over only
            // if there is one, while the failure text is replaced either way, so a message from an
            // earlier load does not linger after a success.
            for (size_t i = 0; i < replies.replies.size(); ++i) {
                if (replies.replies[i])
                    _replies[i] = std::move(replies.replies[i]);
                _failures[i] = replies.failures[i];
                // Summed over the reports: two entries unreadable in one and one in another are
                // announced as 3.
                unreadable += replies.unreadable[i];
            }
            // Has to follow the loop, because it builds the current tab at once from _replies and
            // _failures.
            setLoading(false);
            // Entries drawn as nothing would read as zeros: the page says they were left out.
            if (unreadable > 0)
                MessageBar::showError(this, QStringLiteral("%1 report entries could not be read").arg(unreadable));
        },
        [this](const std::exception &e) {
            qDebug().noquote() << "Analytics load failed:" << QString::fromUtf8(e.what());
            // Here the load failed as a whole, so each report gets the same text. The stored
            // replies are left alone, and _buildEmptyState reads the text for a report that has
            // nothing to draw.
            _failures.fill(QStringLiteral("Error loading analytics: ") + errorText(e));
            setLoading(false);
        });
}

// Switches between the loading view and the tabs. The flag is set before rebuild is called, since
// rebuild and showTab both do nothing visible while it is true.
void BusinessAnalyticsPage::setLoading(bool loading)
{
    _isLoading = loading;
    if (loading) {
        _body->setCurrentWidget(_loading);
        return;
    }
    rebuild();
}

// Marks all tabs stale but builds only the current one. Called during a load, for example by a
// chart type choice that arrives late, it just leaves the marks; the end of the load then does the
// building.
void BusinessAnalyticsPage::rebuild()
{
    _stale.fill(true);
    if (!_isLoading)
        showTab(_tabBar->currentIndex());
}

// Shows a tab, building it first if it is stale. It serves both the tab bar's signal and rebuild,
// and the range check also covers the -1 that QTabBar reports when no tab is current.
void BusinessAnalyticsPage::showTab(int index)
{
    if (_isLoading || index < 0 || index >= int(_views.size()))
        return;
    if (_stale[size_t(index)]) {
        QWidget *old = _views[size_t(index)];
        // A rebuild keeps the reader where he was in the tab.
        auto *oldScroll = qobject_cast<QScrollArea *>(old);
        // On the first build there is no old view; the cast of a null pointer gives null, and the
        // position starts at 0.
        const int kept = oldScroll ? oldScroll->verticalScrollBar()->value() : 0;
        // Same order as the tabs in the constructor: index 0 is Sales, index 4 is P&L.
        QWidget *(BusinessAnalyticsPage::*builders[])() = {
            &BusinessAnalyticsPage::_buildSalesAnalysis, &BusinessAnalyticsPage::_buildStockAnalysis,
            &BusinessAnalyticsPage::_buildInvoiceAnalysis, &BusinessAnalyticsPage::_buildAgingAnalysis,
            &BusinessAnalyticsPage::_buildProfitLossAnalysis};
        // Called through a local copy: GCC 12's bounds check misreads the indexed call.
        QWidget *(BusinessAnalyticsPage::*const build)() = builders[index];
        QWidget *view = (this->*build)();
        _body->addWidget(view);
        _views[size_t(index)] = view;
        _stale[size_t(index)] = false;
        // removeWidget takes the view out of the stack but does not delete it. deleteLater puts
        // the deletion off until control is back in the event loop, so a handler of the old view
        // that is still running keeps its object.
        if (old) {
            _body->removeWidget(old);
            old->deleteLater();
        }
        if (auto *scroll = qobject_cast<QScrollArea *>(view)) {
            // A scroll bar limits a value to its current range, so the content gets its size
            // before the old position is set.
            scroll->widget()->adjustSize();
            scroll->verticalScrollBar()->setValue(kept);
        }
    }
    _body->setCurrentWidget(_views[size_t(index)]);
}

QWidget *BusinessAnalyticsPage::currentView() const
{
    // The lower bound of 0 keeps a current index of -1 from reaching past the start of the array.
    return _isLoading ? nullptr : _views[size_t(std::max(0, _tabBar->currentIndex()))];
}

QList<ChartCard *> BusinessAnalyticsPage::cards() const
{
    QWidget *view = currentView();
    return view ? view->findChildren<ChartCard *>() : QList<ChartCard *>();
}

// Stores the choice under the chart's key and redraws from the replies already held. The new type
// is picked up when _buildChartCard reads _chartTypes again.
void BusinessAnalyticsPage::_setChartType(const QString &chartKey, reports::ChartType type)
{
    _chartTypes.set(chartKey, type);
    rebuild();
}

void BusinessAnalyticsPage::_showFilterDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("filterAnalyticsDialog"));
    dialog->setWindowTitle(QStringLiteral("Filter Analytics"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    QLabel *title = plainLabel(QStringLiteral("Filter Analytics"), dialog);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    title->setFont(titleFont);
    layout->addWidget(title);
    QLabel *heading = plainLabel(QStringLiteral("Select Date Range"), dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    // A chip takes effect at once, even when the dialog is then cancelled: the next load sends it.
    auto *chips = new ChoiceChips(reports::analyticsPeriods(), _selectedPeriod, dialog);
    chips->setObjectName(QStringLiteral("periodChips"));
    connect(chips, &ChoiceChips::chosenChanged, this, [this](const QString &code) { _selectedPeriod = code; });
    layout->addWidget(chips);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    apply->setObjectName(QStringLiteral("applyButton"));
    for (QPushButton *button : {cancel, apply})
        button->setAccessibleName(button->text());
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // Apply reloads even if the period was not changed, and without the session refresh.
    connect(dialog, &QDialog::accepted, this, &BusinessAnalyticsPage::_refreshAllData);
    layout->addWidget(buttons);
    // The width follows the window between 280 and 420: a window 360 wide gives 328, one of 1000
    // gives 420, and one of 300 gives 280 instead of 268.
    dialog->resize(std::min(420, std::max(280, window()->width() - 32)), dialog->sizeHint().height());
    _filterDialog = dialog;
    // open() returns at once, so the choice arrives through the signals connected above and not as
    // a return value.
    dialog->open();
}

void BusinessAnalyticsPage::_openAIAssistant(const QString &scope, const QString &prompt)
{
    assistant::LaunchArguments launch;
    launch.scope = scope;
    launch.text = prompt;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new AiRequests(std::move(launch)), QStringLiteral("/ai_chat"));
}

// Stacks the blocks in a scrolling column. The area is made without a parent and gets one when
// showTab adds it to _body; the blocks become children of the content through the layout. The
// stretch at the end keeps the cards of a short tab at the top.
QScrollArea *BusinessAnalyticsPage::tabColumn(QList<QWidget *> blocks)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    for (QWidget *block : blocks)
        column->addWidget(block);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

ChartCard *BusinessAnalyticsPage::_buildChartCard(ChartCardContent content, QWidget *chart)
{
    // Read before the next line moves content away; afterwards its chartKey could no longer be
    // relied on.
    const reports::ChartType type = _chartTypes.get(content.chartKey);
    auto *card = new ChartCard(std::move(content), type, chart);
    // Queued because the choice ends in a rebuild that discards the view holding this very card.
    // The card's own signal handling is finished by the time that runs.
    connect(card, &ChartCard::chartTypeChosen, this, &BusinessAnalyticsPage::_setChartType, Qt::QueuedConnection);
    connect(card, &ChartCard::askAi, this, &BusinessAnalyticsPage::_openAIAssistant);
    return card;
}

QWidget *BusinessAnalyticsPage::_buildEmptyState(api::reports::Report report, const QString &message, const QString &scope,
                                                 const QString &prompt)
{
    // "No sales data available" would say there were no sales: a report that could not be read
    // says so, with a way to ask again.
    const QString &failure = _failures[size_t(report)];
    // scope and prompt are captured as copies, since the button is pressed long after the
    // references passed in have ended.
    const auto askAi = [this, scope, prompt] { _openAIAssistant(scope, prompt); };
    if (failure.isEmpty())
        return emptyState(message, askAi);
    return failedState(failure, [this] { _refreshAllData(); }, askAi);
}

// Draws the same items as a line, pie or bar chart, reading label and value under the given keys.
// showDate matters only for the pie. The bar case leaves the switch and is drawn below, and the
// pie gets no touched index, so the page keeps no raised slice for it.
QWidget *BusinessAnalyticsPage::genericChart(reports::ChartType type, const std::vector<Json> &items, const char *labelKey,
                                             const char *valueKey, bool showDate)
{
    using analyticsCharts::seriesColor;
    switch (type) {
    case reports::ChartType::Line:
        return analyticsCharts::lineChart(reports::genericLine(items, labelKey, valueKey), {{seriesColor(0)}, true, 9});
    case reports::ChartType::Pie:
        return analyticsCharts::pieChart(reports::genericPie(items, labelKey, valueKey, showDate), {}, nullptr);
    case reports::ChartType::Bar: break;
    }
    analyticsCharts::BarLook look;
    // A single series takes one colour per bar, so ten palette colours are supplied, where the
    // line needs just the first.
    for (int i = 0; i < 10; ++i)
        look.colors.push_back(seriesColor(i));
    look.width = 0.4;
    return analyticsCharts::barChart(reports::genericBar(items, labelKey, valueKey), look);
}
