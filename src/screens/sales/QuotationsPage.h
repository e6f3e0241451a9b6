#pragma once
// The organisation's quotations: loads them all in one request, filters them locally by status,
// search text, date range and amount window, sorts every filtered quotation, shows them a page at
// a time as tiles (wide) or cards (narrow), and reloads every minute while it is open. A
// quotation opens in the quotation editor; its menu offers what its status allows; selection mode
// takes quotations across pages for bulk delete, reject and conversion; the "Sales Intelligence"
// card charts the loaded quotations and hands questions to the assistant.
#include "core/sales/QuotationListRules.h"
#include "core/sales/QuotationStatusActions.h"
#include "screens/invoicing/DocumentListPage.h"
#include "core/list/Rows.h"

class QuotationFilterBar;
namespace invoicing { struct ActionScreen; }

class QuotationsPage : public DocumentListPage {
    Q_OBJECT
public:
    // The periodic reload's interval (60 s); tests shorten it before opening a page.
    static std::chrono::milliseconds &reloadInterval();

    explicit QuotationsPage(QWidget *parent = nullptr);
    ~QuotationsPage() override;

    const list::Rows &quotations() const;

    // Filters, sort and the search controls.
    void setStatusFilter(const QString &status);
    QString statusFilter() const { return _selectedStatus; }
    void setDateRange(const sales::DateRange &range);
    void setAmountWindow(const sales::AmountWindow &window);
    void chooseSort(sales::QuotationSort key);
    const sales::QuotationSortChoice &sort() const { return m_sort; }
    void setSearchShown(bool shown) { setSearchShownFlag(shown); }
    QuotationFilterBar *filters() const { return m_filters; }

    // The entries a quotation's status offers; a quotation whose last change went unanswered
    // offers none that change it until the list has been read again.
    QMenu *buildRowMenu(const Json &row, QWidget *parent) override;
    void handleMenuAction(const QString &value, const Json &row);
    void editQuotation(const Json &row);
    void showSalesAnalyticsDialog();
    void launchAiQuery(const QString &question);

protected:
    QCoro::Task<DocumentRows> loadRows() override;
    void rowsLoaded(const list::Rows &rows) override;
    void fullLoadStarted() override { m_ceilingDue = true; }
    void openRow(const Json &row) override { editQuotation(row); }
    void newDocument() override { openEditor(Json()); }
    void openDraft(const QString &draft) override;
    void rowButton(DocumentRowDelegate::Part part, const Json &row) override;
    void searchShownChanged(bool shown) override;
    void showFilterMenu() override;
    void showSortMenu() override;
    QCoro::Task<invoicing::WriteEnd> runBulkItem(QString action, Json row) override;
    void bulkEnded(const QString &action, int notDone, int unresolved) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyQuery();
    void openEditor(const Json &argument);
    invoicing::ActionScreen actionScreen(bool inBulk);
    void runAction(sales::QuotationAction action, const Json &row);

    QString _selectedStatus = QStringLiteral("all");
    sales::QuotationSortChoice m_sort;
    std::optional<sales::DateRange> m_dateRange;
    bool m_ceilingDue = true;  // the next load sets the amount slider's ceiling
    QuotationFilterBar *m_filters;
};
