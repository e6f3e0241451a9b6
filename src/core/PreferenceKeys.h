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

namespace prefs::detail {
// The stored value of that type, or nothing when the key is missing or holds another type.
template <typename T>
std::optional<T> read(const QString &key);
template <typename T>
bool write(const QString &key, const T &value);

template <>
inline std::optional<bool> read<bool>(const QString &key) { return Preferences::instance().getBool(key); }
template <>
inline std::optional<qint64> read<qint64>(const QString &key) { return Preferences::instance().getInt(key); }
template <>
inline std::optional<double> read<double>(const QString &key) { return Preferences::instance().getDouble(key); }
template <>
inline std::optional<QString> read<QString>(const QString &key) { return Preferences::instance().getString(key); }
template <>
inline std::optional<QStringList> read<QStringList>(const QString &key)
{
    return Preferences::instance().getStringList(key);
}

template <>
inline bool write<bool>(const QString &key, const bool &v) { return Preferences::instance().setBool(key, v); }
template <>
inline bool write<qint64>(const QString &key, const qint64 &v) { return Preferences::instance().setInt(key, v); }
template <>
inline bool write<double>(const QString &key, const double &v) { return Preferences::instance().setDouble(key, v); }
template <>
inline bool write<QString>(const QString &key, const QString &v) { return Preferences::instance().setString(key, v); }
template <>
inline bool write<QStringList>(const QString &key, const QStringList &v)
{
    return Preferences::instance().setStringList(key, v);
}
} // namespace prefs::detail

template <typename T>
class PreferenceKey {
public:
    constexpr PreferenceKey(const char *key, T fallback) : m_key(key), m_fallback(std::move(fallback)) {}

    QString key() const { return QLatin1String(m_key); }
    T fallback() const { return m_fallback; }
    // The stored value, or nothing when the key is missing (or holds another type).
    std::optional<T> read() const { return prefs::detail::read<T>(key()); }
    // The stored value, or the declared default.
    T get() const { return read().value_or(m_fallback); }
    bool set(const T &value) const { return prefs::detail::write<T>(key(), value); }
    bool isSet() const { return Preferences::instance().containsKey(key()); }
    bool remove() const { return Preferences::instance().remove(key()); }

private:
    const char *m_key;
    T m_fallback;
};

// A family of keys made of a prefix and an id, one value per id: the order kept for each
// restaurant table ("pos_table_order_" + the table id), the tables of each floor. Each member is
// read and written like a single key.
//
//     prefs::posTableOrder.set(tableId, text);
//     const QStringList tables = prefs::posTableOrder.ids();
template <typename T>
class PreferenceFamily {
public:
    constexpr PreferenceFamily(const char *prefix, T fallback) : m_prefix(prefix), m_fallback(std::move(fallback)) {}

    QString prefix() const { return QLatin1String(m_prefix); }
    QString key(const QString &id) const { return prefix() + id; }
    std::optional<T> read(const QString &id) const { return prefs::detail::read<T>(key(id)); }
    T get(const QString &id) const { return read(id).value_or(m_fallback); }
    bool set(const QString &id, const T &value) const { return prefs::detail::write<T>(key(id), value); }
    bool isSet(const QString &id) const { return Preferences::instance().containsKey(key(id)); }
    bool remove(const QString &id) const { return Preferences::instance().remove(key(id)); }
    // The ids that have a value, in key order.
    QStringList ids() const
    {
        QStringList found = Preferences::instance().keysWithPrefix(prefix());
        for (QString &key : found)
            key.remove(0, prefix().size());
        return found;
    }

private:
    const char *m_prefix;
    T m_fallback;
};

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
// Stock counts broken off and offered again, as earlier versions kept them: still opened, and
// removed once the count is kept anew or started again (inventory::SavedCounts keeps counts in
// files of their own).
inline const PreferenceKey<QString> selectiveCountState{"selective_count_state", QString()};
inline const PreferenceKey<QString> fullCountState{"full_count_state", QString()};
} // namespace prefs
