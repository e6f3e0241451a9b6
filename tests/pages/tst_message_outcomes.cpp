// The inbox writes whose answer never came: a message sent, an item marked read, archived or
// deleted; each is told by the inbox read again, and never offered again for what was done.
#include "pages/OutcomeScenario.h"
#include "testkit/FakePlatform.h"
#include "testkit/JsonText.h"

#include "api/crm/Messages.h"
#include "core/Id.h"
#include "core/crm/Inbox.h"
#include "screens/crm/NotificationsPage.h"
#include "screens/partials/WriteCheckView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Drives the inbox page through one write at a time against a small in-memory host, and checks
// what the page then shows and whether the write could go out twice. The state that ties it
// together is the book's inbox: a write changes it before its reply is chosen, so the page's next
// read shows what was done even if the answer was lost. Three tests hand their press and their
// checks to run() as callbacks. The last one swaps in a host that books nothing and fails one
// read. The book has to be installed before the page opens, because opening waits for its
// messages.
void registerMessagingRoutes(RouteTable &table);

using outcomes::Way;
using testkit::js;
using testkit::ScriptedReply;

namespace {
const QString kInboxPath = QStringLiteral("/crm/messaging");
const QStringList kInboxFailures{QStringLiteral("Error"), QStringLiteral("Failed")};

// The host's inbox: an unread message (100) and a notification, and whatever the writes book.
struct InboxBook {
    // Held by shared pointer so that the const install() can hand the same inbox to the handler,
    // which changes it. Each book builds its own, so no test sees another's writes.
    std::shared_ptr<Json> inbox = std::make_shared<Json>(
        js("{'messages':[{'id':100,'read':false,'message':'Stock is low','from_user':7}],"
           "'notifications':[{'id':200,'read':true,'type':'system'}]}"));

    void install(testkit::FakeApiHost &api, Way way) const
    {
        // The handler keeps its own reference: the book is a local of the test, while the harness
        // lives on until cleanup().
        auto inbox = this->inbox;
        api.handle(kInboxPath, [inbox, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            const QString action = json::str(body, "action");
            // Reads return here and never reach the way under test; only writes can lose their
            // answer.
            if (action == u"all" || action == u"polling")
                return ScriptedReply::json(200, *inbox);
            Json &messages = (*inbox)["messages"];
            const QString id = json::str(body, "id");
            // The text is taken from the request itself, so "Count the stock" typed in the
            // composer comes back as message 300 on the next read.
            if (action == u"create")
                messages.push_back(Json{{"id", 300}, {"read", true}, {"message", body["data"]["message"]}, {"from_user", 4}});
            for (auto it = messages.begin(); it != messages.end(); ++it) {
                if (json::str(*it, "id") != id)
                    continue;
                if (action == u"mark_read")
                    (*it)["read"] = true;
                else if (action == u"archive" || action == u"delete")
                    messages.erase(it);
                // An erase leaves the iterator invalid, so the loop has to end before it is
                // advanced.
                break;
            }
            return outcomes::afterBooking(way, js("{'status':'success'}"));
        });
    }
};
} // namespace

class MessageOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    NotificationsPage *openInbox(Way way, const InboxBook &book)
    {
        // The fakes and the poll interval are set before the page exists. With an hour between
        // polls, no timed read can show a change early or use up the one failing read of the last
        // test.
        testkit::installFakeScheduler();
        testkit::installFakeNotifications();
        NotificationsPage::setPollIntervalForTests(std::chrono::hours(1));
        start({registerMessagingRoutes});
        book.install(api(), way);
        api().reply(QStringLiteral("/organisation/users/"), ScriptedReply::json(200, js("{'allusers':[{'id':7,'username':'carol'}]}")));
        api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners':[]}")));
        m_harness->push(new QWidget, QStringLiteral("below"));
        auto *page = qobject_cast<NotificationsPage *>(m_harness->open(QStringLiteral("/crm/messaging")));
        // Null stands for every way the opening can fail: another page type, no messages in time,
        // or a harness that does not settle. Callers check it with QVERIFY, which cannot be used
        // in a function that returns a value.
        return page && QTest::qWaitFor([page] { return !page->messages().empty(); }) && m_harness->settle() ? page : nullptr;
    }
    // Reads and writes share one path, so the count goes by action and leaves the reads out.
    int sent(const char *action) { return outcomes::arrivals(api(), kInboxPath, "action", action); }
    static bool listed(NotificationsPage *page, int id)
    {
        return recordWithId(page->messages(), Id::fromJson(Json(id))).has_value();
    }

