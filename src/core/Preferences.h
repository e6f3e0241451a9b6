#pragma once
// The per-user key-value preferences store. Values keep their type across restarts
// (bool, int, double, text, list of texts); the file is written atomically on every change.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Preferences : public QObject {
    Q_OBJECT
public:
    // The process-wide store, in the per-user application data folder.
    static Preferences &instance();
    // Tests: the process-wide store's folder, set before the store is first used (two test
    // processes of one program would otherwise share one file).
    static void useFolderForTests(const QString &folder);
    // A store on a given file (tests, tools).
    explicit Preferences(const QString &filePath, QObject *parent = nullptr);

    QString filePath() const { return m_path; }

    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    QVariant value(const QString &key) const;  // typed value, or invalid

    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool setValue(const QString &key, const QVariant &typed);  // bool, qint64/int, double, QString, QStringList
    // Several keys at once, with one write of the file: the whole file is rewritten on every
    // change, so caches that keep several keys in step write them together.
    bool setValues(const QVariantMap &typed);

    QStringList keys() const;
    // The keys that start with the prefix, in key order.
    QStringList keysWithPrefix(const QString &prefix) const;
    bool containsKey(const QString &key) const;
    bool remove(const QString &key);
    bool clear();

    // Re-reads the file (another process or a test wrote it).
    void reload();

signals:
    void changed(const QString &key);  // empty key: cleared or reloaded

private:
    bool save();
    QString m_path;
    QVariantMap m_values;
};
