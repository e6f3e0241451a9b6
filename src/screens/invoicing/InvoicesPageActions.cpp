// The invoice list's filter and sort menus, row menu, bulk actions and the ways out of the list
// (editor, insights, assistant).
#include "screens/invoicing/InvoicesPage.h"
#include "screens/invoicing/InvoiceStatusActions.h"

#include "api/WriteCatalog.h"
#include "api/invoicing/InvoiceActions.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/invoicing/InvoiceDocument.h"
#include "core/list/RecordTableModel.h"
#include "screens/assistant/AiRequests.h"
#include "screens/invoicing/InvoiceInsightsDialog.h"
#include "screens/invoicing/InvoiceRowDelegate.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowGestures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
// The kind the page's tasks run a bulk delete's "Check again" under.
constexpr int BulkDelete = 1100;

// One menu line: the value stored as the action's data, the translation key of its label and the
// code point of its icon. The pointers refer to string literals, so copies need no ownership.
struct MenuChoice {
    const char *value;
    const char *label;
    char32_t glyph;
};
} // namespace

// Builds the menu anew at each opening, so the check mark and the coloured icon follow the current
// _statusFilter.
void InvoicesPage::showFilterMenu()
{
    static const MenuChoice filters[] = {
        {"all", "invoices.all_invoices", Icons::List}, {"draft", "invoices.draft", Icons::Pen},
        {"open", "invoices.open", Icons::EnvelopeOpen}, {"paid", "invoices.paid", Icons::Check},
        {"proforma", "invoices.proforma", Icons::Receipt}, {"cancelled", "invoices.cancelled", Icons::Ban}};
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("filterMenu"));
    // popup() returns at once, so the menu has to outlive this method. Deleting it on close keeps
    // used menus from piling up as children of the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuChoice &choice : filters) {
        const QString value = QLatin1String(choice.value);
        const bool current = value == _statusFilter;
        QAction *a = menu->addAction(Icons::icon(choice.glyph, Icons::Style::Solid,
                                                 current ? Theme::color(Theme::Role::Primary) : QColor()),
                                     translate(QLatin1String(choice.label)));
        a->setCheckable(true);
        a->setChecked(current);
        a->setData(value);
        // The value is captured as a copy, because the loop's variable is gone by the time the
        // user chooses.
        connect(a, &QAction::triggered, this, [this, value] { setStatusFilter(value); });
    }
    // The point (0, height) is the button's lower left corner, so the menu opens directly below
    // it.
    menu->popup(filterButton()->mapToGlobal(QPoint(0, filterButton()->height())));
}

void InvoicesPage::showSortMenu()
{
    const char *customer = _invoiceType == QLatin1String("invoicein") ? "invoices.supplier" : "invoices.customer";
    // Paired by position with invoicing::invoiceSorts(): entry 0 here labels sort 0 there. Both
    // must keep the same order, and this table needs at least as many entries. It is not static
    // because the last label depends on the page's type.
    const MenuChoice sorts[] = {{"number", "invoices.invoice_number", 0x23},  // hashtag
                                {"datetime", "invoices.date", Icons::CalendarDays},
                                {"amount", "invoices.total_amount", 0xF0D6},  // money-bill
                                {"due_amount", "invoices.amount_due", Icons::Clock},
                                {"customer", customer, Icons::User}};
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sortMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (size_t i = 0; i < invoicing::invoiceSorts().size(); ++i) {
        const invoicing::InvoiceSort key = invoicing::invoiceSorts()[i];
        const bool current = key == m_sort.key;
        QString label = translate(QLatin1String(sorts[i].label));
        // Only the current sort shows its direction: an upward arrow for ascending, a downward one
        // for descending.
        if (current)
            label += m_sort.ascending ? QStringLiteral("  \u2191") : QStringLiteral("  \u2193");
        QAction *a = menu->addAction(Icons::icon(sorts[i].glyph, Icons::Style::Solid,
                                                 current ? Theme::color(Theme::Role::Primary) : QColor()), label);
        a->setCheckable(true);
        a->setChecked(current);
        a->setData(QLatin1String(sorts[i].value));
        connect(a, &QAction::triggered, this, [this, key] { chooseSort(key); });
    }
    menu->popup(sortButton()->mapToGlobal(QPoint(0, sortButton()->height())));
}

