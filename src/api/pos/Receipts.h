#pragma once
// A booked sale's receipt sent by the host as a text message or an e-mail: "/pointofsale/printer"
// with {"action": "printer", "type": "send_receipt", "org_id", "order_id", and "phone" or
// "email"}. Sent once: a second copy would reach the customer twice.
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"

namespace api::pos {

enum class ReceiptChannel { Sms, Email };

// The address goes as typed; "order_id" is the order's id, 0 when the sale has none.
Json sendReceiptBody(const Session &session, ReceiptChannel channel, qint64 orderId, const QString &address);

// The receipt sent, as a write: true when the host answered 200 with "results" holding, under
// "sms" or "email", a map whose "success" is true; false for any other answer. No read shows
// whether a receipt went: without an answer it stays unknown, kept with the order and the channel
// ("receipt:sms:812"), and only the cashier's word sends it again.
api::Write<bool> receiptWrite(ReceiptChannel channel, qint64 orderId, QString address);
// The record a receipt's unknown outcome is kept under.
QString receiptRecord(ReceiptChannel channel, qint64 orderId);

} // namespace api::pos
