/*
 * Builds the request bodies for signing in and resetting a password, and turns a sign-in reply
 * into preference writes and a session record. The preferences are only collected here, not
 * written, so the caller decides when to apply them and must look at the complete flag before
 * going on. Saving the session is the one step that waits on storage; its failures come back as
 * text for the page, not as exceptions.
 */
#include "screens/auth/LoginReply.h"
#include "api/auth/Accounts.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/SecretStore.h"

#include <QDebug>

Json LoginReply::signInBody(const QString &email, const QString &password) { return api::auth::signInBody(email, password); }

Json LoginReply::resetBody(const QString &email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["reset_password"] = true;
    return body;
}

namespace {
QString notStoredKey(const std::exception &failure)
{
    switch (sessionNotStored(failure)) {
    case SessionNotStored::KeyringLocked: return QStringLiteral("login.error.keyring_locked");
    case SessionNotStored::Keyring: return QStringLiteral("login.error.keyring");
    case SessionNotStored::StoreDamaged: return QStringLiteral("login.error.store_damaged");
    case SessionNotStored::Store: break;
    }
    // Reached for a plain store failure and for a value without a case of its own, so a reason
    // always has a text key.
    return QStringLiteral("login.error.store");
}
} // namespace

QString LoginReply::notStoredText(const Translations &texts, const std::exception &failure)
{
    // The failure's own text is passed as the "error" argument, for translations that have a place
    // for it.
    return texts.translate(notStoredKey(failure), {{QStringLiteral("error"), errorText(failure)}});
}

// Both parameters are taken by value because a coroutine keeps copies of them in its frame;
// references could dangle once the caller goes on while the save is suspended.
QCoro::Task<QString> LoginReply::keepSession(User session, Translations texts)
{
    try {
        co_await DatabaseHelper::instance().saveUser(std::move(session));
    } catch (const std::exception &e) {
        qDebug().noquote() << "Could not store the session:" << errorText(e);
        co_return notStoredText(texts, e);
    }
    co_return QString();
}

QString LoginReply::replyText(const Json &reply, const char *key)
{
    return json::str(reply, key);
}

QStringList LoginReply::quickActionTexts(const Json &actions)
{
    if (actions.is_null())
        return {};
    if (!actions.is_array())
        throw AppError(QStringLiteral("quick_actions is not a list"));
    QStringList texts;
    for (const Json &item : actions) {
        if (item.is_string()) {
            const QByteArray raw = QByteArray::fromStdString(item.get<std::string>());
            // A string may itself hold JSON. The string "42" parses and is written out again as
            // 42, while "hello" does not parse and is kept as it is.
            const auto decoded = json::parse(raw);
            texts << (decoded ? QString::fromUtf8(json::dump(*decoded)) : QString::fromUtf8(raw));
        } else {
            texts << QString::fromUtf8(json::dump(item));
        }
    }
    return texts;
}

namespace {
// The user's notification switches and the preferences they are kept in, with their defaults.
struct NotificationSwitch {
    const char *replyKey;
    const char *preference;
    bool fallback;
};
constexpr NotificationSwitch kNotificationSwitches[] = {
    {"enableInAppNotifications", "enable_in_app_notifications", true},
    {"enablePushNotifications", "enable_push_notifications", true},
    {"enableEmailNotifications", "enable_email_notifications", false},
    {"enableMessageNotifications", "enable_message_notifications", true},
    {"enableSystemNotifications", "enable_system_notifications", true},
    {"enableSoundNotifications", "enable_sound_notifications", true},
    {"enableVibration", "enable_vibration", true},
};

// A member, or the fallback member when the first is missing or null.
const Json &eitherOf(const Json &object, const char *first, const char *second)
{
    // Null counts as missing, so {"settings": null, "preferences": {}} gives the preferences
    // object. A first member of a wrong type is still returned, and the caller has to test it.
    const Json &value = json::at(object, first);
    return value.is_null() ? json::at(object, second) : value;
}
} // namespace

LoginPreferences LoginReply::preferences(const Json &reply)
{
    LoginPreferences out;
    auto put = [&out](const char *key, QVariant value) {
        out.writes.push_back({QString::fromLatin1(key), std::move(value)});
    };
    // Ends the conversion early but keeps what has been collected, so the order of the put() calls
    // decides which preferences survive a bad value.
    auto stop = [&out] {
        out.complete = false;
        return out;
    };

    if (!reply.is_object())
        return stop();
    const Json &user = json::at(reply, "user");
    if (!user.is_null() && !user.is_object())
        return stop();

    put("userid", json::str(user, "id"));
    put("username", json::str(user, "email"));
    put("last_name", json::str(user, "last_name"));
    put("first_name", json::str(user, "first_name"));
    put("email", json::str(user, "email"));
    put("phone", json::str(user, "phone"));

    const Json &confirmed = json::at(reply, "email_confirmed");
    // A text such as "true" is not accepted as a boolean: it stops here with the six writes above
    // kept and complete false. A missing or null value passes and is written as false.
    if (!confirmed.is_null() && !confirmed.is_boolean())
        return stop();
    put("email_confirmed", confirmed.is_boolean() && confirmed.get<bool>());
    put("social_provider", json::str(reply, "social_provider"));

    const QString language = json::str(user, "userlanguage");
    // Without a language "en" is written, and the quick actions are not read at all, so a
    // malformed list stops the conversion only when a language is given.
    put("language", language.isEmpty() ? QStringLiteral("en") : language);
    if (!language.isEmpty()) {
        QStringList actions;
        try {
            actions = quickActionTexts(json::at(user, "quick_actions"));
        } catch (const AppError &) {
            return stop();
        }
        put("quick_actions", actions);
    }

    const Json &settings = eitherOf(user, "settings", "preferences");
    // Missing settings are no failure: the result is returned with complete still true.
    if (!settings.is_object())
        return out;
    // An absent key queues no write, which differs from a key with a value that is not a boolean:
    // that one writes false.
    if (settings.contains("isDarkMode")) {
        const Json &dark = settings["isDarkMode"];
        put("isDarkMode", dark.is_boolean() && dark.get<bool>());
    }
    if (settings.contains("primaryColor")) {
        // A colour that is not a whole number is skipped without stopping. The value is kept as
        // qint64 because one such as 4294967295 exceeds a 32-bit int.
        if (const auto colour = json::parseWholeNumber(json::text(settings["primaryColor"])))
            put("primaryColor", QVariant::fromValue<qint64>(*colour));
    }
    const Json &notifications = eitherOf(settings, "notifications", "notification_settings");
    if (notifications.is_object()) {
        for (const auto &s : kNotificationSwitches) {
            const Json &value = json::at(notifications, s.replyKey);
            // A missing switch takes its default, but a wrong type stops the loop. If the third
            // switch is a text, the writes for the first two remain.
            if (!value.is_null() && !value.is_boolean())
                return stop();
            put(s.preference, value.is_null() ? s.fallback : value.get<bool>());
        }
    }
    return out;
}

User LoginReply::sessionRecord(const Json &reply, const QString &username)
{
    Json record = Json::object();
    record["token"] = json::at(reply, "token");
    // The user name comes from the caller, not from the reply, while the reply's token_refresh is
    // what the record keeps as its expiry.
    record["username"] = username.toStdString();
    record["orgid"] = "";
    record["expiry"] = json::at(reply, "token_refresh");
    return User::map(record);
}
