#pragma once
// The payment page of one customer of a split bill: what the customer owes (never more than is
// still due), the customer's items, and the payment taken in the loaded cash and card methods,
// cash tendered typed as at the checkout (the change is shown). "Complete Payment" closes the
// page with the payments made, as a JSON list of payment lines; leaving it any other way
// records nothing.
#include <QWidget>
#include "core/Money.h"
#include "core/pos/PosRecords.h"

class CheckoutPaymentPanel;
class PageTasks;
namespace pos {
class Payments;
}

class GroupPaymentPage : public QWidget {
    Q_OBJECT
public:
    // `items` are the texts of the customer's lines, shown as listed.
    GroupPaymentPage(int group, Money owed, const QStringList &items, QList<pos::PaymentMethod> methods,
                     QWidget *parent = nullptr);

    pos::Payments &payments() { return *m_payments; }
    CheckoutPaymentPanel *panel() const { return m_panel; }
    // "Complete Payment": closes with the payments once nothing is left to pay.
    void completePayment();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PageTasks *m_tasks;
    pos::Payments *m_payments;
    CheckoutPaymentPanel *m_panel;
};
