/*
 * Talks to the host's banking paths: it builds request bodies, sends them and reads the replies
 * into lists, details or messages. Reads go through readList and return their result directly.
 * Writes come back as api::Write objects that bundle the body, the coroutine that sends it and a
 * Look, which says how to learn from the host whether the write took effect. The looks reuse the
 * reads: a creation is sought in a list, an update is compared with the account as read, and a
 * link or a deletion is a yes or no question. Session::current() is read when a body is built, not
 * when it is sent.
 */
#include "api/accounting/Banking.h"
#include "core/HostMoments.h"
#include "core/Money.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"
#include "core/AppError.h"

namespace api::accounting {

namespace {
// Listing accounts, listing banks and creating an account use this path; the calls on an existing
// account or statement use the one with the trailing slash.
const QString kBanking = QStringLiteral("/accounting/banking");
const QString kBankingSlash = QStringLiteral("/accounting/banking/");

// The organisation comes as Json so that the caller decides how an empty one goes out: as an empty
// text when passed plainly, or as null when passed through textOrNull.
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
    // The accounts and the transactions are the lists that grow with the organisation: both are
    // read as the reply is decoded.
    const ListRecords accounts({"data", "accounts"}), transactions({"data", "transactions"});
    // The two selectors given to the read are the ones that take the records out of the body
    // below. A further list read this way needs both steps.
    const std::vector<ListRecords> lists{accounts, transactions};
    const HttpReply reply = co_await readList(kBanking, listAccountsBody(Session::current()), Limits{}, lists);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load bank accounts");
    rules.objectRequired = true;
    Json body = readReply(reply, rules);
    const QString message = json::messageText(body);
    // A "data" that is not a record (a list, a number) is an unreadable reply, never no accounts.
    // Nor is a reply without the accounts: the page would offer to create the first one.
    Json &data = member(body, "data");
    if (!data.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    BankingLists read;
    read.accounts = accounts.takeAll(body);
    read.transactions = transactions.takeAll(body);
    // data is a reference into body, so body must stay in place until the statements have been
    // taken out.
    read.statements = takeObjectList(data, "statements");
    read.message = message;
    co_return read;
}

Json banksBody(const Session &session, const QString &countryCode)
{
    Json body = startBody(textOrNull(session.orgId), "get_banks");
    // The banks are asked for in one go, offset 0 and count 400; fetchBanks makes no second
    // request for a later page.
    body["count"] = 400;
    body["offset"] = 0;
    body["country_codes"] = Json::array({countryCode.toStdString()});
    return body;
}

// A status other than 200 gives an empty list and no error, so to the caller it looks the same as
// a country without banks. A 200 reply still goes through readReply, with an object required.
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
    // The country goes out twice from one value: "in" is sent as "in" in account_country and as
    // "IN" here.
    body["account_countrycode"] = a.countryCode.toUpper().toStdString();
    // An account type left empty in the form is sent as "savings", so the host does not receive an
    // empty type.
    body["type"] = (a.type.isEmpty() ? QStringLiteral("savings") : a.type).toStdString();
    body["userid"] = session.userId;
    return body;
}

namespace bankingwrites {
// The name under which a write on an account is kept. Save, link, deletion and import use it as it
// is, for example "bank:7"; settingWrite adds the setting's key to it.
QString accountKey(const Id &accountId) { return QStringLiteral("bank:") + accountId.text(); }

QCoro::Task<api::Nothing> sendAccount(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kBanking, std::move(body));
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create the account");
    rules.decodeFirst = false;
    // Called for the errors it raises: the value is dropped, because the caller only learns that
    // the account was accepted.
    readReply(reply, rules);
    co_return api::Nothing{};
}

// The list in which the look seeks a new account. The sent body is ignored, since the accounts of
// the whole organisation are read and the comparison is made elsewhere, by accountContent.
QCoro::Task<std::vector<Json>> listedAccounts(Json)
{
    BankingLists lists = co_await listAccounts();
    co_return std::move(lists.accounts).release();
}

// A number the host shows whole is compared as typed; one it shows masked ("****1234") is at best
// like the typed one when it ends in its digits: such an account is only offered to the user.
std::optional<bool> sameAccountNumber(const Json &sent, const Json &record)
{
    const Json &typed = json::at(sent, "account_number");
    const Json &listed = json::at(record, "account_number");
    // No verdict in three cases: the typed number is not a text, the record has no number, or the
    // number is masked. "****1234" is therefore left to maskedNumberAlike, and is not counted here
    // as a different account.
    if (!typed.is_string() || listed.is_null() || json::text(listed).trimmed().startsWith(QLatin1Char('*')))
        return std::nullopt;
    return outcome::sameValue(typed, listed, outcome::As::Id);
}

std::optional<bool> maskedNumberAlike(const Json &sent, const Json &record)
{
    const Json &typed = json::at(sent, "account_number");
    const QString shown = json::text(json::at(record, "account_number")).trimmed();
    if (!typed.is_string() || !shown.startsWith(QLatin1Char('*')))
        return std::nullopt;
    // With "****1234" listed, digits is "1234": a typed "9876541234" gives true and "9876545678"
    // gives false. A number of stars alone leaves no digits and must give no verdict, because any
    // text ends with the empty text.
    const QString digits = QString(shown).remove(QLatin1Char('*'));
    return digits.isEmpty() ? std::nullopt : std::optional<bool>(json::text(typed).trimmed().endsWith(digits));
}

// The fields an account's create and save send, where the account lists them. A new account's
// number is compared by the checks: whole, or at best alike when the host shows it masked. A
// save's number is a field like the others, judged against the number as it was: one shown masked
// reads neither as sent nor as before, and the save stays not known.
outcome::Content accountContent(bool create)
{
    using outcome::As;
    outcome::Content content;
    content.leave({"action"}, outcome::reason::verb).leave({"org_id", "userid"}, outcome::reason::session);
    content.leave({"account_id"}, outcome::reason::ownId);
    content.kind({"bank_journal", "asset_id", "currency", "swift", "branch_code", "account_countrycode"}, As::Id);
    // The host lists these fields under other keys than those they are sent with: the name sent as
    // "name" is found in the record as "account_name". Without the extra keys the comparison would
    // miss the listed value.
    content.alsoAs("name", {"account_name"}).alsoAs("type", {"account_type"}).alsoAs("account_country", {"country"});
    if (create) {
        content.leave({"account_number"}, "compared by the checks below: whole, or masked as the host may show it");
        // At most one of the two functions gives a verdict on a record, since this one gives up on
        // a leading star and the likeness below requires one. Keep that split when changing
        // either.
        content.checks = {sameAccountNumber};
        content.likenesses = {maskedNumberAlike};
    } else {
        content.kind({"account_number"}, As::Id);
        // The account's details as they read when the host leaves a key out: texts empty, the
        // switches off, no status chosen. (A journal left out reads as the first bank journal,
        // which the record does not tell: it stays not known.)
        content.whenMissing({"name", "account_number", "branch_name", "branch_code", "swift", "type"}, Json(""));
        content.whenMissing({"show_on_invoices", "show_on_sales"}, Json(false));
        content.whenMissing({"account_status"}, Json());
    }
    return content;
}

// Words an account for the user as name, number and bank. Empty parts are removed before joining,
// so an account without a number reads "Main, Some Bank" with no stray comma.
QString accountText(const Json &account)
{
    QStringList parts{json::str(account, "account_name"), json::str(account, "account_number"), json::str(account, "bank_name")};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// Reads one account through accountDetails and keeps only its record. The looks of the updates and
// of the feed link both rest on it.
QCoro::Task<Json> accountRead(Id accountId)
{
    const std::optional<AccountDetails> details = co_await accountDetails(accountId);
    // A refused read shows nothing of the account: the outcome stays unknown.
    if (!details)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load the bank account"));
    co_return details->account;
}

// The account id is taken from the body that was sent, so the look needs nothing beyond what the
// write already holds. A failed read leaves as an exception and not as an empty optional.
QCoro::Task<std::optional<Json>> accountAsRead(Json sent)
{
    co_return co_await accountRead(Id::fromJson(json::at(sent, "account_id")));
}

// Serves the deletion as well as the updates: both post to the same path and both give the host's
// message as their result.
QCoro::Task<QString> sendUpdate(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kBankingSlash, std::move(body));
    co_return acceptedMessage(reply);
}

// Common part of a full save and of a single setting; they differ in record name, body and
// content. The look reads the account back and the content compares the sent fields with it. The
// last lambda makes the result from a record, where there is no reply and so no message: it gives
// the empty text, as a reply without a message does.
api::Write<QString> updateWrite(QString record, Json body, outcome::Content content)
{
    api::Look look;
    look.content = std::move(content);
    look.record = [](Json sent) { return accountAsRead(std::move(sent)); };
    return api::Write<QString>(api::declared::updateBank, std::move(record), std::move(body), sendUpdate, std::move(look),
                               [](const Json &) { return QString(); });
}

QCoro::Task<bool> sendLink(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kBankingSlash, std::move(body));
    // The status is judged before the body. A refusal that carries no JSON is still reported as a
    // refusal, with an empty object standing in for its body, and only a 200 is required to be
    // JSON.
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json::object()), QStringLiteral("Failed to link bank feed"));
    if (!reply.json())
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    co_return true;
}

