/*
 * Builds the quotation list on top of DocumentListPage: the constructor hands the base its texts,
 * columns and bulk actions, puts the analytics card and the filter bar above the rows, and calls
 * start() last. Loaded rows arrive in rowsLoaded(), which passes the amount ceiling and the status
 * counts to the bar. The bar's signals come back to the setters here, which turn them into filters
 * on the model rather than new requests. Status and sort live in the page and are pushed to the
 * model together by applyQuery().
 */
#include "screens/sales/QuotationsPage.h"

#include "api/WriteCatalog.h"
#include "api/sales/Quotations.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/sales/QuotationActions.h"
#include "screens/sales/QuotationFilterBar.h"
#include "screens/sales/QuotationRowDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {
constexpr int kWideQuotations = 600;  // chip labels from this width
constexpr int kQuotesMenuIndex = 2;

// A free function, because the base class needs its Setup before any member of the page exists.
DocumentListPage::Setup quotationListSetup()
{
    DocumentListPage::Setup setup;
    setup.kind = invoicing::DocumentKind::Quotation;
    setup.objectName = "QuotationsPage";
    setup.columns = sales::quotationListColumns();
    setup.idOf = [](const Json &row) { return sales::QuotationRecord::idOf(row); };
    setup.title = {"", "Quotations"};
    setup.menuIndex = kQuotesMenuIndex;
    setup.rowsObjectName = "quotationRows";
    setup.rowsName = {"", "Quotations"};
    setup.emptyLines = {{"", "No quotations yet"}, {"", "Create your first quotation"}};
    setup.noMatch = {"", "No quotations match the filter"};
    setup.addName = {"", "New Quotation"};
    setup.addObjectName = "addQuotationButton";
    setup.loadFailed = {"", "Error loading quotations"};
    setup.unreadable = {"", "%1 quotation(s) could not be read"};
    // The first word of each entry is what bulkAction() maps in runBulkItem() and bulkEnded(), so
    // a word changed here must be changed there too.
    setup.bulkActions = {{"delete", Icons::TrashCan, {"", "Delete selected"}, "deleteSelectedButton", {}},
                         {"reject", 0xF057, {"", "Cancel selected"}, "cancelSelectedButton", {}},
                         {"invoice", 0xF0EC, {"", "Export Quotations"}, "exportSelectedButton", {}}};  // arrow-right-arrow-left
    setup.reloadInterval = QuotationsPage::reloadInterval();
    setup.draftWrite = &api::declared::createQuotation;
    setup.draftWord = {"", "New quotation"};
    return setup;
}

// Returned as a plain QWidget, but the constructor casts it back to ClickableFrame to reach
// activated(), so the object made here has to stay a ClickableFrame.
QWidget *salesIntelligenceCard(QWidget *parent)
{
    auto *card = new ClickableFrame(parent);
    card->setObjectName(QStringLiteral("salesIntelligenceCard"));
    card->setAccessibleName(QStringLiteral("Sales Intelligence"));
    makeCard(card);
    auto *layout = new QHBoxLayout(card);
    auto *icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(Icons::ChartLine, Icons::Style::Solid, 18, Theme::color(Theme::Role::PrimaryText)));
    layout->addWidget(icon);
    // Stretch 1 gives the label the spare width, which keeps the arrow at the far edge.
    layout->addWidget(plainLabel(QStringLiteral("Sales Intelligence"), card), 1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(Icons::pixmap(Icons::ArrowRight, Icons::Style::Solid, 14, Theme::color(Theme::Role::MutedText)));
    layout->addWidget(arrow);
    return card;
}
} // namespace

// Hands out a reference to one static value shared by the pages; quotationListSetup() reads it
// while a page is being constructed.
std::chrono::milliseconds &QuotationsPage::reloadInterval()
{
    static std::chrono::milliseconds interval{60000};
    return interval;
}