private slots:
    void cleanup()
    {
        // The interval is set through a static call and would stay at an hour for later tests if
        // it were not put back after each one.
        m_harness.reset();
        NotificationsPage::setPollIntervalForTests(std::chrono::seconds(60));
    }

    // Read again, the message listed since with the text sent is the one sent: the composer is
    // cleared as when the host answers, and not offered for sending it again.
    void sendMessage_data() { outcomes::addWays(); }
    void sendMessage()
    {
        QFETCH(Way, way);
        InboxBook book;
        NotificationsPage *page = openInbox(way, book);
        QVERIFY(page);
        page->_showRecipientSelector(true);
        page->_toggleRecipient(QStringLiteral("user"), 0, true);
        page->composer()->setPlainText(QStringLiteral("Count the stock"));
        // Also used as the second press: once the composer is cleared it does nothing, while a
        // text left in it would be sent again and counted.
        const auto press = [page] {
            if (!page->composer()->toPlainText().isEmpty())
                page->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
        };
        run(way, {.press = press,
                  .sent = [this] { return sent("create"); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(page->composer()->toPlainText().isEmpty()); },
                  .reread = [&] {
                      // The routine names the message it found.
                      QTRY_VERIFY(outcomes::told(QStringLiteral("The connection dropped, but it was done: Count the stock")));
                      QVERIFY(!outcomes::toldFailure(kInboxFailures));
                      QVERIFY(page->composer()->toPlainText().isEmpty());
                      // 300 is the id the book gives a created message, so finding it shows that
                      // the page took over the list it read again.
                      QVERIFY(listed(page, 300));
                  }});
    }

    // Read again, the message shows read: it is not marked again.
    void markMessageRead_data() { outcomes::addWays(); }
    void markMessageRead()
    {
        QFETCH(Way, way);
        InboxBook book;
        NotificationsPage *page = openInbox(way, book);
        QVERIFY(page);
        // Presses only while message 100 is listed and looks unread, so a second press sends
        // nothing once the page shows it read.
        const auto press = [page] {
            for (const Json &item : page->messages())
                if (json::str(item, "id") == u"100" && inbox::looksUnread(item))
                    page->_markAsRead(100, QLatin1String(api::crm::kMessageKind));
        };
        const auto shownRead = [page] {
            // Needed before the loop, which would pass without checking anything if message 100
            // were gone.
            QTRY_VERIFY(listed(page, 100));
            for (const Json &item : page->messages())
                if (json::str(item, "id") == u"100")
                    QVERIFY(!inbox::looksUnread(item));
        };
        run(way, {.press = press,
                  .sent = [this] { return sent("mark_read"); },
                  .pressAgain = press,
                  .answered = shownRead,
                  .reread = [&] {
                      QVERIFY(!outcomes::toldFailure(kInboxFailures));
                      shownRead();
                  }});
    }

    // Read again, the item is no longer listed: told archived (or deleted), not offered again.
    void archiveOrDeleteMessage_data() { outcomes::addWays({QStringLiteral("archive"), QStringLiteral("delete")}); }
    void archiveOrDeleteMessage()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        const bool archive = scenario == u"archive";
        InboxBook book;
        NotificationsPage *page = openInbox(way, book);
        QVERIFY(page);
        // An item that has left the list cannot be pressed again, so the second press sends only
        // if the page still offers it.
        const auto press = [page, archive] {
            if (!listed(page, 100))
                return;
            if (archive)
                page->_archiveItem(100, QLatin1String(api::crm::kMessageKind));
            else
                page->_deleteItem(100, QLatin1String(api::crm::kMessageKind));
        };
        run(way, {.press = press,
                  .sent = [this, archive] { return sent(archive ? "archive" : "delete"); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(!listed(page, 100)); },
                  .reread = [&] {
                      QTRY_VERIFY(outcomes::told(archive ? QStringLiteral("Item archived") : QStringLiteral("Item deleted")));
                      QVERIFY(!outcomes::toldFailure(kInboxFailures));
                      QVERIFY(!listed(page, 100));
                  }});
    }

    // Lost before the host had it, and the inbox could not be read after: the item neither goes
    // nor reads as read while its outcome is not known. It stays as it was, its check shown, and
    // once the look finds the change not done it is offered again as before.
    void anUnknownChangeLeavesTheItemAsItWas_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("mark read") << QStringLiteral("mark_read");
        QTest::newRow("archive") << QStringLiteral("archive");
        QTest::newRow("delete") << QStringLiteral("delete");
    }
    void anUnknownChangeLeavesTheItemAsItWas()
    {
        QFETCH(QString, action);
        InboxBook book;
        NotificationsPage *page = openInbox(Way::Dropped, book);
        QVERIFY(page);
        // Set by a write and cleared by the read after it: the write is dropped, the next read
        // gets a 500, and later reads get the unchanged inbox. Shared, because the handler changes
        // it through a captured copy.
        auto failNextRead = std::make_shared<bool>(false);
        // Takes the place of the book's handler before any write is made, so nothing is booked and
        // message 100 stays unread on the host throughout.
        api().handle(kInboxPath, [inbox = book.inbox, failNextRead](const testkit::RecordedRequest &r) {
            const QString sentAction = json::str(r.json.value_or(Json::object()), "action");
            if (sentAction == u"all" || sentAction == u"polling") {
                if (*failNextRead) {
                    *failNextRead = false;
                    return ScriptedReply::json(500, js("{}"));
                }
                return ScriptedReply::json(200, *inbox);
            }
            *failNextRead = true;
            return ScriptedReply::dropped();
        });
        const QString kind = QLatin1String(api::crm::kMessageKind);
        if (action == u"mark_read")
            page->_markAsRead(100, kind);
        else if (action == u"archive")
            page->_archiveItem(100, kind);
        else
            page->_deleteItem(100, kind);
        // Waits for the write to arrive before settling, so that the settled page has been through
        // both the dropped write and the failed read.
        QTRY_COMPARE(sent(action.toLatin1().constData()), 1);
        QVERIFY(m_harness->settle());
        const auto asItWas = [page] {
            for (const Json &item : page->messages())
                if (json::str(item, "id") == u"100")
                    return inbox::looksUnread(item);
            // A missing item gives false as well, so one check covers both an item that went and
            // one that reads as read.
            return false;
        };
        QVERIFY2(asItWas(), "the item went, or reads as read, while its change is not known");
        auto *view = page->findChild<WriteCheckView *>();
        QVERIFY(view && view->isVisible() && view->shows() == WriteCheckView::Shows::CheckAgain);
        // This read succeeds, the failure having been used up, and still must not change how the
        // item is shown.
        page->_refreshData();
        QVERIFY(m_harness->settle());
        QVERIFY(asItWas());
        view->findChild<QPushButton *>(QStringLiteral("checkAgain"))->click();
        QTRY_VERIFY(!view->isVisible());
        QVERIFY(asItWas());
        // Still one: checking again only reads the inbox and does not repeat the write.
        QCOMPARE(sent(action.toLatin1().constData()), 1);
    }
};

TARVEL_SCENARIOS(MessageOutcomesTest)
#include "tst_message_outcomes.moc"
