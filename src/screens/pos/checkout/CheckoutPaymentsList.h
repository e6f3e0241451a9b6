#pragma once
// The payments taken at a checkout, one card per payment: the method's icon and
// name, the amount, what was tendered when it differs, and a red bin that takes the payment back
// at once. The bin answers a click, and Delete answers for the selected payment; a screen reader
// offers "Remove" on each payment.
#include <QListView>

namespace pos {
class Payments;
}

class CheckoutPaymentsList : public QListView {
    Q_OBJECT
public:
    CheckoutPaymentsList(pos::Payments *payments, QWidget *parent = nullptr);

    // Where the bin of a row is drawn, in the view's coordinates.
    QRect removeRect(int row) const;

signals:
    void removeRequested(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
