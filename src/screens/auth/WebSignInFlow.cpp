/*
 * Holds the steps of the web sign-in that need no widgets. A client id goes into the browser and
 * polling addresses, and a callback address is searched for its token. The pending mark is a time
 * stamp in the preferences that one callback can use up. A token login reply is first read whole
 * into TokenLoginValues and only then written to the secret store, the preferences and the
 * database, in that order of dependence on checked values.
 */
#include "screens/auth/WebSignInFlow.h"
#include "app/AppRoot.h"
#include "core/AppConfig.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "core/SecretStore.h"
#include "screens/auth/LoginReply.h"

#include <QDateTime>
#include <QDebug>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace websignin {

QString makeClientId()
{
    // Full positive 63-bit range: the id names the sign-in to the API host, so it must not be guessable.
    const quint64 n = QRandomGenerator::system()->generate64() & 0x7fffffffffffffffULL;
    // At 1700000000000 ms with the random number 42 the id is "1700000000000-42".
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + u'-' + QString::number(n);
}

static QUrl withClient(const QString &path, const QString &clientId)
{
    QUrl url = AppConfig::buildApiUrl(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client"), clientId);
    url.setQuery(query);
    return url;
}

QUrl googleAddress(const QString &clientId) { return withClient(QStringLiteral("/auth/google/"), clientId); }
QUrl pollAddress(const QString &clientId) { return withClient(QStringLiteral("/auth/poll"), clientId); }

QString tokenFromAddress(const QUrl &address)
{
    const QString token = QUrlQuery(address).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (!token.isEmpty())
        return token;
    // Reached only when the query has no token. The fragment is then read as an address of its
    // own.
    const QString fragment = address.fragment(QUrl::FullyDecoded);
    if (fragment.isEmpty())
        return token;
    // The leading slash makes the text parse as a path with a query: "x?token=abc" becomes
    // "/x?token=abc" and gives "abc".
    const QUrl relative(fragment.startsWith(u'/') ? fragment : u'/' + fragment, QUrl::TolerantMode);
    if (!relative.isValid())
        return token;
    return QUrlQuery(relative).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
}

QString localeText()
{
    AppRoot *root = AppRoot::instance();
    if (!root)
        return QStringLiteral("en");
    // The host knows the supported locales only: Qt names plain Arabic after Egypt ("ar_EG").
    const QLocale::Language language = root->locale().language();
    // Only the language is compared, so the country is ignored and the first supported name in
    // that language is answered.
    for (const QString &name : AppRoot::supportedLocales)
        if (QLocale(name).language() == language)
            return name;
    // With no supported name in the language, the locale's full name is sent.
    return root->locale().name();
}

void markPending()
{
    Preferences::instance().setInt(QLatin1String(pendingKey), QDateTime::currentMSecsSinceEpoch());
}

void clearPending() { Preferences::instance().remove(QLatin1String(pendingKey)); }

bool takePending()
{
    const auto started = Preferences::instance().getInt(QLatin1String(pendingKey));
    // Cleared before the age is judged, so a mark serves one callback whether or not it is
    // accepted.
    clearPending();
    if (!started)
        return false;
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - *started;
    // With the limit of 120000 ms, an age of 120000 passes and 120001 does not. A negative age, as
    // after the clock was set back, is refused.
    return age >= 0 && age <= pendingLimit.count();
}

namespace {
// A text value, the fallback when it is missing, nothing for any other type.
std::optional<QString> textOr(const Json &value, const QString &fallback)
{
    if (value.is_null())
        return fallback;
    if (value.is_string())
        return json::qstr(value.get<std::string>());
    // Nothing here means a wrong type, which the caller must tell apart from an empty fallback.
    return std::nullopt;
}

// As textOr, but a number is taken in its text form (ids).
std::optional<QString> idOr(const Json &value, const QString &fallback)
{
    // An id sent as the number 42 becomes the text "42".
    if (value.is_number())
        return json::text(value);
    return textOr(value, fallback);
}
} // namespace

std::optional<TokenLoginValues> readTokenLogin(const Json &reply, const QString &sentToken)
{
    if (!reply.is_object())
        return std::nullopt;
    const Json &user = json::at(reply, "user");
    TokenLoginValues v;

    // A reply without a token keeps the one that was sent.
    const auto token = textOr(json::at(reply, "token"), sentToken);
    const Json &name = json::at(reply, "username");
    // The user's email stands in only when "username" is missing; a username of the wrong type is
    // not replaced by it and fails the reading.
    const auto username = name.is_null() ? textOr(json::at(user, "email"), QString()) : textOr(name, QString());
    const Json &expiry = json::at(reply, "expiry");
    // "expiry" is preferred, and "token_refresh" is read only when it is missing.
    const auto refresh = textOr(expiry.is_null() ? json::at(reply, "token_refresh") : expiry, QString());
    const auto orgid = idOr(json::at(reply, "orgid"), QString());
    const auto userid = idOr(json::at(user, "id"), QString());
    const Json &password = json::at(reply, "password");
    // One value of the wrong type rejects the whole reply, so no partly filled record reaches the
    // store.
    if (!token || !username || !refresh || !orgid || !userid || !(password.is_null() || password.is_string()))
        return std::nullopt;

    v.token = *token;
    v.username = *username;
    v.tokenRefresh = *refresh;
    v.orgid = *orgid;
    v.userid = *userid;
    if (password.is_string())
        v.password = json::qstr(password.get<std::string>());
    return v;
}

QCoro::Task<QString> storeTokenLogin(Json reply, QString sentToken, bool fromCallback)
{
    const QString notSaved = QStringLiteral("Could not save the sign-in");
    const auto values = readTokenLogin(reply, sentToken);
    if (!values) {
        qDebug() << "Web sign-in: the token login reply has values of the wrong type";
        co_return notSaved;
    }
    Preferences &prefs = Preferences::instance();
    try {
        SecretStore &secrets = SecretStore::instance();
        co_await secrets.write(QStringLiteral("token"), values->token);
        // ok gathers the results of the preference writes: after the first failure the later ones
        // are skipped and the function answers notSaved.
        bool ok = prefs.setString(QStringLiteral("username"), values->username);
        if (values->password)
            co_await secrets.write(QStringLiteral("password"), *values->password);
        co_await secrets.write(QStringLiteral("token_refresh"), values->tokenRefresh);
        ok = ok && prefs.setString(QStringLiteral("orgid"), values->orgid);
        ok = ok && prefs.setString(QStringLiteral("userid"), values->userid);
        if (fromCallback) {
            ok = ok && prefs.setBool(QStringLiteral("email_confirmed"), true);
            ok = ok && prefs.setString(QStringLiteral("social_provider"), QStringLiteral("google"));
        }
        if (!ok) {
            qDebug() << "Web sign-in: the preferences could not be written";
            co_return notSaved;
        }
        User user;
        user.token = values->token;
        user.username = values->username;
        user.orgid = values->orgid;
        user.expiry = values->tokenRefresh;
        // The session record comes last, so it is written only after the secrets and preferences
        // went through.
        co_await DatabaseHelper::instance().saveUser(user);
    } catch (const std::exception &e) {
        qDebug() << "Web sign-in: the session could not be stored:" << e.what();
        // No texts are passed in, so they are loaded here, on the failure path only.
        Translations texts;
        texts.loadCurrent();
        co_return LoginReply::notStoredText(texts, e);
    }
    co_return QString();
}

} // namespace websignin
