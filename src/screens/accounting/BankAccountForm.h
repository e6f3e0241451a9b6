#pragma once
// The Details tab of a bank account: the bank-feed banner while no feed is linked, and the
// account's card. The card's fields are read-only until its edit button is pressed; the same
// button then saves. A status, journal or switch chosen while editing is saved on its own at
// once. What is typed stays in the fields through reloads and setting changes, and through a
// refused save (the card stays in edit mode); a refused setting goes back to the stored value.
#include <QWidget>
#include "api/accounting/Banking.h"
#include "screens/accounting/BankingCards.h"

class ChoiceBox;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class BankAccountForm : public QWidget {
    Q_OBJECT
public:
    explicit BankAccountForm(banking::Translate translate, QWidget *parent = nullptr);

    // Shows the stored record; while editing, the typed texts stay.
    void showAccount(const Json &account, const QList<Json> &journals);
    void setFeedLinked(bool linked);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    api::accounting::BankAccountEdit edit() const;

    QWidget *feedBanner() const { return m_banner; }
    QPushButton *connectButton() const { return m_connect; }
    QToolButton *editButton() const { return m_editButton; }
    ChoiceBox *statusBox() const { return m_status; }
    ChoiceBox *journalBox() const { return m_journal; }
    QLineEdit *bankName() const { return m_bankName; }
    QLineEdit *branchName() const { return m_branchName; }
    QLineEdit *branchCode() const { return m_branchCode; }
    QLineEdit *accountNumber() const { return m_accountNumber; }
    QLineEdit *accountType() const { return m_accountType; }
    QLineEdit *swift() const { return m_swift; }
    QLineEdit *accountName() const { return m_accountName; }
    QCheckBox *showOnInvoices() const { return m_invoices; }
    QCheckBox *showOnSales() const { return m_sales; }

signals:
    void linkRequested();
    void saveRequested(const api::accounting::BankAccountEdit &edit);
    // A setting chosen while editing: "account_status", "bank_journal" (the id as text),
    // "show_on_invoices" or "show_on_sales".
    void settingChosen(const QString &key, const Json &value);

private:
    QLineEdit *field(const QString &key, const QString &name);
    void applyEnabled();

    banking::Translate m_t;
    bool m_editing = false;
    QWidget *m_banner;
    QPushButton *m_connect;
    QToolButton *m_editButton;
    ChoiceBox *m_status;
    ChoiceBox *m_journal;
    QLineEdit *m_bankName, *m_branchName, *m_branchCode, *m_accountNumber, *m_accountType, *m_swift, *m_accountName;
    QCheckBox *m_invoices, *m_sales;
};