QuotationsPage::QuotationsPage(QWidget *parent) : DocumentListPage(quotationListSetup(), parent)
{
    // Can run before m_filters exists, since applyQuery() touches only the model and the page's
    // own status and sort.
    applyQuery();
    auto *intelligence = static_cast<ClickableFrame *>(salesIntelligenceCard(this));
    connect(intelligence, &ClickableFrame::activated, this, &QuotationsPage::showSalesAnalyticsDialog);
    auto *intelligenceRow = new QHBoxLayout;
    intelligenceRow->setContentsMargins(16, 8, 16, 0);
    intelligenceRow->addWidget(intelligence);
    controlsLayout()->addLayout(intelligenceRow);

    m_filters = new QuotationFilterBar(this);
    // Filtering is local and cheap: every change refilters at once.
    connect(m_filters, &QuotationFilterBar::searchChanged, model(), &RecordTableModel::setSearchText);
    connect(m_filters, &QuotationFilterBar::statusChosen, this, &QuotationsPage::setStatusFilter);
    connect(m_filters, &QuotationFilterBar::dateRangeChosen, this, &QuotationsPage::setDateRange);
    connect(m_filters, &QuotationFilterBar::amountWindowChanged, this, &QuotationsPage::setAmountWindow);
    controlsLayout()->addWidget(m_filters);

    view()->setContentsMargins(16, 0, 16, 0);
    setRowDelegate(new QuotationRowDelegate(view()));
    model()->setAccessibleText(&QuotationRowDelegate::spokenText);
    // Has to come last: loadRows() reads the search field and rowsLoaded() writes to the bar, so
    // m_filters must be set before the first load.
    start();
}

QuotationsPage::~QuotationsPage() = default;

QCoro::Task<DocumentListPage::DocumentRows> QuotationsPage::loadRows()
{
    // The search text is read when a load starts; typing between loads reaches the model through
    // searchChanged instead.
    return api::sales::loadQuotationList(m_filters->searchField()->text());
}

void QuotationsPage::rowsLoaded(const list::Rows &rows)
{
    // A full load sets the slider's ceiling; a reload keeps it, and the window's open ends keep
    // new quotations in sight.
    const sales::LoadSummary summary = sales::summarize(rows);
    // True from construction and raised again by fullLoadStarted(); clearing it below is what
    // makes a periodic reload leave the slider alone.
    if (m_ceilingDue) {
        m_filters->setAmountCeiling(summary.amountCeiling);
        m_ceilingDue = false;
        // Read back from the bar once the new ceiling is in, so that the model's amount filter
        // agrees with the slider.
        setAmountWindow(m_filters->amountWindow());
    }
    m_filters->setCounts(summary.statusCounts);
    // A quotation listed with a write still unresolved shows it, as it was left, unless one shows.
    if (writes()->view()->shows() == WriteCheckView::Shows::Nothing)
        sales::showFirstUnresolved([this] { return actionScreen(false); }, rows);
}

void QuotationsPage::applyQuery()
{
    const QString status = _selectedStatus;
    model()->setFilter(QStringLiteral("status"), sales::statusFilter(status));
    model()->sort(sales::sortColumn(m_sort.key), m_sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The bar's chips and the filter menu both end here, so the bar is told the status as well and the
// two stay in step.
void QuotationsPage::setStatusFilter(const QString &status)
{
    _selectedStatus = status;
    m_filters->setSelectedStatus(status);
    applyQuery();
}

void QuotationsPage::setDateRange(const sales::DateRange &range)
{
    m_dateRange = range;
    m_filters->setDateRange(range);
    model()->setFilter(QStringLiteral("dates"), range.filter());
}

void QuotationsPage::setAmountWindow(const sales::AmountWindow &window)
{
    // An untouched slider filters nothing: no quotation is hidden by amount until it is moved.
    if (!window.isNarrowed()) {
        // The name must match the one in setFilter() below, or the filter of an earlier, narrower
        // window would stay in force.
        model()->removeFilter(QStringLiteral("amount"));
        return;
    }
    model()->setFilter(QStringLiteral("amount"), window.filter());
}

void QuotationsPage::chooseSort(sales::QuotationSort key)
{
    // The choice has to be recorded first, because applyQuery() takes key and direction from
    // m_sort.
    m_sort.choose(key);
    applyQuery();
}

void QuotationsPage::searchShownChanged(bool shown)
{
    m_filters->setSearchShown(shown);
    if (shown)
        m_filters->searchField()->setFocus();
}

// A reference into the model: a caller that needs the rows beyond the next load must keep its own
// list, as showSalesAnalyticsDialog() does.
const list::Rows &QuotationsPage::quotations() const { return model()->allRows(); }

void QuotationsPage::resizeEvent(QResizeEvent *event)
{
    DocumentListPage::resizeEvent(event);
    // A page 600 pixels wide gets the wide bar, one of 599 the narrow one.
    m_filters->setWide(width() >= kWideQuotations);
}
