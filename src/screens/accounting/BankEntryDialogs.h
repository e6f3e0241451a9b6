#pragma once
// The two dialogs of the bank account page that create something by hand: a statement (its
// period and balances) and a transaction (description, amount, date, debit or credit, and the
// open statement it belongs to). Both check on their create button only and keep everything
// typed while a field is in error.
#include <QDialog>
#include <optional>
#include "api/accounting/Banking.h"
#include "screens/accounting/BankingCards.h"

class ChoiceBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A read-only date field that opens a date picker.
class DateField;

class NewStatementDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewStatementDialog(banking::Translate translate, QWidget *parent = nullptr);
    // What was entered; valid once the dialog is accepted.
    api::accounting::NewStatement statement() const;
    bool check();

    QLineEdit *startField() const;
    QLineEdit *endField() const;
    DateField *startDate() const { return m_start; }
    DateField *endDate() const { return m_end; }
    QLineEdit *openingBalance() const { return m_opening; }
    QLineEdit *closingBalance() const { return m_closing; }
    QPushButton *createButton() const { return m_create; }
    QStringList errors() const;

private:
    banking::Translate m_t;
    DateField *m_start, *m_end;
    QLineEdit *m_opening, *m_closing;
    QLabel *m_startError, *m_endError, *m_openingError, *m_closingError;
    QPushButton *m_create;
};

class NewTransactionDialog : public QDialog {
    Q_OBJECT
public:
    // `statements`: the account's statements; those reconciled take no new transactions.
    NewTransactionDialog(banking::Translate translate, const QList<Json> &statements, QWidget *parent = nullptr);
    api::accounting::NewTransaction transaction() const;
    bool check();

    QLineEdit *description() const { return m_description; }
    QLineEdit *amount() const { return m_amount; }
    DateField *date() const { return m_date; }
    ChoiceBox *typeBox() const { return m_type; }
    ChoiceBox *statementBox() const { return m_statement; }  // null without open statements
    QPushButton *createButton() const { return m_create; }
    QStringList errors() const;

private:
    banking::Translate m_t;
    QLineEdit *m_description, *m_amount;
    DateField *m_date;
    ChoiceBox *m_type;
    ChoiceBox *m_statement = nullptr;
    QLabel *m_descriptionError, *m_amountError;
    QPushButton *m_create;
};

class DateField : public QWidget {
    Q_OBJECT
public:
    DateField(const QString &label, QDate first, QDate last, QWidget *parent = nullptr);
    QDate date() const { return m_date; }
    void setDate(QDate date);
    QLineEdit *edit() const { return m_edit; }
    // Opens the picker (also on a click or Enter in the field).
    void pick();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QLineEdit *m_edit;
    QDate m_date, m_first, m_last;
};
