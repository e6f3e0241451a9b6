#include "api/sales/QuotationEditor.h"

#include "api/sales/Quotations.h"

namespace api::sales {

namespace {
const QString kOrderPath = QStringLiteral("/sales/orderdetail/");

std::string text(const std::optional<QString> &value) { return value ? value->toStdString() : std::string(); }
std::string idText(const Id &id) { return id.text().toStdString(); }
} // namespace

Json editorLoadBody(const Session &session, const Id &quotationId, const Id &partnerId, const QString &date)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["orderid"] = idText(quotationId);
    body["partner"] = partnerId.toJsonOrEmpty();
    body["quotedatetime"] = date.toStdString();
    body["userid"] = session.userId;
    body["id"] = idText(quotationId);
    return body;
}

QCoro::Task<Json> loadQuotation(Json body)
{
    const HttpReply reply = co_await postRaw(kOrderPath, std::move(body), quotationLimits(), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load quotation");
    const Json decoded = readReply(reply, rules);
    const Json &record = json::at(decoded, "quotation");
    if (!record.is_null() && !record.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return record.is_object() ? record : Json::object();
}

Json editorSaveBody(const Session &session, const ::sales::QuotationHeader &header, const ::invoicing::Totals &totals)
{
    const std::string id = idText(header.quotationId);
    Json body = Json::object();
    body["partner"] = idText(header.partnerId());
    body["billing_address_id"] = text(header.billingAddressId);
    body["shipping_address_id"] = text(header.shippingAddressId);
    body["org_id"] = session.orgId;
    body["orderid"] = id;
    body["quotedatetime"] = header.date.toStdString();
    body["quotereference"] = header.reference.toStdString();
    body["userid"] = session.userId;
    body["id"] = id;
    body["quotenumber"] = header.number.toStdString();
    body["quoteterms"] = text(header.terms);
    body["quoteexpiry"] = header.expiry.toStdString();
    body["comments"] = header.comments.toStdString();
    body["subtotal"] = totals.subtotal.toText().toStdString();
    body["tax_amount"] = totals.tax.toText().toStdString();
    body["quotetotal"] = totals.total().toText().toStdString();
    body["quotedate"] = header.date.toStdString();
    body["save"] = true;
    return body;
}

QCoro::Task<Json> saveQuotation(Json body)
{
    const HttpReply reply = co_await postRaw(kOrderPath, std::move(body), quotationLimits());
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to save quotation");
    const Json decoded = readReply(reply, rules);
    const Json &record = json::at(decoded, "quotation");
    if (!record.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return record;
}

} // namespace api::sales
