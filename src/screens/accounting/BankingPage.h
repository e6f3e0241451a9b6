#pragma once
// The organisation's banking: its bank accounts, bank transactions and statements in three tabs.
// An account opens its own page; a transaction its reconciliation page (once that is installed,
// see banking::transactionPageFactory); a statement a dialog with its transactions. The accounts
// tab adds a bank account. A load refreshes the session, the chart of accounts and the lists; a
// failed load keeps the lists on screen.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QSet>
#include <functional>
#include <optional>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Translations.h"
#include "screens/accounting/AddBankAccountDialog.h"
#include "screens/accounting/StatementDetailsDialog.h"

class BottomMenuBar;
class CheckedWrites;
class LoadFailedView;
class PageTasks;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class UnresolvedDrafts;
class RecordTableModel;

class BankingPage : public QWidget {
    Q_OBJECT
public:
    explicit BankingPage(QWidget *parent = nullptr);

    void _loadBankingData();
    void _loadStatementDetails(const Id &statementId);
    void _showAddAccountDialog();
    void _openBankDetails(const Json &account);
    QString translate(const QString &key) const { return _translations.translateValue(key); }

    bool isLoading() const { return _isLoading; }
    const std::optional<Json> &organisation() const { return _organisation; }
    const QList<Json> &chartAccounts() const { return _chartAccounts; }
    const QList<Json> &journals() const { return _journals; }
    const QList<Json> &taxes() const { return _taxes; }

    QTabBar *tabBar() const { return _tabBar; }
    QToolButton *refreshButton() const { return _refresh; }
    QPushButton *addButton() const { return _addButton; }
    QPushButton *emptyAddButton() const { return _emptyAdd; }
    QListView *accountList() const { return _accountList; }
    QListView *transactionList() const { return _transactionList; }
    QListView *statementList() const { return _statementList; }
    AddBankAccountDialog *addAccountDialog() const { return _addDialog; }
    LoadFailedView *loadFailedView() const { return _failed; }
    // "loading", "failed" (nothing loaded: the error and its button) or "tabs".
    QString bodyState() const;
    StatementDetailsDialog *statementDialog() const { return _statementDialog; }
    BottomMenuBar *menuBar() const { return _menu; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Task { Load, Statement, Banks, Create };

    QWidget *_buildBankAccounts();
    QWidget *_buildTransactions();
    QWidget *_buildReconciliation();
    QWidget *emptyState(char32_t icon, const QString &key, QWidget *action);
    void render(api::accounting::BankingLists &lists);
    void setLoading(bool loading);
    void placeAddButton();
    void fetchBanks(const QString &countryCode);
    void saveAccount();
    // A new account is offered unless one whose outcome is not known stands; that one is shown.
    void offerCreate();
    // Shows again the check of a new account of an earlier dialog whose outcome is not known yet.
    void takeUpDraft(const QString &draft);
    std::function<void(api::Nothing)> accountCreated();
    std::function<void(const std::exception &)> createFailed();

    PageTasks *_tasks;
    CheckedWrites *_writes;
    Translations _translations;
    bool _isLoading = true;
    bool _loaded = false;  // the lists came at least once
    int _statementRequests = 0;
    std::optional<Json> _organisation;
    QList<Json> _chartAccounts, _journals, _taxes;

    QToolButton *_refresh;
    QTabBar *_tabBar;
    QStackedWidget *_body;
    QStackedWidget *_tabs;
    LoadFailedView *_failed;
    QStackedWidget *_accountsState, *_transactionsState, *_statementsState;
    RecordTableModel *_accounts, *_transactions, *_statements;
    QListView *_accountList, *_transactionList, *_statementList;
    QPushButton *_addButton;
    QPushButton *_emptyAdd = nullptr;
    BottomMenuBar *_menu;
    QPointer<AddBankAccountDialog> _addDialog;
    UnresolvedDrafts *_drafts = nullptr;
    QPointer<StatementDetailsDialog> _statementDialog;
};
