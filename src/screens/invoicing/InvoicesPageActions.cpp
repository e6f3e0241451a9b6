// The invoice list's app bar, selection, row menu, bulk actions and the ways out of the list
// (editor, insights, assistant).
#include "screens/invoicing/InvoicesPage.h"
#include "screens/invoicing/InvoiceStatusActions.h"

#include "api/invoicing/InvoiceList.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/invoicing/InvoiceDocument.h"
#include "core/list/RecordTableModel.h"
#include "screens/assistant/AiRequests.h"
#include "screens/invoicing/InvoiceInsightsDialog.h"
#include "screens/invoicing/InvoiceRowDelegate.h"
#include "screens/crm/TitleBarButton.h"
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

void setButtonText(QToolButton *button, const QString &text)
{
    button->setToolTip(text);
    button->setAccessibleName(text);
}


struct MenuChoice {
    const char *value;
    const char *label;
    char32_t glyph;
};

QString capitalized(const QString &word) { return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1); }
} // namespace

void InvoicesPage::buildAppBar(QHBoxLayout *bar)
{
    m_title = plainLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    setTitleFont(m_title);
    const QString type = _invoiceType;
    m_title->setText(translate(type == QLatin1String("invoicein")    ? QStringLiteral("invoices.supplier_invoices")
                               : type == QLatin1String("creditin")  ? QStringLiteral("invoices.supplier_credit_notes")
                               : type == QLatin1String("creditout") ? QStringLiteral("invoices.customer_credit_notes")
                               : type == QLatin1String("invoiceout") ? QStringLiteral("invoices.customer_invoices")
                                                                     : QStringLiteral("invoices.invoices")));
    bar->addWidget(m_title, 1);

    m_selectAll = titleBarButton(Icons::Check, translate(QStringLiteral("invoices.select_all")), "selectAllButton", this);
    connect(m_selectAll, &QToolButton::clicked, this, &InvoicesPage::toggleSelectAll);
    m_deleteSelected = titleBarButton(Icons::TrashCan, translate(QStringLiteral("invoices.delete_selected")), "deleteSelectedButton", this);
    connect(m_deleteSelected, &QToolButton::clicked, this, [this] { handleBulkAction(QStringLiteral("delete")); });
    m_cancelSelected = titleBarButton(0xF057, translate(QStringLiteral("invoices.cancel_selected")), "cancelSelectedButton", this);
    connect(m_cancelSelected, &QToolButton::clicked, this, [this] { handleBulkAction(QStringLiteral("cancel")); });
    m_exitSelection = titleBarButton(Icons::Xmark, translate(QStringLiteral("invoices.exit_selection")), "exitSelectionButton", this);
    connect(m_exitSelection, &QToolButton::clicked, this, &InvoicesPage::exitSelection);
    m_selectionMode = titleBarButton(0xF14A, translate(QStringLiteral("invoices.selection_mode")), "selectionModeButton", this);  // square-check
    connect(m_selectionMode, &QToolButton::clicked, this, [this] { setSelectionMode(true); });
    m_refresh = titleBarButton(Icons::RotateRight, translate(QStringLiteral("invoices.refresh")), "refreshButton", this);
    connect(m_refresh, &QToolButton::clicked, this, &InvoicesPage::refresh);
    m_searchToggle = titleBarButton(Icons::MagnifyingGlass, translate(QStringLiteral("invoices.show_search")), "searchToggle", this);
    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearchShown(!_showSearch); });
    m_filter = titleBarButton(Icons::Filter, translate(QStringLiteral("invoices.filter")), "filterButton", this);
    connect(m_filter, &QToolButton::clicked, this, [this] {
        static const MenuChoice filters[] = {
            {"all", "invoices.all_invoices", Icons::List}, {"draft", "invoices.draft", Icons::Pen},
            {"open", "invoices.open", Icons::EnvelopeOpen}, {"paid", "invoices.paid", Icons::Check},
            {"proforma", "invoices.proforma", Icons::Receipt}, {"cancelled", "invoices.cancelled", Icons::Ban}};
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("filterMenu"));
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
            connect(a, &QAction::triggered, this, [this, value] { setStatusFilter(value); });
        }
        menu->popup(m_filter->mapToGlobal(QPoint(0, m_filter->height())));
    });
    m_sortButton = titleBarButton(Icons::Sort, translate(QStringLiteral("invoices.sort")), "sortButton", this);
    connect(m_sortButton, &QToolButton::clicked, this, [this] {
        const char *customer = _invoiceType == QLatin1String("invoicein") ? "invoices.supplier" : "invoices.customer";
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
            if (current)
                label += m_sort.ascending ? QStringLiteral("  \u2191") : QStringLiteral("  \u2193");
            QAction *a = menu->addAction(Icons::icon(sorts[i].glyph, Icons::Style::Solid,
                                                     current ? Theme::color(Theme::Role::Primary) : QColor()), label);
            a->setCheckable(true);
            a->setChecked(current);
            a->setData(QLatin1String(sorts[i].value));
            connect(a, &QAction::triggered, this, [this, key] { chooseSort(key); });
        }
        menu->popup(m_sortButton->mapToGlobal(QPoint(0, m_sortButton->height())));
    });
    for (QToolButton *b : {m_selectAll, m_deleteSelected, m_cancelSelected, m_exitSelection, m_selectionMode, m_refresh,
                           m_searchToggle, m_filter, m_sortButton})
        bar->addWidget(b);
}

