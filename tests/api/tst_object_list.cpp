// How every list and record is taken from a reply: a reply without the member asked for, or with
// a member of the wrong kind, could not be read; a null member is empty; entries that are not
// records refuse the list naming their number, or are counted for the list page that names them.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"

#include "api/ObjectList.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type

#include <QTest>

using testkit::js;

namespace {
// What a reader made of the reply: its answer, or the failure's text.
template <typename Read>
QString readingOf(Read read)
{
    try {
        return read();
    } catch (const api::ApiError &e) {
        return e.message();
    }
}
// The reply as a list read while it is decoded leaves it: the entries of the list at `path` handed
// to the records one by one, the list left empty. A path that leads to no list is left alone.
Json readAsDecoded(Json reply, const api::ListRecords &records)
{
    Json *at = &reply;
    for (const json::Step &step : records.path()) {
        if (step.first ? !at->is_array() || at->empty() : !at->is_object() || !at->contains(step.key))
            return reply;
        at = step.first ? &at->front() : &(*at)[step.key];
    }
    if (at->is_array()) {
        for (Json &entry : *at)
            records.read(std::move(entry));
        *at = Json::array();
    }
    return reply;
}

// The reply read as the request routine reads it, its lists at `records` handed out as it is
// decoded; nothing where it is no longer JSON.
std::optional<Json> decodedWith(const Json &reply, const std::vector<api::ListRecords> &records)
{
    json::EachEntries lists;
    for (const api::ListRecords &list : records)
        lists.push_back(list.entries());
    return json::decode(json::dump(reply), 1e9, lists).value;
}

QString rowsText(const api::RecordRows &read)
{
    return QStringLiteral("%1 rows, %2 unreadable").arg(read.rows.size()).arg(read.unreadable);
}
} // namespace

