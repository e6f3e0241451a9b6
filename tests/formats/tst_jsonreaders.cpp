#include "testkit/TestRegistry.h"
#include "core/Id.h"
#include "core/Json.h"

#include <QTest>

class JsonReadersTest : public QObject {
    Q_OBJECT
private slots:
    void readers_data()
    {
        QTest::addColumn<QString>("valueText");  // JSON text
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<bool>("flag");
        QTest::newRow("whole number") << "17" << "17" << 17.0 << qint64(17) << false;
        QTest::newRow("whole real keeps .0") << "2.0" << "2.0" << 2.0 << qint64(2) << false;
        QTest::newRow("real") << "12.75" << "12.75" << 12.75 << qint64(12) << false;
        QTest::newRow("negative real") << "-12.75" << "-12.75" << -12.75 << qint64(-12) << false;
        QTest::newRow("million real written out") << "1000000.0" << "1000000.0" << 1e6 << qint64(1000000) << false;
        QTest::newRow("small real written out") << "0.00001" << "0.00001" << 0.00001 << qint64(0) << false;
        QTest::newRow("very large real") << "1e21" << "1e+21" << 1e21 << qint64(0) << false;
        QTest::newRow("very small real") << "1.5e-7" << "1.5e-7" << 1.5e-7 << qint64(0) << false;
        QTest::newRow("shortest digits") << "0.30000000000000004" << "0.30000000000000004" << 0.1 + 0.2 << qint64(0) << false;
        QTest::newRow("huge unsigned") << "18446744073709551615" << "18446744073709551615"
                                       << 18446744073709551615.0 << qint64(0) << false;
        QTest::newRow("numeric text") << R"(" 12.5 ")" << " 12.5 " << 12.5 << qint64(12) << false;
        QTest::newRow("exponent text") << R"("1e3")" << "1e3" << 1000.0 << qint64(1000) << false;
        QTest::newRow("letters") << R"("abc")" << "abc" << 0.0 << qint64(0) << false;
        QTest::newRow("nan text") << R"("nan")" << "nan" << 0.0 << qint64(0) << false;
        QTest::newRow("comma decimal") << R"("1,5")" << "1,5" << 0.0 << qint64(0) << false;
        QTest::newRow("null") << "null" << "null" << 0.0 << qint64(0) << false;
        QTest::newRow("true") << "true" << "true" << 0.0 << qint64(0) << true;
        QTest::newRow("false") << "false" << "false" << 0.0 << qint64(0) << false;
        QTest::newRow("text true") << R"("true")" << "true" << 0.0 << qint64(0) << true;
        QTest::newRow("text True") << R"("True")" << "True" << 0.0 << qint64(0) << false;
        QTest::newRow("one") << "1" << "1" << 1.0 << qint64(1) << false;
        QTest::newRow("array") << R"([1, "a"])" << "[1,\"a\"]" << 0.0 << qint64(0) << false;
    }
    void readers()
    {
        QFETCH(QString, valueText);
        const Json value = *json::parse(valueText.toUtf8());
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(qint64, whole);
        QFETCH(bool, flag);
        QCOMPARE(json::text(value), text);
        QCOMPARE(json::toNumber(value), number);
        QCOMPARE(json::toInt(value), whole);
        QCOMPARE(json::isTrue(value), flag);
    }

    void sameId_data()
    {
        QTest::addColumn<QString>("aText");
        QTest::addColumn<QString>("bText");
        QTest::addColumn<bool>("same");
        QTest::newRow("number and text") << "5" << R"("5")" << true;
        QTest::newRow("text and text") << R"("abc")" << R"("abc")" << true;
        QTest::newRow("different") << "5" << "6" << false;
        QTest::newRow("real is not whole") << "5" << "5.0" << false;
        QTest::newRow("blank matters") << R"("5")" << R"(" 5")" << false;
    }
    void sameId()
    {
        QFETCH(QString, aText);
        QFETCH(QString, bText);
        const Id a = Id::fromJson(*json::parse(aText.toUtf8())), b = Id::fromJson(*json::parse(bText.toUtf8()));
        QFETCH(bool, same);
        QCOMPARE(a == b, same);
        QCOMPARE(b == a, same);
    }

    void nestingDepth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("512 levels") << QByteArray(511, '[') + "{}" + QByteArray(511, ']') << true;
        QTest::newRow("513 levels") << QByteArray(512, '[') + "{}" + QByteArray(512, ']') << false;
        QTest::newRow("brackets inside text do not count")
            << "[\"" + QByteArray(2000, '[') + "\\\"\"]" << true;
        QTest::newRow("an escaped quote does not end the text")
            << "[\"\\\"" + QByteArray(600, '[') + "\"]" << true;
        QTest::newRow("100,000 levels in an object")
            << "{\"organisation\":{\"name\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}" << false;
    }
    void nestingDepth()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        QCOMPARE(json::parse(text).has_value(), accepted);
    }

    // A number past the limit is noticed as the text is read, wherever it is and whatever its form.
    void numbersPastALimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("past");
        QTest::newRow("within") << QByteArray(R"({"a":[1,-2.5,"1e99"],"b":100})") << false;
        QTest::newRow("at the limit") << QByteArray(R"([100,-100.0])") << false;
        QTest::newRow("a real past it, deep in a list") << QByteArray(R"({"rows":[{"t":1},{"t":100.01}]})") << true;
        QTest::newRow("a negative whole number") << QByteArray(R"([-101])") << true;
        QTest::newRow("past 64 bits") << QByteArray(R"([18446744073709551616])") << true;
        QTest::newRow("the value itself") << QByteArray("1e300") << true;
    }
    void numbersPastALimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, past);
        bool seen = !past;
        const std::optional<Json> value = json::parse(text, 100, seen);
        QVERIFY(value);
        QCOMPARE(seen, past);
        QCOMPARE(json::numberPastLimit(*value, 100).has_value(), past);
    }
};
TARVEL_TEST(JsonReadersTest)
#include "tst_jsonreaders.moc"
