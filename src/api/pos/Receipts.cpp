#include "api/pos/Receipts.h"
#include "api/pos/Requests.h"

namespace api::pos {

Json sendReceiptBody(const Session &session, ReceiptChannel channel, qint64 orderId, const QString &address)
{
    Json body = envelope(session, "printer", "send_receipt");
    body["order_id"] = orderId;
    body[channel == ReceiptChannel::Sms ? "phone" : "email"] = address.toStdString();
    return body;
}

QCoro::Task<bool> sendReceipt(ReceiptChannel channel, qint64 orderId, QString address)
{
    const HttpReply reply = co_await postRaw(sendReceiptBody(Session::current(), channel, orderId, address));
    if (reply.status != 200)
        co_return false;
    const std::optional<Json> decoded = reply.json();
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    const Json &result = json::at(json::at(*decoded, "results"), channel == ReceiptChannel::Sms ? "sms" : "email");
    co_return result.is_object() && json::at(result, "success") == Json(true);
}

} // namespace api::pos
