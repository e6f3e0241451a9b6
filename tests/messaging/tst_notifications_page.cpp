// The messages page against the fake host: what opening loads, opening items (read marks and
// receipts), archive refusals, the minute's check with a shortened interval, the background
// task, and sending.
#include "testkit/Await.h"
#include "testkit/FakePlatform.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/crm/MessageDetailScreen.h"
#include "screens/crm/NotificationsPage.h"
#include "screens/crm/InboxDelegate.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "services/NotificationProvider.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QStyleOptionViewItem>
#include <QAccessible>
#include <QTest>

using testkit::RecordedRequest;
using testkit::ScriptedReply;

// init() hands this function to the harness as its route list, so opening /crm/messaging depends
// on the page it registers there.
void registerMessagingRoutes(RouteTable &table);

namespace {
// The same path is both the page's route and the fake host's endpoint. Requests to the endpoint
// are told apart only by the "action" in their body.
const QString kMessagingPath = QStringLiteral("/crm/messaging");

// Unread items come first with ids counting up from 100 and 200; one read item closes each list.
// inboxReply(2, 1) gives messages 100, 101, 150 and notifications 200, 250. Tests rely on this
// order: front() is unread and back() is read. More than 50 unread items of a kind would run into
// the ids 150 and 250.
Json inboxReply(int unreadMessages, int unreadNotifications)
{
    Json messages = Json::array();
    for (int i = 0; i < unreadMessages; ++i)
        messages.push_back(Json{{"id", 100 + i}, {"read", false}, {"message", "m"}, {"from_user", 7}});
    // Keeps the message list filled even with no unread message, which open() needs because it
    // waits for a first message.
    messages.push_back(Json{{"id", 150}, {"read", true}, {"message", "old"}});
    Json notifications = Json::array();
    for (int i = 0; i < unreadNotifications; ++i)
        notifications.push_back(Json{{"id", 200 + i}, {"read", false}, {"type", "payment"}});
    notifications.push_back(Json{{"id", 250}, {"read", true}, {"type", "system"}});
    return Json{{"messages", messages}, {"notifications", notifications}};
}

// The failure a tab shows in its list's place; null when none shows.
LoadFailedView *shownFailure(QWidget *page)
{
    // isVisible() is false while any ancestor is hidden, so a failure that sits on the tab not
    // being shown is passed over.
    for (LoadFailedView *view : page->findChildren<LoadFailedView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// Lists the actions of the messaging requests the host has recorded, so a test that wants only its
// own calls runs clearRequests() first. Each such request must carry a JSON body, as the pointer
// is dereferenced unchecked.
QStringList actions(testkit::FakeApiHost &host)
{
    QStringList out;
    for (const RecordedRequest &r : host.requests(kMessagingPath))
        out << json::str(*r.json, "action");
    return out;
}
} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so every test gets its own
// harness, fakes and inbox. Tests steer the host mostly through m_inbox, which the handlers read
// anew at each request.
class NotificationsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Both fakes are installed by init() and only referred to here; this class does not delete
    // them.
    testkit::FakeTaskScheduler *m_scheduler = nullptr;
    testkit::FakeNotifications *m_notes = nullptr;
    // What the host answers next. Changed before opening, it shapes the first load; changed
    // afterwards, it shows up with the next check or retry. The default handler also writes read
    // marks into it, so a later load agrees with what was marked.
    Json m_inbox;

    // Returns null if the route gives another page type or no message arrives within 10 seconds,
    // so callers verify the result. It needs an inbox with at least one readable message; tests of
    // unreadable inboxes call the harness directly. Only the messages are waited for: users and
    // partners may still be on their way, which is why most tests settle next.
    NotificationsPage *open()
    {
        auto *page = qobject_cast<NotificationsPage *>(m_harness->open(QStringLiteral("/crm/messaging")));
        // The first load is in once the messages arrived.
        if (page && !QTest::qWaitFor([page] { return !page->messages().empty(); }, 10000))
            return nullptr;
        return page;
    }

private slots:
    void init()
    {
        m_scheduler = &testkit::installFakeScheduler();
        m_notes = &testkit::installFakeNotifications();
        // An hour is longer than a test runs, so no check adds requests behind a test's back.
        // Tests of the check itself set a short interval before they call open().
        NotificationsPage::setPollIntervalForTests(std::chrono::hours(1));
        testkit::HarnessOptions options;
        options.routes = {registerMessagingRoutes};
        options.language = QStringLiteral("en");
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        m_harness->navigator().push(new QWidget);  // the page closes onto this one
        // These ids come back in the partners request. User 7 is also carol in the users reply
        // below and the sender in inboxReply(), so names can be resolved.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("3"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("7"));
        // The history is static and would otherwise still hold bars from an earlier test, which
        // would upset the checks on its entry 0.
        MessageBar::clearHistory();
        m_inbox = inboxReply(2, 1);
        // "all" and "polling" answer the current inbox; a read mark is kept; every other action
        // a plain 200.
        m_harness->api().handle(kMessagingPath, [this](const RecordedRequest &r) {
            const QString action = json::str(*r.json, "action");
            if (action == QLatin1String("all") || action == QLatin1String("polling"))
                return ScriptedReply::json(200, m_inbox);
            // Looks in both lists, as the request is matched by id alone here. The id ranges of
            // inboxReply() do not overlap, so a mark for 200 changes the notification and no
            // message.
            if (action == QLatin1String("mark_read"))
                for (const char *list : {"messages", "notifications"})
                    for (Json &item : m_inbox[list])
                        if (json::str(item, "id") == json::str(*r.json, "id"))
                            item["read"] = true;
            return ScriptedReply::json(200, Json::object());
        });
        m_harness->api().reply(QStringLiteral("/organisation/users/"),
                               ScriptedReply::json(200, Json::parse(R"({"myuser":[],"allusers":[{"id":7,"username":"carol","email":"c@x.io"}]})")));
        m_harness->api().reply(QStringLiteral("/crm/partners"),
                               ScriptedReply::json(200, Json::parse(R"({"partners":[{"id":"p1","display_name":"Acme"}]})")));
    }
    void cleanup()
    {
        // Destroyed here and not left to the next init(): assigning a new harness there would
        // build the new one before the old one is gone, and two would exist at once.
        m_harness.reset();
        // The interval is static and outlives the harness, so a test's 100 ms must not carry over
        // to whatever runs next.
        NotificationsPage::setPollIntervalForTests(std::chrono::seconds(60));
    }

    void openingLoadsEverything()
    {
        NotificationsPage *page = open();
        QVERIFY(page);
        // open() returned once the messages were in; this lets the users and partners replies
        // arrive before they are counted.
        QVERIFY(m_harness->settle());
        QCOMPARE(page->unreadMessages(), 2);
        QCOMPARE(page->unreadNotifications(), 1);
        // The provider's count follows the notifications alone: 1 here, not 3 with the two unread
        // messages added.
        QCOMPARE(NotificationProvider::instance().unreadCount, 1);
        QCOMPARE(page->users().size(), 1);
        QCOMPARE(page->partners().size(), 1);
        // Compares the whole body as bytes, so a missing empty search_key or an additional field
        // fails as well.
        QCOMPARE(json::dump(*m_harness->api().requests(QStringLiteral("/crm/partners")).first().json),
                 QByteArray(R"({"org_id":"3","search_key":"","filter":"all","userid":"7"})"));
        QCOMPARE(actions(m_harness->api()).first(), QStringLiteral("all"));
        // The unread filter is the start; the notifications tab's filter is its own.
        QCOMPARE(page->_displayedMessages().size(), 2);
        page->setCurrentTab(1);
        page->_setActiveFilter(QStringLiteral("all"));
        QCOMPARE(page->messagesFilter(), QStringLiteral("unread"));
        // Both 200 and 250 show under "all", while the messages tab still hides its read message
        // 150 under "unread".
        QCOMPARE(page->_displayedNotifications().size(), 2);
        // The background task is registered once, however often the page opens.
        QCOMPARE(m_scheduler->registrations, 1);
        // The task is filed under one name and carries another as its task name; the two strings
        // differ, so they are checked separately.
        const auto task = m_scheduler->registered.value(QStringLiteral("pollNotifications"));
        QCOMPARE(task.taskName, QStringLiteral("pollUnreadNotifications"));
        QCOMPARE(task.period, std::chrono::seconds(900));
        // Opens a second page under the same fake scheduler, whose counter therefore covers both
        // openings.
        m_harness->navigator().pop();
        QVERIFY(open());
        QVERIFY(m_harness->settle());
        QCOMPARE(m_scheduler->registrations, 1);
    }

    // An inbox that could not be read is no empty inbox: the failure and "Retry" stand in the
    // lists' place, also once the error bar has gone.
    void anInboxThatCouldNotBeReadOffersRetry()
    {
        // The host still answers 200; what fails the load is a body without the two lists. The
        // expected text below is accordingly the page's own and not "Server busy".
        m_inbox = Json{{"message", "Server busy"}};
        // open() would wait its full 10 seconds for messages that cannot come and then return
        // null.
        auto *page = qobject_cast<NotificationsPage *>(m_harness->open(QStringLiteral("/crm/messaging")));
        QVERIFY(page && m_harness->settle());
        MessageBar::hideError(page);
        LoadFailedView *failed = shownFailure(page);  // the messages tab's
        QVERIFY(failed);
        QCOMPARE(failed->errorText(), QStringLiteral("Error loading data: Exception: Unexpected reply from the server"));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("noMessages"))->isVisible());

