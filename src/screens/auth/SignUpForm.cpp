/*
 * Checks the sign-up fields, builds the request body and turns a sign-in reply into stored
 * preferences and a session record. The checks return translation keys, not texts, so they need no
 * loaded language. The phone check judges the composed number, calling code included.
 */
#include "screens/auth/SignUpForm.h"
#include "core/AppError.h"
#include "core/Preferences.h"
#include "screens/auth/LoginReply.h"
#include "screens/auth/LoginValidation.h"

#include <QRegularExpression>

namespace signup {

namespace {
bool matchesWhole(const QString &text, const char *pattern)
{
    // Anchored on the whole text: a trailing newline must not slip past "$".
    const QRegularExpression re(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    return re.match(text).hasMatch();
}
} // namespace

QString emailError(const QString &email) { return LoginValidation::email(email); }

QString phoneError(const QString &callingCode, const QString &typed)
{
    // Tested on the typed text because the composed number is never empty: it holds at least the
    // "+".
    if (typed.isEmpty())
        return QStringLiteral("login.phone.required");
    // Code "27" with nine typed digits gives "+" and 11 digits, which passes; eight give 10 and
    // fail. Spaces or dashes in the typed text fail too.
    if (!matchesWhole(composePhone(callingCode, typed), R"(\+[0-9]{1,3}[0-9]{10})"))
        return QStringLiteral("login.phone.invalid");
    return {};
}

QString passwordError(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("login.password.required");
    // The same message as the sign-in form's shorter minimum: its text names no number. Both
    // forms count length the same way, in UTF-16 units.
    if (password.size() < 6)
        return QStringLiteral("login.password.invalid");
    return {};
}

QString confirmationError(const QString &confirmation, const QString &password)
{
    // Comes first so that an empty confirmation is reported as missing, not as a mismatch.
    if (confirmation.isEmpty())
        return QStringLiteral("login.password2.required");
    if (confirmation != password)
        return QStringLiteral("login.password2.mismatch");
    return {};
}

QString composePhone(const QString &callingCode, const QString &typed) { return u'+' + callingCode + typed; }

Json newAccountBody(const QString &email, const QString &password, const QString &password2, const QString &phone)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["password2"] = password2.toStdString();
    body["phone"] = phone.toStdString();
    return body;
}


bool writeUserPreferences(const Json &reply)
{
    Preferences &prefs = Preferences::instance();
    const Json &user = json::at(reply, "user");
    // Preference name first, key in the reply's "user" second; "username" is filled from the
    // e-mail.
    const std::pair<const char *, const char *> fields[] = {
        {"userid", "id"}, {"username", "email"}, {"last_name", "last_name"},
        {"first_name", "first_name"}, {"email", "email"}, {"phone", "phone"},
    };
    // Values written before a failure stay written, and the language is then not reached.
    for (const auto &[preference, key] : fields)
        if (!prefs.setString(QLatin1String(preference), json::textOrEmpty(json::at(user, key))))
            return false;
    const QString language = json::textOrEmpty(json::at(user, "userlanguage"));
    return prefs.setString(QStringLiteral("language"), language.isEmpty() ? QStringLiteral("en") : language);
}

std::optional<User> sessionRecord(const Json &reply, const QString &email)
{
    // Only AppError becomes an empty result; an exception of another type still reaches the
    // caller.
    try {
        return LoginReply::sessionRecord(reply, email);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

} // namespace signup
