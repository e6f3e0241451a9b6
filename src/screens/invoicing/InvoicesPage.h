#pragma once
// The list of one document type (customer invoices, supplier bills, customer or supplier credit
// notes, or "all"): loads the organisation's documents, filters them locally by status, type and
// a search text, sorts every filtered row, shows them a page at a time as tiles or cards, and
// reloads every minute while it is open. Rows open in the invoice editor; their menu offers the
// status actions, whose effects come through statusActionHandler(). Selection mode takes rows
// across pages for bulk cancel and delete; the insights dialog charts the loaded rows and hands
// questions to the assistant.
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Translations.h"
#include "screens/partials/list/BoundSelection.h"
#include "core/invoicing/InvoiceListRules.h"
#include "core/invoicing/StatusActions.h"

class BottomMenuBar;
class InvoicePaginationBar;
class InvoiceRowDelegate;
class PageTasks;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;
class RecordTableModel;

class InvoicesPage : public QWidget {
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

    // The loading view replaces the body while set (actions hold it during their request).
    void setLoading(bool loading);
    bool isLoading() const { return _isLoading; }
    // Loads the list again, keeping filters, sort, page and selection.
    void reload();
    // The full load: session refresh, then the list, under the loading view.
    void refresh();

    QString invoiceType() const { return _invoiceType; }
    QString invoiceId() const { return m_invoiceId; }
    const std::vector<Json> &invoices() const;
    // The organisation of the last session refresh (templates for output and messages).
    const std::optional<Json> &organisation() const { return _organisation; }
    QString translate(const QString &key) const { return m_t.translateValue(key); }
    // Dates in the organisation's pattern.
    static QString formatDate(const Json &value);

    // Filters, sort and paging.
    void setStatusFilter(const QString &status);
    QString statusFilter() const { return _statusFilter; }
    void chooseSort(invoicing::InvoiceSort key);
    const invoicing::SortChoice &sort() const { return m_sort; }
    void setSearchShown(bool shown);
    QLineEdit *searchField() const { return m_search; }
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
    // Asks, then cancels or deletes every selected row ("cancel" or "delete").
    void handleBulkAction(const QString &action);

    // The entries of a row's menu: "edit" first, then the status actions offered for the row.
    QMenu *buildRowMenu(const Json &row, QWidget *parent);
    void handleMenuAction(const QString &value, const Json &row);
    void editInvoice(const Json &row);
    void showAnalyticsDialog();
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
    QCoro::Task<void> runBulk(QString action, std::vector<Id> ids);
    QCoro::Task<void> runFullLoad();

    Translations m_t;
    PageTasks *m_tasks;
    bool _isLoading = true;
    std::optional<Json> _organisation;
    QString _invoiceType;
    QString m_invoiceId;
    QString _statusFilter = QStringLiteral("all");
    invoicing::SortChoice m_sort;
    bool _showSearch = false;
    BoundSelection m_selection;
    bool m_loadFailing = false;  // the last list load failed: the next failure says nothing new
    bool m_firstShow = true;
    bool m_bulkRunning = false;

    QToolButton *m_selectAll, *m_deleteSelected, *m_cancelSelected, *m_exitSelection, *m_selectionMode;
    QToolButton *m_refresh, *m_searchToggle, *m_filter, *m_sortButton, *m_add;
    QLabel *m_title;
    QWidget *m_searchRow;
    QLineEdit *m_search;
    QStackedWidget *m_body;
    QStackedWidget *m_listArea;
    QListView *m_view;
    RecordTableModel *m_model;
    InvoiceRowDelegate *m_delegate;
    InvoicePaginationBar *m_pagination;
    BottomMenuBar *m_menu;
    QTimer *m_refreshTimer;
};
