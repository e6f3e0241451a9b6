// The messages page's rules without widgets: counting, filtering and searching, sorting, day
// headers, shortening, read marks and removals, and the quote of a reply.
#include "testkit/TestRegistry.h"
#include "core/crm/Inbox.h"

#include <QTest>

namespace {
QList<Json> items(const char *text)
{
    QList<Json> list;
    for (const Json &item : Json::parse(text))
        list << item;
    return list;
}
QStringList ids(const QList<Json> &list)
{
    QStringList out;
    for (const Json &item : list)
        out << json::textOrEmpty(json::at(item, "id"));
    return out;
}
// The items a tab shows: those whose places the filter and search let through.
QList<Json> inboxShown(const QList<Json> &items, const QString &filter, const QString &search, bool messages,
                  const QList<Json> &users)
{
    QList<Json> out;
    for (int row : inbox::shownRows(items, filter, search, messages, users))
        out << items.at(row);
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
        const QList<Json> list = items(R"([{"id":1,"read":false},{"id":2,"read":true},{"id":3},
            {"id":4,"read":false,"archived":true},{"id":5,"read":true,"archived":true}])");
        QCOMPARE(ids(inboxShown(list, filter, QString(), true, {})), shown);
        QCOMPARE(inbox::countUnread(list), 2);
        QVERIFY(inbox::looksUnread(list.at(2)) && !inbox::countsAsUnread(list.at(2)));
    }

    void search()
    {
        const QList<Json> users = items(R"([{"id":7,"username":"Carol"}])");
        const QList<Json> notes = items(R"([{"id":1,"type":"payment","message":"Money in"},{"id":2,"type":"system"}])");
        QCOMPARE(ids(inboxShown(notes, "all", QStringLiteral("  PAY "), false, users)), QStringList{"1"});
        const QList<Json> messages = items(R"([{"id":1,"from_user":"7","message":"hello"},{"id":2,"message":"x"}])");
        QCOMPARE(ids(inboxShown(messages, "all", QStringLiteral("carol"), true, users)), QStringList{"1"});
        // "System" is only the tile's fallback: it is not searched.
        QCOMPARE(ids(inboxShown(messages, "all", QStringLiteral("sys"), true, users)), QStringList{});
    }

    void sorting()
    {
        QList<Json> messages = items(R"([{"id":1,"datetime":"2024-05-01T10:00:00Z","from_user":10},
            {"id":2,"from_user":9},{"id":3,"datetime":"2024-05-09","from_user":"b"}])");
        inbox::sortItems(messages, QStringLiteral("type"), true, kInboxNow);  // a time order on messages
        QCOMPARE(ids(messages), (QStringList{"2", "3", "1"}));
        inbox::sortItems(messages, QStringLiteral("sender"), true, kInboxNow);
        QCOMPARE(ids(messages), (QStringList{"2", "1", "3"}));
        QList<Json> notes = items(R"([{"id":1,"type":"b"},{"id":2},{"id":3,"type":"a"}])");
        inbox::sortItems(notes, QStringLiteral("type"), false, kInboxNow);
        QCOMPARE(ids(notes), (QStringList{"2", "3", "1"}));
    }

    void headersAndTexts()
    {
        const QDate today(2024, 5, 10);
        QCOMPARE(inbox::dateHeaderFor(QDateTime(today, QTime(1, 0)), today), QStringLiteral("Today"));
        QCOMPARE(inbox::dateHeaderFor(QDateTime(QDate(2024, 5, 9), QTime(23, 0)), today), QStringLiteral("Yesterday"));
        QCOMPARE(inbox::dateHeaderFor(QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC), today), QStringLiteral("Mar 5, 2024"));
        const QList<Json> rows = items(R"([{"datetime":"2024-05-10T09:00:00"},{"datetime":"2024-05-10T08:00:00"},
            {"datetime":"2024-05-09T08:00:00"},{},{"datetime":"2024-05-01"}])");
        const bool expected[] = {true, false, true, true, false};
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(inbox::startsDay(rows, i, kInboxNow), expected[i]);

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
        QList<Json> list = items(R"([{"id":"4","read":true},{"id":4,"read":false},{"read":false},{"id":5}])");
        QVERIFY(inbox::markReadLocally(list, 4));
        QVERIFY(json::isTrue(list.at(1)["read"]));
        QVERIFY(!inbox::markReadLocally(list, 4));
        QCOMPARE(inbox::removeMatching(list, nullptr), 1);  // only the item without an id
        QCOMPARE(inbox::removeMatching(list, "4"), 2);
        QCOMPARE(ids(list), QStringList{"5"});
    }
};
TARVEL_TEST(InboxTest)

#include "tst_inbox.moc"
