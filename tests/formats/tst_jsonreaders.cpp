#include "testkit/TestRegistry.h"
#include "core/Id.h"
#include "core/Json.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace {
// `count` different keys of 16 ASCII bytes that libstdc++'s std::hash<std::string_view> (MurmurHash
// 64A with its fixed seed) maps to one value. The hash's state after the first 8-byte block can be
// led to any state by the second block, whose bytes follow from it: keys are tried from random
// first blocks until that second block is ASCII too (one in 256).
std::vector<std::string> collidingKeys(std::size_t count)
{
    constexpr std::uint64_t mul = 0xc6a4a7935bd1e995ULL, seed = 0xc70f6907ULL, length = 16;
    std::uint64_t inverse = mul;  // of mul modulo 2^64, by Newton's steps
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - mul * inverse;
    const auto shiftMix = [](std::uint64_t v) { return v ^ (v >> 47); };  // its own inverse
    const auto block = [&](std::uint64_t data) { return shiftMix(data * mul) * mul; };
    const auto unblock = [&](std::uint64_t mixed) { return shiftMix(mixed * inverse) * inverse; };
    const auto ascii = [](std::uint64_t data) { return (data & 0x8080808080808080ULL) == 0; };
    const std::uint64_t start = seed ^ (length * mul), target = 0x5eed5eed5eed5eedULL;
    QRandomGenerator random(68);
    std::vector<std::string> keys;
    while (keys.size() < count) {
        const std::uint64_t first = random.generate64() & 0x7f7f7f7f7f7f7f7fULL;
        const std::uint64_t second = unblock((target * inverse) ^ ((start ^ block(first)) * mul));
        if (!ascii(second))
            continue;
        std::string key(length, '\0');
        std::memcpy(key.data(), &first, 8);
        std::memcpy(key.data() + 8, &second, 8);
        keys.push_back(std::move(key));
    }
    return keys;
}

// The same value, and the same kind of each value: a whole number read as a real, or an unsigned
// one as signed, would compare equal in nlohmann's == but be read differently afterwards.
// The steps to a list as the tables below write them: keys between dots, a list's first entry as
// "[0]" ("data.accounts", "coa[0].tree").
std::vector<json::Step> stepsOf(const QString &place)
{
    std::vector<json::Step> steps;
    for (QString key : place.split(u'.')) {
        const bool first = key.endsWith(QStringLiteral("[0]"));
        key.chop(first ? 3 : 0);
        if (!key.isEmpty())
            steps.emplace_back(key.toStdString());
        if (first)
            steps.emplace_back(json::firstEntry);
    }
    return steps;
}

// The lists at `places` handed out as `text` is read, each entry logged in the order it came
// with the number of the list that had it ("0:{\"a\":1} 1:2").
json::Decoding decodeLogged(const QByteArray &text, const QStringList &places, QStringList &log)
{
    json::EachEntries lists;
    for (int i = 0; i < places.size(); ++i)
        lists.push_back(json::EachEntry{stepsOf(places[i]), [i, &log](Json entry) {
                                            log << QStringLiteral("%1:%2").arg(i).arg(QString::fromUtf8(json::dump(entry)));
                                        }});
    return json::decode(text, 100, lists);
}

// What a reading with lists handed out tells of a document that is JSON: a list given twice, an
// entry with a number past the limit, or a number past it elsewhere in the document.
QString failureOf(const json::Decoding &read)
{
    return read.givenTwice ? QStringLiteral("given twice: ") + *read.givenTwice
        : read.entryPast   ? *read.entryPast
        : read.numberPast  ? QStringLiteral("document: ") + json::numberPastLimit(*read.value, 100).value_or(QStringLiteral("?"))
                           : QString();
}

bool sameValue(const Json &a, const Json &b)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameValue(*i, *j))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_number_float())
        return std::memcmp(a.get_ptr<const double *>(), b.get_ptr<const double *>(), sizeof(double)) == 0;
    return a == b;
}

