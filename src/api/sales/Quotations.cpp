#include "api/sales/Quotations.h"

#include "api/crm/Partners.h"

using namespace std::chrono_literals;

namespace api::sales {

namespace {
const QString kQuotationPath = QStringLiteral("/sales/orderdetail/");

Json valueOrEmpty(const Json &quotation, const char *key)
{
    const Json &value = json::at(quotation, key);
    return value.is_null() ? Json("") : value;
}

// The quotation's partner id, "" when its partner map has none; no partner map cannot be sent.
Json partnerId(const Json &quotation)
{
    const Json &partner = json::at(quotation, "partner");
    if (!partner.is_object())
        throw ApiError(Failure::WrongShape, QStringLiteral("The quotation has no partner"));
    return valueOrEmpty(partner, "id");
}

void addHeader(Json &body, const Json &quotation)
{
    for (const char *key : {"quotedatetime", "subtotal", "tax_amount", "quotereference", "quoteterms", "quoteexpiry", "quotetotal"})
        body[key] = valueOrEmpty(quotation, key);
}

Json statusBody(const Session &session, const Json &quotation, const char *status)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["orderid"] = valueOrEmpty(quotation, "id");
    body["userid"] = session.userId;
    body["id"] = valueOrEmpty(quotation, "id");
    body["quotestatus"] = status;
    body["save"] = true;
    return body;
}
} // namespace

Limits quotationLimits() { return Limits{25000ms, Http::defaultOverallTimeout}; }

Json listBody(const Session &session, const QString &userId, const QString &searchText)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = searchText.trimmed().toStdString();
    body["userid"] = userId.toStdString();
    return body;
}

namespace {
QCoro::Task<Json> fetchList(Json body)
{
    const HttpReply reply = co_await readList(QStringLiteral("/users/listquote/"), std::move(body), quotationLimits());
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load quotations");
    rules.objectRequired = true;
    co_return readReply(reply, rules);
}
} // namespace

QCoro::Task<std::vector<Json>> fetchQuotations(Json body)
{
    Json reply = co_await fetchList(std::move(body));
    co_return takeObjectList(reply, "quotes");
}

QCoro::Task<RecordRows> loadQuotationList(QString searchText)
{
    const QString userId = co_await api::crm::userIdOrUsername();
    Json reply = co_await fetchList(listBody(Session::current(), userId, searchText));
    co_return takeRecordRows(reply, "quotes");
}

QCoro::Task<std::vector<Json>> loadQuotations(QString searchText)
{
    RecordRows list = co_await loadQuotationList(std::move(searchText));
    co_return std::move(list.rows);
}

namespace {
Json conversionStatusBody(const Session &session, const Json &quotation, const char *status)
{
    Json body = statusBody(session, quotation, status);
    body["converttoinvoice"] = true;
    body["partner"] = partnerId(quotation);
    addHeader(body, quotation);
    return body;
}
} // namespace

Json confirmBody(const Session &session, const Json &quotation)
{
    return conversionStatusBody(session, quotation, "confirmed");
}

Json invoicedBody(const Session &session, const Json &quotation)
{
    return conversionStatusBody(session, quotation, "invoiced");
}

Json rejectBody(const Session &session, const Json &quotation)
{
    Json body = statusBody(session, quotation, "rejected");
    addHeader(body, quotation);
    return body;
}

Json duplicateBody(const Session &session, const Json &quotation)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["id"] = valueOrEmpty(quotation, "id");
    body["duplicate_order"] = true;
    body["partner"] = partnerId(quotation);
    addHeader(body, quotation);
    return body;
}

Json deleteBody(const Session &session, const Json &quotation)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["myuser"] = session.userId;
    body["id"] = valueOrEmpty(quotation, "id");
    body["delete"] = true;
    return body;
}

QCoro::Task<ActionReply> postAction(Json body, QString refusedText)
{
    ReplyRules rules;
    rules.refused = refusedText;
    const Json reply = co_await post(kQuotationPath, std::move(body), rules);
    ActionReply result;
    result.message = json::messageText(reply);
    const Json &quotation = json::at(reply, "quotation");
    if (quotation.is_object())
        result.quotation = quotation;
    co_return result;
}

Json lineFetchBody(const Session &session, const Id &quotationId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["id"] = quotationId.text().toStdString();
    return body;
}

QCoro::Task<QuotationLines> fetchLines(Id quotationId)
{
    const HttpReply reply = co_await postRaw(kQuotationPath, lineFetchBody(Session::current(), quotationId),
                                             quotationLimits(), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load quotation");
    const Json decoded = readReply(reply, rules);
    QuotationLines result;
    // A reply without the quotation is no quotation without lines.
    result.quotation = objectOrEmpty(decoded, "quotation");
    const Json &items = json::at(result.quotation, "items");
    if (items.is_array())
        for (const Json &line : items)
            if (line.is_object())
                result.lines.push_back(line);
    co_return result;
}

QCoro::Task<std::vector<::invoicing::InvoiceLine>> loadQuotationLines(Id quotationId)
{
    const QuotationLines read = co_await fetchLines(std::move(quotationId));
    std::vector<::invoicing::InvoiceLine> lines;
    for (const Json &line : read.lines)
        lines.push_back(::invoicing::InvoiceLine::fromJson(line));
    co_return lines;
}

Json conversionBody(const Session &session, const Json &quotation, bool stockMoved)
{
    Json body = Json::object();
    body["validated_sales_order"] = true;
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["sourcenumber"] = valueOrEmpty(quotation, "id");
    body["sourcetype"] = "quotation";
    body["quoteid"] = json::str(quotation, "id").toStdString();
    body["movestock"] = stockMoved;
    return body;
}

QCoro::Task<Conversion> convertToInvoice(Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Error creating invoice");
    const Json reply = co_await post(QStringLiteral("/invoicing/getinvoice"), std::move(body), rules);
    Conversion result;
    result.message = json::messageText(reply);
    const Json &invoice = json::at(reply, "invoice");
    if (invoice.is_object())
        result.invoice = invoice;
    co_return result;
}

} // namespace api::sales