// Answers the link's look from the account itself. The result is a plain yes or no, so a missing
// flag is not kept apart from a false one as it is in BankAccount::feedLinked.
QCoro::Task<bool> feedLinked(Json sent)
{
    const Json account = co_await accountRead(Id::fromJson(json::at(sent, "account_id")));
    co_return json::isTrue(json::at(account, "plaid_linked"));
}

// A deletion shows as absence: the accounts are read afresh and the id is sought among them,
// compared by its text. listAccounts throws when the reply has no usable data, so such a reply is
// not mistaken for a list from which the account has gone.
QCoro::Task<bool> accountGone(Json sent)
{
    const QString id = Id::fromJson(json::at(sent, "account_id")).text();
    for (const Json &account : (co_await listAccounts()).accounts)
        if (Id::fromJson(json::at(account, "id")).text() == id)
            co_return false;
    co_return true;
}

// Gives the looks of a created and of an imported statement the list to search. A refused read has
// to throw: an empty list would say that the statement is not there.
QCoro::Task<std::vector<Json>> accountStatements(Json sent)
{
    std::optional<AccountDetails> details = co_await accountDetails(Id::fromJson(json::at(sent, "account_id")));
    if (!details)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load the bank account"));
    co_return std::move(details->statements).release();
}

// The counterpart of accountStatements for a new transaction. Each reads the full account details
// and keeps one list of them.
QCoro::Task<std::vector<Json>> accountTransactions(Json sent)
{
    std::optional<AccountDetails> details = co_await accountDetails(Id::fromJson(json::at(sent, "account_id")));
    if (!details)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load the bank account"));
    co_return std::move(details->transactions).release();
}

