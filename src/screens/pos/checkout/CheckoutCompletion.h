#pragma once
// The checkout once the host has booked the order: the receipt number, what was paid and the
// change to hand back, the receipt output when one is installed, and "New Order". A voucher or
// points the host then refused are listed in red: the order stands, but they were not booked.
#include <QColor>
#include <QWidget>
#include "core/Json.h"
#include "core/Money.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

// A centred line of plain text of a completion view.
QLabel *completionLine(QWidget *parent, const QString &name);
// What a completion view opens with: the large green check and "Order Complete!" (the title named
// "completeTitle", in the given colour when one is given).
QLabel *addCompletionHeading(QVBoxLayout *layout, QWidget *view, int iconSize, const QColor &titleColour = {});

class CheckoutCompletion : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutCompletion(QWidget *parent = nullptr);

    // The receipt record of the booked sale (pos::saleReceipt) and what was paid.
    void showSale(const Json &receipt, Money total, Money paid, Money change);
    void addFailure(const QString &text);

    QPushButton *newOrderButton() const { return m_newOrder; }

signals:
    void newOrder();

private:
    QLabel *m_receipt, *m_total, *m_paid, *m_change, *m_failures;
    QVBoxLayout *m_output;
    QPushButton *m_newOrder;
};
