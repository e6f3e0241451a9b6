#pragma once
// The counting view of a cash-up: the session's figures, the counting method (denominations or
// one typed total), the manager's money in and out, the totals with the variance, and the
// completion control. It shows and edits the screen's pos::CashUp; the requests stay with the
// screen, which it asks through its signals.
#include <QAbstractTableModel>
#include <QWidget>
#include "core/pos/CashUp.h"

class LoadingIndicator;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QVBoxLayout;

// The denominations as rows: the face value, the count (typed in place) and the line total.
class DenominationCountModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Value, Count, Total };
    explicit DenominationCountModel(pos::CashUp *cashUp, QObject *parent = nullptr);

    void reload();
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void countsChanged();

private:
    pos::CashUp *m_cashUp;
};

class CashUpCounting : public QWidget {
    Q_OBJECT
public:
    CashUpCounting(pos::CashUp *cashUp, QWidget *parent = nullptr);

    // The session's figures and the user's level; the manager alone sees the adjustments.
    void setSession(const pos::CashUpSession &session, bool manager);
    // The figures again after the cash-up changed outside the view (a calculator total, an
    // adjustment, new denominations).
    void refresh();
    void setProcessing(bool processing);
    // The calculator's total, written into the typed amount with two decimals.
    void setManualAmount(Money amount);

    DenominationCountModel *countModel() const { return m_model; }
    QTableView *countTable() const { return m_table; }
    QLineEdit *manualField() const { return m_manual; }
    QPushButton *completeButton() const { return m_complete; }
    QLabel *varianceLabel() const { return m_variance; }
    QLabel *approvalNote() const { return m_note; }

signals:
    void calculatorRequested();
    void adjustmentRequested(bool moneyIn);
    void completeRequested();

private:
    QWidget *buildSummaryCard();
    QWidget *buildMethodCard();
    QWidget *buildAdjustments();
    QWidget *buildTotals();
    void showMethod();

    pos::CashUp *m_cashUp;
    bool m_manager = false;
    bool m_processing = false;
    DenominationCountModel *m_model;
    QLabel *m_sessionRows[6] = {};
    QRadioButton *m_byDenominations = nullptr;
    QRadioButton *m_byTotal = nullptr;
    QWidget *m_denominationCard = nullptr;
    QWidget *m_manualCard = nullptr;
    QTableView *m_table = nullptr;
    QLineEdit *m_manual = nullptr;
    QWidget *m_adjustments = nullptr;
    QLabel *m_moneyInBox = nullptr;
    QLabel *m_moneyOutBox = nullptr;
    QLabel *m_counted = nullptr;
    QLabel *m_moneyInLabel = nullptr, *m_moneyIn = nullptr;
    QLabel *m_moneyOutLabel = nullptr, *m_moneyOut = nullptr;
    QLabel *m_expected = nullptr;
    QLabel *m_varianceLabel = nullptr;
    QLabel *m_variance = nullptr;
    QLabel *m_varianceBox = nullptr;
    QPushButton *m_complete = nullptr;
    LoadingIndicator *m_completeSpinner = nullptr;
    QLabel *m_note = nullptr;
};

// "R " and two decimals, the one money text of the cash-up.
QString cashUpMoney(Money amount);
// A titled card of the cash-up screens, with the layout its content goes into.
QWidget *cashUpCard(const QString &title, QWidget *parent, QVBoxLayout **content);
// A small busy indicator inside a button, at its start, shown while its request runs.
LoadingIndicator *addButtonSpinner(QPushButton *button);
// A label-and-value row of a card; the value label is returned.
QLabel *cashUpRow(QVBoxLayout *card, const QString &label, bool large = false, QLabel **labelOut = nullptr);
