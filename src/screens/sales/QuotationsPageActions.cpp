// The quotation list's app bar, selection, quotation menu, bulk actions and the ways out of the
// list (editor, actions, sales analytics, assistant).
#include "screens/sales/QuotationsPage.h"

#include "api/crm/Partners.h"
#include "app/Navigator.h"
#include "core/list/RecordTableModel.h"
#include "screens/assistant/AiRequests.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/invoicing/InvoiceInsightsDialog.h"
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

void nameButton(QToolButton *button, const QString &text)
{
    button->setToolTip(text);
    button->setAccessibleName(text);
}

QString capitalizedWord(const QString &word) { return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1); }

sales::QuotationAction bulkAction(const QString &word)
{
    if (word == u"delete")
        return sales::QuotationAction::Delete;
    if (word == u"reject")
        return sales::QuotationAction::Reject;
    return sales::QuotationAction::Invoice;
}
} // namespace

void QuotationsPage::buildAppBar(QHBoxLayout *bar)
{
    QLabel *title = plainLabel(QStringLiteral("Quotations"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    title->setFont(font);
    bar->addWidget(title, 1);

    m_selectAll = titleBarButton(Icons::Check, QStringLiteral("Select all"), "selectAllButton", this);
    connect(m_selectAll, &QToolButton::clicked, this, &QuotationsPage::toggleSelectAll);
    m_deleteSelected = titleBarButton(Icons::TrashCan, QStringLiteral("Delete selected"), "deleteSelectedButton", this);
    connect(m_deleteSelected, &QToolButton::clicked, this, [this] { handleBulkAction(QStringLiteral("delete")); });
    m_rejectSelected = titleBarButton(0xF057, QStringLiteral("Cancel selected"), "cancelSelectedButton", this);
    connect(m_rejectSelected, &QToolButton::clicked, this, [this] { handleBulkAction(QStringLiteral("reject")); });
    m_invoiceSelected = titleBarButton(0xF0EC, QStringLiteral("Export Quotations"), "exportSelectedButton", this);  // arrow-right-arrow-left
    connect(m_invoiceSelected, &QToolButton::clicked, this, [this] { handleBulkAction(QStringLiteral("invoice")); });
    m_exitSelection = titleBarButton(Icons::Xmark, QStringLiteral("Exit selection"), "exitSelectionButton", this);
    connect(m_exitSelection, &QToolButton::clicked, this, &QuotationsPage::exitSelection);
    m_selectionMode = titleBarButton(0xF14A, QStringLiteral("Selection Mode"), "selectionModeButton", this);  // square-check
    connect(m_selectionMode, &QToolButton::clicked, this, [this] { setSelectionMode(true); });
    m_refresh = titleBarButton(Icons::RotateRight, QStringLiteral("Refresh"), "refreshButton", this);
    connect(m_refresh, &QToolButton::clicked, this, &QuotationsPage::refresh);
    m_searchToggle = titleBarButton(Icons::MagnifyingGlass, QStringLiteral("Show search"), "searchToggle", this);
    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearchShown(!_showSearch); });
    m_filter = titleBarButton(Icons::Filter, QStringLiteral("Filter"), "filterButton", this);
    connect(m_filter, &QToolButton::clicked, this, [this] {
        static const char *const labels[] = {"All Quotations", "Draft", "Sent", "Confirmed", "Invoiced"};
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("filterMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const std::vector<QString> &statuses = sales::chipStatuses();
        for (size_t i = 0; i < statuses.size(); ++i) {
            const QString value = statuses[i];
            QAction *a = menu->addAction(QString::fromLatin1(labels[i]));
            a->setCheckable(true);
            a->setChecked(value == _selectedStatus);
            a->setData(value);
            connect(a, &QAction::triggered, this, [this, value] { setStatusFilter(value); });
        }
        menu->popup(m_filter->mapToGlobal(QPoint(0, m_filter->height())));
    });
    m_sortButton = titleBarButton(Icons::Sort, QStringLiteral("Sort"), "sortButton", this);
    connect(m_sortButton, &QToolButton::clicked, this, [this] {
        struct SortLook {
            const char *value, *label;
            char32_t glyph;
        };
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
            if (current)
                label += m_sort.ascending ? QStringLiteral("\u2191") : QStringLiteral("\u2193");
            QAction *a = menu->addAction(
                Icons::icon(looks[i].glyph, Icons::Style::Solid, current ? Theme::color(Theme::Role::Primary) : QColor()), label);
            a->setData(QLatin1String(looks[i].value));
            connect(a, &QAction::triggered, this, [this, key] { chooseSort(key); });
        }
        menu->popup(m_sortButton->mapToGlobal(QPoint(0, m_sortButton->height())));
    });
    for (QToolButton *b : {m_selectAll, m_deleteSelected, m_rejectSelected, m_invoiceSelected, m_exitSelection, m_selectionMode,
                           m_refresh, m_searchToggle, m_filter, m_sortButton})
        bar->addWidget(b);
}

