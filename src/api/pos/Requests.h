#pragma once
// The one request form of the point of sale: a JSON body with "action" (the resource), "type"
// (the operation, on resources that offer several), "org_id" and the operation's own keys,
// posted to the resource's path under "/pointofsale".
//
//     Json body = api::pos::envelope(api::Session::current(), "order", "create");
//     body["session_id"] = 12;
//     const Json reply = co_await api::pos::post(std::move(body), rules);
//
// A read says so: `co_await api::pos::read(listBody, rules)`.
//
// The routine decides how often a request may reach the host from its action and type: the
// operations that only read are repeatable; every other one (an order, a session, a payment, a
// refund, a cash-up, stock, the configuration) is sent once, and a write whose connection drops
// fails as NoAnswer rather than risk being booked twice.
#include <QString>
#include <string_view>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/ObjectList.h"

namespace api::pos {

// {"action", "type" (left out when empty), "org_id"}: the session's organisation as text.
Json envelope(const Session &session, std::string_view action, std::string_view type = {});

// "/pointofsale/" + the action; the host answers "payment", "loyalty" and "voucher" requests at
// "/pointofsale" itself.
QString pathFor(const Json &body);

// The operations that only read: "load", "report", "dashboard", and the types "get", "list",
// "check_level", "get_acquirer_templates" and "get_acquirers".
bool isRead(const Json &body);

// Reads: the body (one that isRead) goes to its path through the list-read routine, repeatable,
// with the reply read by the rules. The till's lists (a session's orders, the catalogue) grow
// with the business.
// `limits`: a read that keeps someone waiting may have shorter ones than the routine's.
QCoro::Task<Json> read(Json body, ReplyRules rules, Limits limits = Limits{});
// A read of a list page's records, read as the reply is decoded: take them from the reply once
// it is read (`records.take`, `records.takeAll`).
QCoro::Task<Json> read(Json body, ReplyRules rules, Limits limits, ListRecords records);
// A read whose reply the caller reads itself (a status with its own meaning); only transport
// failures are mapped.
QCoro::Task<HttpReply> readRaw(Json body);
// Writes, sent once by the write routine.
QCoro::Task<HttpReply> postRaw(WriteKey key, Json body);
QCoro::Task<Json> post(WriteKey key, Json body, ReplyRules rules);

} // namespace api::pos
