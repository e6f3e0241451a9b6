#include "api/auth/Accounts.h"
#include "api/ApiCall.h"
#include "api/WriteCatalog.h"
#include "core/AppConfig.h"

namespace api::auth {

namespace {
const QString kSignIn = QStringLiteral("/accounts/login/");

HttpRequest accountRequest(const QString &path, const Json &body, const QString &language, std::chrono::milliseconds connectTimeout)
{
    Headers headers;
    headers << qMakePair(QByteArray("language"), language.toUtf8());
    HttpRequest request = Http::jsonPost(AppConfig::buildApiUrl(path), body, headers);
    request.connectTimeout = connectTimeout;
    return request;
}

// The connection limits the sign-up page gave its write, for the send and the look alike.
struct SignUpLimits {
    QString language;
    std::chrono::milliseconds connectTimeout{0};
};

QCoro::Task<SignUpReply> sendSignUp(WriteKey key, Json body, SignUpLimits limits)
{
    // Sent once: a second copy would be refused as "already registered" while the first made it.
    HttpRequest request = accountRequest(QStringLiteral("/accounts/newaccount/"), body, limits.language, limits.connectTimeout);
    SignUpReply answer;
    std::exception_ptr failure;
    try {
        answer.reply = co_await Http::send(key, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // A connection that dropped once it was sent is the routine's to look into.
    if (failure)
        rethrowAsApiError(failure);
    // A refusal in the host's own words ("error", or "message") is its word that no account was
    // made: told as such, and the next press looks first, for it may have made one before it
    // refused. A refusal without words is answered for the page to name.
    if (answer.reply.status != 200)
        if (const std::optional<Json> body = answer.reply.json(); body && body->is_object())
            for (const char *key : {"error", "message"})
                if (const Json &words = json::at(*body, key); words.is_string() && !json::qstr(words.get<std::string>()).trimmed().isEmpty())
                    throw ApiError::hostRefusal(json::qstr(words.get<std::string>()));
    co_return answer;
}

QCoro::Task<bool> signsIn(Json sent, SignUpLimits limits)
{
    Json body = signInBody(json::str(sent, "email"), json::str(sent, "password"));
    const HttpReply reply = co_await signIn(std::move(body), limits.language, limits.connectTimeout);
    // A reply that is not the host's own (a proxy's page) tells nothing, nor does a host that
    // failed to answer (a 5xx): only a refusal of the address and password says it was not made.
    if (!reply.json())
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    if (reply.status >= 500)
        throw ApiError(Failure::Refused, QStringLiteral("The host could not sign in"));
    co_return reply.status == 200;
}
} // namespace

namespace {
QCoro::Task<HttpReply> sendReset(WriteKey key, Json body, QString language, std::chrono::milliseconds connectTimeout)
{
    std::exception_ptr failure;
    try {
        co_return co_await Http::send(key, accountRequest(kSignIn, body, language, connectTimeout));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsApiError(failure);
}
} // namespace

api::Write<HttpReply> passwordResetWrite(Json body, QString language, std::chrono::milliseconds connectTimeout)
{
    const QString record = QStringLiteral("reset:") + json::str(body, "email").trimmed().toCaseFolded();
    return api::Write<HttpReply>(
        api::declared::resetPassword, record, std::move(body),
        [language, connectTimeout](WriteKey key, Json sent) { return sendReset(key, std::move(sent), language, connectTimeout); },
        api::Look(), [](const Json &) { return HttpReply(); });
}

Json signInBody(const QString &email, const QString &password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    return body;
}

QCoro::Task<HttpReply> signIn(Json body, QString language, std::chrono::milliseconds connectTimeout)
{
    // A read: signing in changes nothing on the host, and may go out again.
    co_return co_await Http::send(accountRequest(kSignIn, body, language, connectTimeout));
}

api::Write<SignUpReply> signUpWrite(Json body, QString language, std::chrono::milliseconds connectTimeout)
{
    const SignUpLimits limits{std::move(language), connectTimeout};
    api::Look look;
    look.done = [limits](Json sent) { return signsIn(std::move(sent), limits); };
    // It is looked for by signing in with the password sent, which is kept in memory only: after
    // a restart the user types it again first.
    look.content.leave({"password", "password2"}, outcome::reason::secret);
    look.needsSecrets = true;
    const QString record = QStringLiteral("signup:") + json::str(body, "email").trimmed().toCaseFolded();
    return api::Write<SignUpReply>(
        api::declared::signUp, record, std::move(body), [limits](WriteKey key, Json sent) { return sendSignUp(key, std::move(sent), limits); },
        std::move(look), [](const Json &) { return SignUpReply{HttpReply{}, true}; });
}

} // namespace api::auth
