#pragma once
// The banking records as the API host sends them, read once: amounts are Money, ids go back as
// they came, and each keeps its raw object (the account page and the reconciliation page take
// the record whole).
#include <QString>
#include <optional>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"

namespace api::accounting {

struct BankAccount {
    Json raw = Json::object();
    Id id;
    QString name;         // "account_name"
    QString number;       // "account_number"
    QString type;         // "type": savings, checking, credit or another word
    QString accountType;  // "account_type", shown and edited on the account page
    QString currency;
    QString bankName, swift, branchName, branchCode;
    QString status;       // "account_status": active, deactivate or paused
    Id bankJournal;
    Money balance;
    bool showOnInvoices = false;
    bool showOnSales = false;
    // "plaid_linked" when it is a flag; nothing when missing or of another type.
    std::optional<bool> feedLinked;
    static BankAccount fromJson(const Json &raw);
};

struct BankStatement {
    Json raw = Json::object();
    Id id;
    QString name;
    QString startDate, endDate;  // ISO texts as sent
    Money openingBalance, closingBalance;
    qint64 transactionCount = 0;
    QString status;  // "statement_status"
    bool isReconciled() const { return status == QLatin1String("reconciled"); }
    static BankStatement fromJson(const Json &raw);
};

struct BankTransaction {
    Json raw = Json::object();
    Id id;
    QString description;
    QString date;    // "transaction_date", ISO text as sent
    QString status;  // "trans_status"; "new" when missing
    // Signed: negative is money going out. Nothing when the host sent no number.
    std::optional<Money> amount;
    static BankTransaction fromJson(const Json &raw);
};

} // namespace api::accounting
