#include "api/accounting/Banking.h"
#include "api/ObjectList.h"
#include "core/AppError.h"

namespace api::accounting {

namespace {
const QString kBanking = QStringLiteral("/accounting/banking");
const QString kBankingSlash = QStringLiteral("/accounting/banking/");

Json startBody(Json orgId, const char *action)
{
    Json body = Json::object();
    body["org_id"] = std::move(orgId);
    body["action"] = action;
    return body;
}

Json idOrEmpty(const Id &id) { return id.toJsonOrEmpty(); }

// A 200 reply read as JSON; the decoded body of any other status, or nothing when there is none.
struct Answer {
    int status = 0;
    std::optional<Json> body;
};
Answer answerOf(const HttpReply &reply) { return Answer{reply.status, reply.json()}; }

// The reply of an update or deletion: its message, or a refusal carrying the message (empty when
// there is none, for the page to put its own text in its place).
QString acceptedMessage(const HttpReply &reply)
{
    ReplyRules rules;
    rules.refused = QString();
    const Json body = readReply(reply, rules);
    return json::messageText(body);
}
} // namespace

Json textOrNull(const std::string &value) { return value.empty() ? Json(nullptr) : Json(value); }

Json listAccountsBody(const Session &session) { return startBody(session.orgId, "list_accounts"); }

QCoro::Task<BankingLists> listAccounts()
{
    const HttpReply reply = co_await readList(kBanking, listAccountsBody(Session::current()));
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load bank accounts");
    rules.objectRequired = true;
    Json body = readReply(reply, rules);
    const QString message = json::messageText(body);
    // A "data" that is not a record (a list, a number) is an unreadable reply, never no accounts.
    // Nor is a reply without the accounts: the page would offer to create the first one.
    Json data = objectOrEmpty(std::move(body), "data");
    BankingLists lists;
    lists.accounts = takeObjects(data, "accounts");
    lists.transactions = takeObjects(data, "transactions");
    lists.statements = takeObjects(data, "statements");
    lists.message = message;
    co_return lists;
}

Json banksBody(const Session &session, const QString &countryCode)
{
    Json body = startBody(textOrNull(session.orgId), "get_banks");
    body["count"] = 400;
    body["offset"] = 0;
    body["country_codes"] = Json::array({countryCode.toStdString()});
    return body;
}

QCoro::Task<QList<Json>> fetchBanks(QString countryCode)
{
    const HttpReply reply = co_await readList(kBanking, banksBody(Session::current(), countryCode));
    if (reply.status != 200)
        co_return QList<Json>{};
    ReplyRules rules;
    rules.objectRequired = true;
    const Json body = readReply(reply, rules);
    co_return objectList(json::at(body, "data"), "institutions");
}

Json createAccountBody(const Session &session, const NewBankAccount &a)
{
    Json body = startBody(textOrNull(session.orgId), "create_account");
    body["name"] = a.name.toStdString();
    body["bank_journal"] = a.bankJournal.toJson();
    body["asset_id"] = json::from(a.assetId);
    body["account_number"] = a.accountNumber.toStdString();
    body["bank_name"] = a.bankName.toStdString();
    body["swift"] = a.swift.toStdString();
    body["branch_name"] = a.branchName.toStdString();
    body["branch_code"] = a.branchCode.toStdString();
    body["currency"] = a.currency.toStdString();
    body["account_country"] = a.countryCode.toStdString();
    body["account_countrycode"] = a.countryCode.toUpper().toStdString();
    body["type"] = (a.type.isEmpty() ? QStringLiteral("savings") : a.type).toStdString();
    body["userid"] = session.userId;
    return body;
}

QCoro::Task<void> createAccount(NewBankAccount account)
{
    const HttpReply reply = co_await postOnce(kBanking, createAccountBody(Session::current(), account));
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create the account");
    rules.decodeFirst = false;
    readReply(reply, rules);
}

Json statementDetailsBody(const Session &session, const Id &statementId)
{
    Json body = startBody(textOrNull(session.orgId), "detailed_statement");
    body["statement_id"] = statementId.text().toStdString();
    body["userid"] = textOrNull(session.userId);
    return body;
}

QCoro::Task<std::optional<StatementDetails>> statementDetails(Id statementId)
{
    const HttpReply reply = co_await readList(kBankingSlash, statementDetailsBody(Session::current(), statementId));
    if (reply.status != 200)
        co_return std::nullopt;
    const Json body = readReply(reply, ReplyRules{});
    const Json &data = json::at(body, "data");
    if (!json::at(data, "transactions").is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    StatementDetails details;
    details.startDate = json::str(data, "start_date");
    details.endDate = json::str(data, "end_date");
    details.balance = json::at(data, "balance");
    details.transactions = objectList(data, "transactions");
    co_return details;
}

Json accountDetailsBody(const Session &session, const Id &accountId)
{
    Json body = startBody(session.orgId, "detailed_bank");
    body["account_id"] = idOrEmpty(accountId);
    return body;
}

QCoro::Task<std::optional<AccountDetails>> accountDetails(Id accountId)
{
    const HttpReply reply = co_await readList(kBankingSlash, accountDetailsBody(Session::current(), accountId));
    Answer answer = answerOf(reply);
    if (!answer.body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    if (answer.status != 200)
        co_return std::nullopt;
    co_return readAccountDetails(std::move(*answer.body));
}

AccountDetails readAccountDetails(Json body)
{
    const auto data = body.is_object() ? body.find("data") : body.end();
    if (data == body.end() || !data->is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    AccountDetails details;
    if (const auto account = data->find("account"); account != data->end() && account->is_object())
        details.account = std::move(*account);
    for (auto [key, list] : {std::pair{"transactions", &details.transactions}, std::pair{"statements", &details.statements}})
        for (Json &row : takeObjectList(*data, key))
            *list << std::move(row);
    return details;
}

Json settingBody(const Session &session, const Id &accountId, const char *key, const Json &value)
{
    Json body = startBody(textOrNull(session.orgId), "update_bank");
    body["account_id"] = accountId.toJson();
    body["userid"] = textOrNull(session.userId);
    body[key] = value;
    return body;
}

Json saveBody(const Session &session, const Id &accountId, const BankAccountEdit &e)
{
    Json body = startBody(textOrNull(session.orgId), "update_bank");
    body["account_id"] = accountId.toJson();
    body["name"] = e.name.toStdString();
    body["account_number"] = e.accountNumber.toStdString();
    body["branch_name"] = e.branchName.toStdString();
    body["branch_code"] = e.branchCode.toStdString();
    body["swift"] = e.swift.toStdString();
    body["type"] = e.type.toStdString();
    body["show_on_invoices"] = e.showOnInvoices;
    body["show_on_sales"] = e.showOnSales;
    body["userid"] = textOrNull(session.userId);
    return body;
}

bool holdsEdit(const BankAccount &read, const BankAccountEdit &edit)
{
    const QString shown = read.number.trimmed();
    const QString digits = QString(shown).remove(QLatin1Char('*'));
    const bool number = shown == edit.accountNumber.trimmed()
                        || (shown.startsWith(QLatin1Char('*')) && !digits.isEmpty() && edit.accountNumber.trimmed().endsWith(digits));
    return number && read.name.trimmed() == edit.name.trimmed() && read.branchName.trimmed() == edit.branchName.trimmed()
           && read.branchCode.trimmed() == edit.branchCode.trimmed() && read.swift.trimmed() == edit.swift.trimmed()
           && read.accountType.trimmed() == edit.type.trimmed() && read.showOnInvoices == edit.showOnInvoices
           && read.showOnSales == edit.showOnSales;
}

QCoro::Task<QString> updateBank(Json body)
{
    const HttpReply reply = co_await postRaw(kBankingSlash, std::move(body));
    co_return acceptedMessage(reply);
}

Json linkBody(const Session &session, const Id &accountId)
{
    Json body = startBody(session.orgId, "link_plaid");
    body["account_id"] = idOrEmpty(accountId);
    return body;
}

QCoro::Task<bool> linkBankFeed(Id accountId)
{
    const HttpReply reply = co_await postOnce(kBankingSlash, linkBody(Session::current(), accountId));
    if (reply.status != 200)
        co_return false;
    if (!reply.json())
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    co_return true;
}

Json deleteBody(const Session &session, const Id &accountId)
{
    Json body = startBody(textOrNull(session.orgId), "delete_account");
    body["account_id"] = accountId.toJson();
    body["userid"] = textOrNull(session.userId);
    return body;
}

QCoro::Task<QString> deleteAccount(Id accountId)
{
    const HttpReply reply = co_await postRaw(kBankingSlash, deleteBody(Session::current(), accountId));
    co_return acceptedMessage(reply);
}

Json createStatementBody(const Session &session, const Id &accountId, const NewStatement &s)
{
    Json body = startBody(textOrNull(session.orgId), "create_statement");
    body["account_id"] = accountId.toJson();
    body["statement_date"] = s.made.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    body["start_date"] = s.start.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    body["end_date"] = s.end.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    body["opening_balance"] = s.openingBalance.toStdString();
    body["closing_balance"] = s.closingBalance.toStdString();
    body["userid"] = textOrNull(session.userId);
    return body;
}

QCoro::Task<void> createStatement(Id accountId, NewStatement statement)
{
    const HttpReply reply = co_await postRaw(kBankingSlash, createStatementBody(Session::current(), accountId, statement));
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create the statement");
    rules.decodeFirst = false;
    readReply(reply, rules);
}

Json createTransactionBody(const Session &session, const Id &accountId, const NewTransaction &t)
{
    Json body = startBody(textOrNull(session.orgId), "create_transaction");
    body["account_id"] = accountId.toJson();
    body["description"] = t.description.toStdString();
    body["amount"] = json::text(t.amount.toJson()).toStdString();
    body["date"] = t.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    body["type"] = t.type.toStdString();
    body["reference"] = "";
    body["statement_id"] = idOrEmpty(t.statementId);
    body["userid"] = textOrNull(session.userId);
    return body;
}

QCoro::Task<Json> createTransaction(Id accountId, NewTransaction transaction)
{
    const HttpReply reply = co_await postRaw(kBankingSlash, createTransactionBody(Session::current(), accountId, transaction));
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create the transaction");
    const Json body = readReply(reply, rules);
    const Json &created = json::at(json::at(body, "data"), "transaction");
    if (!created.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return created;
}

QByteArray importBodyStart(const Session &session, const Id &accountId)
{
    Json body = startBody(textOrNull(session.orgId), "batch_statement_create");
    body["userid"] = textOrNull(session.userId);
    body["account_id"] = accountId.toJson();
    return json::openLastMember(body, "transdata");
}

QByteArray importBodyStart(Id accountId) { return importBodyStart(Session::current(), accountId); }

QCoro::Task<QString> importStatement(QByteArray body)
{
    const HttpReply reply = co_await postOnce(kBankingSlash, std::move(body));
    if (reply.status != 200)
        throw AppError(QStringLiteral("Server returned %1").arg(reply.status));
    // The host booked the statement: a reply it could not phrase is still a success, or the user
    // would import the same statement again.
    const std::optional<Json> answer = reply.json();
    co_return answer ? messageOr(*answer, QStringLiteral("Statement imported")) : QStringLiteral("Statement imported");
}

} // namespace api::accounting
