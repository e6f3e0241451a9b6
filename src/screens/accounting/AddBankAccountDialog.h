#pragma once
// Adds a bank account: the country (searched by name or code), the bank picked from the host's
// list of that country's banks (or typed), its branch, the account's number, type and SWIFT code,
// the bank journal that books it and its name. The page fetches the banks and saves; the dialog
// stays open with everything typed until the save is accepted.
#include <QDialog>
#include <optional>
#include <vector>
#include "api/accounting/Banking.h"
#include "screens/accounting/BankingCards.h"

class ChoiceBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStringListModel;

class AddBankAccountDialog : public QDialog {
    Q_OBJECT
public:
    // `countries`: entries with "name" and "iso2"; `currency`: the organisation's, empty when it
    // has none (the dialog then asks for one).
    AddBankAccountDialog(banking::Translate translate, std::vector<Json> countries, QString countryCode,
                         QList<Json> bankJournals, QString currency, QWidget *parent = nullptr);

    QString countryCode() const { return m_countryCode; }
    void setBanks(const QList<Json> &banks);
    // While the banks load or the account is saved, the bank field gives way to a progress bar.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Chooses a country as the search view does.
    void chooseCountry(const QString &iso2);
    // Chooses a bank of the list by its name, as the completion does.
    void chooseBank(const QString &name);
    // The account as entered; valid when `check` passed.
    api::accounting::NewBankAccount account() const;
    bool check();
    void submit();

    QLineEdit *countrySearch() const { return m_countrySearch; }
    QCompleter *countryCompleter() const { return m_countryCompleter; }
    QLineEdit *bankField() const { return m_bank; }
    QCompleter *bankCompleter() const { return m_bankCompleter; }
    QLineEdit *branchName() const { return m_branchName; }
    QLineEdit *branchCode() const { return m_branchCode; }
    QLineEdit *accountNumber() const { return m_accountNumber; }
    QLineEdit *accountType() const { return m_accountType; }
    QLineEdit *swift() const { return m_swift; }
    QLineEdit *accountName() const { return m_accountName; }
    QLineEdit *currencyField() const { return m_currencyField; }
    ChoiceBox *journalBox() const { return m_journal; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *countryName() const { return m_countryName; }

signals:
    void countryChosen(const QString &code);
    void saveRequested(const api::accounting::NewBankAccount &account);

private:
    QLineEdit *field(const QString &key, const QString &name);
    void showCountryName();

    banking::Translate m_t;
    std::vector<Json> m_countries;
    QString m_countryCode;
    QList<Json> m_banks;
    std::optional<QString> m_assetId;
    QString m_currency;
    bool m_busy = false;

    QLineEdit *m_countrySearch;
    QCompleter *m_countryCompleter;
    QLabel *m_countryName;
    QStackedWidget *m_bankStack;
    QLineEdit *m_bank;
    QCompleter *m_bankCompleter;
    QStringListModel *m_bankNames;
    QProgressBar *m_progress;
    QLineEdit *m_branchName, *m_branchCode, *m_accountNumber, *m_accountType, *m_swift, *m_accountName;
    QLineEdit *m_currencyField = nullptr;
    QLabel *m_currencyError = nullptr;
    ChoiceBox *m_journal;
    QPushButton *m_save;
};
