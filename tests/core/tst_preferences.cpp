/*
 * Checks the file behind the preferences by letting one Preferences object write it and a second
 * one on the same path read it, so the compared values come from disk and not from memory. Where
 * damaged or extreme content is needed, the test writes the JSON text itself and then opens a
 * store on it. Each test has its own temporary folder, removed at the end of the test, so no file
 * is shared between them.
 */
#include "testkit/TestRegistry.h"
#include "core/Preferences.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class PreferencesTest : public QObject {
    Q_OBJECT
private slots:
    void valuesKeepTheirTypeAcrossRestarts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        {
            // The block ends the first store's life before the second one opens the same path, as
            // a restart would.
            Preferences p(path);
            p.setBool(QStringLiteral("isDarkMode"), true);
            // The value is above 2147483647, so a store that narrowed it to 32 bits would return
            // another number.
            p.setInt(QStringLiteral("primaryColor"), 4280391411LL);
            // A whole number on purpose: written to JSON without its type, 2.0 could come back as
            // the integer 2.
            p.setDouble(QStringLiteral("ratio"), 2.0);
            p.setString(QStringLiteral("flag_text"), QStringLiteral("true"));
            p.setString(QStringLiteral("number_text"), QStringLiteral("17"));
            // The second entry is empty and must still count, which is why the size read back is
            // 2.
            p.setStringList(QStringLiteral("quick_actions"), {QStringLiteral("{\"a\":1}"), QString()});
        }
        Preferences again(path);
        QCOMPARE(again.getBool(QStringLiteral("isDarkMode")), std::optional<bool>(true));
        QCOMPARE(again.getInt(QStringLiteral("primaryColor")), std::optional<qint64>(4280391411LL));
        QCOMPARE(again.getDouble(QStringLiteral("ratio")), std::optional<double>(2.0));
        QVERIFY(!again.getInt(QStringLiteral("ratio")));  // a real stays a real
        QVERIFY(!again.getBool(QStringLiteral("flag_text")));  // text stays text
        QCOMPARE(again.getString(QStringLiteral("number_text")), std::optional<QString>(QStringLiteral("17")));
        QCOMPARE(again.getStringList(QStringLiteral("quick_actions"))->size(), 2);
        // Six setters ran, so six keys: the type stored with a value must not show up as a key of
        // its own.
        QCOMPARE(again.keys().size(), 6);
    }

    // The till's tabs and the tables' orders live in the file: the user's alone, also when an
    // older file of wider rights is written again.
    void fileIsTheOwnersAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // ExeOwner is listed with the others because the owner should get read and write and
        // nothing more. The mask is needed since permissions() also reports flags for the current
        // user, which would spoil a direct comparison.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeOwner;
        {
            Preferences p(path);
            QVERIFY(p.setString(QStringLiteral("pos_table_order_7"), QStringLiteral("{}")));
        }
        QCOMPARE(QFile::permissions(path) & (ownerOnly | others), ownerOnly);
        // This widens the file to mode 0644. The next write has to bring it back to 0600, so
        // rights set only when the file is first created would not be enough.
        QVERIFY(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        Preferences again(path);
        QVERIFY(again.setString(QStringLiteral("pos_table_order_8"), QStringLiteral("{}")));
        QCOMPARE(QFile::permissions(path) & (ownerOnly | others), ownerOnly);
    }

    // Keys kept in step are written together: one write of the file, a change reported per key.
    void severalKeysInOneWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        {
            Preferences p(path);
            // The spy has to be connected before setValues(), or the signals would already be gone
            // when they are counted.
            QSignalSpy changed(&p, &Preferences::changed);
            QVERIFY(p.setValues({{QStringLiteral("cache"), QStringLiteral("[]")}, {QStringLiteral("next"), 7}}));
            // Two keys in one call still give two signals, so a listener that watches a single key
            // does not miss its change.
            QCOMPARE(changed.count(), 2);
        }
        Preferences again(path);
        QCOMPARE(again.getString(QStringLiteral("cache")), std::optional<QString>(QStringLiteral("[]")));
        QCOMPARE(again.getInt(QStringLiteral("next")), std::optional<qint64>(7));
    }

    void removeClearAndCorruptFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        Preferences p(path);
        p.setString(QStringLiteral("a"), QStringLiteral("1"));
        p.setString(QStringLiteral("b"), QStringLiteral("2"));
        p.remove(QStringLiteral("a"));
        QVERIFY(!p.containsKey(QStringLiteral("a")));
        QVERIFY(p.containsKey(QStringLiteral("b")));
        p.clear();
        // A fresh store reads the path while p is still alive, so clear() must have reached the
        // file without waiting for p to be destroyed.
        QVERIFY(Preferences(path).keys().isEmpty());

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html>not json");
        file.close();
        Preferences broken(path);  // starts empty instead of failing
        QVERIFY(broken.keys().isEmpty());
        QVERIFY(broken.setBool(QStringLiteral("x"), false));
        // The stored value is false, and the comparison with an optional keeps it apart from a
        // missing key, which would be an empty optional.
        QCOMPARE(Preferences(path).getBool(QStringLiteral("x")), std::optional<bool>(false));

        // Damaged entries are skipped; the sound ones still load.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Entry a is a bare number, b has a number where the type name belongs, and c is an array.
        // Only d is an object with a type name and a matching value.
        file.write("{\"a\": 5, \"b\": {\"type\": 7, \"value\": 1}, \"c\": [1],"
                   " \"d\": {\"type\": \"string\", \"value\": \"kept\"}}");
        file.close();
        Preferences damaged(path);
        QCOMPARE(damaged.keys(), QStringList{QStringLiteral("d")});
        QCOMPARE(damaged.getString(QStringLiteral("d")), std::optional<QString>(QStringLiteral("kept")));
    }

    void integerBeyondTheSignedRangeIsSkipped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The value of big is 2^63, one more than a qint64 can hold; a plain cast would wrap it to
        // a negative number. The values of top and low are the exact ends of the range and must
        // load unchanged.
        file.write("{\"big\": {\"type\": \"int\", \"value\": 9223372036854775808},"
                   " \"top\": {\"type\": \"int\", \"value\": 9223372036854775807},"
                   " \"low\": {\"type\": \"int\", \"value\": -9223372036854775808}}");
        file.close();
        Preferences p(path);
        QVERIFY(!p.containsKey(QStringLiteral("big")));
        QCOMPARE(p.getInt(QStringLiteral("top")), std::optional<qint64>(9223372036854775807LL));
        // The minimum comes from numeric_limits because C++ reads -9223372036854775808 as a minus
        // sign before a literal that is itself out of range.
        QCOMPARE(p.getInt(QStringLiteral("low")), std::optional<qint64>(std::numeric_limits<qint64>::min()));
    }
};
TARVEL_TEST(PreferencesTest)

#include "tst_preferences.moc"
