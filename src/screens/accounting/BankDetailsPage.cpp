/*
 * Runs the page of one bank account: three tabs fed by one load, and the writes that change the
 * account. _loadAccountDetails fills the shared members, render copies them into the widgets, and
 * setLoading swaps the tabs for the loading view meanwhile. Writes go through CheckedWrites with a
 * success and a failure handler; these come from methods such as saved and saveFailed, because
 * offerWrites hands the same ones to a write that was left without a known outcome. Statement and
 * transaction dialogs each work under a draft of their own, which tells their records apart.
 */
#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/BankAccountForm.h"
#include "screens/accounting/BankDetailsParts.h"
#include "screens/accounting/BankEntryDialogs.h"
#include "screens/accounting/BankingCards.h"
#include "screens/accounting/StatementDetailsDialog.h"

#include "api/accounting/Banking.h"
#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "api/accounting/ChartOfAccounts.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace api::accounting;

using bankdetails::AccountLoad;
using bankdetails::accountLoad;
using bankdetails::filledButton;
using bankdetails::tabEmptyState;

// Anything other than an object is replaced by an empty object, so that later lookups and
// assignments have an object to work on.
BankDetailsPage::BankDetailsPage(Json account, QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _writes(new CheckedWrites(_tasks)),
      _account(account.is_object() ? std::move(account) : Json::object())
{
    setObjectName(QStringLiteral("BankDetailsPage"));
    // Loaded before any label is built, since the tabs, buttons and lists below take their
    // translated texts once.
    _translations.loadCurrent();
    // An import whose outcome is not known may be one the user knows was not imported (the file
    // was the wrong one, or is gone): their word settles it, and Import is offered again.
    _writes->offerNotDone(Import, tr("It was not imported"), tr("The statement was not imported: it can be imported again."));
    if (const Json &country = json::at(_account, "country"); !country.is_null())
        _accountCountry = json::text(country);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const TitleBar top = makeTitleBar(this, QString());
    _title = top.title;
    _refresh = new QToolButton(top.bar);
    _refresh->setObjectName(QStringLiteral("refreshAccount"));
    _refresh->setIcon(Icons::icon(Icons::RotateRight));
    _refresh->setAccessibleName(QStringLiteral("Refresh"));
    _refresh->setToolTip(QStringLiteral("Refresh"));
    connect(_refresh, &QToolButton::clicked, this, &BankDetailsPage::_loadAccountDetails);
    _delete = new QToolButton(top.bar);
    _delete->setObjectName(QStringLiteral("deleteAccount"));
    _delete->setIcon(Icons::icon(Icons::TrashCan, Icons::Style::Solid, Theme::color(Theme::Role::Error)));
    _delete->setAccessibleName(QStringLiteral("Delete account"));
    _delete->setToolTip(QStringLiteral("Delete account"));
    connect(_delete, &QToolButton::clicked, this, &BankDetailsPage::_deleteAccount);
    for (QToolButton *button : {_refresh, _delete}) {
        button->setAutoRaise(true);
        top.row->addWidget(button);
    }
    layout->addWidget(top.bar);

    _tabBar = new QTabBar(this);
    _tabBar->setObjectName(QStringLiteral("accountTabs"));
    _tabBar->setAccessibleName(QStringLiteral("Bank account"));
    _tabBar->setExpanding(true);
    _tabBar->setFocusPolicy(Qt::StrongFocus);
    // The order of these tabs must match the order in which the pages are added to _tabs, because
    // the tab's index is passed on as the page's index.
    for (const char *key : {"banking.tabs.details", "banking.tabs.statements", "banking.tabs.transactions"})
        _tabBar->addTab(translate(QString::fromLatin1(key)));
    layout->addWidget(_tabBar);

    // Page 0 is the loading view and page 1 the tabs; setLoading relies on this order.
    _body = new QStackedWidget(this);
    auto *loading = new QWidget(_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 50, loading), 0, Qt::AlignCenter);
    _loadingCaption = plainLabel(QString(), loading);
    _loadingCaption->setObjectName(QStringLiteral("loadingCaption"));
    _loadingCaption->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(_loadingCaption);
    loadingLayout->addStretch(1);
    _body->addWidget(loading);
    // Only prepared here, not started. Once it runs it ticks every 100 ms, until setLoading(false)
    // stops it and clears the caption.
    _readingProgress = new QTimer(this);
    _readingProgress->setInterval(100);
    _tabs = new QStackedWidget(_body);
    _form = new BankAccountForm([this](const QString &k) { return translate(k); });
    auto *scroll = new QScrollArea(_tabs);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(_form);
    _tabs->addWidget(scroll);
    _tabs->addWidget(_buildStatementsList());
    _tabs->addWidget(_buildTransactions());
    _body->addWidget(_tabs);
    layout->addWidget(_body, 1);
    connect(_tabBar, &QTabBar::currentChanged, _tabs, &QStackedWidget::setCurrentIndex);

    connect(_form, &BankAccountForm::linkRequested, this, &BankDetailsPage::_linkBankFeed);
    connect(_form, &BankAccountForm::saveRequested, this, &BankDetailsPage::saveAccount);
    // While the account's save is unresolved its form takes nothing: what it shows stays what was sent.
    _writes->lockWhileUnresolved(_form, {&api::declared::updateBank});
    connect(_form, &BankAccountForm::settingChosen, this, &BankDetailsPage::saveSetting);
    connect(_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // A write decided or left unknown ends its wait, as an answer does.
        if (_isLoading && !_tasks->isBusy())
            setLoading(false);
        // Button states depend on which writes are unresolved, so they are worked out again on
        // each change.
        offerWrites();
    });
    _writes->setTexts([](api::Told told) {
        return told == api::Told::Found ? QStringLiteral("The connection dropped, but it was booked") : QString();
    });

    // The record handed in is shown first, so the title and fields are filled before the answer
    // arrives; the load then puts up the loading view.
    render();
    setLoading(false);
    _loadAccountDetails();
}

