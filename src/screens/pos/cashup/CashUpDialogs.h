#pragma once
// The questions of the cash-up screen: a confirmation before a manager's request, the amount and
// reason of money put in or taken out, and what to do about a significant variance.
#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Money.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Cancel" or "Confirm"; a dismissed box is "Cancel".
QCoro::Task<bool> confirmCashUp(QWidget *parent, QString title, QString message);

struct MoneyAdjustment {
    Money amount;  // above 0
    QString memo;  // trimmed, not empty
};

// "Put Money In" / "Take Money Out": an amount above 0 and a reason, both required; "Add" with
// either missing says so and keeps the dialog open.
class MoneyAdjustmentDialog : public QDialog {
    Q_OBJECT
public:
    MoneyAdjustmentDialog(bool moneyIn, QWidget *parent = nullptr);
    MoneyAdjustment adjustment() const { return m_result; }
    QLineEdit *amountField() const { return m_amount; }
    QPlainTextEdit *memoField() const { return m_memo; }
    QPushButton *addButton() const { return m_add; }

private:
    void add();

    QLineEdit *m_amount;
    QPlainTextEdit *m_memo;
    QPushButton *m_add;
    MoneyAdjustment m_result;
};
QCoro::Task<std::optional<MoneyAdjustment>> askMoneyAdjustment(QWidget *parent, bool moneyIn);

// "Cash Shortage Detected" / "Cash Overage Detected" with "Cancel" and "Force Close": true when
// the manager forces the close.
class VarianceDialog : public QDialog {
    Q_OBJECT
public:
    explicit VarianceDialog(Money variance, QWidget *parent = nullptr);
    QPushButton *forceCloseButton() const { return m_force; }

private:
    QPushButton *m_force;
};
QCoro::Task<bool> askForceClose(QWidget *parent, Money variance);
