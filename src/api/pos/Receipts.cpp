/*
 * Builds the receipt request, sends it through the write routine and reduces the host's answer to
 * a yes or no. The channel picks the address key in the body, the key read in the reply and the
 * record name, so these must change together.
 */
#include "api/pos/Receipts.h"
#include "api/WriteCatalog.h"
#include "api/pos/Requests.h"

namespace api::pos {

Json sendReceiptBody(const Session &session, ReceiptChannel channel, qint64 orderId, const QString &address)
{
    Json body = envelope(session, "printer", "send_receipt");
    body["order_id"] = orderId;
    body[channel == ReceiptChannel::Sms ? "phone" : "email"] = address.toStdString();
    return body;
}

namespace {
QCoro::Task<bool> sendReceipt(WriteKey key, Json body)
{
    // The sender is handed only the write key and the body, so the address key present in the body
    // tells it the channel.
    const bool sms = body.contains("phone");
    const HttpReply reply = co_await postRaw(key, std::move(body));
    if (reply.status != 200)
        co_return false;
    const std::optional<Json> decoded = reply.json();
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    const Json &result = json::at(json::at(*decoded, "results"), sms ? "sms" : "email");
    // Only the JSON value true counts: the text "true", or no entry for the channel, gives false.
    co_return result.is_object() && json::at(result, "success") == Json(true);
}
} // namespace

QString receiptRecord(ReceiptChannel channel, qint64 orderId)
{
    return (channel == ReceiptChannel::Sms ? QStringLiteral("receipt:sms:") : QStringLiteral("receipt:email:")) + QString::number(orderId);
}

api::Write<bool> receiptWrite(ReceiptChannel channel, qint64 orderId, QString address)
{
    return api::Write<bool>(api::declared::sendReceipt, receiptRecord(channel, orderId),
                            sendReceiptBody(Session::current(), channel, orderId, address), sendReceipt, api::Look(),
                            [](const Json &) { return true; });
}

} // namespace api::pos
