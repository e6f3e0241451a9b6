/*
 * Sends requests to API paths and brings their replies and failures down to decoded JSON or an
 * ApiError. The public overloads are thin: reads and writes of a Json body without limits go
 * through sendRequest, while lists, requests with limits and ready-made bytes go through
 * sendWithSession, which fills in an HttpRequest itself. Both helpers hand what they catch to
 * rethrowAsApiError. Overloads that take ReplyRules then pass the reply to readReply; the others
 * return it raw.
 */
#include "api/ApiCall.h"
#include "api/ObjectList.h"
#include "core/PreferenceKeys.h"
#include "core/AppConfig.h"
#include "core/AppError.h"

namespace api {

namespace {
// The texts the request routine and the session store fail with.
const QString kTimedOut = QStringLiteral("Request timed out");
const QString kConnectTimedOut = QStringLiteral("Connection timed out");
const QString kNoUser = QStringLiteral("User not found");
} // namespace

Session Session::current() { return Session{prefs::orgId.get().toStdString(), prefs::userId.get().toStdString()}; }

QString messageOr(const Json &reply, const QString &fallback)
{
    const QString message = json::messageText(reply);
    return message.isEmpty() ? fallback : message;
}

ApiError refusalOf(const Json &reply, const QString &fallback)
{
    // Asked with an empty fallback, so an empty result means the reply gave no text; that decides
    // whether the error is marked as the host's own words.
    const QString words = messageOr(reply, QString());
    return words.isEmpty() ? ApiError(Failure::Refused, fallback) : ApiError::hostRefusal(words);
}

Json readReply(const HttpReply &reply, const ReplyRules &rules)
{
    // Not const: the decoded body is handed on, not copied (a list's body can be tens of MB).
    std::optional<Json> decoded;
    try {
        decoded = reply.json();
    } catch (const AppError &e) {
        // Decoding runs ahead of the checks below, so such a body fails as WrongShape even when
        // the status is not 200 or decodeFirst is off.
        throw ApiError(Failure::WrongShape, e.message());  // a figure past the range of amounts
    }
    if (rules.decodeFirst && !decoded)
        throw ApiError(Failure::NotJson, rules.notJson);
    // With decodeFirst off, a 404 whose body is an HTML page gets here undecoded: a null Json
    // takes its place and the refusal shows rules.refused. With it on, the same page has already
    // failed as NotJson.
    if (reply.status != 200)
        throw refusalOf(decoded ? *decoded : Json(), rules.refused);
    if (!decoded)
        throw ApiError(Failure::NotJson, rules.notJson);
    if (rules.objectRequired && !decoded->is_object())
        throw ApiError(Failure::WrongShape, rules.wrongShape);
    // The value inside the optional is not moved by a plain return; without std::move the whole
    // body would be copied.
    return std::move(*decoded);
}

// The pointer must not be null. Handlers are tried from the top, so the specific types have to
// stay above the general ones. Something not derived from std::exception passes through unchanged.
void rethrowAsApiError(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &) {
        throw;
    } catch (const TooLargeError &e) {
        throw ApiError(Failure::TooLarge, e.message());
    } catch (const AppError &e) {
        const QString m = e.message();
        // The kind hangs on the exact text: if the wording changes where it is thrown but not in
        // the constants above, a time-out ends up as Refused.
        if (m == kTimedOut || m == kConnectTimedOut)
            throw ApiError(Failure::TimedOut, m);
        if (m == kNoUser)
            throw ApiError(Failure::NoSession, m);
        throw ApiError(Failure::Refused, m);
    } catch (const NoAnswerError &e) {
        // Kept apart from Network so that isTransport() is false for it: the write may have been
        // booked.
        throw ApiError(Failure::NoAnswer, e.message());
    } catch (const PlatformError &e) {
        throw ApiError(Failure::Network, e.message());
    } catch (const std::exception &e) {
        throw ApiError(Failure::Network, QString::fromUtf8(e.what()));
    }
}

