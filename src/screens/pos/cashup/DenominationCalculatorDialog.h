#pragma once
// Counts cash note by note and coin by coin: a row per face value with one less and one more,
// the running total at the top, and "Use This Amount" to hand the total to the screen that asked.
// Every opening starts from zero.
#include <QDialog>
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Money.h"
#include "core/pos/CashUp.h"

class QLabel;
class QPushButton;

class DenominationCalculatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit DenominationCalculatorDialog(QList<Money> denominations, QWidget *parent = nullptr);

    Money total() const { return m_tally.total(); }
    QPushButton *useButton() const { return m_use; }
    QPushButton *clearButton() const { return m_clear; }
    // The row's one less and one more.
    QPushButton *lessButton(int row) const { return m_rows.at(row).less; }
    QPushButton *moreButton(int row) const { return m_rows.at(row).more; }

private:
    struct Row {
        QPushButton *less;
        QLabel *count;
        QPushButton *more;
        QLabel *amount;
    };
    void step(int row, int by);
    void refresh();

    pos::DenominationTally m_tally;
    QList<Row> m_rows;
    QLabel *m_total;
    QPushButton *m_clear;
    QPushButton *m_use;
};

// Opens the calculator over the page and answers the counted total, nothing when cancelled.
QCoro::Task<std::optional<Money>> countDenominations(QWidget *parent, QList<Money> denominations);
