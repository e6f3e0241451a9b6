#pragma once
// The cashier's selling screen for one till session: the open sales as tabs, the catalogue with
// search and categories on the left, the cart with its keypad edit and totals on the right, and
// who is credited with the sale in the title bar. Open sales live in their tabs and survive
// leaving the screen (pos::SaleTabs).
#include <QWidget>
#include <optional>
#include "core/Json.h"
#include "core/pos/PosData.h"

class PageTasks;
class PosCartPanel;
class PosKeyboard;
class PosSalespersonSelector;
class ProductCardDelegate;
class ProductGridModel;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTabBar;
namespace pos {
class ProductSearch;
class SaleTabs;
}

class PosSalesScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosSalesScreen(qint64 sessionId, std::optional<qint64> tableId = std::nullopt, QString tableName = {},
                            std::optional<Json> tableOrder = std::nullopt, QWidget *parent = nullptr);
    ~PosSalesScreen() override;

    qint64 sessionId() const { return m_sessionId; }
    pos::SaleTabs &tabs() { return *m_tabs; }
    const pos::PosData &data() const { return m_data; }
    bool isLoading() const;

    // Runs the data load again ("Refresh Data").
    void refreshData();
    // Empty cart: "Cart is empty"; a missing default: the configuration dialog; else the checkout.
    void checkout();
    // A product tile: adds one unit unless the product is out of stock.
    void addTile(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildProducts();
    void loaded(pos::PosData data);
    void showTabs();
    void showCategories();
    void showResults();
    void applyEdit();
    void layoutGrid();
    void exitPos();

    enum Request { Load, Apply, Checkout };
    qint64 m_sessionId;
    std::optional<qint64> m_tableId;
    QString m_tableName;
    std::optional<Json> m_tableOrder;
    PageTasks *m_tasks = nullptr;
    pos::PosData m_data;
    pos::SaleTabs *m_tabs = nullptr;
    pos::ProductSearch *m_search = nullptr;
    PosKeyboard *m_keys = nullptr;
    bool m_started = false;

    QStackedWidget *m_states = nullptr;
    QTabBar *m_tabBar = nullptr;
    PosSalespersonSelector *m_salesperson = nullptr;
    QWidget *m_customer = nullptr;
    QLabel *m_customerName = nullptr;
    QLineEdit *m_searchField = nullptr;
    QWidget *m_categoryRow = nullptr;
    QHBoxLayout *m_categoryButtons = nullptr;
    QWidget *m_subcategoryRow = nullptr;
    QHBoxLayout *m_subcategoryButtons = nullptr;
    QStackedWidget *m_productStates = nullptr;
    QLabel *m_noProducts = nullptr;
    QListView *m_grid = nullptr;
    ProductGridModel *m_products = nullptr;
    ProductCardDelegate *m_delegate = nullptr;
    PosCartPanel *m_cart = nullptr;
};
