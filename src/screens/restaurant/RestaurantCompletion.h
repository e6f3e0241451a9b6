#pragma once
// The restaurant checkout once the host has booked the order: the table, the receipt number, and
// what can be done with the receipt ("Print Receipt", "Email", "SMS") before "New Order" closes
// the checkout.
#include <QWidget>

class QLabel;
class QPushButton;

class RestaurantCompletion : public QWidget {
    Q_OBJECT
public:
    explicit RestaurantCompletion(QWidget *parent = nullptr);

    // The table line ("" without a table) and the receipt number of the booked order.
    void showOrder(const QString &tableLine, const QString &receiptNumber);

    QPushButton *newOrderButton() const { return m_newOrder; }

signals:
    void printRequested();
    void sendRequested(bool sms);
    void newOrder();

private:
    QLabel *m_table;
    QLabel *m_receipt;
    QPushButton *m_newOrder;
};
