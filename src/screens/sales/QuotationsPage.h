#pragma once
// The organisation's quotations: loads them all in one request, filters them locally by status,
// search text, date range and amount window, sorts every filtered quotation, shows them a page at
// a time as tiles (wide) or cards (narrow), and reloads every minute while it is open. A
// quotation opens in the quotation editor; its menu offers what its status allows; selection mode
// takes quotations across pages for bulk delete, reject and conversion; the "Sales Intelligence"
// card charts the loaded quotations and hands questions to the assistant.
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "core/Id.h"
#include "core/Json.h"
#include "screens/partials/list/BoundSelection.h"
#include "core/sales/QuotationListRules.h"
#include "core/sales/QuotationStatusActions.h"

class BottomMenuBar;
class InvoicePaginationBar;
class PageTasks;
class QHBoxLayout;
class QListView;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;
class QuotationFilterBar;
class QuotationRowDelegate;
class RecordTableModel;
namespace invoicing { struct ActionScreen; }

class QuotationsPage : public QWidget {
    Q_OBJECT
public:
    // The periodic reload's interval (60 s); tests shorten it before opening a page.
    static std::chrono::milliseconds &reloadInterval();

    explicit QuotationsPage(QWidget *parent = nullptr);
    ~QuotationsPage() override;

    void setLoading(bool loading);
    bool isLoading() const { return _isLoading; }
    // The quotations again, keeping filters, sort, page and selection.
    void reload();
    // The full load: session refresh, then the quotations and the amount slider's ceiling.
    void refresh();

    const std::vector<Json> &quotations() const;
    const std::optional<Json> &organisation() const { return _organisation; }

    // Filters, sort and paging.
    void setStatusFilter(const QString &status);
    QString statusFilter() const { return _selectedStatus; }
    void setDateRange(const sales::DateRange &range);
    void setAmountWindow(const sales::AmountWindow &window);
    void chooseSort(sales::QuotationSort key);
    const sales::QuotationSortChoice &sort() const { return m_sort; }
    void setSearchShown(bool shown);
    QuotationFilterBar *filters() const { return m_filters; }
    std::vector<Json> shownRows() const;
    int filteredCount() const;
    InvoicePaginationBar *pagination() const { return m_pagination; }
    QListView *view() const { return m_view; }
    // The body shown: "loading", "empty", "nomatch" or "rows".
    QString bodyState() const;

    // Selection (ids as text, in the order chosen).
    bool isSelectionMode() const { return m_selection.isOn(); }
    const QStringList &selectedIds() const { return m_selection.ids(); }
    void setSelectionMode(bool on);
    void setRowSelected(const Json &row, bool selected);
    void longPressRow(const Json &row);
    void tapRow(const Json &row);
    bool allSelected() const;
    void toggleSelectAll();
    void exitSelection();
    // Asks once, then runs "delete", "reject" or "invoice" over the selected quotations whose
    // status allows it, one after the other, and reloads once.
    void handleBulkAction(const QString &action);

    QMenu *buildRowMenu(const Json &row, QWidget *parent);
    void handleMenuAction(const QString &value, const Json &row);
    void editQuotation(const Json &row);
    void showSalesAnalyticsDialog();
    void launchAiQuery(const QString &question);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildAppBar(QHBoxLayout *bar);
    void updateAppBar();
    void render();
    void applyQuery();
    void updateSelectionView();
    void showRowMenu(const Json &row, const QPoint &globalPos);
    void onRowClicked(const QModelIndex &index, const QPoint &pos);
    void connectGestures();
    void openEditor(const Json &argument);
    invoicing::ActionScreen actionScreen(bool inBulk);
    void runAction(sales::QuotationAction action, const Json &row);
    QCoro::Task<void> runBulk(QString action, std::vector<Id> ids);

    PageTasks *m_tasks;
    bool _isLoading = true;
    std::optional<Json> _organisation;
    QString _selectedStatus = QStringLiteral("all");
    sales::QuotationSortChoice m_sort;
    std::optional<sales::DateRange> m_dateRange;
    bool _showSearch = false;
    BoundSelection m_selection;
    bool m_loadFailing = false;  // the last load failed: the next failure says nothing new
    bool m_firstShow = true;
    bool m_bulkRunning = false;
    bool m_ceilingDue = true;     // the next load sets the amount slider's ceiling

    QToolButton *m_selectAll, *m_deleteSelected, *m_rejectSelected, *m_invoiceSelected, *m_exitSelection, *m_selectionMode;
    QToolButton *m_refresh, *m_searchToggle, *m_filter, *m_sortButton, *m_add;
    QuotationFilterBar *m_filters;
    QStackedWidget *m_body;
    QStackedWidget *m_listArea;
    QStackedWidget *m_rowStack;
    QListView *m_view;
    RecordTableModel *m_model;
    QuotationRowDelegate *m_delegate;
    InvoicePaginationBar *m_pagination;
    BottomMenuBar *m_menu;
    QTimer *m_refreshTimer;
};
