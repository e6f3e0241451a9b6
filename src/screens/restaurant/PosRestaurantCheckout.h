#pragma once
// The page on which a restaurant table's order is paid and completed. The sales screen opens it
// in restaurant mode with the tab's cart, its tip, the table and the state a cancelled visit
// left. Payments are taken on the "Payment" tab (the tip is collected with the total), the bill
// and the kitchen ticket printed on theirs, and the bill split among customers on "Split Bill".
// While it is open the table's order is kept on this machine (the floor plan shows the table
// occupied); the entry follows every payment taken or taken back and is removed only once the
// host has booked the order. A refused or failed order keeps everything and says why.
//
// It closes with {"order_complete": true} ("New Order"), or {"order_complete": false, "state"}
// ("Cancel", and the back action once payments were entered), or with nothing (back before any
// payment).
#include <QWidget>
#include <memory>
#include <optional>
#include "core/Json.h"
#include "core/pos/PosConfig.h"
#include "core/restaurant/RestaurantOrder.h"
#include "core/restaurant/RestaurantTicket.h"
#include "screens/pos/PosScreens.h"

class CheckoutPaymentPanel;
class PageTasks;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class RestaurantBillTab;
class RestaurantCompletion;
class RestaurantKitchenTab;
class RestaurantPaymentsList;
class RestaurantSplitTab;
namespace api::pos {
struct OrderAttempt;
struct PlacedOrder;
}
namespace pos {
class Payments;
struct PosData;
}

// The sale the sales screen hands over, read from its tab's cart.
pos::RestaurantSale restaurantSaleOf(const PosScreens::RestaurantCheckout &opened);

class PosRestaurantCheckout : public QWidget {
    Q_OBJECT
public:
    PosRestaurantCheckout(pos::RestaurantSale sale, std::optional<Json> savedState, QWidget *parent = nullptr);
    ~PosRestaurantCheckout() override;

    pos::Payments &payments() { return *m_payments; }
    const pos::RestaurantSale &sale() const { return m_sale; }
    bool isLoading() const;
    bool isCompleted() const { return m_completed; }
    CheckoutPaymentPanel *panel() const { return m_panel; }
    QTabWidget *tabs() const { return m_tabs; }
    RestaurantSplitTab *splitTab() const { return m_split; }
    RestaurantPaymentsList *paymentsList() const { return m_list; }
    QString receiptNumber() const { return m_receiptNumber; }

    // "Complete Order" and "Pay Later".
    void completeOrder(bool payLater = false);
    // "Cancel": back to the sales screen with what was entered.
    void cancel();
    // "New Order" on the completion screen.
    void finish();
    // The bin of a payment line.
    void removePayment(int row);
    // What a printed bill, receipt or kitchen ticket reads now.
    pos::RestaurantTicket ticket() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Guard;
    QWidget *buildPaymentTab();
    void loaded(const pos::PosData &data);
    void booked(const api::pos::PlacedOrder &placed);
    void orderFailed(const std::exception &e);
    void saveTableOrder();
    void refreshPrintTabs();
    void leave(const QVariant &result);
    // The back action: like Cancel once payments were entered; leaving is refused while the
    // order is out. True when the page may simply close.
    bool mayLeave();

    enum Request { Load, Complete, Print, Ask, Send };
    pos::RestaurantSale m_sale;
    PageTasks *m_tasks = nullptr;
    pos::Payments *m_payments = nullptr;
    std::shared_ptr<api::pos::OrderAttempt> m_attempt;
    Json m_organisation = Json::object();
    bool m_autoPrint = false;
    bool m_completed = false;
    bool m_leaving = false;
    std::optional<qint64> m_orderId;
    QString m_receiptNumber;

    QLabel *m_title = nullptr;
    QWidget *m_back = nullptr;
    QPushButton *m_cancel = nullptr;
    QStackedWidget *m_states = nullptr;
    QTabWidget *m_tabs = nullptr;
    QSplitter *m_body = nullptr;
    CheckoutPaymentPanel *m_panel = nullptr;
    QLabel *m_paymentsTitle = nullptr;
    RestaurantPaymentsList *m_list = nullptr;
    RestaurantBillTab *m_bill = nullptr;
    RestaurantKitchenTab *m_kitchen = nullptr;
    RestaurantSplitTab *m_split = nullptr;
    RestaurantCompletion *m_completion = nullptr;
};
