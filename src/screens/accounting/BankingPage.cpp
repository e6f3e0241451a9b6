/*
 * Shows an organisation's bank accounts, transactions and statements in three tabs and lets the
 * user add an account. A load runs as one coroutine that gathers its parts into an OverviewLoad;
 * the page then takes over the organisation and chart entries for its dialogs and moves the lists
 * into the three models. The body stack shows a loading view, the tabs or a failure view, and
 * setLoading alone chooses between them. Adding an account goes through CheckedWrites under a
 * draft, so a request whose outcome is unknown can be checked again later, and the same pair of
 * handlers ends both the sending and the checking.
 */
#include "screens/accounting/BankingPage.h"
#include "screens/accounting/AddBankAccountDialog.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/BankingCards.h"
#include "screens/accounting/StatementDetailsDialog.h"

#include "api/accounting/Banking.h"
#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "api/accounting/ChartOfAccounts.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/CountryData.h"
#include "core/StandardOrg.h"
#include "core/accounting/ChartTrees.h"
#include "core/list/RecordTableModel.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"

#include <QDebug>
#include <utility>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace api::accounting;

namespace {
constexpr char32_t kEmptyAccountsIcon = 0xF4D3;

// One load of the page: the session refresh (for the organisation), the chart of accounts, the
// lists. Each part that fails leaves what the page showed before; only the lists say so.
struct OverviewLoad {
    std::optional<Json> organisation;
    std::optional<ChartOfAccounts> chart;
    std::optional<BankingLists> lists;
    QString listsFailure;  // why the lists did not come
};

// Runs the three requests one after another, each in its own try block, so a failure in one does
// not stop the next. Failures come back as missing values rather than as exceptions, which is why
// _loadBankingData passes no error handler.
QCoro::Task<OverviewLoad> overviewLoad(QPointer<QObject> origin)
{
    OverviewLoad load;
    try {
        if (const std::optional<Json> user = co_await StandardOrg(origin).loadUserData())
            if (const Json &organisation = json::at(*user, "organisation"); organisation.is_object())
                load.organisation = organisation;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Banking session refresh failed:" << errorText(e);
    }
    // The page may have been destroyed during the wait for the session; the chart and the lists
    // are then not requested.
    if (!origin)
        co_return load;
    try {
        load.chart = co_await api::accounting::loadChart();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading chart of accounts:" << errorText(e);
    }
    try {
        load.lists = co_await api::accounting::listAccounts();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading banking data:" << errorText(e);
        // Kept as text because the exception does not outlive this block, while the failure view
        // needs its words later.
        load.listsFailure = errorText(e);
    }
    co_return load;
}
} // namespace

