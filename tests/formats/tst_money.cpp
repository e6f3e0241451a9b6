/*
 * Checks how amounts are rounded, printed, read, added up and shared out, then how decimals and
 * ids read from JSON. Most checks are table-driven: a slot ending in _data fills named rows, and
 * its partner runs once per row. The tables keep two routes into cents apart: a double is rounded
 * on its binary value, while JSON and text are rounded on their decimal digits, so 2.675 gives
 * 2.67 by the first and 2.68 by the second. Once in cents, amounts are integers, and the later
 * tables pin where those may round, refuse or stop at a bound. The preferences are state shared
 * beyond one slot, so the slot that sets a pattern also removes it.
 */
#include "testkit/TestRegistry.h"
#include "testkit/JsonText.h"
#include "core/Id.h"
#include "core/Money.h"
#include "core/Preferences.h"

#include <QTest>
#include <limits>

// Qt Test finds the cases through the meta-object, so a new case has to be a private slot. A _data
// slot is matched to its partner by name alone; renaming one without the other leaves the partner
// without its rows.
class MoneyTest : public QObject {
    Q_OBJECT
private slots:
    void rounding_data()
    {
        // Column names and types have to match the QFETCH lines in rounding(), and each row
        // streams its values in this order. The string literals go into QString columns because Qt
        // Test stores a streamed const char* as a QString.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("grouped");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Exact halves go away from zero; printf would give 0.12 and 1.12 here.
        QTest::newRow("exact half") << 0.125 << "0.13" << "0.13";
        // 1.125 is exact in binary, so this is a true tie at 112.5 cents and goes to 113.
        QTest::newRow("exact half 1.125") << 1.125 << "1.13" << "1.13";
        // Ties are symmetric about zero: -12.5 cents goes to -13. Rounding by adding a half and
        // flooring would give -0.12.
        QTest::newRow("negative half") << -0.125 << "-0.13" << "-0.13";
        // The doubles nearest to these lie just below the half.
        QTest::newRow("2.675 below half") << 2.675 << "2.67" << "2.67";
        // Scaling a double by 100 before rounding is not a substitute for looking at its exact
        // value. It happens to work here, but 2.675 * 100 comes out as exactly 267.5 in double
        // arithmetic and would then round up to 2.68.
        QTest::newRow("1.005 below half") << 1.005 << "1.00" << "1.00";
        QTest::newRow("-2.675 below half") << -2.675 << "-2.67" << "-2.67";
        // ... and these just above it.
        QTest::newRow("0.005 above half") << 0.005 << "0.01" << "0.01";
        // The carry adds a digit, so separators have to be placed after rounding: 999.995 has
        // three whole digits going in and four coming out.
        QTest::newRow("carry into thousands") << 999.995 << "1000.00" << "1,000.00";
        QTest::newRow("zero") << 0.0 << "0.00" << "0.00";
        // The sign has to come from the rounded result, not from the input's sign bit, which is
        // set here and in the next row. Otherwise -0.4 cents would print as "-0.00".
        QTest::newRow("negative zero") << -0.0 << "0.00" << "0.00";
        QTest::newRow("tiny negative has no sign") << -0.004 << "0.00" << "0.00";
        QTest::newRow("smallest double") << std::numeric_limits<double>::denorm_min() << "0.00" << "0.00";
        QTest::newRow("grouping") << 1234567.891 << "1234567.89" << "1,234,567.89";
        QTest::newRow("negative grouping") << -1234.5 << "-1234.50" << "-1,234.50";
        // The largest group that takes no separator; one placed after every three digits without
        // looking for a further digit would give ",100.00".
        QTest::newRow("three digits") << 100.0 << "100.00" << "100.00";
        // 1e20 does not fit a 64-bit integer, and in cents it is a hundred times larger still, so
        // the formatters for doubles cannot go through qint64 cents.
        QTest::newRow("huge") << 1e20 << "100000000000000000000.00" << "100,000,000,000,000,000,000.00";
        // NaN and both infinities print as a plain zero in each formatter, and round2() has to
        // return 0 for them as well, since rounding() compares it with the text read back.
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
        // formatRand() puts "R " before the ungrouped text, so a minus sign follows the prefix ("R
        // -0.13") and thousands get no comma ("R 1234567.89").
        QCOMPARE(money::formatRand(amount), QStringLiteral("R ") + fixed);
        // QCOMPARE allows doubles a small relative difference, which absorbs the step through
        // text. With an expected zero there is no such allowance, and negative zero compares equal
        // to it, so the sign of a zero is checked by the texts above only.
        QCOMPARE(money::round2(amount), fixed.toDouble());
    }