void InvoicesPage::updateAppBar()
{
    const bool selecting = m_selection.isOn();
    m_selectAll->setVisible(selecting);
    setButtonText(m_selectAll, translate(allSelected() ? QStringLiteral("invoices.deselect_all") : QStringLiteral("invoices.select_all")));
    m_deleteSelected->setVisible(!m_selection.ids().isEmpty());
    // Cancelling belongs to the status actions: offered only once they can do it.
    m_cancelSelected->setVisible(!m_selection.ids().isEmpty() && bool(statusActionHandler()));
    m_exitSelection->setVisible(selecting);
    m_selectionMode->setVisible(!selecting);
    m_searchToggle->setIcon(Icons::icon(_showSearch ? Icons::Ban : Icons::MagnifyingGlass));
    setButtonText(m_searchToggle, translate(_showSearch ? QStringLiteral("invoices.hide_search") : QStringLiteral("invoices.show_search")));
}

void InvoicesPage::updateSelectionView()
{
    m_delegate->setSelectionMode(m_selection.isOn());
    m_delegate->setSelectedIds(m_selection.ids());
    m_view->viewport()->update();
    updateAppBar();
}

void InvoicesPage::setSelectionMode(bool on) { m_selection.setOn(on); }

void InvoicesPage::setRowSelected(const Json &row, bool selected) { m_selection.setSelected(row, selected); }

void InvoicesPage::longPressRow(const Json &row) { m_selection.longPress(row); }

void InvoicesPage::tapRow(const Json &row)
{
    // Cards in selection mode toggle; tiles always open the editor.
    if (!m_selection.tapToggles(row, !m_delegate->tiles()))
        editInvoice(row);
}

bool InvoicesPage::allSelected() const { return m_selection.allSelected(); }

void InvoicesPage::toggleSelectAll() { m_selection.toggleAll(); }

void InvoicesPage::exitSelection() { m_selection.exit(); }

QMenu *InvoicesPage::buildRowMenu(const Json &row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rowMenu"));
    QAction *edit = menu->addAction(Icons::icon(Icons::Pen), translate(QStringLiteral("invoices.edit")));
    edit->setData(QStringLiteral("edit"));
    for (invoicing::StatusAction action :
         invoicing::offeredStatusActions(invoicing::rowStatus(row), json::str(row, "invoicetype"))) {
        const invoicing::StatusActionEntry &entry = invoicing::statusActionEntry(action);
        QAction *a = menu->addAction(Icons::icon(invoicing::statusActionGlyph(action)), translate(QLatin1String(entry.listLabelKey)));
        a->setData(QLatin1String(entry.value));
    }
    connect(menu, &QMenu::triggered, this, [this, row](QAction *a) { handleMenuAction(a->data().toString(), row); });
    return menu;
}

void InvoicesPage::handleMenuAction(const QString &value, const Json &row)
{
    if (value == QLatin1String("edit")) {
        editInvoice(row);
        return;
    }
    const std::optional<invoicing::StatusAction> action = invoicing::statusActionFromValue(value);
    if (action && statusActionHandler())
        statusActionHandler()(this, *action, row);
}