QWidget *BankDetailsPage::_buildStatementsList()
{
    auto *tab = new QWidget(this);
    auto *column = new QVBoxLayout(tab);
    auto *band = new QHBoxLayout;
    _import = filledButton(Icons::Upload, translate(QStringLiteral("banking.import_statement")), QStringLiteral("importStatement"), tab);
    connect(_import, &QPushButton::clicked, this, &BankDetailsPage::_importStatement);
    _createStatement = filledButton(Icons::Plus, translate(QStringLiteral("banking.create_statement")), QStringLiteral("createStatement"), tab);
    connect(_createStatement, &QPushButton::clicked, this, &BankDetailsPage::_createNewStatement);
    band->addWidget(_import, 1);
    band->addWidget(_createStatement, 1);
    column->addLayout(band);
    // These rows sit above the state stack, so they can be seen whether the list is empty, filled
    // or failed to load.
    _statementDrafts = draftRows(api::declared::createStatement, tr("New statement"), tab);
    column->addWidget(_statementDrafts);
    // Page 0 is the empty state, 1 the list and 2 the failure view; render sets these numbers.
    _statementsState = new QStackedWidget(tab);
    _statementsState->addWidget(tabEmptyState(Icons::FileLines, Theme::withAlpha(Theme::Role::Primary, 0.5),
                                           translate(QStringLiteral("banking.no_statements")), nullptr, tab));
    _statementRows = banking::cardModel("name", this);
    _statementList = banking::cardList(_statementRows, banking::statementCards([this](const QString &k) { return translate(k); }, true, this),
                                       translate(QStringLiteral("banking.tabs.statements")), tab);
    _statementList->setObjectName(QStringLiteral("statementList"));
    banking::onCardChosen(_statementList, _statementRows,
                          [this](const Json &s) { _loadStatementDetails(Id::fromText(json::text(json::at(s, "id")))); });
    _statementsState->addWidget(_statementList);
    _statementsFailed = new LoadFailedView(tab);
    // Details and both lists come from one load, so a retry on either tab repeats the whole of it.
    connect(_statementsFailed, &LoadFailedView::retryRequested, this, &BankDetailsPage::_loadAccountDetails);
    _statementsState->addWidget(_statementsFailed);
    column->addWidget(_statementsState, 1);
    return tab;
}