// Puts "edit" first, then asks the row's status and type which actions apply. Each entry carries
// its value as data, and handleMenuAction turns that back into an action. The menu is returned
// without being shown, owned by the given parent.
QMenu *InvoicesPage::buildRowMenu(const Json &row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rowMenu"));
    QAction *edit = menu->addAction(Icons::icon(Icons::Pen), translate(QStringLiteral("invoices.edit")));
    edit->setData(QStringLiteral("edit"));
    for (invoicing::StatusAction action :
         invoicing::offeredStatusActions(invoicing::rowStatus(row), json::str(row, "invoicetype"))) {
        // Its write for the row may be done: withheld until the look decides, whatever the reload shows.
        if (invoicing::isWithheld(action, row))
            continue;
        const invoicing::StatusActionEntry &entry = invoicing::statusActionEntry(action);
        QAction *a = menu->addAction(Icons::icon(invoicing::statusActionGlyph(action)), translate(QLatin1String(entry.listLabelKey)));
        a->setData(QLatin1String(entry.value));
    }
    // One connection serves the whole menu. The row is captured as a copy, so the chosen action
    // gets the row the menu was built for, even if a reload replaces the list's rows meanwhile.
    connect(menu, &QMenu::triggered, this, [this, row](QAction *a) { handleMenuAction(a->data().toString(), row); });
    return menu;
}

// Shared by the row menu and the row's own buttons. "edit" is dealt with first because it opens
// the editor and does not go through the status handler. A value that names no action does
// nothing.
void InvoicesPage::handleMenuAction(const QString &value, const Json &row)
{
    if (value == QLatin1String("edit")) {
        editInvoice(row);
        return;
    }
    const std::optional<invoicing::StatusAction> action = invoicing::statusActionFromValue(value);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited. runBulkItem awaits it instead, to keep its rows in order.
    if (action && statusActionHandler())
        statusActionHandler()(this, *action, row);
}

void InvoicesPage::editInvoice(const Json &row)
{
    Json argument = Json::object();
    argument["invoice"] = row;
    argument["type"] = json::at(row, "invoicetype");
    openEditor(argument);
}

// The common way into the editor for an existing invoice, a new document and a draft, which differ
// only in the keys of the argument. Without a navigator nothing happens.
void InvoicesPage::openEditor(const Json &argument)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    QPointer<InvoicesPage> self(this);
    QCoro::connect(navigator->pushNamedForResult(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(argument)), this,
                   [self](const QVariant &result) {
                       // Reloads only on a real boolean true. The type is checked first because
                       // toBool() also converts other values: a text such as "saved" would count
                       // as true.
                       if (self && result.typeId() == QMetaType::Bool && result.toBool())
                           self->reload();
                   });
}

// Passes the type without an "invoice" key, which is what tells this call apart from editInvoice.
void InvoicesPage::newDocument()
{
    Json argument = Json::object();
    argument["type"] = invoiceType().toStdString();
    openEditor(argument);
}

// The type in the body that was sent decides: a draft with "creditout" belongs to the list opened
// for "creditout" and to no other type's list.
bool InvoicesPage::listsDraft(const api::Pending &pending) const
{
    return json::str(pending.sent, "invoicetype") == invoiceType();
}

// Passes the draft's key as text under "draft", the name the editor's route reads. The type goes
// along as it does for a new document.
void InvoicesPage::openDraft(const QString &draft)
{
    Json argument = Json::object();
    argument["type"] = invoiceType().toStdString();
    argument["draft"] = draft.toStdString();
    openEditor(argument);
}

// The row's buttons take the same path as the menu, so both texts must be values that
// statusActionFromValue knows. Any part other than Share counts as the PDF button.
void InvoicesPage::rowButton(DocumentRowDelegate::Part part, const Json &row)
{
    handleMenuAction(part == DocumentRowDelegate::Part::Share ? QStringLiteral("share") : QStringLiteral("pdf"), row);
}

