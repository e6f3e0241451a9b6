#pragma once
// The cashier's selling screen for one till session: the open sales as tabs, the catalogue with
// search and categories on the left, the cart with its keypad edit and totals on the right, and
// who is credited with the sale in the title bar. Open sales live in their tabs and survive
// leaving the screen (pos::SaleTabs). In restaurant mode the floor plan takes the screen's place
// when it was opened without a table.
#include <QWidget>
#include <optional>
#include "core/Json.h"
#include "core/pos/PosData.h"

class PageTasks;
class PosCartPanel;
class PosKeyboard;
class PosProductPanel;
class PosSalespersonSelector;
class PosTabStrip;
class QLabel;
class QStackedWidget;
class QPushButton;
class QSplitter;
class QToolButton;
namespace pos {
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
    PosProductPanel *products() const { return m_products; }
    bool isLoading() const;

    // Runs the data load again ("Refresh Data").
    void refreshData();
    // Empty cart: "Cart is empty"; a missing default: the configuration dialog; else the checkout.
    void checkout();
    // A product tile: adds one unit unless the product is out of stock.
    void addTile(int row);
    // "Cash Up": asks what to do with a sale in the cart, reads the session and opens its cash-up.
    void goToCashUp();
    // "Exit POS": asks what to do with a sale in the cart, then leaves the till.
    void exitPos();
    // "Back to Floor": the restaurant floor of the session takes this screen's place.
    void backToFloor();
    // "Scan barcode": one scan with the platform's scanner; its code is looked up as a scanned one.
    void scan();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Asks before going on while a sale's order is unresolved; `then` runs on `goOn`.
    void askUnresolved(const QString &title, const QString &goOn, std::function<void()> then);
    bool m_unresolvedTold = false;  // the cashier chose to go on: the next step goes without asking
    void loaded(pos::PosData data);
    void takeUpSession();
    void showPanels();
    void showSale();
    void applyEdit();
    void openCashUp();
    void leave();

    enum Request { Load, Apply, Ask, CashUp, Checkout, Scan, SessionOrders };
    qint64 m_sessionId;
    std::optional<qint64> m_tableId;
    QString m_tableName;
    std::optional<Json> m_tableOrder;
    PageTasks *m_tasks = nullptr;
    pos::PosData m_data;
    pos::SaleTabs *m_tabs = nullptr;
    PosKeyboard *m_keys = nullptr;
    bool m_started = false;

    QStackedWidget *m_states = nullptr;
    QLabel *m_loadingText = nullptr;
    PosTabStrip *m_strip = nullptr;
    PosSalespersonSelector *m_salesperson = nullptr;
    QWidget *m_customer = nullptr;
    QLabel *m_customerName = nullptr;
    QToolButton *m_backToFloor = nullptr;
    PosProductPanel *m_products = nullptr;
    PosCartPanel *m_cart = nullptr;
    QSplitter *m_body = nullptr;
    // Narrow windows show the catalogue or the cart, switched by these two.
    QWidget *m_panelSwitch = nullptr;
    QPushButton *m_showProducts = nullptr;
    QPushButton *m_showCart = nullptr;
    bool m_narrow = false;
};
