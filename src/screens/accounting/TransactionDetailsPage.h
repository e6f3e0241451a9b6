/*
 * Keeps one bank transaction as JSON beside an accounting::Reconciliation, the match that is built
 * up before it is sent. The public methods take invoices, counterpart postings and a partner, and
 * removal goes by row. Loading, the two searches and validation are private steps, each with its
 * own value in Task. Callers read the state through const references, so they can look at the
 * match but change it only through the methods.
 */
#pragma once
// A bank transaction's reconciliation: what it pays or collects (invoices of the organisation,
// postings to accounts with an optional tax), for which partner, and what is still unallocated.
// Reconcile sends the whole match once; the page closes with true when the host accepts it. A
// reconciled transaction shows its summary only.
#include <QList>
#include <QWidget>
#include <functional>
#include "api/Writes.h"
#include <optional>
#include "core/Json.h"
#include "core/Translations.h"
#include "core/accounting/Reconciliation.h"
#include "core/list/LineModel.h"

class CheckedWrites;
class QProgressBar;
class PageTasks;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

class TransactionDetailsPage : public QWidget {
    Q_OBJECT
public:
    // The JSON is taken by value, so the page can keep copies of its own. Accounts and taxes come
    // from the caller; Task has no value for fetching them.
    TransactionDetailsPage(Json transaction, QList<Json> accounts, QList<Json> taxes, QWidget *parent = nullptr);

    QString translate(const QString &key) const { return _translations.translateValue(key); }
    // True from construction on, because _loading starts as true.
    bool isLoading() const { return _loading; }
    // Empty until a detail is stored, and loaded() itself accepts an empty one, so test it before
    // reading the value.
    const std::optional<Json> &detail() const { return _detail; }
    const accounting::Reconciliation &reconciliation() const { return _match; }

    void _addInvoice(const Json &invoice);
    void _addCounterpartTransaction(const QString &accountId, const QString &taxId, Money amount, const QString &memo);
    void _updatePartnerSelection(std::optional<Json> partner);
    void _showCounterpartDialog();
    void _submitReconciliation();
    void removeInvoice(int row);
    void removeCounterpart(int row);

    QLabel *summary() const { return _summary; }
    // The pointers returned from here down to form() start as null and stay so until the form's
    // widgets are assigned. Check them before use on a page that may not have its form yet.
    QLabel *remainingLabel() const { return _remaining; }
    QLineEdit *invoiceSearch() const { return _invoiceSearch; }
    QListView *invoiceResults() const { return _invoiceResults; }
    QLineEdit *partnerSearch() const { return _partnerSearch; }
    QListView *partnerResults() const { return _partnerResults; }
    QLabel *partnerChip() const { return _partnerChip; }
    QPushButton *counterpartButton() const { return _counterpart; }
    QPushButton *reconcileButton() const { return _reconcile; }
    QTableView *invoiceLines() const { return _invoiceTable; }
    QTableView *counterpartLines() const { return _counterpartTable; }
    QWidget *form() const { return _form; }

private:
    // The values number the kinds of work from Load at 0 to Validate at 3, so a new kind needs a
    // value of its own.
    enum Task { Load, InvoiceSearch, PartnerSearch, Validate };
    void loaded(std::optional<Json> detail);
    // Reconcile is offered unless the transaction is reconciled or its validation is not known.
    void offerValidation();
    bool validationUnresolved() const;
    api::Write<api::Nothing> validation() const;
    // This and validationFailed() return the handler to run later; calling them does not itself
    // handle an outcome.
    std::function<void(api::Nothing)> validated();
    std::function<void(const std::exception &)> validationFailed();
    void showLines();
    void searchInvoices(const QString &text);
    void searchPartners(const QString &text);
    // Serves both searches: the flag tells whether the rows are invoices or partners, so it has to
    // agree with the model passed in.
    void showResults(QStandardItemModel *model, const QList<Json> &rows, bool invoices);
    QWidget *buildForm();
    QString formatDate(const Json &value) const;

    // _tasks, _writes, _body and _summary have no initialiser here, so the constructor must set
    // them before anything reads them.
    PageTasks *_tasks;
    CheckedWrites *_writes;
    Translations _translations;
    Json _transaction;
    QList<Json> _accounts, _taxes;
    bool _loading = true;
    bool _reconciled = false;
    std::optional<Json> _detail;
    accounting::Reconciliation _match;

    QStackedWidget *_body;
    QLabel *_summary;
    QWidget *_form = nullptr;
    QLabel *_remaining = nullptr;
    LineModel<accounting::InvoiceMatch> *_invoiceModel = nullptr;
    LineModel<accounting::CounterpartMatch> *_counterpartModel = nullptr;
    QTableView *_invoiceTable = nullptr;
    QTableView *_counterpartTable = nullptr;
    QLabel *_totals = nullptr;
    QLabel *_noLines = nullptr;
    QWidget *_invoiceBox = nullptr;
    QWidget *_counterpartBox = nullptr;
    QLineEdit *_invoiceSearch = nullptr;
    QListView *_invoiceResults = nullptr;
    QStandardItemModel *_invoiceFound = nullptr;
    QLineEdit *_partnerSearch = nullptr;
    QListView *_partnerResults = nullptr;
    QProgressBar *_partnerSearching = nullptr;
    QStandardItemModel *_partnerFound = nullptr;
    QLabel *_partnerChip = nullptr;
    QPushButton *_removePartner = nullptr;
    QPushButton *_counterpart = nullptr;
    QPushButton *_reconcile = nullptr;
};
