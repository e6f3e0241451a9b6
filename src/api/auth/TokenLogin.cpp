/*
 * Exchanges a one-use token for the host's sign-in reply, and polls an address for the step before
 * it. The exchange is a write: tokenLoginWrite sets its record and secrecy, and sendToken builds
 * the request when the routine sends it. The poll is a plain read outside that routine. Both
 * return the HTTP reply without judging its status.
 */
#include "api/auth/TokenLogin.h"
#include "api/ApiCall.h"
#include "api/WriteCatalog.h"
#include "core/AppConfig.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace api::auth {

namespace {
QCoro::Task<HttpReply> sendToken(WriteKey key, Json body, QByteArray language, bool asQuery, std::chrono::milliseconds connectTimeout)
{
    const QString token = json::str(body, "token");
    HttpRequest request;
    request.url = AppConfig::buildApiUrl(QStringLiteral("/auth/token_login/"));
    request.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
    request.headers << qMakePair(QByteArray("language"), language);
    request.connectTimeout = connectTimeout;
    if (asQuery) {
        request.method = "GET";
        QUrlQuery query;
        // Encoded before it enters the query because QUrlQuery leaves a "+" as it is, which many
        // hosts read as a blank: "a+b" goes out as "a%2Bb".
        query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
        request.url.setQuery(query);
        // A kept connection that drops would have the network resend a GET: a fresh one never does.
        request.headers << qMakePair(QByteArray("Connection"), QByteArray("close"));
    } else {
        request.body = json::dump(body);
    }
    // The exception is carried out of the handler, so that rethrowAsApiError is the one way a
    // failed send leaves this coroutine.
    std::exception_ptr failure;
    try {
        co_return co_await Http::send(key, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsApiError(failure);
}
} // namespace

// The record ends in ":query" for the GET form, so the POST and its fallback for the same token
// are two separate writes. The 16 hex digits kept of the digest are 64 bits.
api::Write<HttpReply> tokenLoginWrite(QString token, QByteArray language, bool asQuery, std::chrono::milliseconds connectTimeout)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    // Kept under a digest of the token, never the token itself.
    const QString record = QStringLiteral("token:")
        + QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16))
        + (asQuery ? QStringLiteral(":query") : QString());
    // The token is a secret: kept in memory only with the unresolved exchange.
    api::Look look;
    look.content.leave({"token"}, outcome::reason::secret);
    look.needsSecrets = true;
    return api::Write<HttpReply>(
        api::declared::tokenLogin, record, std::move(body),
        [language, asQuery, connectTimeout](WriteKey key, Json sent) { return sendToken(key, std::move(sent), language, asQuery, connectTimeout); },
        std::move(look), [](const Json &) { return HttpReply(); });
}

QCoro::Task<std::optional<HttpReply>> pollSignIn(QUrl address, std::chrono::milliseconds connectTimeout)
{
    HttpRequest request;
    request.method = "GET";
    request.url = std::move(address);
    request.headers << qMakePair(QByteArray("Accept"), QByteArray("application/json"));
    request.connectTimeout = connectTimeout;
    try {
        co_return co_await Http::send(std::move(request));
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace api::auth
