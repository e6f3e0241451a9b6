// The messages page's rules without widgets: counting, filtering and searching, sorting, day
// headers, shortening, read marks and removals, and the quote of a reply.
#include "testkit/TestRegistry.h"
#include "core/crm/Inbox.h"
#include "testkit/PackedRows.h"

#include <QTest>

namespace {
QList<Json> items(const char *text)
{
    QList<Json> list;
    for (const Json &item : Json::parse(text))
        list << item;
    return list;
}
// The items as a page lists them, their rows held decoded or packed (as a reply decoded record by
// record gives them).
inbox::Items listed(const char *text, bool packed)
{
    const QList<Json> decoded = items(text);
    std::vector<Json> records(decoded.begin(), decoded.end());
    return inbox::Items(packed ? testkit::packed(records) : list::Rows(std::move(records)));
}
template <typename List>
QStringList ids(const List &list)
{
    QStringList out;
    for (const Json &item : list)
        out << json::textOrEmpty(json::at(item, "id"));
    return out;
}
// The items a tab shows: those whose places the filter and search let through.
QList<Json> inboxShown(const inbox::Items &items, const QString &filter, const QString &search, bool messages,
                       const QList<Json> &users)
{
    QList<Json> out;
    Json scratch;
    for (size_t place : inbox::shownRows(items, filter, search, messages, users))
        out << items.row(place, scratch);
    return out;
}
const QDateTime kInboxNow(QDate(2024, 5, 10), QTime(15, 0));
} // namespace

