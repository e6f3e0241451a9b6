/*
 * Loads the postings of one journal, account or tax and shows them as two card lists behind tabs.
 * _loadEntries() starts the coroutine journalLoad(), which reports its outcome as a JournalLoad;
 * loaded() turns that into rows or a message, and render() picks what is visible. The opening
 * load, the refresh button, the retry button, a new date range and the return from an invoice all
 * take this one path. Rows that came earlier stay when a later load fails.
 */
#include "screens/accounting/journals/JournalDetailsPage.h"
#include "screens/accounting/journals/JournalEntrySheet.h"

#include "api/accounting/Reconciliation.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "screens/accounting/journals/JournalRows.h"
#include "core/StandardOrg.h"
#include "core/accounting/JournalBrowsing.h"
#include "core/list/RecordTableModel.h"
#include "screens/accounting/BankingCards.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"

#include <QDebug>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace j = accounting::journals;

// One load: the session refresh, then the entries. Nothing is asked when the refresh fails.
struct JournalLoad {
    // Set only when the entries arrived, so loaded() tests it before it looks at the failure
    // fields.
    std::optional<api::accounting::JournalLists> lists;
    // Holds 1 after an ApiError of kind Refused and 0 otherwise; loaded() only asks whether it is
    // zero.
    int refused = 0;  // a status other than 200
    QString failure;
    QString tooLarge;  // the reply passed the size a list may have: its size, for the user
    QString session;   // why the session refresh gave nothing: no entries were asked for
};

namespace {
// The parameters are taken by value because the coroutine outlives the call that starts it, and
// references could dangle across a co_await. Exceptions from the session or the request become
// fields of the result, so the caller needs one handler for every outcome.
QCoro::Task<JournalLoad> journalLoad(QPointer<QObject> origin, Json details, QString from, QString to)
{
    JournalLoad load;
    try {
        StandardOrg session(origin);
        const std::optional<Json> user = co_await session.loadUserData();
        // The page may have been destroyed while the refresh was awaited. The QPointer is then
        // null and the coroutine ends without asking for entries.
        if (!origin)
            co_return load;
        if (!user) {
            load.session = session.failure().isEmpty() ? QStringLiteral("The session could not be refreshed")
                                                       : QStringLiteral("The session could not be refreshed: ") + session.failure();
            co_return load;
        }
        load.lists = co_await api::accounting::loadJournalEntries(details, from, to);
    } catch (const api::ApiError &e) {
        // The kinds are kept apart because loaded() words each one differently: a refusal has a
        // fixed text, a reply that is too large shows its own message, and the rest count as
        // network trouble.
        if (e.kind() == api::Failure::Refused)
            load.refused = 1;
        else if (e.kind() == api::Failure::TooLarge)
            load.tooLarge = e.message();
        else
            load.failure = errorText(e);
    } catch (const std::exception &e) {
        load.failure = errorText(e);
    }
    co_return load;
}

// Stacks the text at index 0 and the list at index 1. render() selects by these numbers, so the
// order of the two addWidget calls matters.
QStackedWidget *withEmptyText(QWidget *list, const QString &empty, QWidget *parent)
{
    auto *state = new QStackedWidget(parent);
    QLabel *label = plainLabel(empty, state);
    label->setAlignment(Qt::AlignCenter);
    state->addWidget(label);
    state->addWidget(list);
    return state;
}

} // namespace