// A statement or transaction as the user reads it when choosing: days in the organisation's
// pattern, amounts in the organisation's money format, never the host's raw values.
QString statementText(const Json &statement)
{
    const BankStatement s = BankStatement::fromJson(statement);
    // The three texts go in together through the arg form that takes several strings; the count is
    // a number and fills %4 by a call of its own.
    return QStringLiteral("%1 – %2, closing %3, %4 transactions")
        .arg(dates::shownHostDay(s.startDate), dates::shownHostDay(s.endDate),
             money::formatCurrency(Money::fromJson(json::at(statement, "closing_balance"))))
        .arg(s.transactionCount);
}

QString transactionText(const Json &transaction)
{
    const BankTransaction t = BankTransaction::fromJson(transaction);
    // All three texts go in by one arg call, so a description that itself contains "%3" is shown
    // as typed and not filled in by a later step.
    return QStringLiteral("%1, %2, %3")
        .arg(dates::shownHostDay(t.date), t.description, money::formatCurrency(Money::fromJson(json::at(transaction, "amount"))));
}
} // namespace bankingwrites

api::Write<api::Nothing> createAccountWrite(NewBankAccount account)
{
    api::Look look;
    look.content = bankingwrites::accountContent(true);
    // A new account has no id to ask for, so the look searches the listed accounts for one that
    // agrees with the sent body. The record name below is empty for the same reason.
    look.list = bankingwrites::listedAccounts;
    api::Write<api::Nothing> write(api::declared::createBankAccount, QString(), createAccountBody(Session::current(), account),
                                   bankingwrites::sendAccount, std::move(look), [](const Json &) { return api::Nothing{}; });
    write.describedBy(bankingwrites::accountText);
    return write;
}

