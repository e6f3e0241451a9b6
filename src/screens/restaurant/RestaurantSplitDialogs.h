#pragma once
// The dialogs of a split bill: how many people share it equally, the percentage each customer
// takes (the cashier chooses how many customers), and the cart lines one customer takes.
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Decimal.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QVBoxLayout;

// "Split Equally": the number of people, 1 to 10 (2 at first).
class EqualSplitDialog : public QDialog {
    Q_OBJECT
public:
    explicit EqualSplitDialog(QWidget *parent = nullptr);
    QSpinBox *people() const { return m_people; }
    QPushButton *splitButton() const { return m_split; }

private:
    QSpinBox *m_people;
    QPushButton *m_split;
};

// "Percentage Split": the number of customers and each one's percentage (an empty field is 0).
// "Apply" hands them to `apply`; a refusal is shown in the dialog, which stays open.
class PercentageSplitDialog : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<std::optional<QString>(const QList<Decimal> &)>;
    PercentageSplitDialog(Apply apply, QWidget *parent = nullptr);

    QSpinBox *customers() const { return m_customers; }
    QLineEdit *field(int customer) const { return m_fields.value(customer); }
    QPushButton *applyButton() const { return m_applyButton; }
    QLabel *refusal() const { return m_refusal; }

private:
    void showFields(int count);
    void tryApply();

    Apply m_apply;
    QSpinBox *m_customers;
    QVBoxLayout *m_rows;
    QList<QLineEdit *> m_fields;
    QList<QWidget *> m_rowWidgets;
    QLabel *m_refusal;
    QPushButton *m_applyButton;
};

// "Assign Items to Customer N": one tick per cart line; each tick is applied at once.
class AssignItemsDialog : public QDialog {
    Q_OBJECT
public:
    struct Line {
        QString title;     // the product's name, else "Item " and its position
        QString subtitle;  // "2x R 45.00 = R 90.00"
        bool assigned = false;
    };
    AssignItemsDialog(int group, const QList<Line> &lines, std::function<void(int line, bool taken)> toggled,
                      QWidget *parent = nullptr);

    QListView *lines() const { return m_lines; }
    QStandardItemModel *model() const { return m_model; }

private:
    QListView *m_lines;
    QStandardItemModel *m_model;
};

// Each dialog opened on the parent's window and waited for; the dialog is gone when they answer.
// The number of people, or 0 when cancelled.
QCoro::Task<int> askEqualSplit(QWidget *parent);
// True when the percentages were applied.
QCoro::Task<bool> askPercentageSplit(QWidget *parent, PercentageSplitDialog::Apply apply);
QCoro::Task<void> askItemsFor(QWidget *parent, int group, QList<AssignItemsDialog::Line> lines,
                              std::function<void(int line, bool taken)> toggled);
