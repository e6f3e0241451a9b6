#pragma once
// Typed preference keys. Each key is declared once, with its type and its default, next to the
// code that owns it (the session's keys below); callers read and write through it instead of
// spelling the key and guessing its type at every use.
//
//     const QString language = prefs::language.get();      // "en" when missing
//     prefs::isDarkMode.set(true);
#include <QString>
#include <QStringList>
#include <optional>
#include "core/Preferences.h"

template <typename T>
class PreferenceKey {
public:
    constexpr PreferenceKey(const char *key, T fallback) : m_key(key), m_fallback(std::move(fallback)) {}

    QString key() const { return QLatin1String(m_key); }
    T fallback() const { return m_fallback; }
    // The stored value, or nothing when the key is missing (or holds another type).
    std::optional<T> read() const;
    // The stored value, or the declared default.
    T get() const { return read().value_or(m_fallback); }
    bool set(const T &value) const;
    bool isSet() const { return Preferences::instance().containsKey(key()); }
    bool remove() const { return Preferences::instance().remove(key()); }

private:
    const char *m_key;
    T m_fallback;
};

template <>
inline std::optional<bool> PreferenceKey<bool>::read() const { return Preferences::instance().getBool(key()); }
template <>
inline std::optional<qint64> PreferenceKey<qint64>::read() const { return Preferences::instance().getInt(key()); }
template <>
inline std::optional<double> PreferenceKey<double>::read() const { return Preferences::instance().getDouble(key()); }
template <>
inline std::optional<QString> PreferenceKey<QString>::read() const { return Preferences::instance().getString(key()); }
template <>
inline std::optional<QStringList> PreferenceKey<QStringList>::read() const
{
    return Preferences::instance().getStringList(key());
}

template <>
inline bool PreferenceKey<bool>::set(const bool &v) const { return Preferences::instance().setBool(key(), v); }
template <>
inline bool PreferenceKey<qint64>::set(const qint64 &v) const { return Preferences::instance().setInt(key(), v); }
template <>
inline bool PreferenceKey<double>::set(const double &v) const { return Preferences::instance().setDouble(key(), v); }
template <>
inline bool PreferenceKey<QString>::set(const QString &v) const { return Preferences::instance().setString(key(), v); }
template <>
inline bool PreferenceKey<QStringList>::set(const QStringList &v) const
{
    return Preferences::instance().setStringList(key(), v);
}

// The keys of the session and of the application's appearance, shared by many pages.
namespace prefs {
inline const PreferenceKey<QString> language{"language", QStringLiteral("en")};
inline const PreferenceKey<bool> isDarkMode{"isDarkMode", false};
inline const PreferenceKey<qint64> primaryColor{"primaryColor", 0xFF2196F3};
inline const PreferenceKey<QString> orgId{"org_id", QString()};
inline const PreferenceKey<QString> userId{"userid", QString()};
inline const PreferenceKey<QString> username{"username", QString()};
// The signed-in user's e-mail address, written at sign-in.
inline const PreferenceKey<QString> email{"email", QString()};
inline const PreferenceKey<QString> firstName{"first_name", QString()};
inline const PreferenceKey<QString> lastName{"last_name", QString()};
inline const PreferenceKey<QString> phone{"phone", QString()};
inline const PreferenceKey<bool> emailConfirmed{"email_confirmed", false};
inline const PreferenceKey<bool> emailReminderDismissed{"email_reminder_dismissed", false};
inline const PreferenceKey<QString> socialProvider{"social_provider", QString()};
inline const PreferenceKey<bool> useBiometrics{"usebiometrics", false};
// The organisation's display formats, written by the session refresh.
inline const PreferenceKey<QString> dateFormat{"dateformat", QStringLiteral("MMM d, yyyy")};
inline const PreferenceKey<QString> currencyFormat{"currencyfomart", QStringLiteral("{0.00}")};
// Signatures the shared invoice message ends with; read only, nothing in the program writes them.
inline const PreferenceKey<QString> smsSignature{"sms_signature", QString()};
inline const PreferenceKey<QString> emailSignature{"email_signature", QString()};
// Stock counts broken off and offered again: JSON objects of the count in progress.
inline const PreferenceKey<QString> selectiveCountState{"selective_count_state", QString()};
inline const PreferenceKey<QString> fullCountState{"full_count_state", QString()};
} // namespace prefs
