// The quotation list's filter and sort menus, quotation menu, bulk actions and the ways out of
// the list (editor, actions, sales analytics, assistant).
#include "screens/sales/QuotationsPage.h"

#include "api/crm/Partners.h"
#include "app/Navigator.h"
#include "core/list/RecordTableModel.h"
#include "screens/assistant/AiRequests.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/invoicing/InvoiceInsightsDialog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowGestures.h"
#include "screens/sales/QuotationActions.h"
#include "screens/sales/QuotationFilterBar.h"
#include "screens/sales/QuotationRowDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
enum QuotationPageTask { AssistantOpening = 2 };

// Turns the action words of quotationListSetup() into actions. Whatever is neither "delete" nor
// "reject" counts as Invoice, so a further bulk action needs its own case before the last line.
sales::QuotationAction bulkAction(const QString &word)
{
    if (word == u"delete")
        return sales::QuotationAction::Delete;
    if (word == u"reject")
        return sales::QuotationAction::Reject;
    return sales::QuotationAction::Invoice;
}
} // namespace

void QuotationsPage::showFilterMenu()
{
    // Paired with sales::chipStatuses() by position: both must keep the same order, and this array
    // needs a label for each status, since the loop runs to the end of the statuses.
    static const char *const labels[] = {"All Quotations", "Draft", "Sent", "Confirmed", "Invoiced"};
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("filterMenu"));
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::vector<QString> &statuses = sales::chipStatuses();
    for (size_t i = 0; i < statuses.size(); ++i) {
        const QString value = statuses[i];
        QAction *a = menu->addAction(QString::fromLatin1(labels[i]));
        a->setCheckable(true);
        a->setChecked(value == _selectedStatus);
        a->setData(value);
        // The value is captured by copy because the click comes after the loop, and this function,
        // have ended.
        connect(a, &QAction::triggered, this, [this, value] { setStatusFilter(value); });
    }
    // The point (0, height) is the button's lower left corner, so the menu opens directly beneath
    // it.
    menu->popup(filterButton()->mapToGlobal(QPoint(0, filterButton()->height())));
}

// Offers the sort keys and marks the current one with a coloured icon and an arrow. The menu is
// built anew each time, so it shows m_sort as it stands at that moment.
void QuotationsPage::showSortMenu()
{
    struct SortLook {
        const char *value, *label;
        char32_t glyph;
    };
    // Matched to sales::quotationSorts() by position, so a key added or moved there needs the same
    // change here; otherwise a label would sort by another key.
    static const SortLook looks[] = {{"datetime", "Date", Icons::Clock},
                                     {"number", "Quote Number", 0x23},  // hashtag
                                     {"amount", "Amount", 0xF0D6},      // money-bill
                                     {"customer", "Customer", Icons::User}};
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sortMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (size_t i = 0; i < sales::quotationSorts().size(); ++i) {
        const sales::QuotationSort key = sales::quotationSorts()[i];
        const bool current = key == m_sort.key;
        QString label = QString::fromLatin1(looks[i].label) + u' ';
        // The arrow shows the direction in force, up for ascending and down for descending: sorted
        // by amount from high to low, the entry reads "Amount" with a down arrow, and the other
        // entries carry none.
        if (current)
            label += m_sort.ascending ? QStringLiteral("\u2191") : QStringLiteral("\u2193");
        QAction *a = menu->addAction(
            Icons::icon(looks[i].glyph, Icons::Style::Solid, current ? Theme::color(Theme::Role::PrimaryText) : QColor()), label);
        a->setData(QLatin1String(looks[i].value));
        // Picking the current key is passed on as well; m_sort.choose() decides what that does to
        // the direction.
        connect(a, &QAction::triggered, this, [this, key] { chooseSort(key); });
    }
    menu->popup(sortButton()->mapToGlobal(QPoint(0, sortButton()->height())));
}

