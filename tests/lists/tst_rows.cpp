#include "testkit/TestRegistry.h"
#include "testkit/JsonText.h"
#include "testkit/PackedRows.h"
#include "core/list/Rows.h"

#include <QTest>
#include <algorithm>

namespace {
using testkit::packed;
Json record(const char *text) { return testkit::parsed(text); }


// Records of every kind of value, in shapes that change from one record to the next: what a walk
// reads into one value must still read as each record, kinds, key order and all.
std::vector<Json> mixedRecords()
{
    return {
        record("{\"id\":1,\"name\":\"Ada\",\"amount\":\"12.50\",\"paid\":true,\"note\":null}"),
        record("{\"id\":2,\"name\":\"Émile Zola, a name longer than a short text\",\"amount\":12.5,\"paid\":false,\"note\":\"x\"}"),
        record("{\"name\":\"keys in another order\",\"id\":3}"),
        record("{\"id\":-9223372036854775807,\"big\":18446744073709551615,\"real\":2.0,\"whole\":2,\"tiny\":-0.000001}"),
        record("{\"id\":5,\"lines\":[{\"sku\":\"A\",\"qty\":1},{\"sku\":\"B\",\"qty\":2.5,\"extra\":[1,[2,[3]]]}],\"empty\":{},\"none\":[]}"),
        record("{\"id\":6,\"lines\":[{\"qty\":\"3\",\"sku\":\"C\"}],\"empty\":{\"now\":\"full\"},\"none\":[null,true,\"t\"]}"),
        record("{\"id\":7,\"name\":\"quote \\\" back\\\\slash \\n tab\\t \\u0001 €\",\"amount\":{\"value\":1}}"),
        record("{}"),
        record("[1,\"a\",{\"b\":null}]"),
        record("\"a record that is a text\""),
        record("42"),
        record("{\"id\":12,\"name\":\"\"}"),
    };
}
} // namespace

class RowsTest : public QObject {
    Q_OBJECT
private slots:
    void packedRecordsReadAsTheyCame()
    {
        const std::vector<Json> records = mixedRecords();
        const list::Rows rows = packed(records);
        QVERIFY(rows.packed());
        QCOMPARE(rows.size(), records.size());
        Json walk;
        for (size_t i = 0; i < records.size(); ++i) {
            // Copied out, and read into the one value a walk keeps: both exactly the record, its
            // text included (member order, 2 apart from 2.0, signed apart from unsigned).
            QCOMPARE(json::dump(rows[i]), json::dump(records[i]));
            QCOMPARE(json::dump(rows.row(i, walk)), json::dump(records[i]));
            QVERIFY(rows[i] == records[i]);
        }
        // Walked backwards too: every change of shape between two records, the other way round.
        for (size_t i = records.size(); i-- > 0;)
            QCOMPARE(json::dump(rows.row(i, walk)), json::dump(records[i]));
        QCOMPARE(rows.toVector(), records);
    }

    void walksAndCopiesGiveEveryRecordEitherWay()
    {
        const std::vector<Json> records = mixedRecords();
        for (const list::Rows &rows : {list::Rows(records), packed(records)}) {
            std::vector<Json> walked;
            for (const Json &record : rows)
                walked.push_back(record);
            QCOMPARE(walked, records);
            const auto isTwelve = [](const Json &r) { return json::str(r, "id") == QStringLiteral("12"); };
            const auto found = std::find_if(rows.begin(), rows.end(), isTwelve);
            QVERIFY(found != rows.end());
            QCOMPARE(*found, records.back());
            // A copy shares what is packed and reads the same.
            const list::Rows copy = rows;
            QCOMPARE(copy.toVector(), records);
            QCOMPARE(copy.identity() == rows.identity(), rows.packed());
        }
    }

    // One member read alone is the member json::at finds, for every record and every key of any
    // of them (and one of none), in any order, on rows and on a subset of them.
    void oneMemberReadsAsTheRecordsMember()
    {
        const std::vector<Json> records = mixedRecords();
        std::vector<std::string> keys{"no such key"};
        for (const Json &r : records)
            if (r.is_object())
                for (const auto &member : r.items())
                    keys.push_back(member.key());
        for (const list::Rows &rows : {list::Rows(records), packed(records)}) {
            std::vector<size_t> backwards(records.size());
            for (size_t i = 0; i < records.size(); ++i)
                backwards[i] = records.size() - 1 - i;
            const list::Rows reversed = rows.subset(backwards);
            Json scratch;
            for (const std::string &key : keys)
                for (size_t i = 0; i < records.size(); ++i) {
                    const QByteArray where = QByteArray::number(qulonglong(i)) + ' ' + QByteArray::fromStdString(key);
                    const QByteArray expected = json::dump(json::at(records[i], key.c_str()));
                    QVERIFY2(json::dump(rows.member(i, key, scratch)) == expected, where);
                    QVERIFY2(json::dump(reversed.member(records.size() - 1 - i, key, scratch)) == expected, where);
                }
        }
    }

    void aSubsetReadsTheRecordsAtItsPlaces()
    {
        const std::vector<Json> records = mixedRecords();
        const std::vector<size_t> places{11, 0, 4, 4};
        for (const list::Rows &rows : {list::Rows(records), packed(records)}) {
            const list::Rows kept = rows.subset(places);
            QCOMPARE(kept.size(), places.size());
            QCOMPARE(kept.packed(), rows.packed());
            for (size_t i = 0; i < places.size(); ++i)
                QCOMPARE(json::dump(kept[i]), json::dump(records[places[i]]));
            // A subset of a subset reads through to the same records.
            QCOMPARE(json::dump(kept.subset({2}).front()), json::dump(records[4]));
            QVERIFY(kept.subset({}).empty());
        }
    }

    void manyRecordsSpanBlocks()
    {
        // More than one block's worth, with a record larger than a block among them.
        list::Rows::Packer packer;
        std::vector<Json> records;
        for (int i = 0; i < 30000; ++i) {
            Json r = Json::object();
            r["id"] = i;
            r["name"] = "partner " + std::to_string(i);
            r["email"] = "someone" + std::to_string(i) + "@example.com";
            if (i == 12345)
                r["long"] = std::string(3 * 1024 * 1024, 'x');
            packer.add(r);
            records.push_back(std::move(r));
        }
        QCOMPARE(packer.size(), records.size());
        const list::Rows rows = packer.finish();
        QCOMPARE(packer.size(), size_t(0));
        Json walk;
        for (size_t i = 0; i < records.size(); ++i)
            QVERIFY2(rows.row(i, walk) == records[i], qPrintable(QString::number(i)));
        QCOMPARE(rows.back(), records.back());
    }
};

TARVEL_TEST(RowsTest)
#include "tst_rows.moc"