void InvoicesPage::showRowMenu(const Json &row, const QPoint &globalPos)
{
    QMenu *menu = buildRowMenu(row, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void InvoicesPage::editInvoice(const Json &row)
{
    Json argument = Json::object();
    argument["invoice"] = row;
    argument["type"] = json::at(row, "invoicetype");
    openEditor(argument);
}

void InvoicesPage::openEditor(const Json &argument)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    QPointer<InvoicesPage> self(this);
    QCoro::connect(navigator->pushNamedForResult(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(argument)), this,
                   [self](const QVariant &result) {
                       if (self && result.typeId() == QMetaType::Bool && result.toBool())
                           self->reload();
                   });
}

void InvoicesPage::onRowClicked(const QModelIndex &index, const QPoint &pos)
{
    const Json row = m_model->rowAt(index.row());
    switch (m_delegate->hitPart(m_view->visualRect(index), pos, row)) {
    case InvoiceRowDelegate::Part::SelectBox:
        m_selection.flip(row);
        break;
    case InvoiceRowDelegate::Part::Menu:
        showRowMenu(row, m_view->viewport()->mapToGlobal(pos));
        break;
    case InvoiceRowDelegate::Part::Share:
        handleMenuAction(QStringLiteral("share"), row);
        break;
    case InvoiceRowDelegate::Part::Pdf:
        handleMenuAction(QStringLiteral("pdf"), row);
        break;
    case InvoiceRowDelegate::Part::CopyLink:
        invoicing::copyShareLink(this, json::str(row, "share_link"));
        break;
    case InvoiceRowDelegate::Part::Row:
        tapRow(row);
        break;
    }
}

void InvoicesPage::connectGestures()
{
    auto *gestures = new RowGestures(m_view);
    connect(gestures, &RowGestures::tapped, this, &InvoicesPage::onRowClicked);
    connect(gestures, &RowGestures::longPressed, this, [this](const QModelIndex &index) { longPressRow(m_model->rowAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { showRowMenu(m_model->rowAt(index.row()), at); });
    connect(gestures, &RowGestures::entered, this, [this](const QModelIndex &index) { editInvoice(m_model->rowAt(index.row())); });
    // Space selects as a long press does, or toggles in selection mode.
    connect(gestures, &RowGestures::spacePressed, this, [this](const QModelIndex &index) {
        const Json row = m_model->rowAt(index.row());
        if (m_selection.isOn())
            m_selection.flip(row);
        else
            longPressRow(row);
    });
}

void InvoicesPage::handleBulkAction(const QString &action)
{
    if (m_selection.ids().isEmpty() || m_bulkRunning)
        return;
    auto *ask = new QMessageBox(QMessageBox::Question, translate(QStringLiteral("invoices.confirm")) + QLatin1Char(' ') + capitalized(action),
                                translate(QStringLiteral("invoices.confirm_action")) + QLatin1Char(' ') + action + QLatin1Char(' ')
                                    + translate(QStringLiteral("invoices.selected_invoices")) + QLatin1Char('?'),
                                QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("bulkActionQuestion"));
    ask->setTextFormat(Qt::PlainText);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *no = ask->addButton(translate(QStringLiteral("invoices.cancel")), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("bulkNoButton"));
    QPushButton *yes = ask->addButton(action.toUpper(), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("bulkYesButton"));
    if (action == QLatin1String("delete"))
        yes->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    ask->setDefaultButton(no);
    ask->setEscapeButton(no);
    connect(yes, &QPushButton::clicked, this, [this, action] {
        // The ids of the moment the user said yes: later ticks do not change what is processed.
        std::vector<Id> ids;
        for (const QString &id : m_selection.ids())
            ids.push_back(Id::fromText(id));
        QCoro::connect(runBulk(action, std::move(ids)), this, [] {});
    });
    ask->open();
}

QCoro::Task<void> InvoicesPage::runBulk(QString action, std::vector<Id> ids)
{
    QPointer<InvoicesPage> self(this);
    m_bulkRunning = true;
    setLoading(true);
    int failed = 0;
    for (const Id &id : ids) {
        const std::vector<Json> &rows = invoices();
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const Json &row) { return invoicing::InvoiceRecord::idOf(row) == id; });
        if (found == rows.end()) {
            ++failed;
            continue;
        }
        const Json row = *found;
        if (action == QLatin1String("cancel")) {
            // One after the other, each answered before the next goes out; the list reloads once
            // at the end.
            if (statusActionHandler())
                co_await statusActionHandler()(this, invoicing::StatusAction::Cancel, row);
            if (!self)
                co_return;
            continue;
        }
        QString message, failure;
        try {
            message = co_await api::invoicing::deleteInvoice(invoicing::InvoiceRecord::idOf(row));
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
        if (!self)
            co_return;
        if (failure.isEmpty()) {
            MessageBar::show(this, message.isEmpty() ? translate(QStringLiteral("invoices.deleted")) : message);
        } else {
            ++failed;
            MessageBar::show(this, translate(QStringLiteral("invoices.delete_error")) + QStringLiteral(": ") + failure);
        }
    }
    m_bulkRunning = false;
    exitSelection();
    if (failed > 0)
        MessageBar::show(this, translate(QStringLiteral("invoices.failed_to_process")) + QLatin1Char(' ') + QString::number(failed)
                                   + QLatin1Char(' ') + translate(QStringLiteral("invoices.invoice")));
    setLoading(false);
    reload();
}

void InvoicesPage::showAnalyticsDialog()
{
    // The dialog keeps the rows of the moment it opened.
    auto *dialog = new InvoiceInsightsDialog(
        InvoiceInsightsDialog::invoiceSetup(invoices(), [this](const QString &key) { return translate(key); }), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InvoiceInsightsDialog::questionAsked, this, &InvoicesPage::launchAiQuery);
    dialog->open();
}

void InvoicesPage::launchAiQuery(const QString &question)
{
    Json scope = Json::object();
    scope["search_key"] = m_search->text().trimmed().toStdString();
    scope["userid"] = api::Session::current().userId;
    scope["invoicetype"] = _invoiceType.toStdString();
    scope["id"] = m_invoiceId.isEmpty() ? Json(nullptr) : json::from(m_invoiceId);
    assistant::LaunchArguments launch;
    launch.scope = QStringLiteral("invoices");
    launch.text = question;
    launch.dataScope = scope;
    launch.dataTable = QStringLiteral("tarvel_invoices,tarvel_invoice_line_items,tarvel_org_partners");
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new AiRequests(std::move(launch)), QStringLiteral("/ai_chat"));
}
