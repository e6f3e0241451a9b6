#include "testkit/TestRegistry.h"
#include "core/Money.h"
#include "core/Preferences.h"

#include <QTest>
#include <limits>

class MoneyTest : public QObject {
    Q_OBJECT
private slots:
    void rounding_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("grouped");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Exact halves go away from zero; printf would give 0.12 and 1.12 here.
        QTest::newRow("exact half") << 0.125 << "0.13" << "0.13";
        QTest::newRow("exact half 1.125") << 1.125 << "1.13" << "1.13";
        QTest::newRow("negative half") << -0.125 << "-0.13" << "-0.13";
        // The doubles nearest to these lie just below the half.
        QTest::newRow("2.675 below half") << 2.675 << "2.67" << "2.67";
        QTest::newRow("1.005 below half") << 1.005 << "1.00" << "1.00";
        QTest::newRow("-2.675 below half") << -2.675 << "-2.67" << "-2.67";
        // ... and these just above it.
        QTest::newRow("0.005 above half") << 0.005 << "0.01" << "0.01";
        QTest::newRow("carry into thousands") << 999.995 << "1000.00" << "1,000.00";
        QTest::newRow("zero") << 0.0 << "0.00" << "0.00";
        QTest::newRow("negative zero") << -0.0 << "0.00" << "0.00";
        QTest::newRow("tiny negative has no sign") << -0.004 << "0.00" << "0.00";
        QTest::newRow("smallest double") << std::numeric_limits<double>::denorm_min() << "0.00" << "0.00";
        QTest::newRow("grouping") << 1234567.891 << "1234567.89" << "1,234,567.89";
        QTest::newRow("negative grouping") << -1234.5 << "-1234.50" << "-1,234.50";
        QTest::newRow("three digits") << 100.0 << "100.00" << "100.00";
        QTest::newRow("huge") << 1e20 << "100000000000000000000.00" << "100,000,000,000,000,000,000.00";
        QTest::newRow("nan") << nan << "0.00" << "0.00";
        QTest::newRow("inf") << inf << "0.00" << "0.00";
        QTest::newRow("-inf") << -inf << "0.00" << "0.00";
    }
    void rounding()
    {
        QFETCH(double, amount);
        QFETCH(QString, fixed);
        QFETCH(QString, grouped);
        QCOMPARE(money::fixed2(amount), fixed);
        QCOMPARE(money::grouped(amount), grouped);
        QCOMPARE(money::formatRand(amount), QStringLiteral("R ") + fixed);
        QCOMPARE(money::round2(amount), fixed.toDouble());
    }

    void otherDecimalCounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal, exact half up") << 12.25 << 1 << "12.3";
        QTest::newRow("one decimal, below half") << 12.345 << 1 << "12.3";
        QTest::newRow("one decimal, whole") << 7.0 << 1 << "7.0";
        QTest::newRow("one decimal, negative half") << -0.25 << 1 << "-0.3";
        QTest::newRow("rounds to zero without a sign") << -0.04 << 1 << "0.0";
        QTest::newRow("carry") << 99.96 << 1 << "100.0";
        QTest::newRow("no decimals") << 2.5 << 0 << "3";
    }
    void otherDecimalCounts()
    {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(money::fixed(amount, decimals), text);
    }

    void hugeValueKeepsEveryDigit()
    {
        const QString text = money::fixed2(1e300);
        QCOMPARE(text.size(), 301 + 3);
        QVERIFY(text.startsWith(QStringLiteral("1000000000000000052504760255204420248704468581")));
        QVERIFY(text.endsWith(QStringLiteral(".00")));
    }

    void currencyPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix") << "R {0.00}" << 1234.5 << "R 1,234.50";
        QTest::newRow("suffix") << "{0.00} €" << 1234.5 << "1,234.50 €";
        QTest::newRow("bare") << "{0.00}" << -1234.5 << "-1,234.50";
        QTest::newRow("no currency keeps blank") << " {0.00}" << 5.0 << " 5.00";
        QTest::newRow("every placeholder") << "{0.00} / {0.00}" << 1.0 << "1.00 / 1.00";
        QTest::newRow("empty pattern") << "" << 1234.5 << "1,234.50";
        QTest::newRow("label without placeholder") << "USD" << 2.0 << "USD 2.00";
        QTest::newRow("label with trailing blank") << "R " << 2.0 << "R 2.00";
        QTest::newRow("nan") << "EUR{0.00}" << std::numeric_limits<double>::quiet_NaN() << "EUR0.00";
    }
    void currencyPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(money::formatCurrency(amount, pattern), expected);
    }

    void organisationPatternFromPreferences()
    {
        auto &prefs = Preferences::instance();
        prefs.remove(QStringLiteral("currencyfomart"));
        QCOMPARE(money::formatCurrency(1234.5), QStringLiteral("1,234.50"));
        prefs.setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        QCOMPARE(money::formatCurrency(1234.5), QStringLiteral("R 1,234.50"));
        // Values as pages get them from the server: none is a bare zero, text is read leniently.
        QCOMPARE(money::formatCurrency(Json(nullptr)), QStringLiteral("0.00"));
        QCOMPARE(money::formatCurrency(Json("12.5")), QStringLiteral("R 12.50"));
        QCOMPARE(money::formatCurrency(Json(7)), QStringLiteral("R 7.00"));
        QCOMPARE(money::formatCurrency(Json("abc")), QStringLiteral("R 0.00"));
        prefs.remove(QStringLiteral("currencyfomart"));
    }
};
TARVEL_TEST(MoneyTest)
#include "tst_money.moc"
