// Typed keys: the declared default when missing, and a stored value of another type never
// passes as this key's type.
#include "testkit/TestRegistry.h"
#include "core/PreferenceKeys.h"

#include <QTest>

class PreferenceKeysTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Preferences::instance().clear(); }

    void defaultsWhenMissing()
    {
        QCOMPARE(prefs::language.get(), QStringLiteral("en"));
        QCOMPARE(prefs::language.read(), std::nullopt);
        QCOMPARE(prefs::dateFormat.get(), QStringLiteral("MMM d, yyyy"));
        QCOMPARE(prefs::currencyFormat.get(), QStringLiteral("{0.00}"));
        QCOMPARE(prefs::isDarkMode.get(), false);
        QCOMPARE(prefs::primaryColor.get(), qint64(0xFF2196F3));
        QVERIFY(!prefs::orgId.isSet());
    }

    void storedValuesKeepTheirKey()
    {
        QVERIFY(prefs::language.set(QStringLiteral("fr")));
        QVERIFY(prefs::isDarkMode.set(true));
        QCOMPARE(Preferences::instance().getString(QStringLiteral("language")), QStringLiteral("fr"));
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("isDarkMode")), true);
        QCOMPARE(prefs::language.get(), QStringLiteral("fr"));
        QVERIFY(prefs::language.remove());
        QCOMPARE(prefs::language.get(), QStringLiteral("en"));
    }

    void anotherTypeReadsAsMissing()
    {
        Preferences::instance().setString(QStringLiteral("isDarkMode"), QStringLiteral("true"));
        QCOMPARE(prefs::isDarkMode.read(), std::nullopt);
        QCOMPARE(prefs::isDarkMode.get(), false);
    }
};
TARVEL_TEST(PreferenceKeysTest)

#include "tst_preference_keys.moc"
