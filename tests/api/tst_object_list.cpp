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
        QCOMPARE(readingOf([&] {
                     const api::RecordRows read = api::takeRecordRows(taken, "k");
                     return QStringLiteral("%1 rows, %2 unreadable").arg(read.rows.size()).arg(read.unreadable);
                 }),
                 rows);
    }

    // A record without a key its list page cannot do without is counted with the entries that
    // are no records.
    void rowsWithoutTheirKeysAreCounted()
    {
        Json reply = js("{'k':[{'id':1,'type':'a'},{'id':2},{'type':'b'},3]}");
        const api::RecordRows rows = api::takeRecordRows(reply, "k", {"id", "type"});
        QCOMPARE(rows.rows.size(), size_t(1));
        QCOMPARE(rows.unreadable, 3);
    }
};
TARVEL_TEST(ObjectListTest)
#include "tst_object_list.moc"
