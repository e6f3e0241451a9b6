#pragma once
// One bank account: its details and settings (with the bank-feed link), its statements (made by
// hand or imported from a QIF or OFX file) and its transactions, in three tabs; the title bar
// reloads the account and deletes it. Each load refreshes the session, the account with its
// lists, and the chart of accounts handed to a transaction's reconciliation page.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Translations.h"
#include "api/Writes.h"
#include "screens/accounting/BankEntryDialogs.h"
#include "screens/accounting/StatementDetailsDialog.h"
#include "core/list/Rows.h"

class BankAccountForm;
class CheckedWrites;
class UnresolvedDrafts;
class LoadFailedView;
class PageTasks;
class QTimer;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class RecordTableModel;

class BankDetailsPage : public QWidget {
    Q_OBJECT
public:
    explicit BankDetailsPage(Json account, QWidget *parent = nullptr);

    void _loadAccountDetails();
    void _deleteAccount();
    void _linkBankFeed();
    void _importStatement();
    void _createNewStatement();
    void _createNewTransaction();
    void _loadStatementDetails(const Id &statementId);
    QString translate(const QString &key) const { return _translations.translateValue(key); }

    const Json &account() const { return _account; }
    bool isLoading() const { return _isLoading; }
    bool feedLinked() const { return _feedLinked; }
    const std::optional<QString> &accountCountry() const { return _accountCountry; }
    const QList<Json> &statements() const { return _statements; }
    // The transactions listed, as the list holds them (the page keeps no copy of its own).
    const list::Rows &transactions() const;
    const QList<Json> &chartAccounts() const { return _chartAccounts; }
    const QList<Json> &journals() const { return _journals; }
    const QList<Json> &taxes() const { return _taxes; }

    QLabel *titleLabel() const { return _title; }
    QToolButton *refreshButton() const { return _refresh; }
    QToolButton *deleteButton() const { return _delete; }
    QTabBar *tabBar() const { return _tabBar; }
    BankAccountForm *form() const { return _form; }
    QPushButton *importButton() const { return _import; }
    QPushButton *createStatementButton() const { return _createStatement; }
    QPushButton *createTransactionButton() const { return _createTransaction; }
    QPushButton *emptyCreateTransactionButton() const { return _emptyCreateTransaction; }
    QListView *statementList() const { return _statementList; }
    QListView *transactionList() const { return _transactionList; }
    NewStatementDialog *statementDialog() const { return _statementDialog; }
    NewTransactionDialog *transactionDialog() const { return _transactionDialog; }
    StatementDetailsDialog *detailsDialog() const { return _detailsDialog; }
    // What the loading view says while a statement file is read ("Reading the statement… 40 %").
    QLabel *loadingCaption() const { return _loadingCaption; }
    // The statements and transactions tabs show this, with a way to try again, while their lists
    // never loaded.
    LoadFailedView *statementsFailedView() const { return _statementsFailed; }
    LoadFailedView *transactionsFailedView() const { return _transactionsFailed; }

private:
    enum Task { Load, Save, StatusSetting, JournalSetting, InvoicesSetting, SalesSetting, Link, Delete, Import, CreateStatement,
                CreateTransaction, OpenStatement, ReadFile };

    QWidget *_buildStatementsList();
    QWidget *_buildTransactions();
    void render();
    void setLoading(bool loading);
    Id accountId() const { return Id::fromJson(json::at(_account, "id")); }
    void saveAccount();
    void saveSetting(const QString &key, const Json &value);
    // Reads a picked statement file and sends it; `again`: the file of an import whose outcome is
    // not known, sent again only when it is that statement.
    void importFile(const QString &path, bool again = false);
    void sendStatement(QByteArray body, Json summary);
    void pickAgain();
    void sendStatementAgain(QByteArray body, Json summary);
    // Each action of the account is offered unless its write's outcome is not known; the first
    // such write is shown.
    void offerWrites();
    bool unresolved(const api::WriteDecl &decl) const;
    // New statements and transactions: each dialog's own draft, earlier ones' heading their tabs.
    UnresolvedDrafts *draftRows(const api::WriteDecl &decl, const QString &word, QWidget *parent);
    void takeUpDraft(const api::WriteDecl &decl, const QString &draft);
    void newDialogDraft();
    void showOwnDrafts();
    UnresolvedDrafts *_statementDrafts = nullptr;
    UnresolvedDrafts *_transactionDrafts = nullptr;
    void showRefusal(const std::exception &e, const QString &fallbackKey);
    void sendDeletion();
    void deleted(const QString &message);
    // What each write does once known done, or refused.
    std::function<void(QString)> saved(const api::accounting::BankAccountEdit &edit);
    std::function<void(bool)> linked();
    std::function<void(QString)> imported();
    std::function<void(api::Nothing)> statementCreated();
    std::function<void(Json)> transactionCreated();
    std::function<void(const std::exception &)> saveFailed();
    std::function<void(const std::exception &)> linkFailed();
    std::function<void(const std::exception &)> deleteFailed();
    std::function<void(const std::exception &)> importFailed();
    std::function<void(const std::exception &)> createFailed(const QString &what);

    PageTasks *_tasks;
    CheckedWrites *_writes;
    Translations _translations;
    Json _account;
    bool _isLoading = false;
    bool _listsLoaded = false;  // the account's statements and transactions came at least once
    bool _feedLinked = false;
    std::optional<QString> _accountCountry;
    QList<Json> _statements;
    QList<Json> _chartAccounts, _journals, _taxes;

    QLabel *_title;
    QToolButton *_refresh, *_delete;
    QTabBar *_tabBar;
    QStackedWidget *_body, *_tabs;
    BankAccountForm *_form;
    QPushButton *_import, *_createStatement, *_createTransaction, *_emptyCreateTransaction;
    QStackedWidget *_statementsState, *_transactionsState;
    LoadFailedView *_statementsFailed, *_transactionsFailed;
    QLabel *_loadingCaption;
    QTimer *_readingProgress;
    RecordTableModel *_statementRows, *_transactionRows;
    QListView *_statementList, *_transactionList;
    QPointer<NewStatementDialog> _statementDialog;
    QPointer<NewTransactionDialog> _transactionDialog;
    QPointer<StatementDetailsDialog> _detailsDialog;
};
