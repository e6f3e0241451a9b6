#pragma once
// The road every area client takes: the session keys of the signed-in user, the request routine,
// and one reading of the reply. A page never builds a session body or reads a reply itself.
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiError.h"
#include "core/Http.h"
#include "core/Json.h"
#include "core/WriteKey.h"

namespace api {

class ListRecords;

// The session keys most endpoints carry, read once per request from the preferences.
struct Session {
    std::string orgId;   // the preference "org_id", "" when missing
    std::string userId;  // the preference "userid", "" when missing
    static Session current();
};

// How an endpoint's reply is read. The checks run in one order for every endpoint:
// 1. (decodeFirst) a body that is not JSON fails as NotJson, whatever the status;
// 2. a status other than 200 fails as Refused with the reply's "message" text, or `refused`;
// 3. a 200 body that is not JSON fails as NotJson;
// 4. (objectRequired) a body that is not an object fails as WrongShape with `wrongShape`.
// Endpoints differ only in these settings, never in the order.
struct ReplyRules {
    QString refused;                 // the text for a refusal without a "message"
    bool decodeFirst = true;         // the body is decoded before the status is looked at
    bool objectRequired = false;
    QString notJson = QStringLiteral("The reply is not JSON");
    QString wrongShape = unexpectedReplyText();
};

// The rules of an endpoint that differs from the defaults only in its refusal's text.
inline ReplyRules refusedAs(QString text)
{
    ReplyRules rules;
    rules.refused = std::move(text);
    return rules;
}

// Reads a reply by the rules: the decoded body of a 200 reply, or ApiError.
Json readReply(const HttpReply &reply, const ReplyRules &rules);

// The reply's "message" when it is text, else the fallback (none, an empty one, or a number or a
// map in its place).
QString messageOr(const Json &reply, const QString &fallback);
// The host's refusal: in its own words when its reply has a "message", else the endpoint's text.
ApiError refusalOf(const Json &reply, const QString &fallback);

// How often a request may reach the host. Writes are sent once: Qt would resend a POST whose
// connection dropped, and the host would book it twice; a write whose connection drops after it
// went out fails as NoAnswer. A write goes out only through the overloads below that take the
// write routine's key; every other request says it is a read, repeatable, and keeps Qt's resend.
enum class Attempts { Repeatable };
inline constexpr Attempts Repeatable = Attempts::Repeatable;

// POSTs the body to the API path through RequestHelper::makeRequest and reads the reply by the
// rules. Transport failures become ApiError too (Network, TimedOut, TooLarge, NoSession, NoAnswer);
// a reply too large fails as TooLarge with a text that names its size and the limit.
QCoro::Task<Json> post(QString path, Json body, ReplyRules rules, Attempts read);

// The same for callers that read the raw reply themselves (a status with its own meaning):
// only transport failures are mapped.
QCoro::Task<HttpReply> postRaw(QString path, Json body, Attempts read);

// Time limits of a request, for areas whose pages wait longer or shorter than the routine's 45 s,
// and the size its reply may have (0: Http::defaultMaximumBytes).
struct Limits {
    std::chrono::milliseconds connect{45000};
    std::chrono::milliseconds overall{45000};
    qint64 maximumBytes = 0;
};
// postRaw with the session's headers and the given limits.
QCoro::Task<HttpReply> postRaw(QString path, Json body, Limits limits, Attempts read);

// A read of a list with the session's headers and the given times, through Http::readList (the
// road of every list read): repeatable, its reply may be as large as a business's list grows
// (Http::listMaximumBytes), and its body, when large, is decoded on a thread of its own so that
// the window keeps painting meanwhile; the reply's json() hands it over.
QCoro::Task<HttpReply> readList(QString path, Json body, Limits times = Limits{});
// The same with the reply's lists read record by record as it is decoded (HttpRequest::eachEntry):
// each list's reader has had every entry of it by the time the reply is handed back.
QCoro::Task<HttpReply> readList(QString path, Json body, Limits times, json::EachEntries lists);
// readList with the records of the reply's lists read as the reply is decoded (see ListRecords in
// api/ObjectList.h), one or several: take them from the reply once it is read. In a coroutine,
// several are a vector made before the co_await: GCC 12 cannot keep a braced list's array in a
// coroutine's frame ("array used as initializer").
QCoro::Task<HttpReply> readList(QString path, Json body, Limits times, const ListRecords &records);
QCoro::Task<HttpReply> readList(QString path, Json body, Limits times, const std::vector<ListRecords> &records);
// readList with the reply read by the rules, as post reads it.
QCoro::Task<Json> readList(QString path, Json body, ReplyRules rules, Limits times = Limits{});

// Writes: sent once, by the write routine (api/Writes.h), the only holder of a WriteKey.
QCoro::Task<Json> post(WriteKey key, QString path, Json body, ReplyRules rules);
QCoro::Task<HttpReply> postRaw(WriteKey key, QString path, Json body);
QCoro::Task<HttpReply> postRaw(WriteKey key, QString path, Json body, Limits limits);
QCoro::Task<HttpReply> postRaw(WriteKey key, QString path, QByteArray body);

// Turns any failure of a request into ApiError (already an ApiError: unchanged).
[[noreturn]] void rethrowAsApiError(std::exception_ptr failure);

} // namespace api
