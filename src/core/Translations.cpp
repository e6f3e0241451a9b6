/*
 * Finds display texts by walking a nested JSON object along a dotted key. load() fills that object
 * from a language file through a cache shared by all instances. The translate functions all go
 * through find() and differ in how they treat arguments and values that are not text.
 */
#include "core/Translations.h"
#include "core/PreferenceKeys.h"
#include "core/AppConfig.h"
#include "core/Preferences.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QDebug>

namespace {
// The asset loader's cache: each file is read once per run.
QHash<QString, QByteArray> &fileCache()
{
    static QHash<QString, QByteArray> cache;
    return cache;
}
} // namespace

QString Translations::currentLanguage()
{
    const QString code = prefs::language.read().value_or(QString());
    return code.isEmpty() ? QStringLiteral("en") : code;
}

bool Translations::load(const QString &languageCode)
{
    // Emptied before any check, so that a failed load does not leave the previous language's texts
    // behind; the code changes even when the load fails.
    m_values = Json::object();
    m_code = languageCode;
    // The code comes from the server's user record: it names a file of ours, never a path.
    static const QRegularExpression plainCode(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!plainCode.match(languageCode).hasMatch()) {
        qDebug() << "Error loading translations: not a language code";
        return false;
    }
    const QString path = Assets::path(QStringLiteral("lang/%1.json").arg(languageCode));
    auto &cache = fileCache();
    // Only a file that could be opened is cached, so a missing one is tried again on the next
    // load.
    if (!cache.contains(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "Error loading translations: cannot open" << path;
            return false;
        }
        cache.insert(path, file.readAll());
    }
    auto parsed = json::parse(cache.value(path));
    if (!parsed || !parsed->is_object()) {
        qDebug() << "Error loading translations: not a JSON object:" << path;
        return false;
    }
    m_values = std::move(*parsed);
    return true;
}

const Json *Translations::find(const QString &key) const
{
    const Json *current = &m_values;
    // For "menu.save" this looks up "menu", then "save" inside it; a name that itself contains a
    // dot cannot be reached.
    for (const QString &part : key.split(u'.')) {
        if (!current->is_object())
            return nullptr;
        auto it = current->find(part.toStdString());
        if (it == current->end())
            return nullptr;
        current = &*it;
    }
    return current;
}

QString Translations::translate(const QString &key, const Args &args) const
{
    const Json *found = find(key);
    if (!found || !found->is_string())
        return key;
    QString text = json::qstr(found->get<std::string>());
    // Arguments are applied one after another, so a placeholder inside an inserted value is filled
    // by a later argument of that name.
    for (const auto &[name, value] : args)
        text.replace(u'{' + name + u'}', value);
    return text;
}

QString Translations::translateText(const QString &key) const
{
    const Json *found = find(key);
    return found && found->is_string() ? json::qstr(found->get<std::string>()) : key;
}

QString Translations::translateValue(const QString &key) const
{
    const Json *found = find(key);
    return found ? json::text(*found) : key;
}
