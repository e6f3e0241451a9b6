#pragma once
// The paying side of the checkout: the summary of the sale, the discounts, the payment methods,
// the amount being typed with its keypad and quick amounts, and the buttons that add a payment
// and complete the order. It shows the payment model and sends the cashier's presses to it;
// completing is the screen's. While the payments are frozen (the sale's order is unresolved) it
// takes nothing: it says why, and "Complete Order" (or Enter) asks the checkout to look again.
#include <QWidget>
#include <optional>
#include "core/Money.h"

class CheckoutRewards;
class WriteCheckView;
class PageTasks;
class QButtonGroup;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
namespace pos {
class Payments;
}

// What a checkout shows besides the payments: the till's checkout takes vouchers and points and
// offers quick amounts; the restaurant's shows the table and the tip it collects, and a split
// bill's group pays only what it owes.
struct PaymentPanelOptions {
    bool rewards = true;
    bool quickAmounts = true;
    bool saleFigures = true;   // the "Subtotal" and "Tax" rows
    std::optional<Money> tip;  // a "Tip" row; the total then includes it
    QString tableLine;         // "Table: ..." above the figures
    QString completeText = QStringLiteral("Complete Order (Enter)");
    QString keysHint = QStringLiteral("Enter: Pay | Esc: Clear | Ctrl+E: Exact | F1-F5: Quick");
};

class CheckoutPaymentPanel : public QWidget {
    Q_OBJECT
public:
    // The subtotal and tax are the cart's as handed over; the rest comes from the payments.
    CheckoutPaymentPanel(pos::Payments *payments, Money subtotal, Money tax, PageTasks *tasks, QWidget *page,
                         QWidget *parent = nullptr, PaymentPanelOptions options = {});

    // The method chips, after the methods are known.
    void showMethods();
    // "Add Payment": a refusal goes to the red bar.
    void addPayment();
    // The till's keys: a digit, Backspace, Escape (clear), Ctrl+E (exact), F1 to F5 (the quick
    // amounts, when offered), and Enter, which adds a payment while anything remains and
    // otherwise asks to complete (not while completing). True when the key was one of them.
    bool handleKey(QKeyEvent *event);
    // While the order is out: "Processing..." and no second press.
    void setProcessing(bool processing);
    // The last order failure, kept in red above the buttons until the next attempt.
    void setOrderError(const QString &text);
    void setPayLaterAllowed(bool allowed);

    CheckoutRewards *rewards() const { return m_rewards; }
    QPushButton *completeButton() const { return m_complete; }
    // The choices of an unresolved order, under the order's text.
    WriteCheckView *orderCheck() const { return m_check; }

signals:
    void completeRequested(bool payLater);

private:
    QWidget *buildSummary();
    QWidget *buildAmount();
    QWidget *buildKeypad();
    void refresh();

    pos::Payments *m_payments;
    QWidget *m_page;
    PaymentPanelOptions m_options;
    bool m_payLaterAllowed = false;
    bool m_processing = false;
    CheckoutRewards *m_rewards = nullptr;
    QLabel *m_subtotal = nullptr, *m_tax = nullptr, *m_tip = nullptr, *m_voucher = nullptr, *m_loyalty = nullptr;
    QLabel *m_total = nullptr, *m_paid = nullptr, *m_remaining = nullptr, *m_change = nullptr, *m_points = nullptr;
    QWidget *m_voucherRow = nullptr, *m_loyaltyRow = nullptr, *m_changeRow = nullptr, *m_pointsRow = nullptr;
    QWidget *m_methodsBox = nullptr;
    QHBoxLayout *m_methodRow = nullptr;
    QButtonGroup *m_methodGroup = nullptr;
    QLabel *m_noMethods = nullptr;
    QLabel *m_typed = nullptr;
    QLabel *m_changeBox = nullptr;
    QLabel *m_orderError = nullptr;
    WriteCheckView *m_check = nullptr;
    QLabel *m_blocked = nullptr;
    // What takes a payment or a discount: off while the payments are frozen.
    QList<QWidget *> m_entry;
    QPushButton *m_add = nullptr, *m_complete = nullptr, *m_payLater = nullptr;
};
