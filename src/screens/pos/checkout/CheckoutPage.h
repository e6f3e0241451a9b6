#pragma once
// What the till's checkout and the restaurant's share, built once: the title bar with "Cancel",
// the wait for the payment methods (a load that failed says so, with "Retry"), the paying view
// (the payment panel beside the payments taken), the order booked exactly once through the
// sale's tab, the tab emptied as soon as the host books the sale, and the completion view with
// the receipt printed (by itself when the configuration says so) or sent. Each checkout adds what
// is its own: the body of its order, its receipt, and its pages (the configuration check and the
// discounts; the table, the bill, the kitchen ticket and the split bill).
//
// An order that went out unanswered is kept with the sale's tab, so Cancel, a new checkout and a
// restart keep it, and the sale takes no change until it is resolved. Each press of "Complete
// Order" (or Enter, or "Pay Later") then looks for it among the session's orders, through the write
// routine every write takes: found, the order is booked; not there yet, the cashier may look again
// or choose "Send again" (which looks once more first); orders that may be it are shown for the
// cashier to choose ("This is the sale", "None of these is the sale"), none chosen beforehand. The
// completion shows, prints and redeems the order as it was sent.
//
// It closes with {"order_complete": true} ("New Order", or the back action once booked), with
// {"order_complete": false, "state"} ("Cancel", or the back action with payments entered), or
// with nothing (back before any payment).
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/Money.h"
#include "core/pos/PosConfig.h"
#include "core/pos/SaleTabs.h"
#include "screens/partials/PageTasks.h"
#include "screens/pos/checkout/CheckoutCompletion.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"

class CheckedWrites;
class CheckoutPaymentsList;
class LoadFailedView;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
namespace api {
template <typename T>
class Write;
}
namespace api::pos {
struct PlacedOrder;
}
namespace pos {
class Payments;
struct PosData;
}

class CheckoutPage : public QWidget {
    Q_OBJECT
public:
    // What a checkout is made with.
    struct Setup {
        QString title;
        Money due;                 // what the payments must cover, before any discount
        Money subtotal;
        Money tax;
        PaymentPanelOptions panel;
        CompletionTexts completion;
        pos::TabLink tab;
        std::optional<Json> resumeState;
        bool resumeMethod = true;  // the method a resumed checkout had is chosen again
        QString receiptPrefix;     // of a receipt number made here: "POS-", "REST-"
    };
    ~CheckoutPage() override;

    pos::Payments &payments() { return *m_payments; }
    const pos::Payments &payments() const { return *m_payments; }
    bool isLoading() const;
    bool isCompleted() const { return m_completed; }
    CheckoutPaymentPanel *panel() const { return m_panel; }
    CheckoutPaymentsList *paymentsList() const { return m_list; }
    QString receiptNumber() const { return m_receiptNumber; }

    // "Complete Order" and "Pay Later": the same checks, and while the sale's order is
    // unresolved, a look for it (nothing is sent).
    void completeOrder(bool payLater = false);
    // "Send again" after a look that found nothing: looks once more, then sends.
    void sendAgain();
    // "Cancel": back to the sales screen with what was entered.
    void cancel();
    // "New Order" on the completion view.
    void finish();
    // The bin of a payment.
    void removePayment(int row);

protected:
    CheckoutPage(Setup setup, QWidget *parent);

    PageTasks *tasks() const { return m_tasks; }
    pos::TabLink tab() const { return m_tab; }
    const pos::PosConfig &config() const { return m_config; }
    std::optional<qint64> orderId() const { return m_orderId; }
    // The payment panel beside the payments taken, for the page to place.
    QWidget *payingView() const;
    // A page of the page's own (the configuration check, the tabs), shown by showPage.
    void addPage(QWidget *page);
    void showPage(QWidget *page);
    void setTitle(const QString &title);
    CheckoutCompletion *completion() const { return m_completion; }
    // The booked sale's follow-up writes (its receipt, voucher and points) whose answer never
    // came: shown on the completion with "Send again" and "It was not done".
    CheckedWrites *followUps() const { return m_followUps; }
    // Loads the payment methods and the configuration: once the page's parts are built.
    void start();

    // The order body, from the payments as they stand.
    virtual Json orderBody(bool payLater) const = 0;
    // Prints the receipt of the booked order.
    virtual QCoro::Task<void> printReceipt() = 0;
    // The load answered (an empty load when it failed): the methods are set; show what comes next.
    virtual void loaded(const pos::PosData &data) = 0;
    // The host booked the order (`placed.order` as it was sent): the completion is shown; what
    // more the page does with it.
    virtual void booked(const api::pos::PlacedOrder &placed);
    // A payment taken back (a split bill's group owes again).
    virtual void paymentRemoved(int row);

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Guard;
    // The sale's order as a write: the one kept with the tab while it is unresolved.
    api::Write<api::pos::PlacedOrder> orderWrite(bool payLater) const;
    std::function<void(api::pos::PlacedOrder)> onBooked();
    PageTasks::ErrorHandler onFailed();
    void orderBooked(api::pos::PlacedOrder placed);
    void orderFailed(const std::exception &e);
    void showUnsentReceipts();
    // The payments take no change while the sale's order is unresolved.
    void showAttempt();
    void runPrint();
    void leave(const QVariant &result);
    bool mayLeave();
    // The payment panel is on show (the restaurant's only on its Payment tab): its keys and
    // completion apply.
    bool payingOnShow() const;

    Setup m_setup;
    pos::TabLink m_tab;
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    CheckedWrites *m_followUps = nullptr;
    pos::Payments *m_payments = nullptr;
    std::optional<Id> m_preferredMethod;
    // The sale's unanswered order and the session's orders seen, kept with its tab (and in the
    // keeper itself, for a checkout without one).
    std::shared_ptr<pos::OrderKeeper> m_keeper;
    pos::PosConfig m_config;
    bool m_completed = false;
    bool m_leaving = false;
    std::optional<qint64> m_orderId;
    QString m_receiptNumber;

    QLabel *m_title = nullptr;
    QWidget *m_back = nullptr;
    QPushButton *m_cancel = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loading = nullptr;
    LoadFailedView *m_failed = nullptr;
    QSplitter *m_body = nullptr;
    CheckoutPaymentPanel *m_panel = nullptr;
    QLabel *m_paymentsTitle = nullptr;
    CheckoutPaymentsList *m_list = nullptr;
    CheckoutCompletion *m_completion = nullptr;
};