// Whether json::parse reads the text as nlohmann's strict parser does: both refuse it, or both
// read the same value.
QString readsAsReference(const QByteArray &text)
{
    const Json reference = Json::parse(text.constBegin(), text.constEnd(), nullptr, /*allow_exceptions=*/false);
    const std::optional<Json> read = json::parse(text);
    if (reference.is_discarded() != !read.has_value())
        return QStringLiteral("%1 where the reference %2").arg(read ? "read" : "refused", reference.is_discarded() ? "refuses" : "reads");
    if (read && !sameValue(*read, reference))
        return QStringLiteral("read %1, the reference %2").arg(QString::fromStdString(read->dump()), QString::fromStdString(reference.dump()));
    return {};
}
} // namespace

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

    // Replies are read by our own reader, for speed; it must accept and read exactly what
    // nlohmann's strict parser does.
    void readsAsTheReference_data()
    {
        QTest::addColumn<QByteArray>("text");
        const char *texts[] = {
            R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})", "[]", "{}", "[[]]", "[{}]", " \t\r\n[ 1 , 2 ] \n",
            R"({"a":1,"a":2,"b":3})", R"({"k":{"x":1},"k":[2]})", R"({"":0})", "0", "-0", "-0.0", "1.5e3", "1E-2",
            "2.0", "12345678901234567890", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
            "-9223372036854775809", "1e308", "1e309", "-1e309", "1e-400", "0.1", "123456789012345678901234567890.5",
            "01", "-", "-a", "1.", ".5", "+1", "1e", "1e+", "0x10", "NaN", "Infinity", "1 2", "[1,]", "[,1]",
            "{,}", R"({"a":1,})", R"({"a" 1})", R"({1:2})", "[1 2]", "", " ", "tru", "truex", "nul", "[true false]",
            R"("\u00e9\u20AC\ud83d\ude00")", R"("\ud83d")", R"("\ude00")", R"("\ud83d\u0041")", R"("\u0000")",
            R"("\uZZZZ")", R"("\u12")", R"("\x")", "\"a\\/b\\\"c\\\\d\\b\\f\\n\\r\\t\"", "\"tab\there\"", "\"unterminated",
            "\"caf\xc3\xa9\"", "\"\xc3\"", "\"\xc0\x80\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"",
            "\"\xf0\x9f\x98\x80\"", "\"\xe0\x80\x80\"", "\"\xff\"", "\"\x7f\"", "\xef\xbb\xbf[1]", "\xef\xbb[1]",
            "\xef[1]", "[1] \xef\xbb\xbf",
        };
        for (const char *text : texts)
            QTest::newRow(text) << QByteArray(text);
        // Comments, built up so that no comment opener stands in the source.
        QTest::newRow("a block comment") << QByteArray("/") + "* c *" + "/ 1";
        QTest::newRow("a line comment") << QByteArray("1 /") + "/ c";
        QTest::newRow("a NUL after the value") << QByteArray("[1]\0garbage", 11);
        QTest::newRow("a NUL inside a list") << QByteArray("[1\0]", 4);
        QTest::newRow("a NUL inside a text") << QByteArray("\"a\0\"", 4);
        QTest::newRow("a NUL alone") << QByteArray("\0", 1);
        QByteArray manyKeys = "{";
        for (int i = 0; i < 200; ++i)
            manyKeys += "\"k" + QByteArray::number(i % 150) + "\":" + QByteArray::number(i) + ",";
        QTest::newRow("many members, some given twice") << manyKeys + "\"k7\":[1],\"k149\":null}";
        QTest::newRow("a long whole number") << QByteArray(400, '7');
        QTest::newRow("a long real") << "0." + QByteArray(400, '3');
    }
    void readsAsTheReference()
    {
        QFETCH(QByteArray, text);
        const QString difference = readsAsReference(text);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Reals of few digits are read without the C library: the same double as the reference to the
    // last bit, on both sides of where that stops (digits past 2^53, the point moved past 22
    // places), written with a point, with an exponent, and both.
    void realsReadAsTheReference()
    {
        const QByteArray digitRuns[] = {"0", "1", "5", "10", "125", "3333333333333333", "9007199254740991", "9007199254740992",
                                        "9007199254740993", "90071992547409919", "12345678901234567890"};
        QRandomGenerator random(20261217);
        QList<QByteArray> runs(std::begin(digitRuns), std::end(digitRuns));
        for (int i = 0; i < 20; ++i)
            runs << QByteArray::number(random.generate64() >> random.bounded(64));
        int cases = 0;
        for (const QByteArray &run : runs) {
            for (int exponent = -26; exponent <= 26; ++exponent) {
                for (const char *sign : {"", "-"}) {
                    QList<QByteArray> texts = {run + ".0e" + QByteArray::number(exponent), run + "E" + QByteArray::number(exponent)};
                    // The point inside the digits, or zeros in front of them.
                    const int point = int(run.size()) + (exponent < 0 ? exponent : 0);
                    texts << (point > 0 ? run.left(point) + "." + run.mid(point) + "0" : "0." + QByteArray(-point, '0') + run);
                    for (const QByteArray &text : texts) {
                        const QString difference = readsAsReference(sign + text);
                        QVERIFY2(difference.isEmpty(), qPrintable(sign + text + ": " + difference));
                        ++cases;
                    }
                }
            }
        }
        QCOMPARE(cases, 31 * 53 * 2 * 3);
    }

    // Texts near valid ones, damaged at random (a byte changed, dropped, doubled, or the text cut
    // short), read as the reference reads them: the same seed each run.
    void damagedTextsReadAsTheReference()
    {
        const QByteArray seeds[] = {
            R"({"partners":[{"id":17,"name":"Caf\u00e9 Nord","balance":-12.5,"tags":["a","b"],"vip":true,"note":null}]})",
            R"([{"amount":"1,234.50","qty":3,"price":1e2,"ok":false,"empty":{},"list":[]},{"x":-0,"y":18446744073709551615}])",
            "{\"text\":\"\xc3\xa9t\xc3\xa9 \\n \\ud83d\\ude00 \\\"q\\\"\",\"n\":[0.5,-7,12e-3]}",
        };
        static const char symbols[] = "{}[]:,\"\\ \n0123456789-+.eEtrufalsn\x80\xc3\xa9\xed\xef";
        const QByteArray alphabet(symbols, sizeof symbols);  // with the closing NUL
        QRandomGenerator random(20261216);
        int cases = 0;
        for (const QByteArray &seed : seeds) {
            for (int i = 0; i < 3000; ++i) {
                QByteArray text = seed;
                for (int changes = 1 + int(random.bounded(3)); changes > 0 && !text.isEmpty(); --changes) {
                    const qsizetype at = random.bounded(int(text.size()));
                    switch (random.bounded(4)) {
                    case 0: text[at] = alphabet[random.bounded(int(alphabet.size()))]; break;
                    case 1: text.remove(at, 1); break;
                    case 2: text.insert(at, alphabet[random.bounded(int(alphabet.size()))]); break;
                    default: text.truncate(at); break;
                    }
                }
                const QString difference = readsAsReference(text);
                QVERIFY2(difference.isEmpty(), qPrintable(QString::fromLatin1(text.toPercentEncoding()) + QStringLiteral(": ") + difference));
                ++cases;
            }
        }
        QCOMPARE(cases, 9000);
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

    // An object's keys are the host's to choose. Keys made to share one value of the standard
    // library's string hash (fixed in every process) would make an index over that hash compare
    // each key with all before it; the work of placing the keys stays within n·log n comparisons.
    void collidingKeysReadInNLogN_data()
    {
        QTest::addColumn<int>("keys");
        QTest::newRow("2,000 keys") << 2000;
        QTest::newRow("20,000 keys") << 20000;
    }
    void collidingKeysReadInNLogN()
    {
        QFETCH(int, keys);
        const std::vector<std::string> names = collidingKeys(std::size_t(keys));
        const std::size_t shared = std::hash<std::string_view>{}(names.front());
        for (const std::string &name : names)
            QCOMPARE(std::hash<std::string_view>{}(name), shared);
        QByteArray text = "{";
        for (std::size_t i = 0; i < names.size(); ++i) {
            json::appendString(text, QByteArrayView(names[i].data(), qsizetype(names[i].size())));
            text += ':' + QByteArray::number(qulonglong(i)) + ',';
        }
        json::appendString(text, QByteArrayView(names[7].data(), qsizetype(names[7].size())));
        text += ":-1}";

        const std::uint64_t before = json::keyComparisons();
        const std::optional<Json> value = json::parse(text);
        const std::uint64_t work = json::keyComparisons() - before;
        QVERIFY(value);
        QCOMPARE(value->size(), std::size_t(keys));
        QCOMPARE(value->begin().key(), names.front());
        QCOMPARE((*value)[names[7]].get<int>(), -1);
        QCOMPARE((*value)[names.back()].get<std::size_t>(), names.size() - 1);
        const double n = double(keys) + 1;
        QVERIFY2(double(work) <= n * (std::log2(n) + 2), qPrintable(QString::number(work)));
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
        // A key given twice keeps its last value: only what the value holds counts.
        QTest::newRow("replaced by a later key") << QByteArray(R"({"k":1e22,"k":49})") << false;
        QTest::newRow("a list holding one, replaced") << QByteArray(R"({"k":{"a":[7,1e22]},"k":1})") << false;
        QTest::newRow("the later key's") << QByteArray(R"({"k":49,"k":1e22})") << true;
        QTest::newRow("one replaced, another kept") << QByteArray(R"({"k":1e22,"j":-1e23,"k":1})") << true;
        QByteArray many = "{";
        for (int i = 0; i < 40; ++i)
            many += "\"k" + QByteArray::number(i) + "\":" + (i == 3 ? "1e22" : "1") + ",";
        QTest::newRow("replaced among many members") << many + "\"k3\":2}" << false;
        QTest::newRow("given twice among many members, the last kept") << many + "\"k5\":1e22}" << true;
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

    // A list handed out entry by entry as it is read gives what reading the whole document gives:
    // the list's entries in order, and the document with that list emptied; where the keys lead
    // to no list, nothing is handed out and the document is the whole one. A text that is not
    // JSON (cut in an entry, nested too deep) is refused as parse() refuses it.
    void listHandedOutAsItIsRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("keys");
        const QStringList products{QStringLiteral("products")};
        const QStringList dataProducts{QStringLiteral("data"), QStringLiteral("products")};
        QTest::newRow("records and other entries") << QByteArray(R"({"message":"m","products":[{"a":1},2,null,[3],{},"x"],"n":2})") << products;
        QTest::newRow("an empty list") << QByteArray(R"({"products":[]})") << products;
        QTest::newRow("white space") << QByteArray(" { \"products\" : [ 1 ,\n{\"a\" : [ ] } ] } ") << products;
        QTest::newRow("a key written with an escape") << QByteArray(R"({"prod\u0075cts":[1,2]})") << products;
        QTest::newRow("missing") << QByteArray(R"({"items":[1]})") << products;
        QTest::newRow("null") << QByteArray(R"({"products":null})") << products;
        QTest::newRow("a map") << QByteArray(R"({"products":{"products":[1]}})") << products;
        QTest::newRow("text") << QByteArray(R"({"products":"[1,2]"})") << products;
        QTest::newRow("the key deeper only") << QByteArray(R"({"x":{"products":[1]},"y":[{"products":[2]}]})") << products;
        QTest::newRow("the document a list") << QByteArray(R"([{"products":[1]}])") << products;
        QTest::newRow("given twice, first no list") << QByteArray(R"({"products":null,"m":1,"products":[1,2]})") << products;
        QTest::newRow("under two keys") << QByteArray(R"({"products":[9],"data":{"x":1,"products":[1,{"b":2}]}})") << dataProducts;
        QTest::newRow("under two keys, through a list") << QByteArray(R"({"data":[{"products":[1]}]})") << dataProducts;
        QTest::newRow("under two keys, the first no map") << QByteArray(R"({"data":[1],"products":[2]})") << dataProducts;
        QTest::newRow("entries at the depth limit") << R"({"products":[)" + QByteArray(509, '[') + QByteArray(509, ']') + "]}" << products;
        QTest::newRow("an entry past the depth limit") << R"({"products":[1,)" + QByteArray(511, '[') + QByteArray(511, ']') + "]}" << products;
        QTest::newRow("cut in an entry") << QByteArray(R"({"products":[{"a":1},{"b":)") << products;
        QTest::newRow("cut after the list") << QByteArray(R"({"products":[{"a":1}],)") << products;
        QTest::newRow("a broken entry") << QByteArray(R"({"products":[{"a":1},{"b"}]})") << products;
    }
    void listHandedOutAsItIsRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, keys);
        std::optional<Json> expected = json::parse(text);
        Json expectedEntries = Json::array();
        if (expected) {
            Json *at = &*expected;
            for (const QString &key : keys)
                at = at && at->is_object() && at->contains(key.toStdString()) ? &(*at)[key.toStdString()] : nullptr;
            if (at && at->is_array())
                std::swap(*at, expectedEntries);
        }
        json::EachEntry each;
        for (const QString &key : keys)
            each.keys.push_back(key.toStdString());
        Json entries = Json::array();
        each.read = [&entries](Json entry) { entries.push_back(std::move(entry)); };
        const json::Decoding read = json::decode(text, 100, each);
        QCOMPARE(read.value.has_value(), expected.has_value());
        QVERIFY(!read.givenTwice && !read.entryPast && !read.numberPast);
        if (!expected)
            return;
        QVERIFY2(sameValue(*read.value, *expected), read.value->dump().c_str());
        QVERIFY2(sameValue(entries, expectedEntries), entries.dump().c_str());
    }

    // A number past the limit in an entry handed out fails the document, named by where it is,
    // and nothing is handed out from that entry on; one elsewhere is found in the document as
    // ever. A list given twice cannot be read for its entries: the first were handed out already.
    void listHandedOutFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("handedOut");
        const QStringList products{QStringLiteral("products")};
        const QString none;
        QTest::newRow("in a record") << QByteArray(R"({"products":[{"p":1},{"p":101},{"p":2}]})") << products << "products[1].p" << 1;
        QTest::newRow("the entry itself") << QByteArray(R"({"products":[5,-1e9]})") << products << "products[1]" << 1;
        QTest::newRow("in lists within an entry") << QByteArray(R"({"products":[1,[2,[3,1e3]]]})") << products << "products[1][1][1]" << 1;
        QTest::newRow("under two keys") << QByteArray(R"({"data":{"products":[{"a":{"b":[0,200]}}]}})")
                                        << QStringList{QStringLiteral("data"), QStringLiteral("products")} << "data.products[0].a.b[1]" << 0;
        QTest::newRow("the first of two") << QByteArray(R"({"products":[{"p":1e3},{"p":1e4}]})") << products << "products[0].p" << 0;
        QTest::newRow("replaced by a later key in its record") << QByteArray(R"({"products":[{"k":1e9,"k":1},2]})") << products << none << 2;
        QTest::newRow("outside the list") << QByteArray(R"({"t":1e9,"products":[1,2]})") << products << "document: t" << 2;
        QTest::newRow("the list given twice") << QByteArray(R"({"products":[1],"m":2,"products":[2,3]})") << products
                                              << "given twice: products" << 1;
        QTest::newRow("given twice, the second no list") << QByteArray(R"({"products":[1,2],"products":null})") << products
                                                         << "given twice: products" << 2;
    }
    void listHandedOutFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, keys);
        QFETCH(QString, failure);
        QFETCH(int, handedOut);
        json::EachEntry each;
        for (const QString &key : keys)
            each.keys.push_back(key.toStdString());
        int entries = 0;
        each.read = [&entries](Json) { ++entries; };
        const json::Decoding read = json::decode(text, 100, each);
        QVERIFY(read.value);
        QCOMPARE(failureOf(read), failure);
        QCOMPARE(entries, handedOut);
    }
    // Several lists of one document are handed out as it is read, each entry to its own list's
    // reader in the order of the text, and the document keeps each list emptied. A step into a
    // list's first entry reaches a list kept in it, and the document keeps that entry with the
    // list emptied. A list named where no list is (a key missing, null, a map, no first entry or
    // none that is a map), or inside the entries of a list handed out, is left in the document.
    void severalListsHandedOutAsTheyAreRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QByteArray>("document");
        const QStringList accountsTransactions{QStringLiteral("data.accounts"), QStringLiteral("data.transactions")};
        QTest::newRow("two lists under one key")
            << QByteArray(R"({"message":"m","data":{"accounts":[{"a":1},2],"transactions":[{"t":1}],"statements":[{"s":1}]}})")
            << accountsTransactions << R"(0:{"a":1} 0:2 1:{"t":1})"
            << QByteArray(R"({"message":"m","data":{"accounts":[],"transactions":[],"statements":[{"s":1}]}})");
        QTest::newRow("in the text's order, whatever the order named")
            << QByteArray(R"({"b":[1],"x":{"a":[2,3]}})") << QStringList{QStringLiteral("x.a"), QStringLiteral("b")}
            << "1:1 0:2 0:3" << QByteArray(R"({"b":[],"x":{"a":[]}})");
        QTest::newRow("one missing, the other read") << QByteArray(R"({"data":{"transactions":[1]}})") << accountsTransactions << "1:1"
                                                     << QByteArray(R"({"data":{"transactions":[]}})");
        QTest::newRow("null, a map and a list") << QByteArray(R"({"a":null,"b":{"c":[1]},"d":[1]})")
                                                << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")} << "2:1"
                                                << QByteArray(R"({"a":null,"b":{"c":[1]},"d":[]})");
        QTest::newRow("lists in a named list's entries stay in them")
            << QByteArray(R"({"data":{"accounts":[{"transactions":[1]}],"transactions":[2]}})") << accountsTransactions
            << R"(0:{"transactions":[1]} 1:2)" << QByteArray(R"({"data":{"accounts":[],"transactions":[]}})");
        QTest::newRow("the same list named twice: the first takes it")
            << QByteArray(R"({"a":[1]})") << QStringList{QStringLiteral("a"), QStringLiteral("a")} << "0:1" << QByteArray(R"({"a":[]})");
        const QStringList trees{QStringLiteral("coa[0].tree"), QStringLiteral("journals[0].tree"), QStringLiteral("taxes[0].tree")};
        QTest::newRow("the tree of each list's first entry")
            << QByteArray(R"({"coa":[{"id":1,"tree":[{"n":"a"},{"n":"b"}]},{"id":2,"tree":[{"n":"c"}]}],"journals":[{"tree":[5]}],"taxes":[]})")
            << trees << R"(0:{"n":"a"} 0:{"n":"b"} 1:5)"
            << QByteArray(R"({"coa":[{"id":1,"tree":[]},{"id":2,"tree":[{"n":"c"}]}],"journals":[{"tree":[]}],"taxes":[]})");
        QTest::newRow("first entries that are no maps, or no lists to step into")
            << QByteArray(R"({"coa":[[{"tree":[1]}],{"tree":[2]}],"journals":{"tree":[3]},"taxes":"tree"})") << trees << ""
            << QByteArray(R"({"coa":[[{"tree":[1]}],{"tree":[2]}],"journals":{"tree":[3]},"taxes":"tree"})");
        QTest::newRow("the tree missing, null or a map") << QByteArray(R"({"coa":[{"id":1}],"journals":[{"tree":null}],"taxes":[{"tree":{"tree":[1]}}]})")
                                                         << trees << ""
                                                         << QByteArray(R"({"coa":[{"id":1}],"journals":[{"tree":null}],"taxes":[{"tree":{"tree":[1]}}]})");
        QTest::newRow("the first entry itself") << QByteArray(R"({"rows":[[1,{"a":[2]}],[3]]})") << QStringList{QStringLiteral("rows[0]")}
                                                << R"(0:1 0:{"a":[2]})" << QByteArray(R"({"rows":[[],[3]]})");
        QTest::newRow("a list and one in its first entry: the first goes whole")
            << QByteArray(R"({"coa":[{"tree":[1]},{"tree":[2]}]})") << QStringList{QStringLiteral("coa[0].tree"), QStringLiteral("coa")}
            << R"(1:{"tree":[1]} 1:{"tree":[2]})" << QByteArray(R"({"coa":[]})");
        QTest::newRow("the tree at the depth limit")
            << R"({"coa":[{"tree":[)" + QByteArray(508, '[') + QByteArray(508, ']') + "]}]}" << QStringList{trees[0]}
            << "0:" + QString::fromLatin1(QByteArray(508, '[') + QByteArray(508, ']')) << QByteArray(R"({"coa":[{"tree":[]}]})");
        QTest::newRow("the tree past the depth limit")
            << R"({"coa":[{"tree":[)" + QByteArray(509, '[') + QByteArray(509, ']') + "]}]}" << QStringList{trees[0]} << "" << QByteArray();
        QTest::newRow("cut in the second list") << QByteArray(R"({"a":[1],"b":[2,)") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                                << "0:1 1:2" << QByteArray();
    }
    void severalListsHandedOutAsTheyAreRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, places);
        QFETCH(QString, log);
        QFETCH(QByteArray, document);
        QStringList handedOut;
        const json::Decoding read = decodeLogged(text, places, handedOut);
        QCOMPARE(handedOut.join(u' '), log);
        QCOMPARE(read.value ? json::dump(*read.value) : QByteArray(), document);
        QVERIFY(!read.givenTwice && !read.entryPast && !read.numberPast);
        // The same document, and the same entries, as the whole document read and taken apart.
        if (const std::optional<Json> whole = json::parse(text); whole && places.size() == 1) {
            Json expected = *whole, entries = Json::array();
            Json *at = &expected;
            for (const json::Step &step : stepsOf(places[0]))
                at = !at ? nullptr
                    : step.first ? (at->is_array() && !at->empty() ? &at->front() : nullptr)
                                 : (at->is_object() && at->contains(step.key) ? &(*at)[step.key] : nullptr);
            if (at && at->is_array())
                std::swap(*at, entries);
            QVERIFY(sameValue(*read.value, expected));
            QCOMPARE(entries.size(), std::size_t(handedOut.size()));
        }
    }

    // A number past the limit in an entry of any list handed out fails the document, named by
    // where it is, and nothing of any list is handed out from that entry on; one beside the lists
    // is found in the document as ever. A list's key given again after its entries were handed
    // out fails it, wherever the list is; the first failure is the one told.
    void severalListsFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("log");
        const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        const QStringList accountsTransactions{QStringLiteral("data.accounts"), QStringLiteral("data.transactions")};
        const QStringList tree{QStringLiteral("coa[0].tree")};
        QTest::newRow("in the second list") << QByteArray(R"({"a":[1,2],"b":[3,101,4],"c":[5]})") << abc << "b[1]" << "0:1 0:2 1:3";
        QTest::newRow("in the first, none of the second") << QByteArray(R"({"data":{"accounts":[{"balance":1e3}],"transactions":[1]}})")
                                                          << accountsTransactions << "data.accounts[0].balance" << "";
        QTest::newRow("in the second, named first") << QByteArray(R"({"data":{"accounts":[1],"transactions":[2,{"amount":-500}]}})")
                                                    << QStringList{accountsTransactions[1], accountsTransactions[0]}
                                                    << "data.transactions[1].amount" << "1:1 0:2";
        QTest::newRow("under a first entry") << QByteArray(R"({"coa":[{"tree":[{"b":1},{"b":[0,-500]}]}]})") << tree << "coa[0].tree[1].b[1]"
                                             << R"(0:{"b":1})";
        QTest::newRow("in the first entry, beside the list") << QByteArray(R"({"coa":[{"total":1e9,"tree":[1]}]})") << tree
                                                             << "document: coa[0].total" << "0:1";
        QTest::newRow("in a later entry of the list stepped through") << QByteArray(R"({"coa":[{"tree":[1]},{"tree":[1e9]}]})") << tree
                                                                      << "document: coa[1].tree[0]" << "0:1";
        QTest::newRow("the second list given twice") << QByteArray(R"({"a":[1],"b":[2],"b":[3],"c":[4]})") << abc << "given twice: b"
                                                     << "0:1 1:2";
        QTest::newRow("given twice under a first entry") << QByteArray(R"({"coa":[{"tree":[1],"tree":[2]}]})") << tree
                                                         << "given twice: coa[0].tree" << "0:1";
        QTest::newRow("the way given twice") << QByteArray(R"({"coa":[{"tree":[1]}],"coa":[{"tree":[2]}]})") << tree
                                             << "given twice: coa[0].tree" << "0:1";
        QTest::newRow("the way given again without the list") << QByteArray(R"({"data":{"accounts":[1]},"data":{}})")
                                                              << accountsTransactions << "given twice: data.accounts" << "0:1";
        QTest::newRow("the way given again as null") << QByteArray(R"({"coa":[{"tree":[1]}],"coa":null})") << tree
                                                     << "given twice: coa[0].tree" << "0:1";
        QTest::newRow("the way given again before the list came") << QByteArray(R"({"data":{},"data":{"accounts":[1]}})")
                                                                  << accountsTransactions << "" << "0:1";
        QTest::newRow("given twice, then past the limit") << QByteArray(R"({"a":[1],"a":[2],"b":[1e3]})") << abc << "given twice: a"
                                                          << "0:1";
    }
    void severalListsFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, places);
        QFETCH(QString, failure);
        QFETCH(QString, log);
        QStringList handedOut;
        const json::Decoding read = decodeLogged(text, places, handedOut);
        QVERIFY(read.value);
        QCOMPARE(failureOf(read), failure);
        QCOMPARE(handedOut.join(u' '), log);
    }
};
TARVEL_TEST(JsonReadersTest)
#include "tst_jsonreaders.moc"
