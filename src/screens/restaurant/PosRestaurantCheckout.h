#pragma once
// The page on which a restaurant table's order is paid and completed (CheckoutPage). The sales
// screen opens it in restaurant mode with the tab's cart, its tip, the table and the state a
// cancelled visit left. Payments are taken on the "Payment" tab (the tip is collected with the
// total), the bill and the kitchen ticket printed on theirs, and the bill split among customers
// on "Split Bill". While it is open the table's order is kept on this machine (the floor plan
// shows the table occupied); the entry follows every payment taken or taken back and is removed
// only once the host has booked the order.
#include <optional>
#include "core/Json.h"
#include "core/restaurant/RestaurantOrder.h"
#include "core/restaurant/RestaurantTicket.h"
#include "screens/pos/PosScreens.h"
#include "screens/pos/checkout/CheckoutPage.h"

class QTabWidget;
class RestaurantBillTab;
class RestaurantKitchenTab;
class RestaurantSplitTab;

// The sale the sales screen hands over, read from its tab's cart.
pos::RestaurantSale restaurantSaleOf(const PosScreens::RestaurantCheckout &opened);

class PosRestaurantCheckout : public CheckoutPage {
    Q_OBJECT
public:
    PosRestaurantCheckout(pos::RestaurantSale sale, std::optional<Json> savedState, pos::TabLink tab = {},
                          QWidget *parent = nullptr);
    ~PosRestaurantCheckout() override;

    const pos::RestaurantSale &sale() const { return m_sale; }
    QTabWidget *tabs() const { return m_tabs; }
    RestaurantSplitTab *splitTab() const { return m_split; }
    // What a printed bill, receipt or kitchen ticket reads now.
    pos::RestaurantTicket ticket() const;

protected:
    Json orderBody(bool payLater) const override;
    QCoro::Task<void> printReceipt() override;
    void loaded(const pos::PosData &data) override;
    void booked(const api::pos::PlacedOrder &placed) override;
    void paymentRemoved(int row) override;

private:
    void saveTableOrder();
    void refreshPrintTabs();

    pos::RestaurantSale m_sale;
    Json m_organisation = Json::object();
    QTabWidget *m_tabs = nullptr;
    RestaurantBillTab *m_bill = nullptr;
    RestaurantKitchenTab *m_kitchen = nullptr;
    RestaurantSplitTab *m_split = nullptr;
};
