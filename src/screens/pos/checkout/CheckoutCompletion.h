#pragma once
// A checkout once the host has booked the order: the table (at the restaurant), the receipt
// number, what the order came to, what was paid and the change to hand back, what can be done
// with the receipt ("Print Receipt", e-mail, text message) and "New Order". A voucher or points
// the host then refused are listed in red: the order stands, but they were not booked. The
// buttons only ask; the checkout prints and sends.
#include <QWidget>
#include "core/Money.h"

class QLabel;
class QPushButton;

// What a completion view shows of the booked order.
struct CompletedOrder {
    QString tableLine;  // "Table: ..." at the restaurant, "" elsewhere
    QString receiptNumber;
    Money total;
    Money paid;
    Money change;
};

// The words of the receipt's send buttons, which differ between the two checkouts.
struct CompletionTexts {
    QString email = QStringLiteral("Email Receipt");
    QString sms = QStringLiteral("SMS Receipt");
};

class CheckoutCompletion : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutCompletion(QWidget *parent = nullptr, CompletionTexts texts = {});

    void showOrder(const CompletedOrder &order);
    void addFailure(const QString &text);

    QPushButton *newOrderButton() const { return m_newOrder; }

signals:
    void printRequested();
    void sendRequested(bool sms);
    void newOrder();

private:
    QLabel *m_table, *m_receipt, *m_total, *m_paid, *m_change, *m_failures;
    QPushButton *m_newOrder;
};