namespace {
// A read without a key; a write with the write routine's.
QCoro::Task<HttpReply> sendRequest(std::optional<WriteKey> key, QString path, Json body)
{
    // The exception is carried out of the handler and mapped below. rethrowAsApiError does not
    // return, so the coroutine needs no co_return at its end.
    std::exception_ptr failure;
    try {
        const QUrl url = AppConfig::buildApiUrl(path);
        if (key)
            co_return co_await RequestHelper::makeRequest(*key, url, std::move(body));
        // Awaited inside the try: handing the task on unawaited would let its failure escape the
        // handler.
        co_return co_await RequestHelper::makeRequest(url, std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsApiError(failure);
}

// Parameters are taken by value because the coroutine's frame must own them across its
// suspensions. `list` is looked at before `key`, so a list read would ignore a key; no caller here
// passes both.
QCoro::Task<HttpReply> sendWithSession(std::optional<WriteKey> key, QString path, QByteArray body, Limits limits, bool list = false,
                                       json::EachEntries lists = {})
{
    std::exception_ptr failure;
    try {
        HttpRequest request;
        request.url = AppConfig::buildApiUrl(path);
        request.headers = co_await RequestHelper::sessionHeaders();
        request.body = std::move(body);
        request.connectTimeout = limits.connect;
        request.overallTimeout = limits.overall;
        request.maximumBytes = limits.maximumBytes;
        request.eachEntry = std::move(lists);
        if (list)
            co_return co_await Http::readList(std::move(request));
        if (key)
            co_return co_await Http::send(*key, std::move(request));
        co_return co_await Http::send(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsApiError(failure);
}
} // namespace

QCoro::Task<HttpReply> postRaw(QString path, Json body, Attempts)
{
    // Attempts only selects the overload and is not passed on; the missing key is what makes this
    // a read.
    return sendRequest(std::nullopt, std::move(path), std::move(body));
}

QCoro::Task<HttpReply> postRaw(QString path, Json body, Limits limits, Attempts)
{
    return sendWithSession(std::nullopt, std::move(path), json::dump(body), limits);
}

QCoro::Task<HttpReply> readList(QString path, Json body, Limits times)
{
    return sendWithSession(std::nullopt, std::move(path), json::dump(body), times, true);
}

QCoro::Task<HttpReply> readList(QString path, Json body, Limits times, json::EachEntries lists)
{
    return sendWithSession(std::nullopt, std::move(path), json::dump(body), times, true, std::move(lists));
}

QCoro::Task<HttpReply> readList(QString path, Json body, Limits times, const ListRecords &records)
{
    // Not a coroutine: entries() runs before the task is returned and its reader shares the
    // records' state, so `records` itself need not outlive this call.
    return readList(std::move(path), std::move(body), times, records.entries());
}

QCoro::Task<HttpReply> readList(QString path, Json body, Limits times, const std::vector<ListRecords> &records)
{
    json::EachEntries lists;
    for (const ListRecords &list : records)
        lists.push_back(list.entries());
    return readList(std::move(path), std::move(body), times, std::move(lists));
}

QCoro::Task<Json> readList(QString path, Json body, ReplyRules rules, Limits times)
{
    const HttpReply reply = co_await readList(std::move(path), std::move(body), times);
    co_return readReply(reply, rules);
}

QCoro::Task<Json> post(QString path, Json body, ReplyRules rules, Attempts)
{
    const HttpReply reply = co_await sendRequest(std::nullopt, std::move(path), std::move(body));
    co_return readReply(reply, rules);
}

QCoro::Task<Json> post(WriteKey key, QString path, Json body, ReplyRules rules)
{
    const HttpReply reply = co_await sendRequest(key, std::move(path), std::move(body));
    // A refusal is the host's whatever its body: a 4xx page that is not JSON is not an unreadable answer.
    if (reply.status >= 400 && reply.status < 500)
        rules.decodeFirst = false;
    // A 502 with an HTML page keeps the caller's decodeFirst, and by default fails as NotJson.
    co_return readReply(reply, rules);
}

QCoro::Task<HttpReply> postRaw(WriteKey key, QString path, Json body)
{
    return sendRequest(key, std::move(path), std::move(body));
}

QCoro::Task<HttpReply> postRaw(WriteKey key, QString path, Json body, Limits limits)
{
    return sendWithSession(key, std::move(path), json::dump(body), limits);
}

QCoro::Task<HttpReply> postRaw(WriteKey key, QString path, QByteArray body)
{
    return sendWithSession(key, std::move(path), std::move(body), Limits{});
}

} // namespace api