JournalDetailsPage::JournalDetailsPage(Json details, QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _details(std::move(details))
{
    setObjectName(QStringLiteral("JournalDetailsPage"));
    _translations.loadCurrent();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const TitleBar top = makeTitleBar(this, json::str(_details, "name"));
    _dateButton = addTitleAction(top, Icons::CalendarDays, translate(QStringLiteral("accounting.filter.date")));
    connect(_dateButton, &QToolButton::clicked, this, &JournalDetailsPage::_showDateFilter);
    _refresh = addTitleAction(top, Icons::RotateRight, QStringLiteral("Refresh"));
    connect(_refresh, &QToolButton::clicked, this, &JournalDetailsPage::_loadEntries);
    layout->addWidget(top.bar);

    _tabBar = new QTabBar(this);
    _tabBar->setExpanding(true);
    _tabBar->setFocusPolicy(Qt::StrongFocus);
    _tabBar->setAccessibleName(json::str(_details, "name"));
    _tabBar->addTab(translate(QStringLiteral("accounting.tabs.entries")));
    _tabBar->addTab(translate(QStringLiteral("accounting.tabs.items")));
    layout->addWidget(_tabBar);

    // The body holds the loading view at 0, the tabs at 1 and the failure view at 2.
    // _loadEntries() and render() use the first two numbers directly.
    _body = new QStackedWidget(this);
    _body->addWidget(loadingView(_body));
    auto *tabs = new QStackedWidget(_body);
    _entryModel = journalrows::entryModel(this);
    _entryList = banking::cardList(_entryModel, journalrows::entryCards(nullptr), _tabBar->tabText(0), tabs);
    _entryState = withEmptyText(_entryList, translate(QStringLiteral("accounting.error.no_entries")), tabs);
    tabs->addWidget(_entryState);
    _itemModel = journalrows::itemModel(this);
    _itemList = banking::cardList(_itemModel, journalrows::itemCards(nullptr), _tabBar->tabText(1), tabs);
    _itemState = withEmptyText(_itemList, translate(QStringLiteral("accounting.error.no_items")), tabs);
    tabs->addWidget(_itemState);
    _body->addWidget(tabs);
    _failed = new LoadFailedView(_body);
    connect(_failed, &LoadFailedView::retryRequested, this, &JournalDetailsPage::_loadEntries);
    _body->addWidget(_failed);
    layout->addWidget(_body, 1);
    // A tab's number is used as the index into the stack, so the entry state must be added before
    // the item state, in the order of the tabs.
    connect(_tabBar, &QTabBar::currentChanged, tabs, &QStackedWidget::setCurrentIndex);
    // Only entry cards get a handler here; a card in the item list opens nothing from this page.
    banking::onCardChosen(_entryList, _entryModel, [this](const Json &entry) { _showEntryDetails(entry); });
    _loadEntries();
}

// Shows the loading view and asks for the entries again. Without a chosen range both dates go out
// as empty strings.
void JournalDetailsPage::_loadEntries()
{
    _loading = true;
    _body->setCurrentIndex(0);
    const QString from = _range ? j::requestDate(_range->first) : QString();
    const QString to = _range ? j::requestDate(_range->second) : QString();
    // No failure handler is passed, because journalLoad() returns its failures inside the result.
    _tasks->latest<JournalLoad>(Load, journalLoad(QPointer<QObject>(this), _details, from, to),
                                [this](JournalLoad load) { loaded(std::move(load)); });
}

const list::Rows &JournalDetailsPage::entries() const { return _entryModel->allRows(); }

const list::Rows &JournalDetailsPage::items() const { return _itemModel->allRows(); }

// Takes the outcome in a fixed order: lists, refusal, session, size, and last everything else as a
// network error. A failed session refresh, for example, leaves lists empty and refused at 0, so
// its own text is shown.
void JournalDetailsPage::loaded(JournalLoad load)
{
    _loading = false;
    QString failure;
    if (load.lists) {
        _entryModel->setRows(std::move(load.lists->entries));
        _itemModel->setRows(std::move(load.lists->items));
        // Never set back to false, so after one success a failed reload reports its message and
        // leaves the earlier rows in view.
        _loaded = true;
    } else if (load.refused) {
        failure = translate(QStringLiteral("accounting.error.load_failed"));
    } else if (!load.session.isEmpty()) {
        // Nothing was asked for the entries: the connection is not what failed.
        failure = load.session;
    } else if (!load.tooLarge.isEmpty()) {
        // No connection to check: the journal has outgrown what the program reads at once.
        failure = _translations.translate(QStringLiteral("accounting.error.too_large"), {{QStringLiteral("error"), load.tooLarge}});
    } else {
        qDebug().noquote() << "Journal entries not loaded:" << load.failure;
        failure = translate(QStringLiteral("accounting.error.network"));
    }
    if (!failure.isEmpty())
        MessageBar::showError(this, failure);
    // Must run before the check below: render() always brings the tabs to the front, and a first
    // load that failed then replaces them with the failure view.
    render();
    // Nothing loaded yet: the failure and a way to try again, not "No entries".
    if (!_loaded) {
        _failed->setError(failure);
        _body->setCurrentWidget(_failed);
    }
}

void JournalDetailsPage::render()
{
    _entryState->setCurrentIndex(entries().empty() ? 0 : 1);
    _itemState->setCurrentIndex(items().empty() ? 0 : 1);
    _body->setCurrentIndex(1);
}

void JournalDetailsPage::_showDateFilter()
{
    const QDate today = QDate::currentDate();
    // Without a chosen range the picker proposes 31 days counting both ends: on 31 March it starts
    // at 1 March. This is only a proposal; _range stays empty until the user picks.
    const QDate from = _range ? _range->first : today.addDays(-30);
    const QDate to = _range ? _range->second : today;
    pickDateRange(this, DayRange{from, to}, QDate(2000, 1, 1), today, [this](DayRange picked) { setDateRange(picked.start, picked.end); });
}

void JournalDetailsPage::setDateRange(QDate from, QDate to)
{
    // The range stays for every later refresh and retry, since nothing in this class empties it
    // again.
    _range = std::make_pair(from, to);
    _loadEntries();
}

void JournalDetailsPage::_showEntryDetails(const Json &entry)
{
    _sheet = new JournalEntrySheet(entry, [this](const QString &k) { return translate(k); }, this);
    // Each entry gets a new sheet, and this attribute deletes it on closing; otherwise closed
    // sheets would pile up as children of the page.
    _sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The invoice opens in the invoice list, so the sheet steps aside rather than cover it.
    connect(static_cast<JournalEntrySheet *>(_sheet), &JournalEntrySheet::invoiceChosen, this, [this](const Json &invoice) {
        // With WA_DeleteOnClose the sheet is deleted later, from the event loop, so the invoice
        // handed over by its button still exists for the next call.
        _sheet->close();
        _viewInvoice(invoice);
    });
    // open() returns at once instead of waiting for the sheet, which is why the chosen invoice
    // arrives by signal.
    _sheet->open();
}

void JournalDetailsPage::_viewInvoice(const Json &invoice)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    Json args = Json::object();
    const Json &id = json::at(invoice, "id");
    // A null id is left out of the arguments rather than sent as text; the invoice type is always
    // included.
    if (!id.is_null())
        args["invoiceid"] = json::text(id).toStdString();
    args["invoicetype"] = json::str(invoice, "invoicetype").toStdString();
    // The page reloads once the invoice list is closed (paying an invoice changes its entries).
    QCoro::connect(navigator->pushNamedForResult(QStringLiteral("/invoicing/invoices"), QVariant::fromValue(args)), this,
                   [this](const QVariant &) { _loadEntries(); });
}