// Builds the widgets from top to bottom and starts the first load. The order matters: setLoading
// and placeAddButton use the tab bar, the body stack and the add button, and render uses the
// models, so they can run only once all of these exist.
BankingPage::BankingPage(QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _writes(new CheckedWrites(_tasks))
{
    setObjectName(QStringLiteral("BankingPage"));
    // Must come before the first translate call, since the titles and labels below are set once,
    // here.
    _translations.loadCurrent();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const TitleBar top = makeTitleBar(this, translate(QStringLiteral("banking.title")));
    _refresh = addTitleAction(top, Icons::RotateRight, QStringLiteral("Refresh"));
    _refresh->setObjectName(QStringLiteral("refreshBanking"));
    connect(_refresh, &QToolButton::clicked, this, &BankingPage::_loadBankingData);
    layout->addWidget(top.bar);

    _tabBar = new QTabBar(this);
    _tabBar->setObjectName(QStringLiteral("bankingTabs"));
    _tabBar->setAccessibleName(translate(QStringLiteral("banking.title")));
    _tabBar->setExpanding(true);
    _tabBar->setFocusPolicy(Qt::StrongFocus);
    _tabBar->addTab(translate(QStringLiteral("banking.tabs.accounts")));
    _tabBar->addTab(translate(QStringLiteral("banking.tabs.transactions")));
    _tabBar->addTab(translate(QStringLiteral("banking.tabs.reconciliation")));
    layout->addWidget(_tabBar);

    // New accounts of earlier dialogs whose outcome is not known yet, each shown again from here.
    _drafts = new UnresolvedDrafts(
        api::declared::createBankAccount,
        UnresolvedDrafts::namedBy(tr("New account \u201C%1\u201D"), "name"),
        {}, [this](const QString &draft) { takeUpDraft(draft); }, this);
    // The list of drafts is told which one is the page's own, and told again wherever the page
    // changes its draft, in takeUpDraft and _showAddAccountDialog.
    _drafts->setOwnDraft(_writes->draft());
    layout->addWidget(_drafts);

    _body = new QStackedWidget(this);
    // The loading view must stay the first widget of the stack, because setLoading finds it by
    // index 0.
    _body->addWidget(loadingView(_body));
    _tabs = new QStackedWidget(_body);
    // Added in the same order as the tabs above: the tab index is used directly as the index of
    // the page.
    _tabs->addWidget(_buildBankAccounts());
    _tabs->addWidget(_buildTransactions());
    _tabs->addWidget(_buildReconciliation());
    _body->addWidget(_tabs);
    _failed = new LoadFailedView(_body);
    connect(_failed, &LoadFailedView::retryRequested, this, &BankingPage::_loadBankingData);
    _body->addWidget(_failed);
    layout->addWidget(_body, 1);
    // Connected only after the tabs were added. QTabBar emits currentChanged for its first tab,
    // and at that moment neither _tabs nor _addButton had been set.
    connect(_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        _tabs->setCurrentIndex(index);
        placeAddButton();
    });

    _menu = new BottomMenuBar(4, this);
    connect(_menu, &BottomMenuBar::tapped, _menu, &BottomMenuBar::setSelectedIndex);
    layout->addWidget(_menu);

    // The floating add button of the accounts tab.
    const QString addText = translate(QStringLiteral("banking.add_account"));
    // A child of the page that is in no layout, so it can float over the body; placeAddButton sets
    // its size and position.
    _addButton = new QPushButton(Icons::icon(Icons::Plus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)), addText, this);
    _addButton->setObjectName(QStringLiteral("addAccountFab"));
    _addButton->setAccessibleName(addText);
    _addButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 20px; padding: 10px 18px;"
                                             " font-weight: bold; }")
                                  .arg(Theme::css(Theme::Role::Primary), Theme::css(Theme::Role::OnPrimary)));
    connect(_addButton, &QPushButton::clicked, this, &BankingPage::_showAddAccountDialog);
    MessageBar::keepClear(_addButton);

    // A new account whose outcome is not known closes its dialog: the page shows what the look
    // found until it is decided, and heads its list once another dialog is opened. Each dialog's
    // account is its own: another may be added meanwhile.
    _writes->setTexts([](api::Told told) {
        // Only a write found to have arrived gets words of its own here; for the other values the
        // text is empty.
        return told == api::Told::Found ? QStringLiteral("The connection dropped, but the account was created") : QString();
    });
    connect(_writes, &CheckedWrites::unresolvedChanged, this, &BankingPage::offerCreate);

    // Rendering empty lists puts each tab on its empty state before any data has come; the loading
    // view then covers them until the first load ends.
    api::accounting::BankingLists none;
    render(none);
    setLoading(true);
    _loadBankingData();
    offerCreate();
}

// Runs at the end of construction and whenever the unresolved state changes. It does nothing while
// a Create task is busy. Otherwise an unresolved account closes the open dialog, and its check is
// shown unless the view already shows something.
void BankingPage::offerCreate()
{
    const bool unresolved = _writes->isUnresolvedHere(api::declared::createBankAccount);
    if (unresolved && _addDialog && !_tasks->isBusy(Create))
        _addDialog->reject();
    // The write is built from an empty account because the page keeps no copy of what was typed.
    // The handlers are those of saveAccount, so an account found later also reports success and
    // reloads the lists.
    if (unresolved && !_tasks->isBusy(Create) && _writes->view()->shows() == WriteCheckView::Shows::Nothing)
        _writes->showIfUnresolved<api::Nothing>(Create, api::accounting::createAccountWrite({}), accountCreated(), createFailed());
}

void BankingPage::takeUpDraft(const QString &draft)
{
    // The draft is adopted before the check is asked for, so that the check concerns this draft
    // and not the one the page held before.
    _writes->adoptDraft(draft);
    _drafts->setOwnDraft(draft);
    _writes->showIfUnresolved<api::Nothing>(Create, api::accounting::createAccountWrite({}), accountCreated(), createFailed());
}

