/*
 * Asks the API host for the signed-in user's account and copies the answer into the preferences.
 * loadUserData() reads the stored user, posts the body from linkBody(), checks the reply and hands
 * its user and organisation parts to the two save functions. A 403 goes through endSession()
 * instead, which removes the stored user, clears the preferences and reports the end through
 * SessionEvents. The request body is itself built partly from preferences, so a refresh sends what
 * an earlier one saved.
 */
#include "core/StandardOrg.h"
#include "core/SessionEnd.h"
#include "core/PreferenceKeys.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Http.h"
#include "core/Id.h"
#include "core/SessionEvents.h"

#include <QDebug>

std::optional<QString> convertStrftimeToDatePattern(const std::optional<QString> &format)
{
    if (!format)
        return std::nullopt;
    static const std::pair<const char *, const char *> kReplacements[] = {
        {"%d", "d"}, {"%B", "MMMM"}, {"%b", "MMM"}, {"%Y", "yyyy"}, {"%y", "yy"}, {"%m", "MM"},
        {"%H", "HH"}, {"%I", "hh"}, {"%M", "mm"}, {"%S", "ss"}, {"%p", "a"},
    };
    QString pattern = *format;
    // Each pair is replaced throughout the text, so "%d/%m/%Y" becomes "d/MM/yyyy". A directive
    // missing from the table stays as it is.
    for (const auto &[from, to] : kReplacements)
        pattern.replace(QLatin1String(from), QLatin1String(to));
    return pattern;
}

StandardOrg::StandardOrg(QObject *origin) : m_origin(origin) {}

// The username comes from the given record and fills "email" as well; the other fields come from
// the preferences.
Json StandardOrg::linkBody(const User &user)
{
    Json body = Json::object();
    body["id"] = prefs::userId.get().toStdString();
    body["username"] = user.username.toStdString();
    body["last_name"] = prefs::lastName.get().toStdString();
    body["email"] = user.username.toStdString();
    body["phone"] = prefs::phone.get().toStdString();
    body["first_name"] = prefs::firstName.get().toStdString();
    body["org_id"] = prefs::orgId.get().toStdString();
    return body;
}

// Differs from linkBody() in taking a bare username and leaving out "phone".
Json StandardOrg::identityBody(const QString &username)
{
    Json body = Json::object();
    body["id"] = prefs::userId.get().toStdString();
    body["username"] = username.toStdString();
    body["last_name"] = prefs::lastName.get().toStdString();
    body["email"] = username.toStdString();
    body["first_name"] = prefs::firstName.get().toStdString();
    body["org_id"] = prefs::orgId.get().toStdString();
    return body;
}

// Saves field by field and throws at the first unusable one, so what was stored before it stays: a
// text in "email_confirmed" stops the function after org_id and both names are written, and the
// social provider keeps its old value.
void StandardOrg::_saveUserPreferences(const Json &user)
{
    if (!user.is_object())
        throw AppError(QStringLiteral("user is not a map"));
    // The id goes back with every request: a map or a list in its place is refused, never kept
    // as its text.
    const Json &orgId = json::at(user, "org_id");
    // Null is let through; only a value that is present but yields no id is refused.
    if (!orgId.is_null() && Id::fromJson(orgId).isNull())
        throw AppError(QStringLiteral("org_id is not an id"));
    prefs::orgId.set(Id::fromJson(orgId).text());
    prefs::firstName.set(json::str(user, "first_name"));
    prefs::lastName.set(json::str(user, "last_name"));
    const Json &confirmed = json::at(user, "email_confirmed");
    if (!confirmed.is_null() && !confirmed.is_boolean())
        throw AppError(QStringLiteral("email_confirmed is not a boolean"));
    // Null counts as not confirmed.
    prefs::emailConfirmed.set(confirmed.is_boolean() && confirmed.get<bool>());
    prefs::socialProvider.set(json::str(user, "social_provider"));
}

// A null organisation throws before anything is written, so the formats saved earlier stay in
// place.
void StandardOrg::_saveUserDefaults(const Json &organisation)
{
    if (!organisation.is_object())
        throw AppError(QStringLiteral("organisation is not a map"));
    const Json &dateFormat = json::at(organisation, "date_format");
    if (!dateFormat.is_null() && !dateFormat.is_string())
        throw AppError(QStringLiteral("date_format is not text"));
    const auto pattern = convertStrftimeToDatePattern(
        dateFormat.is_string() ? std::optional<QString>(json::qstr(dateFormat.get<std::string>())) : std::nullopt);
    // An organisation without a date format puts the preference back to its fallback, so that the
    // format of an earlier reply does not linger.
    prefs::dateFormat.set(pattern.value_or(prefs::dateFormat.fallback()));
    const Json &currencyFormat = json::at(organisation, "currency_format");
    // Without a "currency_format" one is made from the currency: "EUR" gives "EUR {0.00}".
    prefs::currencyFormat.set(currencyFormat.is_null() ? json::str(organisation, "currency") + QStringLiteral(" {0.00}")
                                         : json::text(currencyFormat));
}