// Builds the menu from what the quotation's status offers, less the withheld actions. The menu is
// handed back without being shown and belongs to the given parent.
QMenu *QuotationsPage::buildRowMenu(const Json &row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // While a write of the quotation is unresolved it may be confirmed, invoiced or gone already,
    // whatever the list's own reload shows: nothing it could repeat is offered.
    for (const sales::QuotationMenuEntry &entry : sales::listMenu(sales::QuotationRecord::statusOf(row))) {
        if (sales::isWithheld(entry.action, row))
            continue;
        const QColor ink = entry.destructive ? Theme::color(Theme::Role::Error) : QColor();
        QAction *a = menu->addAction(Icons::icon(sales::actionGlyph(entry.icon), Icons::Style::Solid, ink), entry.label);
        // The entry carries its action as text, which handleMenuAction() turns back into an
        // action.
        a->setData(sales::actionValue(entry.action));
    }
    // One connection serves all entries. The row is captured by copy, so the choice applies to the
    // quotation the menu was opened for even if a reload replaces the rows meanwhile.
    connect(menu, &QMenu::triggered, this, [this, row](QAction *a) { handleMenuAction(a->data().toString(), row); });
    return menu;
}

void QuotationsPage::handleMenuAction(const QString &value, const Json &row)
{
    const std::optional<sales::QuotationAction> action = sales::actionFromValue(value);
    // A value that stands for no action is ignored.
    if (!action)
        return;
    // Editing only opens another page, so it bypasses runAction() and its busy flag.
    if (*action == sales::QuotationAction::Edit) {
        editQuotation(row);
        return;
    }
    // A write still unresolved is looked for by the routine rather than sent twice.
    runAction(*action, row);
}

// Gathers what a quotation action needs from this page: the busy flag, the two ways to read the
// list again, the way to the editor and the page's write checks. The callbacks capture the page,
// so the result must not be used after the page is gone.
invoicing::ActionScreen QuotationsPage::actionScreen(bool inBulk)
{
    // A bulk run reloads once at its end, not after each quotation.
    std::function<void()> refreshAfter, reloadAfter;
    // In a bulk run both functions stay empty, so whoever calls them has to test them first.
    if (!inBulk) {
        refreshAfter = [this] { refresh(); };
        reloadAfter = [this] { reload(); };
    }
    invoicing::ActionScreen screen = sales::quotationListScreen(
        this, [this](bool busy) { setLoading(busy); }, [this] { return isLoading(); }, std::move(refreshAfter),
        std::move(reloadAfter), [this](Json quotation) { editQuotation(quotation); }, _organisation);
    // Sharing the page's own writes() puts an unresolved write in the same view that rowsLoaded()
    // consults before it shows one.
    screen.writes = writes();
    return screen;
}

void QuotationsPage::runAction(sales::QuotationAction action, const Json &row)
{
    // The action is a coroutine and outlasts this call. Nothing is left to do when it ends,
    // because it works on the page through the ActionScreen; hence the empty callback.
    QCoro::connect(sales::runQuotationAction(actionScreen(false), action, row), this, [] {});
}

void QuotationsPage::editQuotation(const Json &row)
{
    // The row is wrapped under "quotation", the key by which the route's factory in
    // registerSalesRoutes() looks it up.
    Json argument = Json::object();
    argument["quotation"] = row;
    openEditor(argument);
}

// Opens the editor route for a new, an existing or a drafted quotation. A null argument, as
// newDocument() passes, becomes an empty QVariant, so the editor starts without a quotation.
// Without a Navigator nothing happens.
void QuotationsPage::openEditor(const Json &argument)
{
    // The editor gives no result: its changes show with the next reload.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pushNamed(QStringLiteral("/sales/quotations/new"), argument.is_null() ? QVariant() : QVariant::fromValue(argument));
}

void QuotationsPage::openDraft(const QString &draft)
{
    Json argument = Json::object();
    // Only the draft's text travels under "draft"; the factory of the route hands it to
    // NewQuotationPage as its last argument.
    argument["draft"] = draft.toStdString();
    openEditor(argument);
}

void QuotationsPage::rowButton(DocumentRowDelegate::Part part, const Json &row)
{
    // Goes through runAction() like a menu entry, so the busy flag and the refresh behave the same
    // way.
    runAction(part == DocumentRowDelegate::Part::Share ? sales::QuotationAction::Share : sales::QuotationAction::Download, row);
}

