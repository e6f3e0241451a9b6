#pragma once
// The list of one document type (customer invoices, supplier bills, customer or supplier credit
// notes, or "all"): loads the organisation's documents, filters them locally by status, type and
// a search text, sorts every filtered row, shows them a page at a time as tiles or cards, and
// reloads every minute while it is open. Rows open in the invoice editor; their menu offers the
// status actions, whose effects come through statusActionHandler(). Selection mode takes rows
// across pages for bulk cancel and delete; the insights dialog charts the loaded rows and hands
// questions to the assistant.
#include <functional>
#include "core/invoicing/InvoiceListRules.h"
#include "core/invoicing/StatusActions.h"
#include "screens/invoicing/DocumentListPage.h"
#include "core/list/Rows.h"

class InvoiceRowDelegate;
namespace invoicing { struct ActionScreen; }
class QLineEdit;

class InvoicesPage : public DocumentListPage {
    Q_OBJECT
public:
    // What a row menu entry other than "edit" does; nothing happens while none is set. The task
    // ends when the action has: a bulk action awaits each before the next.
    using StatusActionHandler =
        std::function<QCoro::Task<void>(InvoicesPage *page, invoicing::StatusAction action, const Json &row)>;
    static StatusActionHandler &statusActionHandler();
    // The periodic reload's interval (60 s); tests shorten it before opening a page.
    static std::chrono::milliseconds &reloadInterval();

    InvoicesPage(const QString &invoiceType, const QString &invoiceId = {}, QWidget *parent = nullptr);
    ~InvoicesPage() override;

    QString invoiceType() const { return _invoiceType; }
    QString invoiceId() const { return m_invoiceId; }
    const list::Rows &invoices() const;
    // Dates in the organisation's pattern.
    static QString formatDate(const Json &value);

    // Filters, sort and the search field.
    void setStatusFilter(const QString &status);
    QString statusFilter() const { return _statusFilter; }
    void chooseSort(invoicing::InvoiceSort key);
    const invoicing::SortChoice &sort() const { return m_sort; }
    void setSearchShown(bool shown) { setSearchShownFlag(shown); }
    QLineEdit *searchField() const { return m_search; }

    // The row actions as they see the list: its busy flag, its reload, its organisation and where
    // the writes' outcomes are told.
    invoicing::ActionScreen actionScreen();
    // The entries of a row's menu: "edit" first, then the status actions offered for the row (an
    // action whose write for the row is unresolved is withheld).
    QMenu *buildRowMenu(const Json &row, QWidget *parent) override;
    void handleMenuAction(const QString &value, const Json &row);
    void editInvoice(const Json &row);
    void showAnalyticsDialog();
    void launchAiQuery(const QString &question);

protected:
    QCoro::Task<DocumentRows> loadRows() override;
    // A document listed with a write still unresolved shows it, as it was left.
    void rowsLoaded(const list::Rows &rows) override;
    void openRow(const Json &row) override { editInvoice(row); }
    void newDocument() override;
    bool listsDraft(const api::Pending &pending) const override;
    void openDraft(const QString &draft) override;
    void rowButton(DocumentRowDelegate::Part part, const Json &row) override;
    void searchShownChanged(bool shown) override;
    void showFilterMenu() override;
    void showSortMenu() override;
    QCoro::Task<invoicing::WriteEnd> runBulkItem(QString action, Json row) override;
    void bulkEnded(const QString &action, int notDone, int unresolved) override;

private:
    void applyQuery();
    void openEditor(const Json &argument);

    QString _invoiceType;
    QString m_invoiceId;
    QString _statusFilter = QStringLiteral("all");
    invoicing::SortChoice m_sort;
    QWidget *m_searchRow;
    QLineEdit *m_search;
};