void QuotationsPage::updateAppBar()
{
    m_selectAll->setVisible(m_selection.isOn());
    nameButton(m_selectAll, allSelected() ? QStringLiteral("Deselect all") : QStringLiteral("Select all"));
    const bool any = !m_selection.ids().isEmpty();
    m_deleteSelected->setVisible(any);
    m_rejectSelected->setVisible(any);
    m_invoiceSelected->setVisible(any);
    m_selectionMode->setVisible(!m_selection.isOn());
    m_searchToggle->setIcon(Icons::icon(_showSearch ? Icons::Ban : Icons::MagnifyingGlass));
    nameButton(m_searchToggle, _showSearch ? QStringLiteral("Hide search") : QStringLiteral("Show search"));
}

void QuotationsPage::updateSelectionView()
{
    m_delegate->setSelectionMode(m_selection.isOn());
    m_delegate->setSelectedIds(m_selection.ids());
    m_view->viewport()->update();
    updateAppBar();
}

void QuotationsPage::setSelectionMode(bool on) { m_selection.setOn(on); }

void QuotationsPage::setRowSelected(const Json &row, bool selected) { m_selection.setSelected(row, selected); }

void QuotationsPage::longPressRow(const Json &row) { m_selection.longPress(row); }

void QuotationsPage::tapRow(const Json &row)
{
    // Cards in selection mode toggle; tiles always open the editor.
    if (!m_selection.tapToggles(row, !m_delegate->tiles()))
        editQuotation(row);
}

bool QuotationsPage::allSelected() const { return m_selection.allSelected(); }

void QuotationsPage::toggleSelectAll() { m_selection.toggleAll(); }

void QuotationsPage::exitSelection() { m_selection.exit(); }

QMenu *QuotationsPage::buildRowMenu(const Json &row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rowMenu"));
    for (const sales::QuotationMenuEntry &entry : sales::listMenu(sales::QuotationRecord::statusOf(row))) {
        const QColor ink = entry.destructive ? Theme::color(Theme::Role::Error) : QColor();
        QAction *a = menu->addAction(Icons::icon(sales::actionGlyph(entry.icon), Icons::Style::Solid, ink), entry.label);
        a->setData(sales::actionValue(entry.action));
    }
    connect(menu, &QMenu::triggered, this, [this, row](QAction *a) { handleMenuAction(a->data().toString(), row); });
    return menu;
}

void QuotationsPage::handleMenuAction(const QString &value, const Json &row)
{
    const std::optional<sales::QuotationAction> action = sales::actionFromValue(value);
    if (!action)
        return;
    if (*action == sales::QuotationAction::Edit) {
        editQuotation(row);
        return;
    }
    runAction(*action, row);
}

invoicing::ActionScreen QuotationsPage::actionScreen(bool inBulk)
{
    // A bulk run reloads once at its end, not after each quotation.
    std::function<void()> refreshAfter, reloadAfter;
    if (!inBulk) {
        refreshAfter = [this] { refresh(); };
        reloadAfter = [this] { reload(); };
    }
    return sales::quotationListScreen(
        this, [this](bool busy) { setLoading(busy); }, [this] { return _isLoading; }, std::move(refreshAfter),
        std::move(reloadAfter), [this](Json quotation) { editQuotation(quotation); }, _organisation);
}

void QuotationsPage::runAction(sales::QuotationAction action, const Json &row)
{
    QCoro::connect(sales::runQuotationAction(actionScreen(false), action, row), this, [] {});
}

void QuotationsPage::editQuotation(const Json &row)
{
    Json argument = Json::object();
    argument["quotation"] = row;
    openEditor(argument);
}

void QuotationsPage::openEditor(const Json &argument)
{
    // The editor gives no result: its changes show with the next reload.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pushNamed(QStringLiteral("/sales/quotations/new"), argument.is_null() ? QVariant() : QVariant::fromValue(argument));
}