QWidget *BankDetailsPage::_buildTransactions()
{
    // Ordered like _statementsState: empty, rows, failure. render sets both stacks by the same
    // numbers.
    _transactionsState = new QStackedWidget(this);
    const QString createText = translate(QStringLiteral("banking.create_transaction"));
    // The empty state and the filled list are separate pages of the stack, so each has its own
    // create button; offerWrites switches both.
    _emptyCreateTransaction = filledButton(Icons::Plus, createText, QStringLiteral("emptyCreateTransaction"), this);
    connect(_emptyCreateTransaction, &QPushButton::clicked, this, &BankDetailsPage::_createNewTransaction);
    _transactionsState->addWidget(tabEmptyState(Icons::BuildingColumns, Theme::color(Theme::Role::StatusGrey),
                                             translate(QStringLiteral("banking.no_transactions")), _emptyCreateTransaction, this));
    auto *withRows = new QWidget(this);
    auto *column = new QVBoxLayout(withRows);
    _createTransaction = filledButton(Icons::Plus, createText, QStringLiteral("createTransaction"), withRows);
    connect(_createTransaction, &QPushButton::clicked, this, &BankDetailsPage::_createNewTransaction);
    column->addWidget(_createTransaction);
    _transactionRows = banking::cardModel("description", this);
    _transactionList = banking::cardList(_transactionRows, banking::transactionCards([this](const QString &k) { return translate(k); }, this),
                                         translate(QStringLiteral("banking.tabs.transactions")), withRows);
    _transactionList->setObjectName(QStringLiteral("transactionList"));
    banking::onCardChosen(_transactionList, _transactionRows,
                          [this](const Json &t) { banking::openTransaction(this, t, _chartAccounts, _taxes); });
    column->addWidget(_transactionList, 1);
    _transactionsState->addWidget(withRows);
    _transactionsFailed = new LoadFailedView(this);
    connect(_transactionsFailed, &LoadFailedView::retryRequested, this, &BankDetailsPage::_loadAccountDetails);
    _transactionsState->addWidget(_transactionsFailed);
    auto *tab = new QWidget(this);
    auto *tabColumn = new QVBoxLayout(tab);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    _transactionDrafts = draftRows(api::declared::createTransaction, tr("New transaction"), tab);
    tabColumn->addWidget(_transactionDrafts);
    tabColumn->addWidget(_transactionsState, 1);
    return tab;
}

const list::Rows &BankDetailsPage::transactions() const { return _transactionRows->allRows(); }

// Copies the members into the widgets and can be called at any time. Transactions are the
// exception: they are put straight into their model, so here they only decide which page is shown.
void BankDetailsPage::render()
{
    const QString name = json::str(_account, "account_name");
    _title->setText(name.isEmpty() ? QStringLiteral("Bank Account") : name);
    _form->showAccount(_account, _journals);
    _form->setFeedLinked(_feedLinked);
    banking::showRows(_statementRows, _statements);
    // Lists that never loaded show the failure, not "No statements yet".
    const bool failed = !_listsLoaded && !_statementsFailed->errorText().isEmpty();
    // After a first load that fails, both stacks show page 2. Once lists have been loaded, a
    // failed refresh leaves the old rows in place, and an empty list shows page 0.
    _statementsState->setCurrentIndex(failed ? 2 : _statements.isEmpty() ? 0 : 1);
    _transactionsState->setCurrentIndex(failed ? 2 : transactions().empty() ? 0 : 1);
    offerWrites();
}