// Shows at most one unresolved write after a load: first one that belongs to a listed row, then a
// deletion whose row may have left the list.
void InvoicesPage::rowsLoaded(const list::Rows &rows)
{
    // A check view already in use is left alone. The list reloads periodically, and each reload
    // would otherwise replace what the user is reading or answering.
    if (writes()->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    if (invoicing::showFirstUnresolved([this] { return actionScreen(); }, rows))
        return;
    // A deletion not known yet of an invoice the list no longer shows (deleted, or its look
    // failed) is shown from the row it was sent for, kept with it.
    api::PendingWrites &pending = api::PendingWrites::instance();
    for (const QString &record : pending.records(api::declared::deleteInvoice)) {
        const std::optional<api::Pending> left = pending.pending(api::declared::deleteInvoice, record);
        // Without a kept row there is nothing to show the deletion from. The type check keeps it
        // on its own list: one kept for an "invoicein" row is passed over on an "invoiceout" page.
        if (!left || !left->context.is_object() || left->context.empty() || json::str(left->context, "invoicetype") != invoiceType())
            continue;
        if (invoicing::showUnresolved(actionScreen(), left->context))
            return;
    }
}

// The callbacks hold a guarded pointer because an action can still be running when the page
// closes; they then do nothing. The check view is added afterwards, as listScreen takes no
// argument for it.
invoicing::ActionScreen InvoicesPage::actionScreen()
{
    QPointer<InvoicesPage> self(this);
    invoicing::ActionScreen screen = invoicing::listScreen(
        this, [self](bool busy) { if (self) self->setLoading(busy); }, [self] { if (self) self->reload(); }, organisation());
    screen.writes = writes();
    return screen;
}

// Takes its parameters by value, since a coroutine goes on after its caller's references may have
// ended. Cancelling goes through the status handler, while a deletion is sent from here.
QCoro::Task<invoicing::WriteEnd> InvoicesPage::runBulkItem(QString action, Json row)
{
    QPointer<InvoicesPage> self(this);
    if (action == QLatin1String("cancel")) {
        if (statusActionHandler())
            co_await statusActionHandler()(this, invoicing::StatusAction::Cancel, row);
        // The handler's task carries no result, so an open outcome is recognised by the action now
        // being withheld for the row. This line uses nothing of the page, which may have closed
        // during the wait.
        co_return invoicing::isWithheld(invoicing::StatusAction::Cancel, row) ? invoicing::WriteEnd::Unresolved : invoicing::WriteEnd::Done;
    }
    // Declared outside the try block because both are needed after it. An outcome left empty means
    // that an exception was thrown, with its text in failure.
    std::optional<api::Write<api::invoicing::ActionReply>> write;
    std::optional<api::Outcome<api::invoicing::ActionReply>> outcome;
    QString failure;
    try {
        // The row goes with the deletion: once the list no longer shows it, its check still can.
        write.emplace(api::invoicing::deleteWrite(row, QStringLiteral("Failed to delete invoice")).keptWith(row));
        outcome = co_await api::WriteRoutine::send(*write);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // The page may have been closed during the wait. From here on members and dialogs are used, so
    // this check has to stay directly after the try block.
    if (!self)
        co_return invoicing::WriteEnd::NotDone;
    if (outcome) {
        // Decided here or left unresolved: the same words and the same view as a single delete.
        writes()->setTexts({});
        writes()->tell<api::invoicing::ActionReply>(BulkDelete, *write, *outcome, [this](api::invoicing::ActionReply reply) {
            // Prefers the server's own message and falls back to the translated text when the
            // reply has none.
            MessageBar::show(this, reply.message.isEmpty() ? translate(QStringLiteral("invoices.deleted")) : reply.message);
        });
        co_return outcome->done() ? invoicing::WriteEnd::Done
             : outcome->unresolved() ? invoicing::WriteEnd::Unresolved
                                     : invoicing::WriteEnd::NotDone;
    }
    // Reached only when building or sending the write threw, so there is no outcome for the check
    // view to tell.
    MessageBar::showError(this, translate(QStringLiteral("invoices.delete_error")) + QStringLiteral(": ") + failure);
    co_return invoicing::WriteEnd::NotDone;
}

// The two counts are reported independently: with notDone 2 and unresolved 1 both messages are
// raised, and with both at 0 the run ends silently.
void InvoicesPage::bulkEnded(const QString &action, int notDone, int unresolved)
{
    if (notDone > 0)
        MessageBar::showError(this, translate(QStringLiteral("invoices.failed_to_process")) + QLatin1Char(' ') + QString::number(notDone)
                                        + QLatin1Char(' ') + translate(QStringLiteral("invoices.invoice")));
    // Neither failed nor done: said apart, on the neutral bar, each kept with its invoice.
    if (unresolved > 0)
        MessageBar::show(this,
                         (action == QLatin1String("delete") ? tr("%n deletion(s) not known yet", nullptr, unresolved)
                                                            : tr("%n change(s) not known yet", nullptr, unresolved))
                             + tr(": the server did not answer. Each is looked for before it is offered again."),
                         MessageBar::Kind::Info);
}

void InvoicesPage::showAnalyticsDialog()
{
    // The dialog keeps the rows of the moment it opened (packed rows are shared, not copied).
    auto *dialog = new InvoiceInsightsDialog(
        InvoiceInsightsDialog::invoiceSetup(invoices(), [this](const QString &key) { return translate(key); }), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InvoiceInsightsDialog::questionAsked, this, &InvoicesPage::launchAiQuery);
    dialog->open();
}

// Hands the assistant the question with the list's search text, type and id, so that it refers to
// the same documents. The status filter is not part of this scope.
void InvoicesPage::launchAiQuery(const QString &question)
{
    Json scope = Json::object();
    scope["search_key"] = searchField()->text().trimmed().toStdString();
    scope["userid"] = api::Session::current().userId;
    scope["invoicetype"] = _invoiceType.toStdString();
    // A list opened without an id sends null here, not an empty text.
    scope["id"] = m_invoiceId.isEmpty() ? Json(nullptr) : json::from(m_invoiceId);
    assistant::LaunchArguments launch;
    launch.scope = QStringLiteral("invoices");
    launch.text = question;
    launch.dataScope = scope;
    launch.dataTable = QStringLiteral("tarvel_invoices,tarvel_invoice_line_items,tarvel_org_partners");
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new AiRequests(std::move(launch)), QStringLiteral("/ai_chat"));
}