void QuotationsPage::showRowMenu(const Json &row, const QPoint &globalPos)
{
    QMenu *menu = buildRowMenu(row, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void QuotationsPage::onRowClicked(const QModelIndex &index, const QPoint &pos)
{
    const Json row = m_model->rowAt(index.row());
    const QString link = json::str(row, "share_link");
    switch (m_delegate->hitPart(m_view->visualRect(index), pos, !link.isEmpty())) {
    case QuotationRowDelegate::Part::SelectBox:
        m_selection.flip(row);
        break;
    case QuotationRowDelegate::Part::Menu:
        showRowMenu(row, m_view->viewport()->mapToGlobal(pos));
        break;
    case QuotationRowDelegate::Part::Share:
        runAction(sales::QuotationAction::Share, row);
        break;
    case QuotationRowDelegate::Part::Download:
        runAction(sales::QuotationAction::Download, row);
        break;
    case QuotationRowDelegate::Part::CopyLink:
        invoicing::copyShareLink(this, link);
        break;
    case QuotationRowDelegate::Part::Row:
        tapRow(row);
        break;
    }
}

void QuotationsPage::connectGestures()
{
    auto *gestures = new RowGestures(m_view);
    connect(gestures, &RowGestures::tapped, this, &QuotationsPage::onRowClicked);
    connect(gestures, &RowGestures::longPressed, this, [this](const QModelIndex &index) { longPressRow(m_model->rowAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { showRowMenu(m_model->rowAt(index.row()), at); });
    connect(gestures, &RowGestures::entered, this, [this](const QModelIndex &index) { editQuotation(m_model->rowAt(index.row())); });
    // Space selects as a long press does, or toggles in selection mode.
    connect(gestures, &RowGestures::spacePressed, this, [this](const QModelIndex &index) {
        const Json row = m_model->rowAt(index.row());
        if (m_selection.isOn())
            m_selection.flip(row);
        else
            longPressRow(row);
    });
}

void QuotationsPage::handleBulkAction(const QString &action)
{
    if (m_selection.ids().isEmpty() || m_bulkRunning)
        return;
    auto *ask = new QMessageBox(QMessageBox::Question, QStringLiteral("Confirm ") + capitalizedWord(action),
                                QStringLiteral("Are you sure you want to ") + action + QStringLiteral(" the selected quotations?"),
                                QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("bulkActionQuestion"));
    ask->setTextFormat(Qt::PlainText);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *no = ask->addButton(QStringLiteral("CANCEL"), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("bulkNoButton"));
    QPushButton *yes = ask->addButton(action.toUpper(), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("bulkYesButton"));
    if (action == u"delete")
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

QCoro::Task<void> QuotationsPage::runBulk(QString action, std::vector<Id> ids)
{
    const sales::QuotationAction what = bulkAction(action);
    const invoicing::ActionScreen screen = actionScreen(true);
    m_bulkRunning = true;
    int passedOver = 0;
    for (const Id &id : ids) {
        const std::vector<Json> &rows = quotations();
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const Json &row) { return sales::QuotationRecord::idOf(row) == id; });
        // Gone from the list, or a status the action cannot change: nothing is sent for it.
        if (found == rows.end() || !sales::statusAllows(what, sales::QuotationRecord::statusOf(*found))) {
            ++passedOver;
            continue;
        }
        // One after the other, each ended before the next begins.
        co_await sales::runQuotationAction(screen, what, *found, true);
        if (!screen.page)
            co_return;
    }
    m_bulkRunning = false;
    exitSelection();
    if (passedOver > 0)
        MessageBar::show(this, QStringLiteral("%1 selected quotation(s) could not be %2")
                                   .arg(passedOver)
                                   .arg(what == sales::QuotationAction::Delete   ? QStringLiteral("deleted")
                                        : what == sales::QuotationAction::Reject ? QStringLiteral("rejected")
                                                                                  : QStringLiteral("invoiced")));
    reload();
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
    // The dialog charts the quotations of the moment it opened, all of them.
    setup.quotes = quotations();
    auto *dialog = new InvoiceInsightsDialog(std::move(setup), this);
    dialog->setObjectName(QStringLiteral("salesInsights"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InvoiceInsightsDialog::questionAsked, this, &QuotationsPage::launchAiQuery);
    dialog->open();
}

void QuotationsPage::launchAiQuery(const QString &question)
{
    const QString search = m_filters->searchField()->text().trimmed();
    m_tasks->latest<QString>(AssistantOpening, api::crm::userIdOrUsername(), [this, question, search](QString userId) {
        Json scope = Json::object();
        scope["search_key"] = search.toStdString();
        scope["userid"] = userId.toStdString();
        assistant::LaunchArguments launch;
        launch.scope = QStringLiteral("sales");
        launch.text = question;
        launch.dataScope = scope;
        launch.dataTable = QStringLiteral("tarvel_quotations,tarvel_quote_line_items,tarvel_org_partners");
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new AiRequests(std::move(launch)), QStringLiteral("/ai_chat"));
    });
}