class ObjectListTest : public QObject {
    Q_OBJECT
private slots:
    void readers_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("rows");
        const QString unreadable = QStringLiteral("Unexpected reply from the server");
        QTest::newRow("a message alone") << js("{'message':'Server busy'}") << unreadable << unreadable << unreadable;
        QTest::newRow("not a map") << js("[{'k':[]}]") << unreadable << unreadable << unreadable;
        QTest::newRow("null") << js("{'k':null}") << "0" << "{}" << "0 rows, 0 unreadable";
        QTest::newRow("a number") << js("{'k':5}") << unreadable << unreadable << unreadable;
        QTest::newRow("empty") << js("{'k':[]}") << "0" << unreadable << "0 rows, 0 unreadable";
        QTest::newRow("a record") << js("{'k':{'id':1}}") << unreadable << "{\"id\":1}" << unreadable;
        QTest::newRow("records") << js("{'k':[{'id':1},{'name':''}]}") << "2" << unreadable << "2 rows, 0 unreadable";
        // A map that holds nothing has nothing a row could show: no record either.
        QTest::newRow("a record that holds nothing") << js("{'k':[{'id':1},{}]}") << "1 of the list's entries could not be read"
                                                     << unreadable << "1 rows, 1 unreadable";
        QTest::newRow("two entries that are no records") << js("{'k':[{'id':1},7,[{'id':2}]]}")
                                                        << "2 of the list's entries could not be read" << unreadable
                                                        << "1 rows, 2 unreadable";
    }
    void readers()
    {
        QFETCH(Json, reply);
        QFETCH(QString, list);
        QFETCH(QString, record);
        QFETCH(QString, rows);
        QCOMPARE(readingOf([&] { return QString::number(api::objectList(reply, "k").size()); }), list);
        Json taken = reply;
        QCOMPARE(readingOf([&] { return QString::number(api::takeObjectList(taken, "k").size()); }), list);
        QCOMPARE(readingOf([&] { return QString::fromUtf8(json::dump(api::objectOrEmpty(reply, "k"))); }), record);
        taken = reply;
        QCOMPARE(readingOf([&] { return rowsText(api::takeRecordRows(taken, "k")); }), rows);
        // A list page's records, from the reply decoded whole or read as it was decoded, read alike;
        // the records themselves are those the reply holds.
        for (const bool asDecoded : {false, true}) {
            const api::ListRecords records("k");
            Json read = asDecoded ? readAsDecoded(reply, records) : reply;
            QCOMPARE(readingOf([&] { return rowsText(records.take(read)); }), rows);
            const api::ListRecords all("k");
            read = asDecoded ? readAsDecoded(reply, all) : reply;
            QCOMPARE(readingOf([&] {
                         const list::Rows taken = all.takeAll(read);
                         for (size_t i = 0; i < taken.size(); ++i)
                             if (taken[i] != reply["k"][i])
                                 return QStringLiteral("record %1 differs").arg(i);
                         return QString::number(taken.size());
                     }),
                     list);
        }
    }

    // A record without a key its list page cannot do without is counted with the entries that
    // are no records.
    void rowsWithoutTheirKeysAreCounted()
    {
        const Json original = js("{'k':[{'id':1,'type':'a'},{'id':2},{'type':'b'},3]}");
        Json reply = original;
        const api::RecordRows rows = api::takeRecordRows(reply, "k", {"id", "type"});
        QCOMPARE(rows.rows.size(), size_t(1));
        QCOMPARE(rows.unreadable, 3);
        for (const bool asDecoded : {false, true}) {
            const api::ListRecords records("k", {"id", "type"});
            Json read = asDecoded ? readAsDecoded(original, records) : original;
            QCOMPARE(rowsText(records.take(read)), QStringLiteral("1 rows, 3 unreadable"));
        }
    }

    // A list further down the reply is reached through the keys on the way, each of which the
    // reply must hold.
    void aListUnderAnotherKey()
    {
        const Json reply = js("{'data':{'transactions':[{'id':1},{'id':2},{}],'other':[]}}");
        for (const bool asDecoded : {false, true}) {
            const api::ListRecords records({"data", "transactions"});
            Json read = asDecoded ? readAsDecoded(reply, records) : reply;
            const api::RecordRows taken = records.take(read);
            QCOMPARE(rowsText(taken), QStringLiteral("2 rows, 1 unreadable"));
            QCOMPARE(taken.rows[1], js("{'id':2}"));
            QVERIFY(taken.rows.packed() == asDecoded);
        }
        Json noData = js("{'message':'x'}");
        QCOMPARE(readingOf([&] { return rowsText(api::ListRecords({"data", "transactions"}).take(noData)); }),
                 QStringLiteral("Unexpected reply from the server"));
    }
    // Several lists of one reply, each read as the reply is decoded by its own records, are taken
    // each on its own terms: one missing, not a list or holding no records does not touch the
    // other; the rest of the reply is there as ever.
    void severalListsOfOneReply_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<QString>("transactions");
        const QString unreadable = QStringLiteral("Unexpected reply from the server");
        QTest::newRow("both") << js("{'data':{'accounts':[{'id':1},{}],'transactions':[{'id':2},{'id':3}],'statements':[{'id':4}]}}")
                              << "1 of the list's entries could not be read" << "2 rows, 0 unreadable";
        QTest::newRow("one missing") << js("{'data':{'transactions':[{'id':2}],'statements':[]}}") << unreadable << "1 rows, 0 unreadable";
        QTest::newRow("one null, the other no list") << js("{'data':{'accounts':null,'transactions':{'id':2},'statements':[]}}") << "0"
                                                     << unreadable;
        QTest::newRow("lists in the entries") << js("{'data':{'accounts':[{'id':1,'transactions':[{'id':9}]}],'transactions':[7],'statements':[]}}")
                                              << "1" << "0 rows, 1 unreadable";
        QTest::newRow("no data") << js("{'message':'m','accounts':[{'id':1}]}") << unreadable << unreadable;
    }
    void severalListsOfOneReply()
    {
        QFETCH(Json, reply);
        QFETCH(QString, accounts);
        QFETCH(QString, transactions);
        for (const bool asDecoded : {false, true}) {
            const api::ListRecords accountRecords({"data", "accounts"}), transactionRecords({"data", "transactions"});
            std::optional<Json> read = asDecoded ? decodedWith(reply, {accountRecords, transactionRecords}) : reply;
            QVERIFY(read);
            QCOMPARE(readingOf([&] { return QString::number(accountRecords.takeAll(*read).size()); }), accounts);
            QCOMPARE(readingOf([&] { return rowsText(transactionRecords.take(*read)); }), transactions);
            if (reply.contains("data") && reply["data"].contains("statements"))
                QCOMPARE(read->at("data").at("statements"), reply["data"]["statements"]);
        }
    }

    // A list kept in the first entry of another is reached through that entry, which the reply
    // must hold as it must hold a key on the way: no first entry, or one that is no record, could
    // not be read. The other entries are no part of it.
    void aListInAListsFirstEntry_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("rows");
        const QString unreadable = QStringLiteral("Unexpected reply from the server");
        QTest::newRow("records") << js("{'coa':[{'id':1,'tree':[{'id':1},{'id':2},7]},{'tree':[{'id':3}]}]}") << "2 rows, 1 unreadable";
        QTest::newRow("an empty tree") << js("{'coa':[{'tree':[]}]}") << "0 rows, 0 unreadable";
        QTest::newRow("a null tree") << js("{'coa':[{'tree':null}]}") << "0 rows, 0 unreadable";
        QTest::newRow("no tree") << js("{'coa':[{'id':1},{'tree':[{'id':3}]}]}") << unreadable;
        QTest::newRow("a tree that is no list") << js("{'coa':[{'tree':{'id':1}}]}") << unreadable;
        QTest::newRow("no first entry") << js("{'coa':[]}") << unreadable;
        QTest::newRow("a first entry that is no record") << js("{'coa':[[{'tree':[]}]]}") << unreadable;
        QTest::newRow("a null list") << js("{'coa':null}") << unreadable;
        QTest::newRow("a map in the list's place") << js("{'coa':{'tree':[{'id':1}]}}") << unreadable;
        QTest::newRow("no list") << js("{'message':'m'}") << unreadable;
    }
    void aListInAListsFirstEntry()
    {
        QFETCH(Json, reply);
        QFETCH(QString, rows);
        for (const bool asDecoded : {false, true}) {
            const api::ListRecords records({"coa", json::firstEntry, "tree"});
            std::optional<Json> read = asDecoded ? decodedWith(reply, {records}) : reply;
            QVERIFY(read);
            QCOMPARE(readingOf([&] { return rowsText(records.take(*read)); }), rows);
        }
        const api::ListRecords records({"coa", json::firstEntry, "tree"});
        Json read = readAsDecoded(reply, records);
        QCOMPARE(readingOf([&] { return rowsText(records.take(read)); }), rows);
    }
};
TARVEL_TEST(ObjectListTest)
#include "tst_object_list.moc"