class InboxTest : public QObject {
    Q_OBJECT
private slots:
    void filtersAndCounts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        // 1 unread, 2 read, 3 without "read", 4 archived unread, 5 archived read.
        QTest::newRow("unread") << "unread" << QStringList{"1"};
        QTest::newRow("read") << "read" << QStringList{"2"};
        QTest::newRow("archived") << "archived" << QStringList{"4", "5"};
        QTest::newRow("all") << "all" << QStringList{"1", "2", "3"};
    }
    void filtersAndCounts()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        for (const bool packed : {false, true}) {
            const inbox::Items list = listed(R"([{"id":1,"read":false},{"id":2,"read":true},{"id":3},
                {"id":4,"read":false,"archived":true},{"id":5,"read":true,"archived":true}])", packed);
            QCOMPARE(ids(inboxShown(list, filter, QString(), true, {})), shown);
            QCOMPARE(inbox::countUnread(list), 2);
            QVERIFY(inbox::looksUnread(list[2]) && !inbox::countsAsUnread(list[2]));
        }
    }
    // The list reads each item's read and archived state once, as it is given: only JSON true and
    // false count, whatever else "read" or "archived" hold.
    void statesAreReadOnlyFromTrueAndFalse()
    {
        const char *values[] = {"true", "false", "null", "\"true\"", "\"false\"", "0", "1", "[]", "{}"};
        for (const char *read : values)
            for (const char *archived : values)
                for (const bool packed : {false, true}) {
                    const QString text = QStringLiteral("[{\"id\":1,\"read\":%1,\"archived\":%2}]").arg(read, archived);
                    const inbox::Items list = listed(text.toUtf8().constData(), packed);
                    const bool isRead = QLatin1String(read) == "true", unread = QLatin1String(read) == "false";
                    const bool isArchived = QLatin1String(archived) == "true";
                    const QByteArray where = text.toUtf8();
                    QVERIFY2(inbox::countUnread(list) == (unread ? 1 : 0), where);
                    QVERIFY2(inboxShown(list, "unread", QString(), true, {}).size() == (unread && !isArchived ? 1 : 0), where);
                    QVERIFY2(inboxShown(list, "read", QString(), true, {}).size() == (isRead && !isArchived ? 1 : 0), where);
                    QVERIFY2(inboxShown(list, "archived", QString(), true, {}).size() == (isArchived ? 1 : 0), where);
                    QVERIFY2(inboxShown(list, "all", QString(), true, {}).size() == (isArchived ? 0 : 1), where);
                }
    }

    void search()
    {
        const QList<Json> users = items(R"([{"id":7,"username":"Carol"}])");
        const inbox::Items notes = listed(R"([{"id":1,"type":"payment","message":"Money in"},{"id":2,"type":"system"}])", true);
        QCOMPARE(ids(inboxShown(notes, "all", QStringLiteral("  PAY "), false, users)), QStringList{"1"});
        const inbox::Items messages = listed(R"([{"id":1,"from_user":"7","message":"hello"},{"id":2,"message":"x"}])", true);
        QCOMPARE(ids(inboxShown(messages, "all", QStringLiteral("carol"), true, users)), QStringList{"1"});
        // "System" is only the tile's fallback: it is not searched.
        QCOMPARE(ids(inboxShown(messages, "all", QStringLiteral("sys"), true, users)), QStringList{});
    }

    void sorting()
    {
        for (const bool packed : {false, true}) {
            inbox::Items messages = listed(R"([{"id":1,"datetime":"2024-05-01T10:00:00Z","from_user":10},
                {"id":2,"from_user":9},{"id":3,"datetime":"2024-05-09","from_user":"b"}])", packed);
            messages.sort(QStringLiteral("type"), true, kInboxNow);  // a time order on messages
            QCOMPARE(ids(messages), (QStringList{"2", "3", "1"}));
            messages.sort(QStringLiteral("sender"), true, kInboxNow);
            QCOMPARE(ids(messages), (QStringList{"2", "1", "3"}));
            inbox::Items notes = listed(R"([{"id":1,"type":"b"},{"id":2},{"id":3,"type":"a"}])", packed);
            notes.sort(QStringLiteral("type"), false, kInboxNow);
            QCOMPARE(ids(notes), (QStringList{"2", "3", "1"}));
        }
    }

    // Items that compare equal keep the order they are listed in, the last sort's included; items
    // removed stay out of every later order.
    void sortsKeepTiesInTheListedOrder_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("order");
        // 1: "b" at 09:00, 2: "a" at 10:00, 3: "b" at 10:00, 4: "a" without a time (now), 5: the number 2 at 09:00.
        QTest::newRow("time, ties as listed") << "" << "datetime" << QStringList{"4", "2", "3", "1", "5"};
        QTest::newRow("text, ties as listed") << "" << "message" << QStringList{"5", "2", "4", "1", "3"};
        QTest::newRow("text after time") << "datetime" << "message" << QStringList{"5", "4", "2", "3", "1"};
        QTest::newRow("time after text") << "message" << "datetime" << QStringList{"4", "2", "3", "5", "1"};
    }
    void sortsKeepTiesInTheListedOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(QStringList, order);
        for (const bool packed : {false, true}) {
            inbox::Items list = listed(R"([{"id":1,"message":"b","datetime":"2024-05-10T09:00:00"},
                {"id":2,"message":"a","datetime":"2024-05-10T10:00:00"},{"id":3,"message":"b","datetime":"2024-05-10T10:00:00"},
                {"id":4,"message":"a"},{"id":5,"message":2,"datetime":"2024-05-10T09:00:00"},{"id":6,"message":"0"}])", packed);
            QCOMPARE(list.remove(6), 1);
            if (!first.isEmpty())
                list.sort(first, true, kInboxNow);
            list.sort(then, true, kInboxNow);
            QCOMPARE(ids(list), order);
        }
    }

    void headersAndTexts()
    {
        const QDate today(2024, 5, 10);
        QCOMPARE(inbox::dateHeaderFor(QDateTime(today, QTime(1, 0)), today), QStringLiteral("Today"));
        QCOMPARE(inbox::dateHeaderFor(QDateTime(QDate(2024, 5, 9), QTime(23, 0)), today), QStringLiteral("Yesterday"));
        QCOMPARE(inbox::dateHeaderFor(QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC), today), QStringLiteral("Mar 5, 2024"));
        const QList<Json> rows = items(R"([{"datetime":"2024-05-10T09:00:00"},{"datetime":"2024-05-10T08:00:00"},
            {"datetime":"2024-05-09T08:00:00"},{},{"datetime":"2024-05-01"}])");
        // As the list marks the rows that open a day: the first, then wherever the day changes.
        const bool expected[] = {true, false, true, true, false};
        std::optional<QDate> previous;
        for (int i = 0; i < rows.size(); ++i) {
            const std::optional<QDate> day = inbox::itemDay(rows.at(i));
            QCOMPARE(i == 0 || inbox::opensDay(previous, day, kInboxNow.date()), expected[i]);
            previous = day;
        }

        const QString exact(120, u'a');
        QCOMPARE(inbox::shorten(QStringLiteral("  ") + exact + QStringLiteral(" ")), exact);
        QCOMPARE(inbox::shorten(exact + u'b'), exact + QChar(0x2026));
        const QString thirty(30, u'x');
        QCOMPARE(inbox::replyText(Json{{"message", thirty.toStdString()}}), QStringLiteral("Re: ") + thirty + QStringLiteral("\n\n"));
        QCOMPARE(inbox::replyText(Json{{"description", (thirty + u'y').toStdString()}}),
                 QStringLiteral("Re: ") + thirty + QStringLiteral("...\n\n"));
        QCOMPARE(inbox::itemText(Json{{"message", 5}}), QStringLiteral("5"));
    }

    void localEdits()
    {
        for (const bool packed : {false, true}) {
            inbox::Items list = listed(R"([{"id":"4","read":true},{"id":4,"read":false},{"read":false},{"id":5}])", packed);
            QVERIFY(list.markRead(4));
            QVERIFY(json::isTrue(list[1]["read"]));
            QVERIFY(!list.markRead(4));
            QCOMPARE(list.remove(nullptr), 1);  // only the item without an id
            QCOMPARE(list.remove("4"), 2);
            QCOMPARE(ids(list), QStringList{"5"});
        }
    }

    // An item marked read on the screen reads as read wherever its read state is read: as it is
    // listed, counted, filtered, and after a sort has moved it; the rows themselves stay as read.
    void aReadMarkIsSeenByEveryReading_data()
    {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QStringList>("unreadShown");
        QTest::addColumn<QStringList>("readShown");
        // 1 unread, 2 read, 3 without "read", 4 archived unread (counted, but not under "Unread").
        QTest::newRow("none") << "" << 2 << QStringList{"1"} << QStringList{"2"};
        QTest::newRow("an unread one") << "1" << 1 << QStringList{} << QStringList{"1", "2"};
        QTest::newRow("one without a read state") << "3" << 2 << QStringList{"1"} << QStringList{"2", "3"};
        QTest::newRow("an archived one") << "4" << 1 << QStringList{"1"} << QStringList{"2"};
    }
    void aReadMarkIsSeenByEveryReading()
    {
        QFETCH(QString, marked);
        QFETCH(int, unread);
        QFETCH(QStringList, unreadShown);
        QFETCH(QStringList, readShown);
        for (const bool packed : {false, true}) {
            inbox::Items list = listed(R"([{"id":3,"message":"c"},{"id":1,"read":false,"message":"a"},
                {"id":2,"read":true,"message":"b"},{"id":4,"read":false,"archived":true,"message":"d"}])", packed);
            list.sort(QStringLiteral("message"), true, kInboxNow);  // 1, 2, 3, 4
            QCOMPARE(list.markRead(marked.toInt()), !marked.isEmpty());
            list.sort(QStringLiteral("message"), true, kInboxNow);
            list.sort(QStringLiteral("nothing"), true, kInboxNow);  // every time is now: the order stays
            QCOMPARE(inbox::countUnread(list), unread);
            QCOMPARE(ids(inboxShown(list, "unread", QString(), true, {})), unreadShown);
            QCOMPARE(ids(inboxShown(list, "read", QString(), true, {})), readShown);
            for (const Json &item : list)
                QCOMPARE(inbox::looksUnread(item), json::str(item, "id") != marked && json::str(item, "id") != u"2");
            // A member read alone is the member of the row as shown, its mark applied.
            Json scratch, rowScratch;
            for (const size_t place : list.places())
                for (const char *key : {"read", "id", "message", "archived"})
                    QCOMPARE(list.member(place, key, scratch), json::at(list.row(place, rowScratch), key));
            QCOMPARE(ids(list), (QStringList{"1", "2", "3", "4"}));
        }
    }
};
TARVEL_TEST(InboxTest)

#include "tst_inbox.moc"
