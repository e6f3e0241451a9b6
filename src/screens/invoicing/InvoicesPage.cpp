/*
 * Builds the invoice list on top of DocumentListPage. The setup function describes one document
 * type to the base class, and the constructor then adds the search row, the insights card, the row
 * delegate and the filters before it starts the page. Rows come from loadRows. The model then
 * narrows them by type, status and search text, and status and sort choices both pass through
 * applyQuery. The action handler and the reload interval are static, so one value serves all pages
 * of this class.
 */
#include "screens/invoicing/InvoicesPage.h"

#include "api/WriteCatalog.h"

#include "api/invoicing/InvoiceList.h"
#include "core/Dates.h"
#include "core/invoicing/InvoiceDocument.h"
#include "core/list/RecordTableModel.h"
#include "screens/invoicing/InvoiceRowDelegate.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Matches the type exactly. A type not named here, such as "all" or an empty text, falls through
// to the general title "invoices.invoices".
const char *titleKeyFor(const QString &type)
{
    if (type == QLatin1String("invoicein")) return "invoices.supplier_invoices";
    if (type == QLatin1String("creditin")) return "invoices.supplier_credit_notes";
    if (type == QLatin1String("creditout")) return "invoices.customer_credit_notes";
    if (type == QLatin1String("invoiceout")) return "invoices.customer_invoices";
    return "invoices.invoices";
}

// Runs in the constructor's initialiser list, before the base class exists, so it takes the type
// as an argument and must not need a page.
DocumentListPage::Setup invoiceListSetup(const QString &type)
{
    DocumentListPage::Setup setup;
    setup.kind = invoicing::DocumentKind::Invoice;
    setup.objectName = "InvoicesPage";
    setup.columns = invoicing::invoiceListColumns();
    setup.idOf = [](const Json &row) { return invoicing::InvoiceRecord::idOf(row); };
    setup.title = {titleKeyFor(type), ""};
    setup.menuIndex = 1;
    setup.rowsObjectName = "invoiceRows";
    // Copies the title, so it has to follow the line that sets it.
    setup.rowsName = setup.title;
    setup.emptyLines = {{"invoices.no_invoices_found", ""}, {"invoices.create_first_invoice", ""}};
    setup.noMatch = {"invoices.no_match_filter", ""};
    setup.addName = {"invoices.add_invoice", ""};
    setup.addObjectName = "addInvoiceButton";
    setup.loadFailed = {"invoices.error_loading", ""};
    setup.unreadable = {"invoices.unreadable", "%1 invoice(s) could not be read"};
    // The first text of each entry is the action's value. runBulkItem compares it with "cancel"
    // and takes the deletion path for other values, so a further bulk action needs its own branch
    // there.
    setup.bulkActions = {{"delete", Icons::TrashCan, {"invoices.delete_selected", ""}, "deleteSelectedButton", {}},
                         // Cancelling belongs to the status actions: offered only once they can do it.
                         {"cancel", 0xF057, {"invoices.cancel_selected", ""}, "cancelSelectedButton",
                          [] { return bool(InvoicesPage::statusActionHandler()); }}};
    setup.bulkShowsLoading = true;
    setup.reloadInterval = InvoicesPage::reloadInterval();
    setup.draftWrite = &api::declared::createInvoice;
    setup.draftWord = {"", "New document"};
    return setup;
}
} // namespace

// Returns a reference so that the route registration can assign the handler. It starts as an empty
// std::function, and calling that would throw, so callers test it first.
InvoicesPage::StatusActionHandler &InvoicesPage::statusActionHandler()
{
    static StatusActionHandler handler;
    return handler;
}

std::chrono::milliseconds &InvoicesPage::reloadInterval()
{
    static std::chrono::milliseconds interval{60000};
    return interval;
}

QString InvoicesPage::formatDate(const Json &value)
{
    if (value.is_null())
        return {};
    return dates::formatIsoText(json::textOrEmpty(value), dates::organisationPattern());
}

