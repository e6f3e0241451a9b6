#pragma once
// The paying side of the checkout: the summary of the sale, the discounts, the payment methods,
// the amount being typed with its keypad and quick amounts, and the buttons that add a payment
// and complete the order. It shows the payment model and sends the cashier's presses to it;
// completing is the screen's.
#include <QWidget>
#include "core/Money.h"

class CheckoutRewards;
class PageTasks;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
namespace pos {
class Payments;
}

class CheckoutPaymentPanel : public QWidget {
    Q_OBJECT
public:
    // The subtotal and tax are the cart's as handed over; the rest comes from the payments.
    CheckoutPaymentPanel(pos::Payments *payments, Money subtotal, Money tax, PageTasks *tasks, QWidget *page,
                         QWidget *parent = nullptr);

    // The method chips, after the methods are known.
    void showMethods();
    // "Add Payment": a refusal goes to the red bar.
    void addPayment();
    // While the order is out: "Processing..." and no second press.
    void setProcessing(bool processing);
    // The last order failure, kept in red above the buttons until the next attempt.
    void setOrderError(const QString &text);
    void setPayLaterAllowed(bool allowed);

    CheckoutRewards *rewards() const { return m_rewards; }
    QPushButton *completeButton() const { return m_complete; }

signals:
    void completeRequested(bool payLater);

private:
    QWidget *buildSummary();
    QWidget *buildAmount();
    QWidget *buildKeypad();
    void refresh();

    pos::Payments *m_payments;
    QWidget *m_page;
    bool m_payLaterAllowed = false;
    bool m_processing = false;
    CheckoutRewards *m_rewards = nullptr;
    QLabel *m_subtotal = nullptr, *m_tax = nullptr, *m_voucher = nullptr, *m_loyalty = nullptr;
    QLabel *m_total = nullptr, *m_paid = nullptr, *m_remaining = nullptr, *m_change = nullptr, *m_points = nullptr;
    QWidget *m_voucherRow = nullptr, *m_loyaltyRow = nullptr, *m_changeRow = nullptr, *m_pointsRow = nullptr;
    QWidget *m_methodsBox = nullptr;
    QHBoxLayout *m_methodRow = nullptr;
    QButtonGroup *m_methodGroup = nullptr;
    QLabel *m_noMethods = nullptr;
    QLabel *m_typed = nullptr;
    QLabel *m_changeBox = nullptr;
    QLabel *m_orderError = nullptr;
    QPushButton *m_add = nullptr, *m_complete = nullptr, *m_payLater = nullptr;
};