        // Has to be in place before the click, since the handler answers the retry with whatever
        // m_inbox holds at that moment.
        m_inbox = inboxReply(2, 1);
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        // Two unread messages and the read one.
        QTRY_COMPARE(page->messages().size(), size_t(3));
        QVERIFY(!failed->isVisible());
        QVERIFY(page->findChild<QListView *>(QStringLiteral("messageList"))->isVisible());
    }

    // Entries that are no item (no record, or a record with neither its id nor a text: every
    // plain key gone) are named: a tab with nothing else says it could not be read, never "no
    // messages"; the other tab shows its items.
    void entriesThatAreNoItemAreNamed()
    {
        Json notifications = Json::array();
        notifications.push_back(Json{{"id", 250}, {"read", false}, {"type", "system"}, {"message", "Backup done"}});
        notifications.push_back(Json::object());
        // Neither message counts as an item: one is empty, the other has only recipients. Of the
        // two notifications, 250 is good and the empty one is not, which gives the counts 2 and 1
        // below.
        m_inbox = Json{{"messages", Json::array({Json::object(), Json{{"recipients", Json::array()}}})},
                       {"notifications", notifications}};
        auto *page = qobject_cast<NotificationsPage *>(m_harness->open(QStringLiteral("/crm/messaging")));
        QVERIFY(page && m_harness->settle());
        QCOMPARE(MessageBar::kindHistory().value(0), MessageBar::Kind::Error);
        // The bar adds up both tabs, whereas the failure in the messages tab, checked further
        // down, names only its own 2 entries.
        QCOMPARE(MessageBar::history().value(0),
                 QStringLiteral("Error loading data: 2 message(s) could not be read; 1 notification(s) could not be read"));
        MessageBar::hideError(page);
        LoadFailedView *failed = shownFailure(page);
        QVERIFY(failed);
        QCOMPARE(failed->errorText(), QStringLiteral("Error loading data: 2 message(s) could not be read"));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("noMessages"))->isVisible());
        page->setCurrentTab(1);
        page->_setActiveFilter(QStringLiteral("all"));
        QCOMPARE(page->_displayedNotifications().size(), 1);
        QCOMPARE(page->unreadNotifications(), 1);
    }

    // Opening an unread notification sends a read mark and a receipt, opening a read one sends the
    // receipt only, and opening a message sends a read mark but never a receipt. The requests are
    // cleared before each tap so that actions() shows that tap alone.
    void tapRules()
    {
        NotificationsPage *page = open();
        QVERIFY(page);
        QVERIFY(m_harness->settle());
        m_harness->api().clearRequests();
        // Notification 200, the only unread one, so the badge goes from 1 to 0.
        page->_handleNotificationTap(page->notifications().front());  // unread
        // Read once the host has it so.
        QTRY_COMPARE(page->unreadNotifications(), 0);
        QVERIFY(qobject_cast<MessageDetailScreen *>(m_harness->currentPage()));
        QVERIFY(m_harness->settle());
        // Both go out at once, so they may arrive in either order.
        QVERIFY(actions(m_harness->api()).contains(QStringLiteral("mark_read")));
        QVERIFY(actions(m_harness->api()).contains(QStringLiteral("delivered")));
        m_harness->navigator().pop();

        m_harness->api().clearRequests();
        page->_handleNotificationTap(page->notifications().back());  // read: a receipt only
        QVERIFY(m_harness->settle());
        QCOMPARE(actions(m_harness->api()), QStringList{"delivered"});
        m_harness->navigator().pop();

        m_harness->api().clearRequests();
        // Message 100 comes from user 7, whom the users reply names carol; the detail title shows
        // that name instead of the id.
        page->_handleMessageTap(page->messages().front());
        QCOMPARE(m_harness->currentPage()->findChild<QLabel *>(QStringLiteral("detailTitle"))->text(), QStringLiteral("carol"));
        QVERIFY(m_harness->settle());
        QVERIFY(!actions(m_harness->api()).contains(QStringLiteral("delivered")));
        QVERIFY(actions(m_harness->api()).contains(QStringLiteral("mark_read")));
    }

    // Each tile shows its menu button: a press on it opens the row's menu, not the message.
    void aTilesMenuButtonOpensItsMenu()
    {
        NotificationsPage *page = open();
        QVERIFY(page);
        QVERIFY(m_harness->settle());
        QListView *list = nullptr;
        // The page holds more than one list view; only the one on the current tab is visible, and
        // it must have a row to click.
        for (QListView *l : page->findChildren<QListView *>())
            if (l->isVisible() && l->model() && l->model()->rowCount() > 0)
                list = l;
        QVERIFY(list);
        auto *delegate = qobject_cast<InboxDelegate *>(list->itemDelegate());
        QVERIFY(delegate);
        const QModelIndex first = list->model()->index(0, 0);
        // Asking the delegate keeps the test independent of where the button is drawn, including
        // the side it takes in a right-to-left layout.
        const QRect button = delegate->menuButtonRect(first, list->visualRect(first), list->layoutDirection());
        QWidget *before = m_harness->currentPage();
        // The click goes to the viewport because item views take their mouse events there and
        // visualRect() is in viewport coordinates. It has to return with the menu still open: a
        // menu run in a blocking loop would hold the test here.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QVERIFY(menu->actions().size() >= 1);
        menu->close();
        // The press was used up by the button; had it also counted as a tap on the tile, the
        // message's detail page would be current now.
        QCOMPARE(m_harness->currentPage(), before);
    }

    // A row that opens a day has its header above the tile; the headers follow the rows when a
    // sort puts them in another order.
    void dayHeadersFollowTheRows()
    {
        // In the order received, the days are the 10th, the 9th and the 10th again. Each row
        // differs from the one above it, so all three open a day, although two share a date.
        m_inbox = Json::parse(R"({"messages":[
            {"id":1,"read":false,"message":"b","datetime":"2024-05-10T09:00:00"},
            {"id":2,"read":false,"message":"a","datetime":"2024-05-09T09:00:00"},
            {"id":3,"read":false,"message":"c","datetime":"2024-05-10T08:00:00"}],"notifications":[]})");
        NotificationsPage *page = open();
        QVERIFY(page);
        auto *list = page->findChild<QListView *>(QStringLiteral("messageList"));
        QVERIFY(list);
        // Reads the headers from the row heights: a size hint taller than a bare tile means there
        // is a header above it.
        const auto headers = [list] {
            QList<bool> out;
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 400, 0);
            for (int row = 0; row < list->model()->rowCount(); ++row)
                out << (list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).height() > InboxDelegate::tileHeight);
            return out;
        };
        QCOMPARE(headers(), (QList<bool>{true, true, true}));
        // By text the order is a, b, c, which are ids 2, 1, 3. Row 2 now follows a row of the same
        // day and loses its header.
        page->_sortItems(QStringLiteral("message"));  // the 9th, then the 10th twice
        QCOMPARE(headers(), (QList<bool>{true, true, false}));
    }

    // A screen reader hears what a tile shows: a message's sender, text and time; a
    // notification's title, description and time.
    void aScreenReaderHearsWhatARowShows()
    {
        m_inbox = Json::parse(R"({"messages":[
            {"id":1,"read":false,"message":"Invoice 12 is paid","from_user":7,"datetime":"2024-05-10T09:05:00"}],
            "notifications":[
            {"id":2,"read":false,"type":"payment","message":"Payment received","description":"120.00 from Acme","datetime":"2024-05-10T10:15:00"}]})");
        NotificationsPage *page = open();
        QVERIFY(page);
        // Gives the accessible name of the list's first row, or an empty string if the list or row
        // is missing, so the checks fail instead of following a null pointer.
        const auto spoken = [page](const char *list) {
            QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(page->findChild<QListView *>(QLatin1String(list)));
            QAccessibleInterface *row = rows && rows->childCount() > 0 ? rows->child(0) : nullptr;
            return row ? row->text(QAccessible::Name) : QString();
        };
        // The parts are joined with ", ", so the test texts must not contain that themselves or
        // the split would give more than three.
        const QStringList message = spoken("messageList").split(QStringLiteral(", "));
        QCOMPARE(message.size(), 3);
        QVERIFY(!message[0].isEmpty());  // the sender, as the tile names it
        QCOMPARE(message[1], QStringLiteral("Invoice 12 is paid"));
        // Looks for "9:05" only, which is found in both "9:05" and "09:05", so the exact time
        // format is left open.
        QVERIFY2(message[2].contains(QStringLiteral("9:05")), qPrintable(message[2]));
        page->setCurrentTab(1);
        const QStringList notification = spoken("notificationList").split(QStringLiteral(", "));
        // The title is the item's "message" and the second part its "description"; the type
        // "payment" is not expected among the parts.
        QCOMPARE(notification.mid(0, 2), (QStringList{QStringLiteral("Payment received"), QStringLiteral("120.00 from Acme")}));
        QVERIFY2(notification.value(2).contains(QStringLiteral("10:15")), qPrintable(notification.join(u'|')));
    }

    void badgesNeverGoBelowZero()
    {
        // An item without "read" looks unread but is not counted: opening it keeps the badge at 0.
        m_inbox = Json::parse(R"({"messages":[{"id":1,"message":"x"}],"notifications":[]})");
        NotificationsPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->unreadMessages(), 0);
        // Were the badge simply lowered for each item that looks unread, it would go from 0 to -1.
        // It is checked right after the tap and again once the host has answered, so a late
        // decrease would show too.
        page->_handleMessageTap(page->messages().front());
        QCOMPARE(page->unreadMessages(), 0);
        QVERIFY(m_harness->settle());
        QCOMPARE(page->unreadMessages(), 0);
    }

    // The item stays until the host has archived it: refused, it is still there, and the bar says why.
    void refusedArchiveLeavesTheItem()
    {
        NotificationsPage *page = open();
        QVERIFY(page);
        QVERIFY(m_harness->settle());
        // Takes the place of the handler from init() for this test: only "archive" is refused, and
        // loads still get the inbox.
        m_harness->api().handle(kMessagingPath, [this](const RecordedRequest &r) {
            const QString action = json::str(*r.json, "action");
            if (action == QLatin1String("archive"))
                return ScriptedReply::json(403, Json{{"message", "Not yours"}});
            return ScriptedReply::json(200, m_inbox);
        });
        page->_archiveItem(100, QStringLiteral("tarvel_messaging"));
        // Checked before waiting for the answer, so an item taken out early and put back after the
        // refusal would be noticed.
        QCOMPARE(page->unreadMessages(), 2);
        // The text after "Exception:" is the "message" field of the host's 403 reply.
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error archiving item: Exception: Not yours"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QVERIFY(m_harness->settle());
        QCOMPARE(page->unreadMessages(), 2);
    }

    void theMinutesCheck()
    {
        NotificationsPage::setPollIntervalForTests(std::chrono::milliseconds(100));
        NotificationsPage *page = open();
        QVERIFY(page);
        QVERIFY(m_harness->settle(50));
        // From 2 + 1 = 3 unread items to 3 + 1 = 4. The notification gives the new total over both
        // lists, not the one item that was added.
        m_inbox = inboxReply(3, 1);  // one more unread message
        QTRY_COMPARE(page->unreadMessages(), 3);
        QTRY_COMPARE(m_notes->shown.size(), 1);
        QVERIFY(m_notes->shown.first().endsWith(QStringLiteral("You have 4 unread items")));
        // A lower bound, since the page goes on checking while the test waits.
        QTRY_VERIFY(actions(m_harness->api()).count(QStringLiteral("delivered")) >= 3);

        // No growth: no notification; closing stops the checks.
        QPointer<NotificationsPage> closing(page);
        m_harness->navigator().pop();
        QTRY_VERIFY(!closing);
        // A check that went out before the page closed is answered first.
        QVERIFY(m_harness->settle(50));
        // The count is taken only now that the page is gone and open requests are answered. The
        // 300 ms that follow would fit about three more checks at 100 ms, so an unchanged count
        // shows that they stopped.
        const qsizetype asked = m_harness->api().requests(kMessagingPath).size();
        QTest::qWait(300);
        QCOMPARE(m_harness->api().requests(kMessagingPath).size(), asked);
        QCOMPARE(m_notes->shown.size(), 1);
    }

    void pushOffShowsNothing()
    {
        // Set before the page opens, so that its first load already runs with push notifications
        // off.
        Preferences::instance().setBool(QStringLiteral("enable_push_notifications"), false);
        NotificationsPage::setPollIntervalForTests(std::chrono::milliseconds(100));
        NotificationsPage *page = open();
        QVERIFY(page);
        // Both lists grow by one, which with push on would be reason for a notification. The badge
        // still follows and the receipts still go out; only the notification stays away.
        m_inbox = inboxReply(3, 2);
        QTRY_COMPARE(page->unreadNotifications(), 2);
        QTRY_VERIFY(actions(m_harness->api()).count(QStringLiteral("delivered")) >= 5);
        QVERIFY(m_notes->shown.isEmpty());
        // The provider is a shared instance that outlives this test, so the preference is restored
        // and loaded again for the tests that follow.
        Preferences::instance().setBool(QStringLiteral("enable_push_notifications"), true);
        testkit::await(NotificationProvider::instance().loadSettings());
    }

    void sendingAndReplying()
    {
        NotificationsPage *page = open();
        QVERIFY(page);
        QVERIFY(m_harness->settle());
        page->_showRecipientSelector(true);
        // The order matters further down: the partner is chosen before the user, and the
        // recipients are sent in that order.
        page->_toggleRecipient(QStringLiteral("partner"), 0, true);
        page->_toggleRecipient(QStringLiteral("user"), 0, true);
        QCOMPARE(page->selectedRecipients().size(), 2);

        // A refused send keeps what was typed.
        m_harness->api().handle(kMessagingPath, [this](const RecordedRequest &r) {
            if (json::str(*r.json, "action") == QLatin1String("create"))
                return ScriptedReply::json(500, Json::object());
            return ScriptedReply::json(200, m_inbox);
        });
        page->composer()->setPlainText(QStringLiteral("Stock count at 5"));
        page->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
        QTRY_VERIFY(!page->isSending());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error sending message: Exception: Failed to send message"));
        QCOMPARE(page->composer()->toPlainText(), QStringLiteral("Stock count at 5"));
        QCOMPARE(page->selectedRecipients().size(), 2);
        // The text goes out as both message and description. Each recipient carries the id field
        // of its kind: "p1" as partner_id, the number 7 as user_id. With checks an hour apart, the
        // refused send is still the last request.
        QCOMPARE(json::dump(m_harness->api().requests(kMessagingPath).last().json->at("data")),
                 QByteArray(R"({"message":"Stock count at 5","description":"Stock count at 5","recipients":)"
                            R"([{"partner_id":"p1","recipient_type":"partner"},{"user_id":7,"recipient_type":"user"}]})"));

        // The host now accepts everything. The second click sends the kept text and recipients
        // without retyping, and only this success clears them.
        m_harness->api().handle(kMessagingPath, [this](const RecordedRequest &) { return ScriptedReply::json(200, m_inbox); });
        page->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
        QTRY_VERIFY(page->composer()->toPlainText().isEmpty());
        QVERIFY(page->selectedRecipients().isEmpty());

        // The quoted text has 31 characters, one more than is kept, so it is cut to 30 and given
        // "...". The sender's id is the string "7" here and must still match the user whose id is
        // the number 7. The earlier recipients are gone after the send, so carol is the only one.
        page->_prepareReply(Json::parse(R"({"from_user":"7","message":"0123456789012345678901234567890"})"));
        QCOMPARE(page->composer()->toPlainText(), QStringLiteral("Re: 012345678901234567890123456789...\n\n"));
        QCOMPARE(page->selectedRecipients().size(), 1);
        QCOMPARE(json::str(page->selectedRecipients().first(), "name"), QStringLiteral("carol"));
    }
    // A message whose answer never came, listed only once the user has typed another: taken as
    // theirs, it leaves what was typed since in the composer, and nothing goes twice.
    void aMessageFoundLaterLeavesWhatWasTypedSince()
    {
        NotificationsPage *page = open();
        QVERIFY(page);
        QVERIFY(m_harness->settle());
        // Switches the host between not listing the sent message yet and listing it.
        bool listed = false;
        m_harness->api().handle(kMessagingPath, [this, &listed](const RecordedRequest &r) {
            // The connection drops without an answer, so the page cannot tell whether the message
            // was stored and has to look for it in the inbox.
            if (json::str(*r.json, "action") == QLatin1String("create"))
                return ScriptedReply::dropped();
            // Works on a copy, so the found message is added once per reply and does not pile up
            // in m_inbox.
            Json inbox = m_inbox;
            if (listed)
                inbox["messages"].push_back(Json{{"id", 300}, {"read", true}, {"message", "Stock count at 5"},
                                                 {"description", "Stock count at 5"}, {"from_user", 7}});
            return ScriptedReply::json(200, inbox);
        });
        page->_showRecipientSelector(true);
        page->_toggleRecipient(QStringLiteral("user"), 0, true);
        page->composer()->setPlainText(QStringLiteral("Stock count at 5"));
        page->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
        // The check view is made once a write is first shown.
        QTRY_VERIFY(page->findChild<WriteCheckView *>());
        auto *view = page->findChild<WriteCheckView *>();
        // The page's first look in the inbox comes back without the message, as listed is still
        // false.
        QTRY_VERIFY(view->isVisible() && view->shows() == WriteCheckView::Shows::NotFoundYet);
        // Typed while the first message is still open; this is the text that settling the first
        // one must not clear.
        page->composer()->setPlainText(QStringLiteral("Lunch at one?"));
        listed = true;
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("checkAgain")), Qt::LeftButton);
        QTRY_VERIFY(view->shows() == WriteCheckView::Shows::Candidates);
        // A match is only offered as a candidate: it takes a selected row and "thisIsIt" to settle
        // the write.
        view->candidateList()->setCurrentRow(0);
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("thisIsIt")), Qt::LeftButton);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(page->composer()->toPlainText(), QStringLiteral("Lunch at one?"));
        // No requests were cleared in this test, so this counts every send since the start: the
        // lost one and no repeat.
        QCOMPARE(actions(m_harness->api()).count(QStringLiteral("create")), 1);
    }
    // A message not known yet heads the messages page opened again; its row never takes the place
    // of a message being written: that is sent or cleared first, then the row opens the earlier one.
    void anEarlierMessageIsNeverTakenUpOverTyping()
    {
        QPointer<NotificationsPage> page = open();
        QVERIFY(page);
        QVERIFY(m_harness->settle());
        m_harness->api().handle(kMessagingPath, [this](const RecordedRequest &r) {
            if (json::str(*r.json, "action") == QLatin1String("create"))
                return ScriptedReply::dropped();
            return ScriptedReply::json(200, m_inbox);
        });
        page->_showRecipientSelector(true);
        page->_toggleRecipient(QStringLiteral("user"), 0, true);
        page->composer()->setPlainText(QStringLiteral("Stock count at 5"));
        page->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
        QTRY_VERIFY(page->findChild<WriteCheckView *>() && page->findChild<WriteCheckView *>()->isVisible());
        // The page closes with its write unsettled, and the test waits until it is destroyed, so
        // what the second page shows cannot come from the first one still being alive.
        m_harness->navigator().popPage(page);
        QTRY_VERIFY(!page);

        page = open();
        QVERIFY(page);
        QVERIFY(m_harness->settle());
        QVERIFY2(page->composer()->toPlainText().isEmpty(), "a new composer opens empty");
        auto *row = page->findChild<ClickableFrame *>(QStringLiteral("unresolvedDraft"));
        QVERIFY(row && row->isVisible());
        page->composer()->setPlainText(QStringLiteral("Lunch at one?"));
        // With text in the composer the click is turned down: the bar gives the reason, the text
        // stays and no check view appears.
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(MessageBar::lastText(), NotificationsPage::takeUpWithheldText());
        QCOMPARE(page->composer()->toPlainText(), QStringLiteral("Lunch at one?"));
        // A page that has not shown a write yet has no check view at all, so both missing and
        // hidden are accepted.
        QVERIFY(!page->findChild<WriteCheckView *>() || !page->findChild<WriteCheckView *>()->isVisible());

        // With the composer empty, the same row brings back the earlier text together with its
        // check view.
        page->composer()->clear();
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(page->composer()->toPlainText(), QStringLiteral("Stock count at 5"));
        QTRY_VERIFY(page->findChild<WriteCheckView *>() && page->findChild<WriteCheckView *>()->isVisible());
        // Taking the message up again only resumes the check. The single "create" is the one the
        // first page sent.
        QCOMPARE(actions(m_harness->api()).count(QStringLiteral("create")), 1);
    }
};
// The .moc file included below is needed because a Q_OBJECT class declared in a .cpp has its
// meta-object code compiled into that same file; without it the class would not link.
TARVEL_TEST(NotificationsPageTest)

#include "tst_notifications_page.moc"
