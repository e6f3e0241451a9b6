/*
 * Keeps typed settings in a sorted map in memory and mirrors the whole map to one JSON file.
 * Construction loads the file through reload(), and the getters then answer from memory alone.
 * Changes reach the map first, then the file through save(), and changed() is emitted last, so a
 * listener already reads the new value. A false result means the file was not written; the map
 * keeps the change and the signal still goes out.
 */
#include "core/Preferences.h"
#include "core/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QDebug>
#include <limits>

// File format: one JSON object, key → {"type": "...", "value": ...}. The type tag keeps
// 1 (int) apart from 1.0 (double) and "true" (text) apart from true (bool).

namespace {
QString &folderForTests()
{
    static QString folder;
    return folder;
}
} // namespace

void Preferences::useFolderForTests(const QString &folder) { folderForTests() = folder; }

Preferences &Preferences::instance()
{
    // The folder is read once, on the first call. The store is not deleted, so code that runs
    // while the program shuts down can still reach it.
    static Preferences *store = [] {
        const QString dir = folderForTests().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                                       : folderForTests();
        return new Preferences(dir + QStringLiteral("/preferences.json"));
    }();
    return *store;
}

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent), m_path(filePath)
{
    reload();
}

// Replaces the map instead of merging into it, so a key gone from the file is gone here too. A
// missing file leaves the store empty without a log line.
void Preferences::reload()
{
    m_values.clear();
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const auto doc = json::parse(file.readAll());
        if (doc && doc->is_object()) {
            for (auto it = doc->begin(); it != doc->end(); ++it) {
                const QString key = json::qstr(it.key());
                const Json &entry = it.value();
                // A damaged entry is skipped: value() would throw on a non-object or a non-text type.
                const Json &typeValue = json::at(entry, "type");
                const std::string type = typeValue.is_string() ? typeValue.get<std::string>() : std::string();
                const Json &v = json::at(entry, "value");
                // Tag and JSON kind must agree: an "int" entry holding 1.5 matches no branch and
                // is left out. "double" takes any number, so a value written as 1 still loads as
                // 1.0.
                if (type == "bool" && v.is_boolean())
                    m_values.insert(key, v.get<bool>());
                // An unsigned value beyond the signed range would read back as a wrapped negative.
                else if (type == "int" && v.is_number_integer()
                         && !(v.is_number_unsigned()
                              && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max())))
                    m_values.insert(key, QVariant::fromValue<qint64>(v.get<qint64>()));
                else if (type == "double" && v.is_number())
                    m_values.insert(key, v.get<double>());
                else if (type == "string" && v.is_string())
                    m_values.insert(key, json::qstr(v.get<std::string>()));
                else if (type == "list" && v.is_array()) {
                    QStringList list;
                    for (const auto &item : v)
                        list << json::text(item);
                    m_values.insert(key, list);
                }
            }
        } else {
            qDebug() << "Preferences file unreadable, starting empty:" << m_path;
        }
    }
    emit changed(QString());
}

bool Preferences::save()
{
    Json doc = Json::object();
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        Json entry = Json::object();
        const QVariant &v = it.value();
        // The tags must stay the names reload() tests for. An integer of another type than
        // LongLong would fall to the default case and come back as text, which is why storedForm()
        // converts before anything enters the map.
        switch (v.metaType().id()) {
        case QMetaType::Bool: entry["type"] = "bool"; entry["value"] = v.toBool(); break;
        case QMetaType::LongLong: entry["type"] = "int"; entry["value"] = v.toLongLong(); break;
        case QMetaType::Double: entry["type"] = "double"; entry["value"] = v.toDouble(); break;
        case QMetaType::QStringList: {
            entry["type"] = "list";
            entry["value"] = Json::array();
            for (const QString &s : v.toStringList())
                entry["value"].push_back(s.toStdString());
            break;
        }
        default: entry["type"] = "string"; entry["value"] = v.toString().toStdString(); break;
        }
        doc[it.key().toStdString()] = entry;
    }
    // QSaveFile does not create missing folders, and on a first start this one may not exist.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // The till's tabs and the tables' orders with their customers and payments live here: the
    // user's alone, as the other private files (a file written earlier with wider rights is
    // narrowed on its next write).
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qDebug() << "Error writing preferences:" << file.errorString();
        return false;
    }
    // This fills a temporary file whose rights are already narrowed. QSaveFile remembers a failed
    // write and makes commit() fail, leaving the earlier file in place.
    file.write(json::dump(doc));
    if (!file.commit()) {
        qDebug() << "Error writing preferences:" << file.errorString();
        return false;
    }
    return true;
}

// Like the getters below, compares the exact stored type and converts nothing: the integer 1 is no
// bool and no double. A missing key yields an invalid QVariant, which fails the same test.
std::optional<bool> Preferences::getBool(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::LongLong) return v.toLongLong();
    return std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::Double) return v.toDouble();
    return std::nullopt;
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::QString) return v.toString();
    return std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList();
    return std::nullopt;
}

QVariant Preferences::value(const QString &key) const { return m_values.value(key); }

namespace {
// Whole numbers are kept as 64-bit integers, whatever integer type the caller used.
QVariant storedForm(const QVariant &typed)
{
    const int type = typed.metaType().id();
    if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::ULongLong)
        return QVariant::fromValue<qint64>(typed.toLongLong());
    return typed;
}
} // namespace

bool Preferences::setValue(const QString &key, const QVariant &typed)
{
    m_values.insert(key, storedForm(typed));
    const bool ok = save();
    emit changed(key);
    return ok;
}

bool Preferences::setValues(const QVariantMap &typed)
{
    if (typed.isEmpty())
        return true;
    // All keys enter the map before the first signal, so a listener told of one key already reads
    // the new values of the others.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        m_values.insert(it.key(), storedForm(it.value()));
    const bool ok = save();
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        emit changed(it.key());
    return ok;
}

bool Preferences::setBool(const QString &key, bool value) { return setValue(key, value); }
bool Preferences::setInt(const QString &key, qint64 value) { return setValue(key, QVariant::fromValue<qint64>(value)); }
bool Preferences::setDouble(const QString &key, double value) { return setValue(key, value); }
bool Preferences::setString(const QString &key, const QString &value) { return setValue(key, value); }
bool Preferences::setStringList(const QString &key, const QStringList &value) { return setValue(key, value); }

QStringList Preferences::keys() const { return m_values.keys(); }
bool Preferences::containsKey(const QString &key) const { return m_values.contains(key); }

QStringList Preferences::keysWithPrefix(const QString &prefix) const
{
    QStringList found;
    // The map is sorted, so keys sharing a prefix lie side by side. With "a_1", "a_2" and "b", the
    // prefix "a_" starts at "a_1" and stops at "b". An empty prefix gives all keys.
    for (auto it = m_values.lowerBound(prefix); it != m_values.cend() && it.key().startsWith(prefix); ++it)
        found << it.key();
    return found;
}

bool Preferences::remove(const QString &key)
{
    // A key that is not there counts as removed, without a write or a signal.
    if (!m_values.remove(key))
        return true;
    const bool ok = save();
    emit changed(key);
    return ok;
}

bool Preferences::clear()
{
    m_values.clear();
    const bool ok = save();
    emit changed(QString());
    return ok;
}
