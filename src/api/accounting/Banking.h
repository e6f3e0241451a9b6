#pragma once
// The "/accounting/banking" family: bank accounts, their statements and transactions, the banks
// of a country, the bank-feed link and the statement import. Every body carries "org_id" and
// "action"; bodies are built by the plain functions below, keys in the order the host expects.
// Reads are repeatable. Every write is a value (api/Writes.h) that only the write routine sends,
// once, and that says how its outcome is looked for when its answer never comes.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/ObjectList.h"
#include "api/Writes.h"
#include "api/accounting/BankRecords.h"
#include "core/list/Rows.h"

namespace api::accounting {

// The preference as text, or null when it is unset (most banking bodies send null then).
Json textOrNull(const std::string &value);

// "list_accounts" (path "/accounting/banking"). A status other than 200 fails as Refused.
struct BankingLists {
    list::Rows accounts, transactions, statements;
    QString message;  // the reply's "message", empty when it has none
};
Json listAccountsBody(const Session &session);
QCoro::Task<BankingLists> listAccounts();

// "get_banks" for one country code: the reply's "institutions"; none when the host refuses.
Json banksBody(const Session &session, const QString &countryCode);
QCoro::Task<QList<Json>> fetchBanks(QString countryCode);

// "create_account". Texts go as typed. A refusal fails as Refused.
struct NewBankAccount {
    QString name;
    Id bankJournal;            // null when there is no bank journal
    std::optional<QString> assetId;  // the chosen bank's "institution_id"
    QString accountNumber;
    QString bankName;
    QString swift;
    QString branchName;
    QString branchCode;
    QString currency;
    QString countryCode;
    QString type;              // "savings" when the field is empty
};
Json createAccountBody(const Session &session, const NewBankAccount &account);
// A create: without an answer, the accounts listed now that were not listed before it went out,
// with the name, number, bank, branch, swift, currency, type and journal sent. One that shows its
// number masked ("****1234", ending in the digits typed) is only offered to the user.
api::Write<api::Nothing> createAccountWrite(NewBankAccount account);

// "detailed_statement" (path "/accounting/banking/"). Nothing when the host refuses; a reply
// without a list of transactions fails as WrongShape.
struct StatementDetails {
    QString startDate, endDate;
    Json balance;
    QList<Json> transactions;
};
Json statementDetailsBody(const Session &session, const Id &statementId);
QCoro::Task<std::optional<StatementDetails>> statementDetails(Id statementId);

// "detailed_bank": the account with its transactions and statements. Nothing when the host
// refuses; a 200 reply without "data" fails as WrongShape.
struct AccountDetails {
    Json account = Json::object();
    list::Rows transactions, statements;
};
Json accountDetailsBody(const Session &session, const Id &accountId);
QCoro::Task<std::optional<AccountDetails>> accountDetails(Id accountId);
// A 200 reply's body read into the account and its lists (the part of accountDetails that needs
// no host), the rows moved out of it; a body without "data" fails as WrongShape. The transactions
// (the list that grows with the account's use) are those `transactions` read as the reply was
// decoded, when it read them.
AccountDetails readAccountDetails(Json body, const ListRecords &transactions = ListRecords({"data", "transactions"}));

// "update_bank", for one setting or for the whole form. The reply's "message" (empty when it has
// none); a refusal fails as Refused with the reply's "message", empty when it has none.
Json settingBody(const Session &session, const Id &accountId, const char *key, const Json &value);
struct BankAccountEdit {
    QString name, accountNumber, branchName, branchCode, swift, type;
    bool showOnInvoices = false;
    bool showOnSales = false;
};
Json saveBody(const Session &session, const Id &accountId, const BankAccountEdit &edit);
// Sets: without an answer, the account read again, judged against the account as the form showed
// it. A number the host shows masked ("****1234") cannot show a change of it: such a save stays
// not known.
api::Write<QString> saveAccountWrite(Id accountId, const BankAccountEdit &edit);
api::Write<QString> settingWrite(Id accountId, const QString &key, const Json &value);

// "link_plaid": true when the host linked the feed, false when it refused.
Json linkBody(const Session &session, const Id &accountId);
// Without an answer, the account read again says whether its feed is linked.
api::Write<bool> linkWrite(Id accountId);

// "delete_account": as updateBank.
Json deleteBody(const Session &session, const Id &accountId);
// Without an answer, the accounts read again no longer list it.
api::Write<QString> deleteAccountWrite(Id accountId);

// "create_statement". Balances go as typed. A refusal fails as Refused.
struct NewStatement {
    QDate start, end;
    QString openingBalance, closingBalance;
    QDateTime made = QDateTime::currentDateTime();
};
Json createStatementBody(const Session &session, const Id &accountId, const NewStatement &statement);
// A create among the account's statements: the dates and balances sent.
api::Write<api::Nothing> createStatementWrite(Id accountId, NewStatement statement);

// "create_transaction": the created transaction ("data"."transaction"). The amount is signed
// (credits are negative) and goes as its shortest decimal text: "100.0", "-12.5".
struct NewTransaction {
    QString description;
    Money amount;
    QDate date;
    QString type;  // "debit" or "credit"
    Id statementId;
};
Json createTransactionBody(const Session &session, const Id &accountId, const NewTransaction &transaction);
// A create among the account's transactions: the text, amount and date sent; the found one is
// handed over as the host lists it.
api::Write<Json> createTransactionWrite(Id accountId, NewTransaction transaction);

// "batch_statement_create": books an imported statement. Its body is made here up to the
// statement's record ("transdata", last), which is written after it where the file is read
// (accounting::readStatementInBackground), so that a large statement never goes through the
// window's thread. The reply's "message", or "Statement imported"; a status other than 200 fails
// with "Server returned <status>".
QByteArray importBodyStart(const Session &session, const Id &accountId);
QByteArray importBodyStart(Id accountId);
// A create among the account's statements. `body` is the whole request (importBodyStart and the
// record); `summary` is what the statement shows of itself in the host's list
// (accounting::statementSummary): its dates, closing balance and number of transactions. A write
// made without the body (the page opened again for an import left unresolved) looks, and is sent
// again only with the file picked again.
api::Write<QString> importWrite(Id accountId, QByteArray body, Json summary);

} // namespace api::accounting