Json statementDetailsBody(const Session &session, const Id &statementId)
{
    Json body = startBody(textOrNull(session.orgId), "detailed_statement");
    // The id goes out as text here, whatever JSON type it was read from; saveBody and deleteBody
    // send it through toJson instead.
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
    // A 200 reply without a transactions array is an error, so that it is not shown as a statement
    // that has no transactions. A status other than 200 has already returned nothing above.
    if (!json::at(data, "transactions").is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    StatementDetails details;
    details.startDate = json::str(data, "start_date");
    details.endDate = json::str(data, "end_date");
    // Kept as the JSON value sent and not read into Money, so whoever uses it has to convert it.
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
    const ListRecords transactions({"data", "transactions"});
    const HttpReply reply = co_await readList(kBankingSlash, accountDetailsBody(Session::current(), accountId), Limits{}, transactions);
    Answer answer = answerOf(reply);
    // The body is checked before the status: a reply that is not JSON throws whatever its status
    // was. An empty result therefore means that the host answered in JSON and refused, which
    // accountRead, accountStatements and accountTransactions turn into an exception.
    if (!answer.body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    if (answer.status != 200)
        co_return std::nullopt;
    co_return readAccountDetails(std::move(*answer.body), transactions);
}

// Takes the body by value because the record and the lists are moved out of it. The selector
// passed in must be the one the reply was read with.
AccountDetails readAccountDetails(Json body, const ListRecords &transactions)
{
    // find is used only on an object. Any other body takes end() and ends in the same error as an
    // object without "data".
    const auto data = body.is_object() ? body.find("data") : body.end();
    if (data == body.end() || !data->is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    AccountDetails details;
    // A missing account is let through and leaves details.account as constructed, whereas a
    // missing "data" is an error. data points into body, so body must not be moved or replaced
    // before the statements are taken below.
    if (const auto account = data->find("account"); account != data->end() && account->is_object())
        details.account = std::move(*account);
    details.transactions = transactions.takeAll(body);
    details.statements = takeObjectList(*data, "statements");
    return details;
}

Json settingBody(const Session &session, const Id &accountId, const char *key, const Json &value)
{
    Json body = startBody(textOrNull(session.orgId), "update_bank");
    body["account_id"] = accountId.toJson();
    body["userid"] = textOrNull(session.userId);
    // Set last, so the key must not be one of the names above: "account_id", for example, would
    // replace the account the setting is meant for.
    body[key] = value;
    return body;
}

// Empty texts are sent as "" and not left out, so a branch name the user cleared reaches the host
// as cleared. accountContent(false) matches this by reading a text key missing from the host's
// record as "".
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

api::Write<QString> saveAccountWrite(Id accountId, const BankAccountEdit &edit)
{
    outcome::Content content = bankingwrites::accountContent(false);
    return bankingwrites::updateWrite(bankingwrites::accountKey(accountId), saveBody(Session::current(), accountId, edit),
                                      std::move(content));
}

api::Write<QString> settingWrite(Id accountId, const QString &key, const Json &value)
{
    // Holds the UTF-8 bytes while settingBody uses the pointer from constData(); a temporary
    // QByteArray stored only as a pointer would already be gone.
    const QByteArray name = key.toUtf8();
    // Each setting has a record name of its own, such as "bank:7:show_on_sales", separate from the
    // full save's "bank:7" and from the other settings of the account.
    return bankingwrites::updateWrite(bankingwrites::accountKey(accountId) + QLatin1Char(':') + key,
                                      settingBody(Session::current(), accountId, name.constData(), value),
                                      bankingwrites::accountContent(false));
}

Json linkBody(const Session &session, const Id &accountId)
{
    Json body = startBody(session.orgId, "link_plaid");
    body["account_id"] = idOrEmpty(accountId);
    return body;
}

api::Write<bool> linkWrite(Id accountId)
{
    api::Look look;
    // A link changes no field that was sent, so there is nothing to compare: the account's own
    // flag decides.
    look.done = bankingwrites::feedLinked;
    return api::Write<bool>(api::declared::linkBankFeed, bankingwrites::accountKey(accountId), linkBody(Session::current(), accountId),
                            bankingwrites::sendLink, std::move(look), [](const Json &) { return true; });
}

Json deleteBody(const Session &session, const Id &accountId)
{
    Json body = startBody(textOrNull(session.orgId), "delete_account");
    body["account_id"] = accountId.toJson();
    body["userid"] = textOrNull(session.userId);
    return body;
}

api::Write<QString> deleteAccountWrite(Id accountId)
{
    api::Look look;
    // The look goes through the account list and not through accountRead, which throws on a
    // refused read and so could not tell a deleted account from a refusal.
    look.done = bankingwrites::accountGone;
    return api::Write<QString>(api::declared::deleteBankAccount, bankingwrites::accountKey(accountId),
                               deleteBody(Session::current(), accountId), bankingwrites::sendUpdate, std::move(look),
                               [](const Json &) { return QString(); });
}

Json createStatementBody(const Session &session, const Id &accountId, const NewStatement &s)
{
    Json body = startBody(textOrNull(session.orgId), "create_statement");
    body["account_id"] = accountId.toJson();
    // Carries the time down to milliseconds, with no zone suffix; the first and last day of the
    // period below are sent without a time.
    body["statement_date"] = s.made.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    body["start_date"] = s.start.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    body["end_date"] = s.end.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // The balances go out as texts, so their decimals are not passed through a floating-point
    // number on the way.
    body["opening_balance"] = s.openingBalance.toStdString();
    body["closing_balance"] = s.closingBalance.toStdString();
    body["userid"] = textOrNull(session.userId);
    return body;
}

namespace bankingwrites {
QCoro::Task<api::Nothing> sendStatement(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kBankingSlash, std::move(body));
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create the statement");
    rules.decodeFirst = false;
    readReply(reply, rules);
    co_return api::Nothing{};
}
} // namespace bankingwrites

api::Write<api::Nothing> createStatementWrite(Id accountId, NewStatement statement)
{
    using outcome::As;
    api::Look look;
    look.content.leave({"action"}, outcome::reason::verb).leave({"org_id", "userid"}, outcome::reason::session);
    look.content.leave({"account_id"}, "the account whose statements the look reads");
    look.content.leave({"statement_date"}, "when the form made it: the host lists the time it booked the statement");
    // With the other fields left out above, these two days and two balances are all that tells the
    // statement from the others of the account. They are compared as dates and amounts, not as
    // plain texts.
    look.content.kind({"start_date", "end_date"}, As::Date).kind({"opening_balance", "closing_balance"}, As::Amount);
    look.list = bankingwrites::accountStatements;
    // Kept under its dialog's own draft (the page's), never under the account: another statement of
    // the account may be made meanwhile.
    api::Write<api::Nothing> write(api::declared::createStatement, QString(),
                                   createStatementBody(Session::current(), accountId, statement), bankingwrites::sendStatement,
                                   std::move(look), [](const Json &) { return api::Nothing{}; });
    write.describedBy(bankingwrites::statementText);
    return write;
}

Json createTransactionBody(const Session &session, const Id &accountId, const NewTransaction &t)
{
    Json body = startBody(textOrNull(session.orgId), "create_transaction");
    body["account_id"] = accountId.toJson();
    body["description"] = t.description.toStdString();
    // The amount is sent as text, made from the JSON form of Money, and not as a JSON number.
    body["amount"] = json::text(t.amount.toJson()).toStdString();
    body["date"] = t.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    body["type"] = t.type.toStdString();
    body["reference"] = "";
    // The transaction may belong to no statement; idOrEmpty then sends the empty form of the id.
    body["statement_id"] = idOrEmpty(t.statementId);
    body["userid"] = textOrNull(session.userId);
    return body;
}

namespace bankingwrites {
QCoro::Task<Json> sendTransaction(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kBankingSlash, std::move(body));
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create the transaction");
    const Json answer = readReply(reply, rules);
    const Json &created = json::at(json::at(answer, "data"), "transaction");
    // A 200 without the created record is an error, because the record is this write's result and
    // its id is read from it later. created refers into answer, so co_return copies it before
    // answer goes away.
    if (!created.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return created;
}
} // namespace bankingwrites

api::Write<Json> createTransactionWrite(Id accountId, NewTransaction transaction)
{
    using outcome::As;
    api::Look look;
    look.content.leave({"action"}, outcome::reason::verb).leave({"org_id", "userid"}, outcome::reason::session);
    look.content.leave({"account_id"}, "the account whose transactions the look reads");
    look.content.kind({"amount"}, As::Amount).kind({"date"}, As::Date).kind({"statement_id"}, As::Id);
    // The host lists the day and the type under longer keys than those they are sent with, so the
    // look is told to read these as well.
    look.content.alsoAs("date", {"transaction_date"}).alsoAs("type", {"transaction_type"});
    look.list = bankingwrites::accountTransactions;
    // Kept under its dialog's own draft (the page's): another transaction may be made meanwhile.
    api::Write<Json> write(api::declared::createTransaction, QString(),
                           createTransactionBody(Session::current(), accountId, transaction), bankingwrites::sendTransaction,
                           std::move(look), [](const Json &record) { return record; });
    write.describedBy(bankingwrites::transactionText);
    // The transaction answered is this one's: no other unresolved transaction's look takes it.
    write.answerNames([](const Json &created) { return outcome::idField(created); });
    return write;
}

// Gives the import body as bytes, with the fixed members first and "transdata" opened last for its
// value to follow. Any further member has to be put into body before openLastMember is called.
QByteArray importBodyStart(const Session &session, const Id &accountId)
{
    Json body = startBody(textOrNull(session.orgId), "batch_statement_create");
    body["userid"] = textOrNull(session.userId);
    body["account_id"] = accountId.toJson();
    return json::openLastMember(body, "transdata");
}

// The session used is the one current when the start is made, not the one current when the import
// is sent.
QByteArray importBodyStart(Id accountId) { return importBodyStart(Session::current(), accountId); }

namespace bankingwrites {
QCoro::Task<QString> sendImport(WriteKey key, QByteArray body)
{
    // Without the file's record there is nothing to send: the file is picked again.
    if (body.isEmpty())
        throw AppError(QStringLiteral("Pick the statement file again to import it"));
    const HttpReply reply = co_await postRaw(key, kBankingSlash, std::move(body));
    // Without JSON in the refusal an empty object is used, and the text names the status, as in
    // "Server returned 500".
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json::object()), QStringLiteral("Server returned %1").arg(reply.status));
    // A 200 that is not the host's JSON never gets here: it says nothing of the statement, and the
    // routine looks for it.
    co_return messageOr(reply.json().value_or(Json::object()), QStringLiteral("Statement imported"));
}
} // namespace bankingwrites