// Handles one quotation of a bulk run. Both parameters are taken by value because the coroutine
// may still be suspended when the caller's own objects have changed or gone.
QCoro::Task<invoicing::WriteEnd> QuotationsPage::runBulkItem(QString action, Json row)
{
    const sales::QuotationAction what = bulkAction(action);
    // A status the action cannot change, or a write of the quotation unresolved: nothing is sent for it.
    if (!sales::statusAllows(what, sales::QuotationRecord::statusOf(row)) || sales::isWithheld(what, row))
        co_return invoicing::WriteEnd::NotDone;
    co_return co_await sales::runQuotationAction(actionScreen(true), what, row, true);
}

// Reports a bulk run by its two leftover counts and says nothing when both are zero. With 2 not
// done and 1 unresolved after a reject, the error bar says that 2 could not be rejected and the
// neutral one that 1 is not known yet.
void QuotationsPage::bulkEnded(const QString &action, int notDone, int unresolved)
{
    const sales::QuotationAction what = bulkAction(action);
    const QString past = what == sales::QuotationAction::Delete   ? QStringLiteral("deleted")
                         : what == sales::QuotationAction::Reject ? QStringLiteral("rejected")
                                                                   : QStringLiteral("invoiced");
    if (notDone > 0)
        MessageBar::showError(this, QStringLiteral("%1 selected quotation(s) could not be %2").arg(notDone).arg(past));
    // Neither failed nor done: said apart, on the neutral bar; each stays with its quotation and is
    // looked for before anything is offered for it again.
    if (unresolved > 0)
        MessageBar::show(this, QStringLiteral("Not known yet whether %1 selected quotation(s) were %2: the server did not answer")
                                   .arg(unresolved)
                                   .arg(past),
                         MessageBar::Kind::Info);
}

void QuotationsPage::showSalesAnalyticsDialog()
{
    InvoiceInsightsDialog::Setup setup;
    setup.title = QStringLiteral("Sales Intelligence");
    setup.questions = {
        {QStringLiteral("Revenue Growth"), QStringLiteral("How can I increase my revenue based on my sales data?"), Icons::ChartLine},
        {QStringLiteral("Customer Analysis"), QStringLiteral("Who are my top customers and what are their buying patterns?"), Icons::Users},
        {QStringLiteral("Product Trends"), QStringLiteral("What are the top-performing products in my sales?"), Icons::ChartBar},
        {QStringLiteral("Seasonal Sales"), QStringLiteral("What are the seasonal trends in my sales data?"), Icons::CalendarDays},
        {QStringLiteral("Sales Forecast"), QStringLiteral("What is the forecast for my future sales?"), 0xF0EB},  // lightbulb
    };
    setup.insightsTitle = QStringLiteral("Quick Insights");
    setup.hint = QStringLiteral("Ask anything about your sales...");
    // The dialog charts the quotations of the moment it opened, all of them (packed rows are
    // shared, not copied).
    setup.quotes = quotations();
    auto *dialog = new InvoiceInsightsDialog(std::move(setup), this);
    dialog->setObjectName(QStringLiteral("salesInsights"));
    // open() does not wait for the dialog, so the dialog frees itself when it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InvoiceInsightsDialog::questionAsked, this, &QuotationsPage::launchAiQuery);
    dialog->open();
}

// Opens the assistant with the question, once the user id has been looked up. Question and search
// text are captured by copy beforehand, so edits made to the search field during the lookup do not
// change the request.
void QuotationsPage::launchAiQuery(const QString &question)
{
    const QString search = filters()->searchField()->text().trimmed();
    m_tasks->latest<QString>(AssistantOpening, api::crm::userIdOrUsername(), [this, question, search](QString userId) {
        Json scope = Json::object();
        // An empty search is sent as an empty string rather than left out.
        scope["search_key"] = search.toStdString();
        scope["userid"] = userId.toStdString();
        assistant::LaunchArguments launch;
        launch.scope = QStringLiteral("sales");
        launch.text = question;
        launch.dataScope = scope;
        launch.dataTable = QStringLiteral("tarvel_quotations,tarvel_quote_line_items,tarvel_org_partners");
        // The Navigator is looked up only now, after the wait; if the page has none, no assistant
        // page is created.
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new AiRequests(std::move(launch)), QStringLiteral("/ai_chat"));
    });
}
