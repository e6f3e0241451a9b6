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
    for (const std::string &key : records.path()) {
        if (!at->is_object() || !at->contains(key))
            return reply;
        at = &(*at)[key];
    }
    if (at->is_array()) {
        for (Json &entry : *at)
            records.read(std::move(entry));
        *at = Json::array();
    }
    return reply;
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
};
TARVEL_TEST(ObjectListTest)
#include "tst_object_list.moc"
