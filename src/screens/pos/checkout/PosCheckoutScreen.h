#pragma once
// The page on which a sale of the till is paid: the payment methods, split payments with change
// for cash, a voucher and loyalty points, and the order booked on the host once. It closes with
// a result for the sales screen (checkoutResult): {"order_complete": true} once the order is
// booked, or {"order_complete": false, "state": ...} with what was entered, which the next
// checkout of the same tab resumes.
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/pos/CartLine.h"
#include "core/pos/PosConfig.h"

class CheckoutCompletion;
class CheckoutPaymentPanel;
class PageTasks;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
namespace api::pos {
struct OrderAttempt;
struct PlacedOrder;
}
namespace pos {
class Payments;
struct PosData;
}

// What the sales screen hands over: the cart as it stands, its figures without the tip, the
// customer, the session and the four defaults, and a checkout of this tab left earlier.
struct PosCheckoutSale {
    std::vector<pos::CartLine> items;
    Money subtotal;
    Money taxTotal;
    Money total;
    std::optional<Json> customer;
    qint64 sessionId = 0;
    pos::PosDefaults defaults;
    std::optional<Json> resumeState;
};

class PosCheckoutScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosCheckoutScreen(PosCheckoutSale sale, QWidget *parent = nullptr);
    ~PosCheckoutScreen() override;

    pos::Payments &payments() { return *m_payments; }
    bool isLoading() const;
    bool isCompleted() const { return m_completed; }
    CheckoutPaymentPanel *panel() const { return m_panel; }

    // "Complete Order (Enter)" and "Pay Later".
    void completeOrder(bool payLater = false);
    // "Cancel": back to the sales screen with what was entered.
    void cancel();
    // "New Order" on the completion view.
    void finish();

    // The result the page closes with, as the sales screen reads it.
    static QVariant resultOf(const Json &result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildConfigurationRequired(const QStringList &missing);
    QWidget *buildCheckout();
    void loaded(const pos::PosData &data);
    void booked(const api::pos::PlacedOrder &placed);
    void orderFailed(const std::exception &e);
    void leave(const Json &result);

    enum Request { Load, Complete, Rewards, PrintReceipt };
    PosCheckoutSale m_sale;
    PageTasks *m_tasks = nullptr;
    pos::Payments *m_payments = nullptr;
    std::optional<Id> m_preferredMethod;
    std::shared_ptr<api::pos::OrderAttempt> m_attempt;
    pos::PosConfig m_config;
    bool m_completed = false;

    QStackedWidget *m_states = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_back = nullptr;
    QSplitter *m_body = nullptr;
    CheckoutPaymentPanel *m_panel = nullptr;
    QLabel *m_paymentsTitle = nullptr;
    QTableView *m_paymentsTable = nullptr;
    QPushButton *m_removePayment = nullptr;
    CheckoutCompletion *m_completion = nullptr;
};