// The type filter, the status filter and the sort are in place before start(). The search field
// must exist by then too, because loadRows reads its text.
InvoicesPage::InvoicesPage(const QString &invoiceType, const QString &invoiceId, QWidget *parent)
    : DocumentListPage(invoiceListSetup(invoiceType), parent), _invoiceType(invoiceType), m_invoiceId(invoiceId)
{
    // Set once under its own name, apart from the "status" filter that applyQuery sets again with
    // each choice. The type is captured by value, so the filter does not reach back into the page.
    model()->setFilter(QStringLiteral("type"), [type = _invoiceType](const Json &row) { return invoicing::passesTypeFilter(row, type); });
    applyQuery();

    m_searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(16, 4, 16, 4);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(translate(QStringLiteral("invoices.search_hint")));
    m_search->setAccessibleName(m_search->placeholderText());
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    clearableField(m_search);
    // Filtering is local and cheap: every change refilters at once.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { model()->setSearchText(text); });
    searchLayout->addWidget(m_search);
    m_searchRow->hide();
    controlsLayout()->addWidget(m_searchRow);

    auto *analytics = new ClickableFrame(this);
    analytics->setObjectName(QStringLiteral("analyticsCard"));
    analytics->setAccessibleName(translate(QStringLiteral("invoices.analytics")));
    makeCard(analytics);
    auto *analyticsLayout = new QHBoxLayout(analytics);
    auto *chartIcon = new QLabel(analytics);
    chartIcon->setPixmap(Icons::pixmap(Icons::ChartBar, Icons::Style::Solid, 18, Theme::color(Theme::Role::PrimaryText)));
    analyticsLayout->addWidget(chartIcon);
    analyticsLayout->addWidget(plainLabel(translate(QStringLiteral("invoices.analytics")), analytics), 1);
    auto *arrow = new QLabel(analytics);
    arrow->setPixmap(Icons::pixmap(Icons::ArrowRight, Icons::Style::Solid, 14, Theme::color(Theme::Role::MutedText)));
    analyticsLayout->addWidget(arrow);
    connect(analytics, &ClickableFrame::activated, this, &InvoicesPage::showAnalyticsDialog);
    rowsHeaderLayout()->addWidget(analytics);

    auto *delegate = new InvoiceRowDelegate([this](const QString &key) { return translate(key); }, view());
    setRowDelegate(delegate);
    // The model holds this function while the view owns the delegate, so the pointer is guarded.
    // Once the delegate is gone, the record's whole text is spoken instead.
    model()->setAccessibleText([delegate = QPointer<InvoiceRowDelegate>(delegate)](const list::RecordSet &records, int record) {
        return delegate ? delegate->spokenText(records, record) : records.wholeText(record);
    });
    start();
}

InvoicesPage::~InvoicesPage() = default;

// An ordinary function that hands on the task of loadInvoiceRows. Search text, type and id are
// read at the moment of the call, so later typing does not alter a load already started.
QCoro::Task<DocumentListPage::DocumentRows> InvoicesPage::loadRows()
{
    return api::invoicing::loadInvoiceRows(m_search->text(), _invoiceType, m_invoiceId);
}

// Brings the model in line with _statusFilter and m_sort. Whoever changes either member has to
// call this afterwards, as setStatusFilter and chooseSort do.
void InvoicesPage::applyQuery()
{
    const QString status = _statusFilter;
    model()->setFilter(QStringLiteral("status"), [status](const Json &row) { return invoicing::passesStatusFilter(row, status); });
    model()->sort(invoicing::sortColumn(m_sort.key), m_sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void InvoicesPage::setStatusFilter(const QString &status)
{
    _statusFilter = status;
    applyQuery();
}

void InvoicesPage::chooseSort(invoicing::InvoiceSort key)
{
    m_sort.choose(key);
    applyQuery();
}

// Hiding the row does not clear the field here. The focus moves only after the row is visible, so
// the user can type at once.
void InvoicesPage::searchShownChanged(bool shown)
{
    m_searchRow->setVisible(shown);
    if (shown)
        m_search->setFocus();
}

const list::Rows &InvoicesPage::invoices() const { return model()->allRows(); }