// Kept under the account's own name, unlike createStatementWrite, so imports into one account
// share a record.
api::Write<QString> importWrite(Id accountId, QByteArray body, Json summary)
{
    using outcome::As;
    api::Look look;
    // What is kept of the file: its statement's summary, each field at its own name.
    look.content.leave({"account_id"}, "the account whose statements the look reads");
    look.content.kind({"start_date", "end_date"}, As::Date).kind({"closing_balance", "opening_balance"}, As::Amount);
    look.list = bankingwrites::accountStatements;
    // A summary that is not an object is replaced by an empty one, so that the account id can be
    // set on it. accountStatements needs that id to know which account to read.
    Json sent = summary.is_object() ? std::move(summary) : Json::object();
    sent["account_id"] = accountId.toJson();
    // What is kept and what is posted differ here. sent holds only the summary and the account id,
    // for the look to compare; the lambda captures the file's bytes, ignores the Json it is handed
    // and posts the bytes. With empty bytes sendImport throws before anything is posted.
    api::Write<QString> write(
        api::declared::importStatement, bankingwrites::accountKey(accountId), std::move(sent),
        [body](WriteKey key, Json) { return bankingwrites::sendImport(key, body); }, std::move(look),
        [](const Json &) { return QStringLiteral("Statement imported"); });
    write.describedBy(bankingwrites::statementText);
    return write;
}

} // namespace api::accounting