// Centres an icon, a translated text and, if given, a button between two stretches. The action may
// be null; otherwise the layout makes it a child of the box, whatever parent it had.
QWidget *BankingPage::emptyState(char32_t icon, const QString &key, QWidget *action)
{
    auto *box = new QWidget(this);
    box->setProperty(loadstates::emptyMark, true);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *picture = new QLabel(box);
    picture->setPixmap(Icons::pixmap(icon, Icons::Style::Solid, 48, Theme::color(Theme::Role::StatusGrey)));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto *text = plainLabel(translate(key), box);
    text->setObjectName(QStringLiteral("emptyText"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget *BankingPage::_buildBankAccounts()
{
    _accountsState = new QStackedWidget(this);
    const QString addText = translate(QStringLiteral("banking.add_account"));
    _emptyAdd = new QPushButton(Icons::icon(Icons::Plus), addText, this);
    _emptyAdd->setObjectName(QStringLiteral("emptyAddAccount"));
    _emptyAdd->setAccessibleName(addText);
    connect(_emptyAdd, &QPushButton::clicked, this, &BankingPage::_showAddAccountDialog);
    // The empty state goes in first and the list second, in this and the two other tabs: render
    // switches between them by index 0 and 1.
    _accountsState->addWidget(emptyState(kEmptyAccountsIcon, QStringLiteral("banking.no_accounts"), _emptyAdd));
    _accounts = banking::cardModel("account_name", this);
    _accountList = banking::cardList(_accounts, banking::accountCards(this), translate(QStringLiteral("banking.tabs.accounts")), this);
    _accountList->setObjectName(QStringLiteral("accountList"));
    banking::onCardChosen(_accountList, _accounts, [this](const Json &account) { _openBankDetails(account); });
    _accountsState->addWidget(_accountList);
    return _accountsState;
}

QWidget *BankingPage::_buildTransactions()
{
    _transactionsState = new QStackedWidget(this);
    _transactionsState->addWidget(emptyState(Icons::FileInvoice, QStringLiteral("banking.no_transactions"), nullptr));
    _transactions = banking::cardModel("description", this);
    _transactionList = banking::cardList(_transactions, banking::transactionCards([this](const QString &k) { return translate(k); }, this),
                                         translate(QStringLiteral("banking.tabs.transactions")), this);
    _transactionList->setObjectName(QStringLiteral("transactionList"));
    // The chart and tax entries are read when a row is chosen, not when the list is built, so the
    // reconciliation page gets those of the latest chart that came.
    banking::onCardChosen(_transactionList, _transactions,
                          [this](const Json &t) { banking::openTransaction(this, t, _chartAccounts, _taxes); });
    _transactionsState->addWidget(_transactionList);
    return _transactionsState;
}

QWidget *BankingPage::_buildReconciliation()
{
    _statementsState = new QStackedWidget(this);
    _statementsState->addWidget(emptyState(Icons::File, QStringLiteral("banking.no_statements"), nullptr));
    _statements = banking::cardModel("name", this);
    // The false leaves balances out of these cards.
    _statementList = banking::cardList(_statements, banking::statementCards([this](const QString &k) { return translate(k); }, false, this),
                                       translate(QStringLiteral("banking.tabs.reconciliation")), this);
    _statementList->setObjectName(QStringLiteral("statementList"));
    banking::onCardChosen(_statementList, _statements,
                          [this](const Json &s) { _loadStatementDetails(Id::fromText(json::text(json::at(s, "id")))); });
    _statementsState->addWidget(_statementList);
    return _statementsState;
}

// Empties the lists it is given, which is why it takes them by non-const reference; the caller
// must not read the rows afterwards. The message in BankingLists is not touched.
void BankingPage::render(api::accounting::BankingLists &lists)
{
    // Each list moved into its model, never copied: the page reads the accounts back from there.
    const auto show = [](list::Rows &given, RecordTableModel *model, QStackedWidget *state) {
        // Read before the move, because afterwards the given list no longer tells how many rows
        // came. With three accounts none is false and index 1, the list, shows; with zero rows
        // index 0, the empty state, does.
        const bool none = given.empty();
        model->setRows(std::move(given));
        state->setCurrentIndex(none ? 0 : 1);
    };
    show(lists.accounts, _accounts, _accountsState);
    show(lists.transactions, _transactions, _transactionsState);
    show(lists.statements, _statements, _statementsState);
}

// Loading hides the tabs even when they hold rows, so each caller that passes true must reach a
// call with false on every way out, or the page stays on the loading view.
void BankingPage::setLoading(bool loading)
{
    _isLoading = loading;
    // Before the lists ever came, a failed load shows its error in place of the tabs.
    _body->setCurrentWidget(loading ? _body->widget(0) : _loaded ? static_cast<QWidget *>(_tabs) : _failed);
    placeAddButton();
}

// Loading is tested first. It also covers the time a statement dialog is open, since the page
// leaves that state only when the dialog finishes.
QString BankingPage::bodyState() const
{
    if (_isLoading)
        return QStringLiteral("loading");
    return _body->currentWidget() == _failed ? QStringLiteral("failed") : QStringLiteral("tabs");
}

// Shows the button on the accounts tab, also during loading, but not over the failure view. It has
// to run again whenever the tab, the body or the page size changes.
void BankingPage::placeAddButton()
{
    _addButton->setVisible(_tabBar->currentIndex() == 0 && _body->currentWidget() != _failed);
    // The size must be settled first, as the position below is worked out from the button's width
    // and height.
    _addButton->adjustSize();
    // Both are children of the page, so the body's geometry and the button's position share
    // coordinates. QRect's bottomRight lies one pixel inside: a body at (0, 100) of 400 by 600
    // gives (399, 699), and a button of 140 by 40 then goes to (243, 643).
    const QPoint corner = _body->geometry().bottomRight();
    _addButton->move(corner.x() - _addButton->width() - 16, corner.y() - _addButton->height() - 16);
    _addButton->raise();
}

// No layout moves the floating button, so it is placed anew after each resize.
void BankingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Serves the first load, the refresh button, the retry button and the reload after an account was
// created. The organisation and chart are taken over before the lists are looked at, so they are
// updated even when the lists fail.
void BankingPage::_loadBankingData()
{
    setLoading(true);
    _tasks->latest<OverviewLoad>(Load, overviewLoad(QPointer<QObject>(this)), [this](OverviewLoad load) {
        // Without an organisation from the refresh the former one is dropped, and the add dialog
        // then opens with no country or currency chosen from it.
        if (load.organisation)
            _organisation = load.organisation;
        else
            _organisation.reset();
        // Without a new chart the former accounts, journals and taxes stay in use for the dialogs.
        if (load.chart) {
            _chartAccounts = load.chart->accountEntries();
            _journals = load.chart->journalEntries();
            _taxes = load.chart->taxEntries();
        }
        if (!load.lists) {
            // The error is set before setLoading(false) can bring up the failure view. If lists
            // came earlier, the tabs return instead and only the message bar tells of the failure.
            _failed->setError(translate(QStringLiteral("banking.error.loading")) + QStringLiteral(": ") + load.listsFailure);
            setLoading(false);
            MessageBar::showError(this, translate(QStringLiteral("banking.error.loading")));
            return;
        }
        // Set before setLoading(false), which would otherwise choose the failure view. It is never
        // reset, so later failures return to the tabs.
        _loaded = true;
        setLoading(false);
        render(*load.lists);
        if (!load.lists->message.isEmpty())
            MessageBar::show(this, load.lists->message);
        // Accounts, journals or taxes left out of the dialogs' choices are named.
        if (load.chart && !load.chart->unreadableText().isEmpty())
            MessageBar::showError(this, load.chart->unreadableText());
    });
}

// Fetches one statement and opens its dialog. The page stays in its loading state until the dialog
// finishes; missing details and errors end that state directly.
void BankingPage::_loadStatementDetails(const Id &statementId)
{
    setLoading(true);
    _tasks->latest<std::optional<StatementDetails>>(
        Statement, api::accounting::statementDetails(statementId),
        [this](std::optional<StatementDetails> details) {
            if (!details) {
                setLoading(false);
                return;
            }
            // The dialog opens transactions through this callback, which passes on the closed
            // handler and returns whether a page was pushed.
            _statementDialog = new StatementDetailsDialog(
                *details,
                [this](const Json &t, std::function<void()> closed) {
                    return banking::openTransaction(this, t, _chartAccounts, _taxes, std::move(closed));
                },
                this);
            _statementDialog->setAttribute(Qt::WA_DeleteOnClose);
            // The finished signal comes for accepting and rejecting alike, so either way of
            // closing brings the tabs back.
            connect(_statementDialog, &QDialog::finished, this, [this] { setLoading(false); });
            _statementDialog->open();
        },
        [this](const std::exception &e) {
            setLoading(false);
            MessageBar::showError(this, QStringLiteral("Error loading statement details: ") + errorText(e));
        });
}

// Gathers the choices for the dialog, gives the page a fresh draft, then opens the dialog and asks
// for the banks of the preselected country.
void BankingPage::_showAddAccountDialog()
{
    // Only entries with both a name and an iso2 text are offered. A failure is just logged, and
    // the dialog opens with the countries gathered so far.
    std::vector<Json> countries;
    try {
        for (const Json &entry : CountryData::list(CountryData::countriesFile))
            if (json::at(entry, "name").is_string() && json::at(entry, "iso2").is_string())
                countries.push_back(Json{{"name", entry["name"]}, {"iso2", entry["iso2"]}});
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading countries:" << errorText(e);
    }
    // The organisation holds a country name, while the dialog and the bank request take a code.
    // Names are compared in lower case: "france" matches an entry {"France", "FR"} and gives "FR".
    // With no organisation, an empty country or no match the code stays empty.
    const QString country = _organisation ? json::str(*_organisation, "country").toLower() : QString();
    QString code;
    for (const Json &entry : countries)
        if (!country.isEmpty() && json::str(entry, "name").toLower() == country) {
            code = json::str(entry, "iso2");
            break;
        }
    const QString currency = _organisation ? json::str(*_organisation, "currency") : QString();
    // A dialog of its own, never the one whose account is not known yet.
    _writes->adoptDraft(api::newDraft());
    _drafts->setOwnDraft(_writes->draft());
    _addDialog = new AddBankAccountDialog([this](const QString &k) { return translate(k); }, std::move(countries), code,
                                          accounting::bankJournals(_journals), currency, this);
    // Closing deletes the dialog, and the QPointer _addDialog then turns null; handlers that may
    // run later test it first.
    _addDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing is typed into an account on its way: what the host gets is what was sent.
    _writes->lockWhileUnresolved(_addDialog);
    connect(_addDialog, &AddBankAccountDialog::countryChosen, this, &BankingPage::fetchBanks);
    connect(_addDialog, &AddBankAccountDialog::saveRequested, this, &BankingPage::saveAccount);
    _addDialog->open();
    // Called once the dialog is set, because fetchBanks clears and locks whatever _addDialog
    // points to.
    fetchBanks(code);
}

// Empties the bank choices at once, so banks of the former country cannot be picked while the new
// ones are on their way, and marks the dialog busy until the answer comes.
void BankingPage::fetchBanks(const QString &countryCode)
{
    if (_addDialog) {
        _addDialog->setBanks({});
        _addDialog->setBusy(true);
    }
    // Shared by success and failure so that both lift the busy state. The dialog may have been
    // closed during the request, hence the test.
    const auto settle = [this](const QList<Json> &banks) {
        if (!_addDialog)
            return;
        _addDialog->setBanks(banks);
        _addDialog->setBusy(false);
    };
    // The full name is needed: a plain fetchBanks would mean this method. A failure is logged
    // without a message and leaves the dialog with no banks.
    _tasks->latest<QList<Json>>(Banks, api::accounting::fetchBanks(countryCode), settle, [settle](const std::exception &e) {
        qDebug().noquote() << "Error fetching banks:" << errorText(e);
        settle({});
    });
}

// Does nothing without a dialog or while an earlier account of this draft is unresolved, which
// keeps a second click from sending it again.
void BankingPage::saveAccount()
{
    if (!_addDialog || _writes->isUnresolvedHere(api::declared::createBankAccount))
        return;
    const bool sent = _writes->send<api::Nothing>(Create, api::accounting::createAccountWrite(_addDialog->account()), accountCreated(),
                                                  createFailed());
    // Busy only if the write really went out; otherwise no handler would come to release the
    // dialog. On success accountCreated closes it, on failure createFailed unlocks it.
    if (sent)
        _addDialog->setBusy(true);
}

// Builds the success handler for a direct answer as well as for a check that finds the account. In
// the second case offerCreate may already have closed the dialog, so it is optional here.
std::function<void(api::Nothing)> BankingPage::accountCreated()
{
    return [this](api::Nothing) {
        if (_addDialog)
            _addDialog->accept();
        MessageBar::showSuccess(this, translate(QStringLiteral("banking.success.account_created")));
        // The new account is not added to the model by hand; it appears through this reload.
        _loadBankingData();
    };
}

// Builds the failure handler. The dialog stays open with what was typed, so the user can correct
// it and save again.
PageTasks::ErrorHandler BankingPage::createFailed()
{
    return [this](const std::exception &e) {
        qDebug().noquote() << "Error creating bank account:" << errorText(e);
        if (_addDialog)
            _addDialog->setBusy(false);
        MessageBar::showError(this, api::withHostWords(translate(QStringLiteral("banking.error.create_failed")), e));
    };
}

void BankingPage::_openBankDetails(const Json &account)
{
    // The details page is created only once a navigator is found, so none is left without an owner
    // when there is no navigator.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new BankDetailsPage(account));
}
