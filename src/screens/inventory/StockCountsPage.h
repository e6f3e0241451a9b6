#pragma once
// Stock counts: the history of stock moves (search, status filter, sort, details) and three ways
// of counting stock: scanning items, picking products, and counting every product. A count is
// posted as a "stockcount" document through the stock move dialog. The selective and full counts
// are saved while the user works and offered again on the next visit to their tab.
#include <QWidget>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/inventory/StockCounts.h"
#include "core/list/Rows.h"

class CountSheetTab;
class PageTasks;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;
class ScanItemTab;
class StockHistoryView;

class StockCountsPage : public QWidget {
    Q_OBJECT
public:
    enum Tab { HistoryTab, ScanTab, SelectTab, FullTab };

    explicit StockCountsPage(QWidget *parent = nullptr);
    ~StockCountsPage() override;

    void _loadData();
    void _filterAndSortMoves();
    void setSearching(bool searching);
    void chooseStatus(const QString &entry);
    void chooseSort(const QString &key);
    void _processBarcode(const QString &code);
    QCoro::Task<void> _selectProductsForCount();
    void _filterProducts();
    void _submitScannedProducts();
    void _submitSelectedProducts();
    void _submitFullCount();

    bool isLoading() const;
    // Every move, in the order the host listed them.
    const list::Rows &moves() const;
    int shownMoveCount() const;
    const QStringList &statusOptions() const { return _statusOptions; }
    const inventory::MoveQuery &moveQuery() const { return m_query; }
    const list::Rows &allProducts() const { return _allProducts; }
    QTabBar *tabBar() const { return m_tabs; }
    StockHistoryView *history() const { return m_history; }
    ScanItemTab *scanTab() const { return m_scan; }
    CountSheetTab *selectTab() const { return m_select; }
    CountSheetTab *fullTab() const { return m_full; }
    QLineEdit *historySearchField() const { return m_search; }
    QToolButton *refreshButton() const { return m_refresh; }

private:
    QWidget *buildTitleBar();
    void refreshChrome();
    void showMoveDetails(const Json &move);
    void openProduct(const Json &productMap);
    void submitCount(const QList<Json> &lines, std::function<void()> clearing);
    void confirmScannedCount(QList<Json> lines);
    void _saveCountState(Tab tab);
    void _loadSavedState(int tab);
    void resume(Tab tab, const inventory::SavedCount &saved);
    void lookUpNext();

    PageTasks *m_tasks;
    Json _summary = Json::object();
    QStringList _statusOptions{QStringLiteral("All")};
    inventory::MoveQuery m_query;
    bool _isSearching = false;
    list::Rows _allProducts;
    QStringList m_queuedCodes;

    QLabel *m_title;
    QLineEdit *m_search;
    QToolButton *m_searchToggle;
    QToolButton *m_filter;
    QToolButton *m_sort;
    QToolButton *m_refresh;
    QStackedWidget *m_body;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    StockHistoryView *m_history;
    ScanItemTab *m_scan;
    CountSheetTab *m_select;
    CountSheetTab *m_full;
};
