#pragma once
// The checkout's discounts: the voucher card (apply by code, remove) and the loyalty card (find a
// member by e-mail or phone, redeem points, remove). The look-ups run through the page's tasks;
// the discounts themselves are the payment model's (pos::Payments), so nothing here is redeemed
// or credited on the server: that waits for the booked order.
#include <QDialog>
#include <QWidget>
#include "api/pos/Rewards.h"
#include "core/Json.h"

class PageTasks;
class QLabel;
class QLineEdit;
class QPushButton;
namespace pos {
class Payments;
}

// One trimmed line of text: "Apply Voucher" (typed in capitals) or "Loyalty Member".
class CheckoutFieldDialog : public QDialog {
    Q_OBJECT
public:
    CheckoutFieldDialog(const QString &title, const QString &label, const QString &hint, const QString &confirm,
                        bool capitals, QWidget *parent = nullptr);
    QString text() const;
    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
};

// "Redeem Points": stays open until the points fit the member and the order.
class RedeemPointsDialog : public QDialog {
    Q_OBJECT
public:
    RedeemPointsDialog(pos::Payments *payments, QWidget *page, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QPushButton *redeemButton() const { return m_redeem; }

private:
    QLineEdit *m_field;
    QPushButton *m_redeem;
};

class CheckoutRewards : public QWidget {
    Q_OBJECT
public:
    // `page` carries the message bars and owns the tasks.
    CheckoutRewards(pos::Payments *payments, PageTasks *tasks, QWidget *page, QWidget *parent = nullptr);

    void applyVoucher();
    void findMember();
    void redeemPoints();

    QPushButton *voucherButton() const { return m_voucherButton; }
    QPushButton *memberButton() const { return m_memberButton; }

private:
    void refresh();
    void voucherFound(const api::pos::VoucherCheck &check);
    void memberFound(const std::optional<Json> &member);

    pos::Payments *m_payments;
    PageTasks *m_tasks;
    QWidget *m_page;
    QLabel *m_voucherTitle, *m_voucherDetail;
    QPushButton *m_voucherButton, *m_removeVoucher;
    QLabel *m_memberTitle, *m_memberDetail, *m_redeeming;
    QPushButton *m_memberButton, *m_redeemButton, *m_removeMember;
};
