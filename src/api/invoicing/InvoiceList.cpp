#include "api/invoicing/InvoiceList.h"

#include "api/crm/Partners.h"

using namespace std::chrono_literals;

namespace api::invoicing {

Limits invoiceListLimits() { return Limits{49000ms, Http::defaultOverallTimeout}; }

Json listBody(const Session &session, const QString &userId, const QString &searchText, const QString &type,
              const QString &invoiceId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = searchText.trimmed().toStdString();
    body["userid"] = userId.toStdString();
    body["invoicetype"] = type.toStdString();
    body["id"] = invoiceId.isEmpty() ? Json(nullptr) : json::from(invoiceId);
    return body;
}

namespace {
// An invoice without its id or type could not be shown under its type nor opened: counted as
// unreadable, never left out of the list without a word. (Not in the coroutine: GCC 12 fails on
// a brace-init list there.)
ListRecords invoiceRecords() { return ListRecords("invoices", {"id", "invoicetype"}); }

// The list's reply; `records`, when given, are read from it as it is decoded.
QCoro::Task<Json> listReply(QString searchText, QString type, QString invoiceId, std::optional<ListRecords> records)
{
    const QString userId = co_await api::crm::userIdOrUsername();
    const QString path = QStringLiteral("/invoicing/listinvoices/");
    Json body = listBody(Session::current(), userId, searchText, type, invoiceId);
    HttpReply reply;
    if (records)
        reply = co_await readList(path, std::move(body), invoiceListLimits(), *records);
    else
        reply = co_await readList(path, std::move(body), invoiceListLimits());
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load invoices");
    rules.objectRequired = true;
    co_return readReply(reply, rules);
}
} // namespace

QCoro::Task<RecordRows> loadInvoiceRows(QString searchText, QString type, QString invoiceId)
{
    const ListRecords invoices = invoiceRecords();
    Json decoded = co_await listReply(std::move(searchText), std::move(type), std::move(invoiceId), invoices);
    co_return invoices.take(decoded);
}

QCoro::Task<std::vector<Json>> loadInvoiceList(QString searchText, QString type, QString invoiceId)
{
    Json decoded = co_await listReply(std::move(searchText), std::move(type), std::move(invoiceId), std::nullopt);
    co_return takeObjectList(decoded, "invoices");
}

Json deleteBody(const Session &session, const Id &id)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["myuser"] = session.userId;
    body["id"] = id.toJson();
    body["delete"] = true;
    return body;
}

} // namespace api::invoicing
