// Typed keys: the declared default when missing, and a stored value of another type never
// passes as this key's type.
#include "testkit/TestRegistry.h"
#include "core/PreferenceKeys.h"
#include "core/pos/PosPreferences.h"

#include <QTest>

class PreferenceKeysTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. The store is one object for the whole process,
    // so a value left by one test would otherwise be read as set in the next and hide the default.
    void init() { Preferences::instance().clear(); }

    void defaultsWhenMissing()
    {
        QCOMPARE(prefs::language.get(), QStringLiteral("en"));
        QCOMPARE(prefs::language.read(), std::nullopt);
        QCOMPARE(prefs::dateFormat.get(), QStringLiteral("MMM d, yyyy"));
        QCOMPARE(prefs::currencyFormat.get(), QStringLiteral("{0.00}"));
        QCOMPARE(prefs::isDarkMode.get(), false);
        // The literal is 4280391411, which is above the largest signed 32-bit int and is therefore
        // unsigned. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(prefs::primaryColor.get(), qint64(0xFF2196F3));
        QVERIFY(!prefs::orgId.isSet());
    }

    void storedValuesKeepTheirKey()
    {
        QVERIFY(prefs::language.set(QStringLiteral("fr")));
        QVERIFY(prefs::isDarkMode.set(true));
        // Reading by the plain name shows that a typed key adds nothing to the name it is stored
        // under.
        QCOMPARE(Preferences::instance().getString(QStringLiteral("language")), QStringLiteral("fr"));
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("isDarkMode")), true);
        QCOMPARE(prefs::language.get(), QStringLiteral("fr"));
        QVERIFY(prefs::language.remove());
        QCOMPARE(prefs::language.get(), QStringLiteral("en"));
    }

    void anotherTypeReadsAsMissing()
    {
        Preferences::instance().setString(QStringLiteral("isDarkMode"), QStringLiteral("true"));
        // read() tells a missing value from a default; get() alone would answer false for a stored
        // false as well.
        QCOMPARE(prefs::isDarkMode.read(), std::nullopt);
        QCOMPARE(prefs::isDarkMode.get(), false);
    }

    // One value per id under a shared prefix; keys that only look alike are not members.
    void familiesOfKeys()
    {
        QVERIFY(prefs::posTableOrder.set(QStringLiteral("5"), QStringLiteral("{}")));
        QVERIFY(prefs::posTableOrder.set(QStringLiteral("12"), QStringLiteral("[]")));
        // This name has an "s" where the family has its last underscore, so ids() must not report
        // it.
        Preferences::instance().setString(QStringLiteral("pos_table_orders"), QStringLiteral("x"));
        prefs::posTablesCache.set(QStringLiteral("5"), QStringLiteral("t"));
        QCOMPARE(Preferences::instance().getString(QStringLiteral("pos_table_order_5")), QStringLiteral("{}"));
        // The ids are expected in text order, "12" before "5", although 5 was stored first and is
        // the smaller number.
        QCOMPARE(prefs::posTableOrder.ids(), (QStringList{"12", "5"}));
        QCOMPARE(prefs::posTableOrder.get(QStringLiteral("12")), QStringLiteral("[]"));
        QCOMPARE(prefs::posTableOrder.read(QStringLiteral("7")), std::nullopt);
        QVERIFY(prefs::posTableOrder.remove(QStringLiteral("5")));
        QCOMPARE(prefs::posTableOrder.ids(), QStringList{"12"});
    }
};
TARVEL_TEST(PreferenceKeysTest)

#include "tst_preference_keys.moc"
