#pragma once
// Stock by location: the organisation's warehouses with their locations and bins, and, once one
// is chosen, the stock held there as a searchable, sortable list of product cards, 20 to a page,
// with a summary of the whole selection. A card opens its product in the editor.
#include <QWidget>
#include <optional>
#include <vector>
#include "api/inventory/ProductDetail.h"
#include "core/Json.h"
#include "core/inventory/StockByLocation.h"

class BottomMenuBar;
class PageTasks;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class RecordTableModel;
class WarehouseOverview;

class StockManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit StockManagementPage(QWidget *parent = nullptr);

    void _loadLocations();
    void _loadProducts();
    // The overview's choices: a warehouse's stock, or a location's.
    void viewWarehouse(int warehouse);
    void viewLocation(const inventory::StockLocation &location);
    void showOverview();
    void setSearching(bool searching);
    void chooseSort(const QString &key);
    void goToPage(int page);

    bool isLoading() const;
    bool isShowingStock() const { return _showingStock; }
    int pageNumber() const { return _page; }
    int pageCount() const;
    const std::optional<QString> &currencyFormat() const { return m_currencyFormat; }
    const inventory::StockOrder &order() const { return m_order; }
    // The rows of the page shown, in order.
    std::vector<Json> shownRows() const;
    QTreeWidget *warehouseTree() const;
    QListView *stockList() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QLabel *pageLabel() const { return m_pageLabel; }

private:
    QWidget *buildStockList();
    void showStock();
    void refreshBody();
    void openRow(const Json &row);

    PageTasks *m_tasks;
    Json _warehouses = Json::array();
    QList<inventory::StockLocation> _locations;
    std::optional<QString> m_currencyFormat;
    QString _selectedWarehouse;
    QString _selectedLocation;
    bool _showingStock = false;
    std::vector<Json> _stockRows;
    Json _summary = Json::object();
    // The warehouse and location the rows are the stock of ("warehouse/location").
    QString m_rowsOf;
    std::vector<int> m_visible;  // positions in _stockRows after search and sort
    int _page = 1;
    bool _isSearching = false;
    QString _searchText;
    inventory::StockOrder m_order;
    int _currentIndex = 4;

    QToolButton *m_back;
    QLabel *m_title;
    QLineEdit *m_search;
    QToolButton *m_searchToggle;
    QToolButton *m_sort;
    QToolButton *m_refresh;
    QStackedWidget *m_body;
    WarehouseOverview *m_overview;
    QStackedWidget *m_stockState;
    QListView *m_list;
    RecordTableModel *m_model;
    QPushButton *m_previous;
    QPushButton *m_next;
    QLabel *m_pageLabel;
    QFrame *m_footer;
    QLabel *m_items;
    QLabel *m_cost;
    QLabel *m_sale;
    BottomMenuBar *m_menu;
};