// Declarations are compared by address, so callers must pass the objects of api::declared
// themselves, not copies.
bool BankDetailsPage::unresolved(const api::WriteDecl &decl) const
{
    // A new statement or transaction is its dialog's own.
    if (&decl == &api::declared::createStatement || &decl == &api::declared::createTransaction)
        return _writes->isUnresolvedHere(decl);
    // The key ties a write to this account, so one pending on another account blocks nothing here;
    // account 42 gives bank:42.
    const QString key = QStringLiteral("bank:") + accountId().text();
    // Saving the form and the four settings share updateBank but are kept under separate keys. For
    // account 42 a pending bank:42:bank_journal is enough to make this true, and that withholds
    // the edit button.
    if (&decl == &api::declared::updateBank) {
        for (const char *setting : {"", ":account_status", ":bank_journal", ":show_on_invoices", ":show_on_sales"})
            if (CheckedWrites::isUnresolved(decl, key + QLatin1String(setting)))
                return true;
        return false;
    }
    return CheckedWrites::isUnresolved(decl, key);
}

// Does two things: enables each action by whether its write is unresolved, then, with no task
// running and no write shown yet, puts up the first unresolved one in the order of the branches
// below.
void BankDetailsPage::offerWrites()
{
    // A write of this account whose outcome is not known is looked for, never offered again:
    // its action is withheld until the look decides it.
    _import->setEnabled(!unresolved(api::declared::importStatement));
    _createStatement->setEnabled(!unresolved(api::declared::createStatement));
    for (QPushButton *button : {_createTransaction, _emptyCreateTransaction})
        button->setEnabled(!unresolved(api::declared::createTransaction));
    _delete->setEnabled(!unresolved(api::declared::deleteBankAccount));
    _form->connectButton()->setEnabled(!unresolved(api::declared::linkBankFeed));
    _form->editButton()->setEnabled(!unresolved(api::declared::updateBank));
    // While a task runs only the buttons are updated; what is shown is not touched.
    if (_tasks->isBusy())
        return;
    // The account opened again shows the first write of it still not known, as it was left.
    if (_writes->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    // One branch at most is taken. The writes are built again from the account's id, with empty
    // content where what was sent is no longer at hand, and get the same handlers as a fresh send.
    const Id id = accountId();
    if (unresolved(api::declared::importStatement)) {
        // What was sent is no longer here: "Send again" asks for the statement's file again.
        _writes->setSendAgainInstead([this] { pickAgain(); });
        _writes->showIfUnresolved<QString>(Import, api::accounting::importWrite(id, {}, {}), imported(), importFailed());
    }
    else if (unresolved(api::declared::createStatement))
        _writes->showIfUnresolved<api::Nothing>(CreateStatement, api::accounting::createStatementWrite(id, {}), statementCreated(),
                                                createFailed(QStringLiteral("statement")));
    else if (unresolved(api::declared::createTransaction))
        _writes->showIfUnresolved<Json>(CreateTransaction, api::accounting::createTransactionWrite(id, {}), transactionCreated(),
                                        createFailed(QStringLiteral("transaction")));
    else if (unresolved(api::declared::deleteBankAccount))
        _writes->showIfUnresolved<QString>(Delete, api::accounting::deleteAccountWrite(id), [this](QString m) { deleted(m); }, deleteFailed());
    else if (unresolved(api::declared::linkBankFeed))
        _writes->showIfUnresolved<bool>(Link, api::accounting::linkWrite(id), linked(), linkFailed());
    else if (CheckedWrites::isUnresolved(api::declared::updateBank, QStringLiteral("bank:") + id.text()))
        _writes->showIfUnresolved<QString>(Save, api::accounting::saveAccountWrite(id, _form->edit()), saved(_form->edit()),
                                           saveFailed());
}

// A plain switch and not a counter: the last call decides, whoever started the wait. Ending it
// also stops the reading timer and clears its caption.
void BankDetailsPage::setLoading(bool loading)
{
    _isLoading = loading;
    _body->setCurrentIndex(loading ? 0 : 1);
    if (!loading) {
        _readingProgress->stop();
        _loadingCaption->clear();
    }
}

// The host's own words are shown only for a refusal that carries a message. Any other failure, a
// refusal without text included, shows the translated fallback.
void BankDetailsPage::showRefusal(const std::exception &e, const QString &fallbackKey)
{
    const auto *apiError = dynamic_cast<const api::ApiError *>(&e);
    const bool told = apiError && apiError->kind() == api::Failure::Refused && !apiError->message().isEmpty();
    MessageBar::showError(this, told ? apiError->message() : translate(fallbackKey));
}

void BankDetailsPage::_loadAccountDetails()
{
    setLoading(true);
    // No failure handler is passed: this one reads failures from load itself, as absent details or
    // the failed flag.
    _tasks->latest<AccountLoad>(Load, accountLoad(QPointer<QObject>(this), accountId()), [this](AccountLoad load) {
        if (load.details) {
            // The page stays with the account it was opened for: a reply that shows it without its
            // id (or not at all, once it is deleted) keeps the id that its writes are kept under.
            Json account = load.details->account.is_object() ? load.details->account : Json::object();
            // For a page opened on account 42, a reply without an id still ends up with 42. Losing
            // it would change the key under which unresolved looks for pending writes.
            if (Id::fromJson(json::at(account, "id")).isEmpty())
                account["id"] = json::at(_account, "id");
            _account = std::move(account);
            // Moved into the list, which is the only holder of what may be many thousands.
            _transactionRows->setRows(std::move(load.details->transactions));
            _statements = QList<Json>(load.details->statements.begin(), load.details->statements.end());
            _listsLoaded = true;
        } else if (!_listsLoaded) {
            // The text set here is also what render tests to choose the failure page, so it has to
            // be set before render runs.
            for (LoadFailedView *view : {_statementsFailed, _transactionsFailed})
                view->setError(translate(QStringLiteral("banking.error.loading")));
            // Whichever tab is in front, the account's refused load is told.
            load.failed = true;
        }
        // Stays true when no chart arrived; that case is left to load.failed.
        bool complete = true;
        if (load.chart) {
            // The lists are taken in order; an empty one ends the load as a failure.
            const std::pair<QList<Json>, QList<Json> *> lists[] = {{load.chart->accountEntries(), &_chartAccounts},
                                                                   {load.chart->journalEntries(), &_journals},
                                                                   {load.chart->taxEntries(), &_taxes}};
            // Emptiness is judged on the raw replies, not on the entries read from them. With
            // accounts present and journals empty, _chartAccounts is replaced while _journals and
            // _taxes keep their former values, and the load counts as failed.
            const Json *given[] = {&load.chart->coa, &load.chart->journals, &load.chart->taxes};
            for (size_t i = 0; i < 3 && complete; ++i) {
                complete = !given[i]->empty();
                if (complete)
                    *lists[i].second = lists[i].first;
            }
        }
        if (load.failed || !complete) {
            MessageBar::showError(this, translate(QStringLiteral("banking.error.loading")));
        } else {
            // True links the feed, false or null unlinks it, and a value of another type leaves
            // the flag as it was.
            if (const Json &linked = json::at(_account, "plaid_linked"); linked.is_boolean() || linked.is_null())
                _feedLinked = linked.is_boolean() && linked.get<bool>();
            // Accounts, journals or taxes left out of the entry dialogs' choices are named.
            if (load.chart && !load.chart->unreadableText().isEmpty())
                MessageBar::showError(this, load.chart->unreadableText());
        }
        render();
        setLoading(false);
    });
}

void BankDetailsPage::saveAccount()
{
    // Taken once, so the values sent and the values put into _account on success are the same.
    const BankAccountEdit edit = _form->edit();
    // Judged, when its answer is lost, against the account as the form showed it.
    if (_writes->send<QString>(Save, api::accounting::saveAccountWrite(accountId(), edit).judgedAgainst(_account), saved(edit),
                               saveFailed()))
        setLoading(true);
}

// The answer holds a message and no record, so the sent values are written into _account instead
// of loading it again. edit is captured by value, as the handler outlives this call.
std::function<void(QString)> BankDetailsPage::saved(const BankAccountEdit &edit)
{
    return [this, edit](QString message) {
        _account["account_name"] = edit.name.toStdString();
        _account["account_number"] = edit.accountNumber.toStdString();
        _account["branch_name"] = edit.branchName.toStdString();
        _account["branch_code"] = edit.branchCode.toStdString();
        _account["swift"] = edit.swift.toStdString();
        _account["account_type"] = edit.type.toStdString();
        _account["show_on_invoices"] = edit.showOnInvoices;
        _account["show_on_sales"] = edit.showOnSales;
        // Must come before render: showAccount skips the text fields while the form is editing.
        _form->setEditing(false);
        render();
        setLoading(false);
        MessageBar::show(this, message.isEmpty() ? translate(QStringLiteral("banking.success.account_updated")) : message);
    };
}

PageTasks::ErrorHandler BankDetailsPage::saveFailed()
{
    return [this](const std::exception &e) {
        // The form stays in edit mode with what was typed.
        setLoading(false);
        showRefusal(e, QStringLiteral("banking.error.update_failed"));
    };
}

// Saves one setting at once, apart from the form's Save. Editing goes on meanwhile, so the typed
// texts survive the renders below.
void BankDetailsPage::saveSetting(const QString &key, const Json &value)
{
    // Each setting is a task kind of its own. Any key besides the three named here falls to
    // SalesSetting, so a new setting needs its own case.
    const Task kind = key == QLatin1String("account_status")  ? StatusSetting
                      : key == QLatin1String("bank_journal") ? JournalSetting
                      : key == QLatin1String("show_on_invoices") ? InvoicesSetting
                                                                 : SalesSetting;
    const bool started = _writes->send<QString>(
        kind, api::accounting::settingWrite(accountId(), key, value).judgedAgainst(_account),
        [this, key, value](QString message) {
            // The setting's key is also the field's name in the account: show_on_sales chosen as
            // true sets that field of _account to true. Only the success handler does this, so a
            // render after a failure still has the stored value.
            _account[key.toStdString()] = value;
            render();
            setLoading(false);
            MessageBar::show(this, message.isEmpty() ? translate(QStringLiteral("banking.success.account_updated")) : message);
        },
        [this](const std::exception &e) {
            // The control goes back to the stored value: the change was not made.
            render();
            setLoading(false);
            showRefusal(e, QStringLiteral("banking.error.update_failed"));
        });
    // When nothing was started no handler will run, so the control is put back here.
    if (started)
        setLoading(true);
    else
        render();
}

// The loading view is not put up for the request itself; it appears with the reload that follows a
// successful link.
void BankDetailsPage::_linkBankFeed()
{
    _writes->send<bool>(Link, api::accounting::linkWrite(accountId()), linked(), linkFailed());
}

// A false answer is a normal reply saying that the feed was not linked; it is told as an error but
// reloads nothing. Exceptions go to linkFailed.
std::function<void(bool)> BankDetailsPage::linked()
{
    return [this](bool linked) {
        // The account read again shows its feed as the host holds it.
        if (linked)
            _loadAccountDetails();
        MessageBar::show(this, linked ? QStringLiteral("Bank feed linked successfully") : QStringLiteral("Failed to link bank feed"),
                         linked ? MessageBar::Kind::Info : MessageBar::Kind::Error);
    };
}

PageTasks::ErrorHandler BankDetailsPage::linkFailed()
{
    return [this](const std::exception &e) { MessageBar::showError(this, api::withHostWords(QStringLiteral("Error linking bank feed"), e)); };
}

// Asks first, without blocking: open() returns at once and the choice arrives through
// buttonClicked.
void BankDetailsPage::_deleteAccount()
{
    // A deletion whose outcome is not known is looked for, never asked for again.
    if (unresolved(api::declared::deleteBankAccount)) {
        sendDeletion();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, translate(QStringLiteral("banking.delete.confirm_title")),
                                translate(QStringLiteral("banking.delete.confirm_message")), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    // Keeps translated text from being read as markup.
    box->setTextFormat(Qt::PlainText);
    box->addButton(translate(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
    QPushButton *confirm = box->addButton(translate(QStringLiteral("common.delete")), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmDelete"));
    confirm->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only the confirm button leads to the deletion; cancelling or closing the box sends nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, box, confirm](QAbstractButton *button) {
        if (button != confirm)
            return;
        box->close();
        sendDeletion();
    });
    box->open();
}

// Shared by the confirmation and by the shortcut for a pending deletion. The loading view is put
// up only if the write was started, since otherwise no handler would take it down.
void BankDetailsPage::sendDeletion()
{
    if (_writes->send<QString>(Delete, api::accounting::deleteAccountWrite(accountId()), [this](QString m) { deleted(m); }, deleteFailed()))
        setLoading(true);
}

PageTasks::ErrorHandler BankDetailsPage::deleteFailed()
{
    return [this](const std::exception &e) {
        setLoading(false);
        showRefusal(e, QStringLiteral("banking.error.delete_failed"));
    };
}

// The message is raised before the page is popped. Without a navigator the page stays where it is.
void BankDetailsPage::deleted(const QString &message)
{
    setLoading(false);
    MessageBar::showSuccess(this, message.isEmpty() ? translate(QStringLiteral("banking.success.account_deleted")) : message);
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

// Continues an earlier dialog's record. Its draft is adopted first, so that the write shown next
// is that record's and not the former draft's. Any declaration other than createStatement is taken
// as a transaction.
void BankDetailsPage::takeUpDraft(const api::WriteDecl &decl, const QString &draft)
{
    _writes->adoptDraft(draft);
    showOwnDrafts();
    const Id id = accountId();
    if (&decl == &api::declared::createStatement)
        _writes->showIfUnresolved<api::Nothing>(CreateStatement, api::accounting::createStatementWrite(id, {}), statementCreated(),
                                                createFailed(QStringLiteral("statement")));
    else
        _writes->showIfUnresolved<Json>(CreateTransaction, api::accounting::createTransactionWrite(id, {}), transactionCreated(),
                                        createFailed(QStringLiteral("transaction")));
}

// The page has one current draft for both kinds of record, so both row lists are told of it.
void BankDetailsPage::showOwnDrafts()
{
    for (UnresolvedDrafts *drafts : {_statementDrafts, _transactionDrafts})
        if (drafts)
            drafts->setOwnDraft(_writes->draft());
}

// Has to run before the dialog's write is sent; both methods that open a dialog call it first.
void BankDetailsPage::newDialogDraft()
{
    // Each dialog's record is its own: never the one whose outcome is not known yet.
    _writes->adoptDraft(api::newDraft());
    showOwnDrafts();
}

// decl is captured by reference and must outlive the rows. The account's id is copied as text and
// keeps out pending records of other accounts.
UnresolvedDrafts *BankDetailsPage::draftRows(const api::WriteDecl &decl, const QString &word, QWidget *parent)
{
    // An earlier dialog's new record of this account whose outcome is not known yet.
    const QString account = accountId().text();
    auto *rows = new UnresolvedDrafts(
        decl,
        [word](const api::Pending &pending) {
            // A record is named by its description, or by its start and end when it has none; a
            // transaction described as Rent is called New transaction “Rent”.
            QString what = json::str(pending.sent, "description");
            if (what.isEmpty())
                what = json::str(pending.sent, "start_date") + QStringLiteral(" \u2013 ") + json::str(pending.sent, "end_date");
            return UnresolvedDrafts::sentText(QStringLiteral("%1 \u201C%2\u201D").arg(word, what), pending);
        },
        [account](const api::Pending &pending) { return json::text(json::at(pending.sent, "account_id")) == account; },
        [this, &decl](const QString &draft) { takeUpDraft(decl, draft); }, parent);
    rows->setOwnDraft(_writes->draft());
    return rows;
}

void BankDetailsPage::_createNewStatement()
{
    newDialogDraft();
    _statementDialog = new NewStatementDialog([this](const QString &k) { return translate(k); }, this);
    _statementDialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is captured by value, so the handler reads the one that was accepted even if the
    // member has since been set to another. Qt deletes a dialog with WA_DeleteOnClose later, from
    // the event loop, so it can still be read here.
    connect(_statementDialog, &QDialog::accepted, this, [this, dialog = _statementDialog] {
        const bool started = _writes->send<api::Nothing>(CreateStatement, api::accounting::createStatementWrite(accountId(), dialog->statement()),
                                                         statementCreated(), createFailed(QStringLiteral("statement")));
        if (started)
            setLoading(true);
    });
    _statementDialog->open();
}

// The answer carries no record, so the new statement appears through a reload. That reload puts
// the loading view up again at once.
std::function<void(api::Nothing)> BankDetailsPage::statementCreated()
{
    return [this](api::Nothing) {
        setLoading(false);
        _loadAccountDetails();
        MessageBar::showSuccess(this, translate(QStringLiteral("banking.statement_created")));
    };
}

// what goes to the log only; the message for the user is the same for both kinds.
PageTasks::ErrorHandler BankDetailsPage::createFailed(const QString &what)
{
    return [this, what](const std::exception &e) {
        qDebug().noquote() << "Error creating" << what << ":" << errorText(e);
        setLoading(false);
        MessageBar::showError(this, api::withHostWords(translate(QStringLiteral("banking.error.create_failed")), e));
    };
}

void BankDetailsPage::_createNewTransaction()
{
    newDialogDraft();
    _transactionDialog = new NewTransactionDialog([this](const QString &k) { return translate(k); }, _statements, this);
    _transactionDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(_transactionDialog, &QDialog::accepted, this, [this, dialog = _transactionDialog] {
        const bool started = _writes->send<Json>(CreateTransaction, api::accounting::createTransactionWrite(accountId(), dialog->transaction()),
                                                 transactionCreated(), createFailed(QStringLiteral("transaction")));
        if (started)
            setLoading(true);
    });
    _transactionDialog->open();
}

// The new transaction is opened right away where possible; the reload and the message then wait
// until it is closed.
std::function<void(Json)> BankDetailsPage::transactionCreated()
{
    return [this](Json created) {
        setLoading(false);
        // Runs either as openTransaction's closing callback or directly below, when nothing could
        // be opened.
        const auto finish = [this] {
            _loadAccountDetails();
            MessageBar::show(this, translate(QStringLiteral("banking.transaction_created")));
        };
        // A transaction found among rows without ids cannot be opened by its id: the list shows it.
        if (Id::fromJson(json::at(created, "id")).isEmpty() || !banking::openTransaction(this, created, _chartAccounts, _taxes, finish))
            finish();
    };
}

void BankDetailsPage::_loadStatementDetails(const Id &statementId)
{
    setLoading(true);
    _tasks->latest<std::optional<api::accounting::StatementDetails>>(
        OpenStatement, api::accounting::statementDetails(statementId),
        [this](std::optional<api::accounting::StatementDetails> details) {
            // No details means nothing to open, so the wait ends without a message.
            if (!details) {
                setLoading(false);
                return;
            }
            // Until the next load the Transactions tab lists this statement's transactions.
            banking::showRows(_transactionRows, details->transactions);
            // render picks the page of the Transactions stack again, as the statement may have no
            // transactions.
            render();
            _detailsDialog = new StatementDetailsDialog(
                *details,
                [this](const Json &t, std::function<void()> closed) {
                    return banking::openTransaction(this, t, _chartAccounts, _taxes, std::move(closed));
                },
                this);
            _detailsDialog->setAttribute(Qt::WA_DeleteOnClose);
            // The loading view stays up behind the dialog. finished is emitted for acceptance and
            // rejection alike, so either way of closing ends it.
            connect(_detailsDialog, &QDialog::finished, this, [this] { setLoading(false); });
            _detailsDialog->open();
        },
        [this](const std::exception &e) {
            setLoading(false);
            MessageBar::showError(this, QStringLiteral("Error loading statement details: ") + errorText(e));
        });
}
