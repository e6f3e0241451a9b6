#include "api/invoicing/InvoiceList.h"

#include "api/crm/Partners.h"

using namespace std::chrono_literals;

namespace api::invoicing {

Limits listLimits() { return Limits{49000ms, Http::defaultOverallTimeout}; }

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

QCoro::Task<std::vector<Json>> loadInvoiceList(QString searchText, QString type, QString invoiceId)
{
    const QString userId = co_await api::crm::userIdOrUsername();
    const HttpReply reply = co_await postRaw(QStringLiteral("/invoicing/listinvoices/"),
                                             listBody(Session::current(), userId, searchText, type, invoiceId),
                                             listLimits(), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load invoices");
    rules.objectRequired = true;
    Json decoded = readReply(reply, rules);
    std::vector<Json> invoices;
    const auto rows = decoded.find("invoices");
    // A reply without the list was not read: it never stands for "No invoices found".
    if (rows == decoded.end())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    if (rows->is_null())
        co_return invoices;
    if (!rows->is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    // Moved out of the reply, not copied: a list can hold many thousands of rows. A row that is
    // not a record fails the load: rows never vanish without a word.
    invoices.reserve(rows->size());
    for (Json &row : *rows) {
        if (!row.is_object())
            throw ApiError(Failure::WrongShape, unexpectedReplyText());
        invoices.push_back(std::move(row));
    }
    co_return invoices;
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

QCoro::Task<QString> deleteInvoice(Id id)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to delete invoice");
    const Json reply = co_await post(QStringLiteral("/invoicing/getinvoice"), deleteBody(Session::current(), id), rules);
    co_return json::messageText(reply);
}

} // namespace api::invoicing
