/*
 * Builds the requests for matching bank transactions to invoices and partners, and for listing
 * journal entries, then turns the replies into records. The body builders are plain functions of a
 * session and their arguments; the coroutines pass them the current session and send the result.
 * Loading a transaction's detail or journal entries fails loudly, while the invoice and partner
 * searches answer an empty list when anything goes wrong. Validating a match is a write: when its
 * answer never comes, its outcome is looked for by loading the transaction's detail again and
 * reading its state.
 */
#include "api/accounting/Reconciliation.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"
#include "core/AppError.h"

#include <QDebug>

namespace api::accounting {

namespace {
Json orgAndUserBody(const Session &session)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    return body;
}

// A body that is not there, or a list under `key` that objectList throws on, counts as no records.
// The searches rely on this to offer nothing instead of failing.
QList<Json> objectsOrNone(const std::optional<Json> &body, const char *key)
{
    try {
        return body ? objectList(*body, key) : QList<Json>{};
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

namespace {
// The partners and invoices a transaction's detail suggests are records, or the detail could
// not be read.
void refuseUnreadableSuggestions(const Json &data)
{
    for (const char *key : {"partners", "invoices"})
        if (const Json &list = json::at(data, key); !list.is_null())
            refuseUnlessRecords(list);
}
} // namespace

Json transactionDetailBody(const Session &session, const Json &transactionId)
{
    Json body = orgAndUserBody(session);
    body["action"] = "detailed_transaction";
    body["transaction_id"] = transactionId;
    return body;
}

QCoro::Task<std::optional<Json>> loadTransactionDetail(Json transactionId)
{
    // The validation goes to this same path under a WriteKey. The detail is told apart by its
    // "action" and is sent as Repeatable, so it must stay a request that changes nothing.
    const HttpReply reply = co_await postRaw(QStringLiteral("/accounting/banking/"),
                                             transactionDetailBody(Session::current(), transactionId), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load the transaction");
    rules.objectRequired = true;
    const Json body = readReply(reply, rules);
    // A null "data" is no such transaction; a reply without it, or with a "data" that is no
    // record, could not be read.
    const Json &data = member(body, "data");
    if (!data.is_null() && !data.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    // Checked before the detail is handed out: one unreadable suggestion list fails the whole
    // load, so a caller never receives a detail with only half of it usable.
    refuseUnreadableSuggestions(data);
    co_return data.is_object() ? std::optional<Json>(data) : std::nullopt;
}

Json invoiceSearchBody(const Session &session, const std::optional<Json> &partner, const QString &query)
{
    Json body = orgAndUserBody(session);
    // Without a partner the key is left out altogether, not sent empty.
    if (partner)
        body["partner"] = json::str(*partner, "id").toStdString();
    body["search_key"] = query.toStdString();
    return body;
}

// Another status than 200, a transport failure and a search without matches all give an empty
// list; only a caught exception leaves a line in the debug log.
QCoro::Task<QList<Json>> searchInvoices(std::optional<Json> partner, QString query)
{
    QList<Json> found;
    try {
        const HttpReply reply = co_await readList(QStringLiteral("/invoicing/listinvoices/"),
                                                  invoiceSearchBody(Session::current(), partner, query));
        if (reply.status != 200)
            co_return found;
        // The comparison is exact: of three invoices marked "open", "draft" and "paid", the first
        // and the last are kept.
        for (const Json &invoice : objectsOrNone(reply.json(), "invoices"))
            if (const QString status = json::str(invoice, "invoicestatus"); status == u"open" || status == u"paid")
                found << invoice;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error fetching invoices:" << errorText(e);
    }
    co_return found;
}

Json partnerSearchBody(const Session &session, const QString &query)
{
    Json body = orgAndUserBody(session);
    body["search_key"] = query.toStdString();
    return body;
}

QCoro::Task<QList<Json>> searchPartners(QString query)
{
    try {
        const HttpReply reply = co_await readList(QStringLiteral("/crm/partners"), partnerSearchBody(Session::current(), query));
        if (reply.status == 200)
            co_return objectsOrNone(reply.json(), "partners");
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error fetching partners:" << errorText(e);
    }
    co_return QList<Json>{};
}

namespace reconciliationwrites {
// A 200 is taken as done without reading its body. For any other status, a body that is not JSON
// is replaced by an empty object, so that a refusal can still be built with `refused` at hand.
QCoro::Task<api::Nothing> sendValidation(WriteKey key, Json body, QString refused)
{
    const HttpReply reply = co_await postRaw(key, QStringLiteral("/accounting/banking/"), std::move(body));
    if (reply.status != 200) {
        const std::optional<Json> answer = reply.json();
        throw refusalOf(answer.value_or(Json::object()), refused);
    }
    co_return api::Nothing{};
}

// True only for the exact state "reconciled"; any other text there gives false. A failed load
// passes through as an exception, which leaves the outcome undecided.
QCoro::Task<bool> reconciled(Json transactionId)
{
    const std::optional<Json> detail = co_await loadTransactionDetail(std::move(transactionId));
    // A read that lacks the transaction (or its state) decides nothing: never "not done".
    const Json &transaction = detail ? json::at(*detail, "transaction") : Json();
    if (!transaction.is_object() || !json::at(transaction, "trans_status").is_string())
        throw ApiError(Failure::WrongShape, QStringLiteral("The transaction could not be read"));
    co_return json::str(transaction, "trans_status") == QLatin1String("reconciled");
}
} // namespace reconciliationwrites

// The write is keyed by its transaction: id 42 gives "transaction:42". `match` is used only while
// the body is built and is not captured, so it need not outlive this call; the id and the refusal
// text are captured by value because the lambdas run later.
api::Write<api::Nothing> validationWrite(const ::accounting::Reconciliation &match, Json transactionId, QString refused)
{
    const Session session = Session::current();
    api::Look look;
    look.done = [transactionId](Json) { return reconciliationwrites::reconciled(transactionId); };
    return api::Write<api::Nothing>(
        api::declared::validateTransaction, QStringLiteral("transaction:") + json::text(transactionId),
        match.validationBody(session.orgId, session.userId, transactionId),
        [refused](WriteKey key, Json body) { return reconciliationwrites::sendValidation(key, std::move(body), refused); },
        std::move(look), [](const Json &) { return api::Nothing{}; });
}

Json journalEntriesBody(const Session &session, const Json &details, const QString &from, const QString &to)
{
    // A key the journal's details lack goes out as "", while one that is present keeps its JSON
    // type, null included. `contains` has to come first, since `details` is const and indexing it
    // cannot add the key.
    const auto argument = [&](const char *key) { return details.contains(key) ? details[key] : Json(""); };
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["journal_id"] = argument("id");
    body["date_from"] = from.toStdString();
    body["date_to"] = to.toStdString();
    body["coa_id"] = argument("coa_id");
    body["taxid"] = argument("taxid");
    body["partner_id"] = "";
    body["payment_type"] = "";
    body["filtered"] = true;
    return body;
}

QCoro::Task<JournalLists> loadJournalEntries(Json details, QString from, QString to)
{
    // The same object goes to the request and to readJournalLists, because rows it read while the
    // reply was being decoded are taken from it afterwards.
    const ListRecords entries("entries");
    const HttpReply reply = co_await readList(QStringLiteral("/accounting/journals/entries"),
                                              journalEntriesBody(Session::current(), details, from, to), Limits{}, entries);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load journal entries");
    rules.decodeFirst = false;
    co_return readJournalLists(readReply(reply, rules), entries);
}

// `body` is taken by value because both lists are taken out of it; the caller moves in or gives up
// its own copy.
JournalLists readJournalLists(Json body, const ListRecords &entries)
{
    JournalLists lists;
    lists.entries = entries.takeAll(body);
    lists.items = takeObjectList(body, "items");
    return lists;
}

} // namespace api::accounting