QCoro::Task<std::optional<Json>> StandardOrg::loadUserData()
{
    m_failure.clear();
    // Stands outside the try blocks, so an exception from the lookup reaches the caller instead of
    // becoming the failure() text. The user is kept in a member because the 403 branch needs its
    // username later.
    _currentUser = co_await DatabaseHelper::instance().fetchUserbyid();

    HttpRequest request;
    try {
        request = Http::jsonPost(AppConfig::buildApiUrl(QStringLiteral("/users/link/")), linkBody(_currentUser));
        request.headers << qMakePair(QByteArray("language"),
                                     prefs::language.get().toUtf8());
        request.headers << qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + _currentUser.token.toUtf8());
        request.connectTimeout = std::chrono::seconds(45);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error in loadUserData:" << e.what();
        m_failure = errorText(e);
        co_return std::nullopt;
    }

    try {
        const HttpReply reply = co_await Http::send(request);
        const auto decoded = reply.json();
        // Checked before the status, because the 403 and error branches take their message from
        // the body too.
        if (!decoded)
            throw AppError(QStringLiteral("The reply is not JSON"));
        if (reply.status == 200) {
            if (!decoded->is_object())
                throw AppError(QStringLiteral("The reply is not a map"));
            // A reply without its user, or with a user or an organisation that is no record, is
            // not "none": the account could not be read, and nothing may be made of it (defaults
            // shown as the account's, an invitation to create a company). Without an
            // organisation the user has none yet.
            if (!json::at(*decoded, "user").is_object())
                throw AppError(QStringLiteral("The account could not be read"));
            if (const Json &organisation = json::at(*decoded, "organisation"); !organisation.is_null() && !organisation.is_object())
                throw AppError(QStringLiteral("The account could not be read"));
            // The two saves are caught separately: a bad field in one part is logged, and neither
            // stops the other save nor withholds the reply from the caller.
            try {
                _saveUserPreferences(json::at(*decoded, "user"));
            } catch (const std::exception &e) {
                qDebug().noquote() << "Error saving user preferences:" << e.what();
            }
            try {
                _saveUserDefaults(json::at(*decoded, "organisation"));
            } catch (const std::exception &e) {
                qDebug().noquote() << "Error saving user defaults:" << e.what();
            }
            co_return decoded;
        }
        if (reply.status == 403) {
            const QString message = json::messageText(*decoded);
            emit SessionEvents::instance().expired(m_origin.data(),
                                                   message.isEmpty() ? QStringLiteral("Session Expired. Please log in again.")
                                                                     : message);
            // m_failure stays empty on this path unless ending the session throws, which the catch
            // below turns into a failure text.
            co_await _handleUnauthorized();
            co_return std::nullopt;
        }
        // Any other status becomes a failure text; a 500 without a message of its own ends in
        // "(status 500)".
        const QString message = json::messageText(*decoded);
        m_failure = message.isEmpty() ? QStringLiteral("The server could not load the account (status %1)").arg(reply.status)
                                      : message;
        co_return std::nullopt;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading user data:" << errorText(e);
        m_failure = errorText(e);
        co_return std::nullopt;
    }
}

QCoro::Task<void> StandardOrg::_handleUnauthorized()
{
    co_await endSession(m_origin, _currentUser.username);
}

// The parameters are taken by value because the coroutine suspends while it still needs them:
// references could dangle, and the QPointer turns null if the page is destroyed meanwhile.
QCoro::Task<void> StandardOrg::endSession(QPointer<QObject> origin, QString username)
{
    co_await DatabaseHelper::instance().deleteUser(username);
    sessionend::clearPreferences();
    // A page that is still open but covered by another one counts too: the session is gone
    // either way, and leaving the user on signed-in pages would only fail later.
    emit SessionEvents::instance().ended(origin.data());
}

QCoro::Task<std::optional<Json>> StandardOrg::refreshedOrganisation(QPointer<QObject> origin)
{
    std::optional<Json> reply;
    try {
        // The temporary StandardOrg lives until the awaited call finishes, since both belong to
        // one full expression. Its failure() text goes with it, and a 403 still ends the session
        // from here.
        reply = co_await StandardOrg(origin).loadUserData();
    } catch (const std::exception &) {
        // Without it the lists still load; only their messages lose the organisation's templates.
    }
    if (!reply)
        co_return std::nullopt;
    const Json &organisation = json::at(*reply, "organisation");
    if (!organisation.is_object())
        co_return std::nullopt;
    co_return organisation;
}