    void otherDecimalCounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal, exact half up") << 12.25 << 1 << "12.3";
        // Rounding has to happen once, straight to the requested place. Going through two decimals
        // first would make 12.35 and then 12.4.
        QTest::newRow("one decimal, below half") << 12.345 << 1 << "12.3";
        QTest::newRow("one decimal, whole") << 7.0 << 1 << "7.0";
        QTest::newRow("one decimal, negative half") << -0.25 << 1 << "-0.3";
        QTest::newRow("rounds to zero without a sign") << -0.04 << 1 << "0.0";
        // 999.6 tenths become 1000, so the carry runs through both nines and lengthens the whole
        // part.
        QTest::newRow("carry") << 99.96 << 1 << "100.0";
        // With no decimals the point goes too. The tie again moves away from zero; rounding halves
        // to even would give 2.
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
        // 1e300 has 301 whole digits, and ".00" adds three characters.
        QCOMPARE(text.size(), 301 + 3);
        // The double nearest to 1e300 is not a power of ten, so its exact expansion shows other
        // digits after the first sixteen. Output cut to some seventeen significant digits and
        // padded with zeros would have the right length and still fail here.
        QVERIFY(text.startsWith(QStringLiteral("1000000000000000052504760255204420248704468581")));
        QVERIFY(text.endsWith(QStringLiteral(".00")));
    }

    void currencyPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // The placeholder is replaced by the grouped form, and the text around it is kept as it
        // stands, blanks included.
        QTest::newRow("prefix") << "R {0.00}" << 1234.5 << "R 1,234.50";
        QTest::newRow("suffix") << "{0.00} €" << 1234.5 << "1,234.50 €";
        QTest::newRow("bare") << "{0.00}" << -1234.5 << "-1,234.50";
        QTest::newRow("no currency keeps blank") << " {0.00}" << 5.0 << " 5.00";
        // Replacing just the first placeholder would leave a literal "{0.00}" in the output.
        QTest::newRow("every placeholder") << "{0.00} / {0.00}" << 1.0 << "1.00 / 1.00";
        QTest::newRow("empty pattern") << "" << 1234.5 << "1,234.50";
        // Without a placeholder the pattern serves as a prefix, joined to the amount by one blank.
        // The next row brings its own trailing blank and must not end up with two.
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
        // Preferences is a single shared instance, so a value left by earlier code could decide
        // the first comparison. The key has to be spelled exactly like this, because
        // formatCurrency() without a pattern follows it: the same 1234.5 changes from "1,234.50"
        // to "R 1,234.50" once it is set.
        prefs.remove(QStringLiteral("currencyfomart"));
        QCOMPARE(money::formatCurrency(1234.5), QStringLiteral("1,234.50"));
        prefs.setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        QCOMPARE(money::formatCurrency(1234.5), QStringLiteral("R 1,234.50"));
        // Values as pages get them from the server: none is a bare zero, text is read leniently.
        QCOMPARE(money::formatCurrency(Json(nullptr)), QStringLiteral("0.00"));
        QCOMPARE(money::formatCurrency(Json("12.5")), QStringLiteral("R 12.50"));
        QCOMPARE(money::formatCurrency(Json(7)), QStringLiteral("R 7.00"));
        // Text that is no number counts as zero but still gets the pattern, unlike null above,
        // which bypasses the pattern even though one is set.
        QCOMPARE(money::formatCurrency(Json("abc")), QStringLiteral("R 0.00"));
        // Clears the shared setting so that later tests do not inherit the "R" pattern.
        prefs.remove(QStringLiteral("currencyfomart"));
    }

    // Values are read through their decimal text: a real prints as the amount it was written
    // as, and that amount is rounded to the cent once.
    void readingAmounts_data()
    {
        // Single quotes in a row mark a JSON string, so "'1e2'" arrives as text and "1e20" as a
        // number.
        QTest::addColumn<QString>("value");  // JSON text
        // Because -1 is the marker for "does not read", a row for a genuine -0.01 could not be
        // told apart from a refusal.
        QTest::addColumn<qint64>("cents");   // -1: does not read (0 leniently)
        QTest::newRow("real") << "12.5" << qint64(1250);
        QTest::newRow("whole number") << "3" << qint64(300);
        QTest::newRow("text with blanks") << "' 19.99 '" << qint64(1999);
        // The decimal text 2.675 is an exact tie at 267.5 cents and goes up to 268. The same
        // literal passed as a double to fixed2() gives 2.67.
        QTest::newRow("real 2.675 is read as written") << "2.675" << qint64(268);
        QTest::newRow("negative half away from zero") << "'-0.125'" << qint64(-13);
        // This is 0.49999 of a cent. Rounding to fewer decimals first would make it 0.005 and then
        // a whole cent.
        QTest::newRow("just below a half") << "'0.0049999'" << qint64(0);
        QTest::newRow("0.1 + 0.2 as a double") << "0.30000000000000004" << qint64(30);
        QTest::newRow("exponent") << "'1e2'" << qint64(10000);
        QTest::newRow("leading point") << "'.5'" << qint64(50);
        // The bounds are symmetric and inclusive: fourteen whole digits and two decimals on either
        // side of zero.
        QTest::newRow("largest amount") << "'99999999999999.99'" << qint64(9999999999999999);
        QTest::newRow("largest negative amount") << "'-99999999999999.99'" << qint64(-9999999999999999);
        // At 10^16 cents this would fit a qint64 easily. The limit is one set for amounts, well
        // inside the integer type, which leaves room for adding them up.
        QTest::newRow("a cent past the range") << "'100000000000000.00'" << qint64(-1);
        // In cents this is 2^63, one more than a qint64 can hold, so the range has to be checked
        // without first overflowing the conversion.
        QTest::newRow("past the range of 64-bit cents") << "92233720368547758.08" << qint64(-1);
        QTest::newRow("beyond the range") << "1e20" << qint64(-1);
        // A comma is neither a decimal sign nor a separator to skip: this must not become 1.5 or
        // 15.
        QTest::newRow("comma") << "'1,5'" << qint64(-1);
        QTest::newRow("letters") << "'abc'" << qint64(-1);
        QTest::newRow("empty text") << "''" << qint64(-1);
        QTest::newRow("null") << "null" << qint64(-1);
        // A boolean must not slip through as the number 1, nor the list below be unwrapped to its
        // single element.
        QTest::newRow("flag") << "true" << qint64(-1);
        QTest::newRow("list") << "[1]" << qint64(-1);
    }
    void readingAmounts()
    {
        QFETCH(QString, value);
        QFETCH(qint64, cents);
        // read() is the strict route and reports failure as an empty optional; fromJson() is the
        // lenient one and gives zero. Both are run on the same value. The temporary byte array
        // lives until the end of the full expression, so constData() stays valid during the call.
        const std::optional<Money> read = Money::read(testkit::js(value.toUtf8().constData()));
        QCOMPARE(read ? read->cents() : qint64(-1), cents);
        QCOMPARE(Money::fromJson(testkit::js(value.toUtf8().constData())).cents(), cents == -1 ? 0 : cents);
    }

    void writingAmounts()
    {
        // A real stays a real, whole or not; the text has two decimals.
        QCOMPARE(json::dump(Money::fromCents(300).toJson()), QByteArray("3.0"));
        QCOMPARE(json::dump(Money::fromCents(1250).toJson()), QByteArray("12.5"));
        // The whole part is zero here, and -5 / 100 is 0 in integer division, so the sign has to
        // be written separately from the whole part.
        QCOMPARE(json::dump(Money::fromCents(-5).toJson()), QByteArray("-0.05"));
        QCOMPARE(Money::fromCents(-5).toText(), QStringLiteral("-0.05"));
        // A trip through JSON has to return the same cents, although the value is a double on the
        // way: 1234567.89 is read back by its decimal text.
        QCOMPARE(*Money::read(Money::fromCents(123456789).toJson()), Money::fromCents(123456789));
        // The Money overloads print the same forms as the double ones, here from whole cents.
        QCOMPARE(money::fixed2(Money::fromCents(-123456)), QStringLiteral("-1234.56"));
        QCOMPARE(money::grouped(Money::fromCents(-123456789)), QStringLiteral("-1,234,567.89"));
        QCOMPARE(money::formatCurrency(Money::fromCents(123450), QStringLiteral("R {0.00}")), QStringLiteral("R 1,234.50"));
        QCOMPARE(money::formatRand(Money::fromCents(-1250)), QStringLiteral("R -12.50"));
        QCOMPARE(Money::fromDouble(2.675), Money::fromCents(267));  // a computed double: its binary value
    }

    void arithmetic_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("rate");         // a fraction
        QTest::addColumn<QString>("applied");      // × rate
        QTest::addColumn<QString>("withoutRate");  // ÷ (1 + rate)
        // Taking out an included rate divides by 1 + rate, it does not subtract the rate: 100.00 /
        // 1.15 is 86.956…, so 86.96, not 85.00.
        QTest::newRow("15 %") << qint64(10000) << "0.15" << "15.00" << "86.96";
        QTest::newRow("7.5 %") << qint64(1999) << "0.075" << "1.50" << "18.60";
        // The double nearest to 4.275 lies below it: the tax stays 4.27, as it always showed.
        QTest::newRow("binary value below a half") << qint64(2850) << "0.15" << "4.27" << "24.78";
        // The two columns round independently: -0.25 × 0.5 is the tie -0.125, giving -0.13, while
        // -0.25 / 1.5 is -0.1666…, giving -0.17.
        QTest::newRow("exact half away from zero") << qint64(-25) << "0.5" << "-0.13" << "-0.17";
        QTest::newRow("no rate") << qint64(777) << "0" << "0.00" << "7.77";
        // A rate of -1 makes the divisor 1 + rate zero, so withoutIncludedRate() returns an empty
        // optional. Multiplying by the rate still works and gives the whole amount negated.
        QTest::newRow("rate leaves nothing") << qint64(777) << "-1" << "-7.77" << "none";
    }
    void arithmetic()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, rate);
        const Money amount = Money::fromCents(cents);
        // The optional is dereferenced without a test, so each rate in the table has to parse.
        // Keep its digits to six as well: the percentage below is built with QString::number(),
        // whose default precision is six significant digits.
        const Decimal r = *Decimal::parse(rate);
        // QTEST fetches the expected value itself from the column named in its second argument, so
        // "applied" and "withoutRate" have no QFETCH.
        QTEST(amount.applyRate(r).toText(), "applied");
        // The same rate as a percentage gives the same figure.
        QTEST(amount.percentage(*Decimal::parse(QString::number(r.toDouble() * 100))).toText(), "applied");
        const std::optional<Money> net = amount.withoutIncludedRate(r);
        QTEST(net ? net->toText() : QStringLiteral("none"), "withoutRate");
    }

    void sumsQuantitiesAndComparisons()
    {
        const Money a = Money::fromCents(43), b = Money::fromCents(302);
        // 43 × 2 + 302 × 2 is 690 cents, and the text keeps the trailing zero.
        QCOMPARE((a * 2 + b * 2).toText(), QStringLiteral("6.90"));
        QCOMPARE((a - b).toText(), QStringLiteral("-2.59"));
        QCOMPARE((-a).cents(), qint64(-43));
        QVERIFY(a < b && b > a && a != b && a == Money::fromCents(43));
        // Whole quantities are exact; a fractional one rounds once.
        QCOMPARE(Money::fromCents(399).times(*Decimal::parse(u"2.5")).toText(), QStringLiteral("9.98"));
        // "3.0" counts as a whole quantity despite its decimal point: 399 × 3 is 1197 cents. The
        // 2.5 above gives 997.5 cents, which goes up to 998.
        QCOMPARE(Money::fromCents(399).times(*Decimal::parse(u"3.0")).toText(), QStringLiteral("11.97"));
    }

    // No sum or product leaves 64 bits: amounts are read within the range, so that sums of them
    // stay far inside it, and the arithmetic holds at the 64-bit bound rather than wrap round
    // (two debits of 50,000,000,000,000,000.00 once made a positive balance).
    void arithmeticNeverWrapsRound()
    {
        QVERIFY(!Money::parse(u"-50000000000000000.00"));
        const Money top = Money::fromCents(Money::maxCents);
        // inRange() includes maxCents itself. A sum one cent higher is still held as it is and
        // merely reported as out of range; clamping starts at the 64-bit bound.
        QVERIFY(top.inRange() && !(top + Money::fromCents(1)).inRange());
        // Close enough to the limit that one value is valid while doubling or tripling it
        // overflows.
        const Money huge = Money::fromCents(std::numeric_limits<qint64>::max() - 5);
        QCOMPARE((huge + huge).cents(), std::numeric_limits<qint64>::max());
        // The lower bound is -max, not min, so a clamped amount can be negated without overflowing
        // again.
        QCOMPARE((-huge - huge).cents(), -std::numeric_limits<qint64>::max());
        QCOMPARE((huge * 3).cents(), std::numeric_limits<qint64>::max());
        QCOMPARE((huge * -3).cents(), -std::numeric_limits<qint64>::max());
        // min has no positive counterpart in 64 bits, so its negation stops at max.
        QCOMPARE((-Money::fromCents(std::numeric_limits<qint64>::min())).cents(), std::numeric_limits<qint64>::max());
        QVERIFY((huge + huge).isPositive() && (-huge - huge).isNegative());
    }

    // Shares in proportion that add up, the cents left over going to the largest remainders.
    void allocating_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QList<qint64>>("weights");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<QString>("shares");
        // Exact shares are 333.3, 333.3 and 333.4 cents. Rounded down they make 999, and the
        // missing cent goes to the largest remainder, the third.
        QTest::newRow("thirds of 10.00") << qint64(1000) << QList<qint64>{3333, 3333, 3334} << qint64(10000) << "3.33 3.33 3.34";
        // Both remainders are half a cent, so the earlier share wins the tie.
        QTest::newRow("halves of 100.01") << qint64(10001) << QList<qint64>{1, 1} << qint64(2) << "50.01 50.00";
        QTest::newRow("the largest remainder") << qint64(100) << QList<qint64>{1, 2} << qint64(3) << "0.33 0.67";
        // The weights cover 80 of 100, so the shares add up to that part and not to the amount:
        // 5000.5 and 3000.3 cents make 8000.8, rounded to 8001. The odd cent goes to the larger
        // remainder.
        QTest::newRow("part of the whole") << qint64(10001) << QList<qint64>{50, 30} << qint64(100) << "50.01 30.00";
        // The same method mirrored: each share is cut towards zero to -333, and the leftover cent,
        // itself negative, goes to the first of the equal remainders.
        QTest::newRow("negative") << qint64(-1000) << QList<qint64>{1, 1, 1} << qint64(3) << "-3.34 -3.33 -3.33";
        QTest::newRow("a weight of nothing") << qint64(500) << QList<qint64>{0, 7} << qint64(7) << "0.00 5.00";
        // A share is cents × weight / whole, so a whole of zero leaves nothing to divide by.
        QTest::newRow("no whole") << qint64(500) << QList<qint64>{1} << qint64(0) << "";
        // The weights -1 and 2 do add up to the whole of 1, so a look at their sum alone would not
        // reveal the negative one.
        QTest::newRow("a negative weight") << qint64(500) << QList<qint64>{-1, 2} << qint64(1) << "";
    }
    void allocating()
    {
        QFETCH(qint64, cents);
        QFETCH(QList<qint64>, weights);
        QFETCH(qint64, whole);
        QStringList texts;
        for (const Money &share : Money::fromCents(cents).allocate(std::vector<qint64>(weights.begin(), weights.end()), whole))
            texts << share.toText();
        QTEST(texts.join(u' '), "shares");
    }

    void splitting_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("shares");
        QTest::newRow("even") << qint64(900) << 3 << "3.00 3.00 3.00";
        QTest::newRow("remainder to the first") << qint64(1000) << 3 << "3.34 3.33 3.33";
        // 1001 / 3 is 333 with two cents over; these go one each to the first two parts, so no two
        // parts differ by more than a cent.
        QTest::newRow("two cents over three") << qint64(1001) << 3 << "3.34 3.34 3.33";
        QTest::newRow("negative") << qint64(-1000) << 3 << "-3.34 -3.33 -3.33";
        // The quotient is zero here, so the first two parts consist of the spare cents alone.
        QTest::newRow("fewer cents than parts") << qint64(2) << 4 << "0.01 0.01 0.00 0.00";
        QTest::newRow("one part") << qint64(5) << 1 << "0.05";
        QTest::newRow("no parts") << qint64(5) << 0 << "";
    }
    void splitting()
    {
        QFETCH(qint64, cents);
        QFETCH(int, parts);
        QStringList shares;
        Money sum;
        for (const Money &share : Money::fromCents(cents).split(parts)) {
            shares << share.toText();
            sum += share;
        }
        QTEST(shares.join(u' '), "shares");
        // No parts means nothing was added to sum, so the check that the parts add up to the
        // amount cannot hold there.
        if (parts > 0)
            QCOMPARE(sum, Money::fromCents(cents));
    }

    void decimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");     // shortest text, or "none"
        QTest::addColumn<QString>("percent");
        QTest::newRow("percentage") << "15" << "15" << "0.15";
        QTest::newRow("half percent") << "7.5" << "7.5" << "0.075";
        QTest::newRow("trailing zeros") << " 0.1500 " << "0.15" << "0.0015";
        QTest::newRow("negative") << "-2.50" << "-2.5" << "-0.025";
        QTest::newRow("exponent") << "1e-3" << "0.001" << "0.00001";
        // Eighteen significant digits are kept and the last one is rounded, 8 followed by 9
        // becoming 9. The percentage then needs nineteen decimals and still keeps all the digits,
        // so the limit is on significant digits, not on places.
        QTest::newRow("long fraction is rounded") << "1.23456789012345678901234" << "1.23456789012345679" << "0.0123456789012345679";
        QTest::newRow("two points") << "1.2.3" << "none" << "";
        QTest::newRow("sign only") << "-" << "none" << "";
        // Digits before the point are not rounded off like a long fraction: nineteen of them are
        // refused, although this number would fit a qint64.
        QTest::newRow("too many digits") << "1234567890123456789" << "none" << "";
    }
    void decimals()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QFETCH(QString, percent);
        const std::optional<Decimal> d = Decimal::parse(text);
        QCOMPARE(d ? d->toText() : QStringLiteral("none"), read);
        // Rows that do not parse have no value to take a percentage of, so their percent column is
        // not looked at.
        if (d)
            QCOMPARE(d->percent().toText(), percent);
    }

    void decimalsFromJson()
    {
        QCOMPARE(Decimal::read(Json(0.15))->toText(), QStringLiteral("0.15"));  // not 0.1499999…
        // wholeValue() goes by the value and not the spelling, so "2.0" is whole, while 2.5 gives
        // an empty optional and is not truncated.
        QCOMPARE(Decimal::read(Json("2.0"))->wholeValue(), std::optional<qint64>(2));
        QCOMPARE(Decimal::read(Json(2.5))->wholeValue(), std::nullopt);
        QVERIFY(!Decimal::read(Json(nullptr)) && !Decimal::read(Json("x")));
        // A whole Decimal is written without a fraction, unlike Money, where 300 cents become 3.0.
        QCOMPARE(json::dump(Decimal::whole(50).toJson()), QByteArray("50"));
        QCOMPARE(json::dump(Decimal::parse(u"0.1")->toJson()), QByteArray("0.1"));
        QVERIFY(*Decimal::parse(u"2.50") == *Decimal::parse(u"2.5") && Decimal::whole(1) > *Decimal::parse(u"0.99"));
    }

    void ids()
    {
        const Id number = Id::fromJson(Json(17)), text = Id::fromJson(Json("17")), none, empty = Id::fromJson(Json(""));
        // Ids compare by their text, so a number and a string with the same digits are equal. Each
        // still remembers its JSON kind and is written back in it, as 17 or as "17".
        QVERIFY(number == text);
        QCOMPARE(json::dump(number.toJson()), QByteArray("17"));
        QCOMPARE(json::dump(text.toJson()), QByteArray("\"17\""));
        QCOMPARE(number.text(), QStringLiteral("17"));
        QVERIFY(none.isNull() && none.isEmpty() && none.toJson().is_null());
        QCOMPARE(json::dump(none.toJsonOrEmpty()), QByteArray("\"\""));
        QVERIFY(!empty.isNull() && empty.isEmpty());
        // The string "null" is an ordinary four-letter id, not a missing one.
        QVERIFY(none != empty && !(none == Id::fromJson(Json("null"))));
        QVERIFY(Id::fromJson(Json(true)).isNull() && Id::fromJson(testkit::js("{'id':1}")).isNull());
        QVERIFY(Id::fromText(QString()).isNull());
        // Equal ids need equal hashes, or a QHash filled with number ids would miss a lookup by
        // text.
        QCOMPARE(qHash(number), qHash(text));
        QVERIFY(Id::fromJson(Json(2.0)) != Id::fromJson(Json(2)));  // "2.0" is not "2"
    }
};
// The generated moc code needs the full class definition, so its include stays at the end of the
// file.
TARVEL_TEST(MoneyTest)
#include "tst_money.moc"
