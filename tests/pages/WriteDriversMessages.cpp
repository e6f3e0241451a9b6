// The messages page's writes as a user sends them: a message composed and sent, a message marked
// read, archived or deleted from its actions, and the receipt of a notification opened.
#include "pages/WriteModes.h"
#include "testkit/FakePlatform.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "api/WriteCatalog.h"
#include "api/crm/Messages.h"
#include "core/Id.h"
#include "core/crm/Inbox.h"
#include "screens/crm/InboxDelegate.h"
#include "screens/crm/NotificationsPage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using testkit::js;
using testkit::ScriptedReply;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

namespace {
const QString kInbox = QStringLiteral("/crm/messaging");

Json storedMessage() { return js("{'id':100,'read':false,'message':'Stock is low','from_user':7}"); }
Json storedNotification() { return js("{'id':200,'read':true,'type':'system','message':'Backup done'}"); }

bool isInboxRead(const Json &body)
{
    const QString action = json::str(body, "action");
    return action == u"all" || action == u"polling";
}

std::function<bool(const Json &)> isAction(const char *action)
{
    return [action](const Json &body) { return json::str(body, "action") == QLatin1String(action); };
}

// The inbox lists the book's records as its messages (or its notifications), beside the other list.
Driver inboxDriver(const api::WriteDecl &decl, QString name, const char *action, bool messages = true)
{
    Driver d(decl, std::move(name), kInbox, kInbox, messages ? "messages" : "notifications");
    d.isRead = isInboxRead;
    d.isWrite = isAction(action);
    d.listReply = [messages](const QList<Json> &records, const Json &) {
        Json listed = Json::array();
        for (const Json &record : records)
            listed.push_back(record);
        Json other = Json::array({messages ? storedNotification() : storedMessage()});
        return Json{{"messages", messages ? listed : other}, {"notifications", messages ? other : listed}};
    };
    d.setUp = [action, messages](Scene &s) {
        testkit::installFakeScheduler();
        testkit::installFakeNotifications();
        s.api().reply(QStringLiteral("/organisation/users/"), ScriptedReply::json(200, js("{'allusers':[{'id':7,'username':'carol'}]}")));
        s.api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners':[]}")));
        s.book().hold(messages ? storedMessage() : storedNotification());
        s.book().setAnswerOf([](const Json &) { return js("{'status':'success'}"); });
        // The page's other writes on the inbox's path (a receipt while it polls) change nothing here.
        s.book().setPassOn([action](const testkit::RecordedRequest &r) -> std::optional<ScriptedReply> {
            const Json body = r.json.value_or(Json::object());
            if (isInboxRead(body) || json::str(body, "action") == QLatin1String(action))
                return std::nullopt;
            return ScriptedReply::json(200, js("{'status':'success'}"));
        });
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *page = qobject_cast<NotificationsPage *>(s.open(QStringLiteral("/crm/messaging")));
        if (!page || !QTest::qWaitFor([page] { return !page->messages().empty() || !page->notifications().empty(); }))
            return nullptr;
        s.harness().settle();
        return page;
    };
    // The minute's check of the inbox.
    d.reload = [](Scene &, QWidget *page) { qobject_cast<NotificationsPage *>(page)->_pollUnreadMessages(); };
    return d;
}

std::optional<Json> listedMessage(QWidget *page)
{
    auto *inbox = qobject_cast<NotificationsPage *>(page);
    if (!inbox)
        return std::nullopt;
    return recordWithId(inbox->messages(), Id::fromJson(json::at(storedMessage(), "id")));
}

// The open popup menu's item of this text, clicked.
void clickMenuItem(const QString &text)
{
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == text)
            chosen = action;
    QVERIFY2(chosen, qPrintable(text));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
}

// The stored message's actions opened from its row's menu button ("Reply" brings them up), and
// one of them chosen.
void chooseAction(QWidget *page, const char *key)
{
    auto *inbox = qobject_cast<NotificationsPage *>(page);
    QVERIFY2(listedMessage(page), "the message is listed");
    auto *list = inbox->findChild<QListView *>(QStringLiteral("messageList"));
    QVERIFY(list && list->isVisible() && list->model()->rowCount() > 0);
    auto *delegate = qobject_cast<InboxDelegate *>(list->itemDelegate());
    QVERIFY(delegate);
    const QModelIndex first = list->model()->index(0, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, delegate->menuButtonRect(first, list->visualRect(first), list->layoutDirection()).center());
    clickMenuItem(inbox->translate(QStringLiteral("notifications.reply")));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(inbox->findChild<QMenu *>(QStringLiteral("messageActions")));
    clickMenuItem(inbox->translate(QLatin1String(key)));
}

// The stored message is listed with its actions (an item whose change is not known yet stays
// listed as it was, its actions withheld).
bool messageListed(Scene &, QWidget *page)
{
    const std::optional<Json> message = listedMessage(page);
    return message && !qobject_cast<NotificationsPage *>(page)->itemChangeUnresolved(json::at(*message, "id"), true);
}
} // namespace

// A message typed to a colleague and sent (inner spaces the host may collapse).
WRITE_DRIVER(messageSend)
{
    Driver d = inboxDriver(api::declared::sendMessage, QStringLiteral("/crm/messaging: compose"), "create");
    d.recordOf = [](const Json &sent, qint64 id) {
        const Json &data = json::at(sent, "data");
        return Json{{"id", id}, {"read", true}, {"message", json::at(data, "message")},
                    {"description", json::at(data, "description")}, {"from_user", 4}};
    };
    d.press = [](Scene &, QWidget *page) {
        auto *inbox = qobject_cast<NotificationsPage *>(page);
        QVERIFY(inbox);
        // A message not known yet stays typed; the press then only looks.
        if (inbox->composer()->toPlainText().isEmpty()) {
            inbox->_showRecipientSelector(true);
            inbox->_toggleRecipient(QStringLiteral("user"), 0, true);
            QTest::keyClicks(inbox->composer(), QStringLiteral("Count the  stock today"));
        }
        auto *send = inbox->findChild<QPushButton *>(QStringLiteral("sendButton"));
        QVERIFY2(send && send->isVisible() && send->isEnabled(), "Send is offered");
        QTest::mouseClick(send, Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *send = page->findChild<QPushButton *>(QStringLiteral("sendButton"));
        return send && send->isVisible() && send->isEnabled();
    };
    // Another message, from the composer of a second messages page opened while the first is not known.
    d.pressOther = [](Scene &, QWidget *page) {
        auto *inbox = qobject_cast<NotificationsPage *>(page);
        QVERIFY(inbox);
        QVERIFY2(inbox->composer()->toPlainText().isEmpty(), "a second composer opens empty");
        inbox->_showRecipientSelector(true);
        inbox->_toggleRecipient(QStringLiteral("user"), 0, true);
        QTest::keyClicks(inbox->composer(), QStringLiteral("Lunch at one?"));
        auto *send = inbox->findChild<QPushButton *>(QStringLiteral("sendButton"));
        QVERIFY2(send && send->isVisible() && send->isEnabled(), "Send is offered");
        QTest::mouseClick(send, Qt::LeftButton);
    };
    // A message not known yet heads the messages page, whose row takes it up again.
    d.draftsRoute = kInbox;
    return d;
}

// The unread message marked read from its actions: the inbox lists it read.
WRITE_DRIVER(messageRead)
{
    Driver d = inboxDriver(api::declared::markRead, QStringLiteral("/crm/messaging: mark read"), "mark_read");
    d.recordOf = [](const Json &, qint64) {
        Json read = storedMessage();
        read["read"] = true;
        return read;
    };
    d.press = [](Scene &, QWidget *page) { chooseAction(page, "notifications.mark_read"); };
    // Its actions offer marking it read while it shows unread.
    d.offered = [](Scene &s, QWidget *page) {
        const std::optional<Json> message = listedMessage(page);
        return message && inbox::looksUnread(*message) && messageListed(s, page);
    };
    return d;
}

// The message archived from its actions: the inbox no longer lists it.
WRITE_DRIVER(messageArchive)
{
    Driver d = inboxDriver(api::declared::archiveMessage, QStringLiteral("/crm/messaging: archive"), "archive");
    d.removes = [](const Json &sent) { return json::text(json::at(sent, "id")); };
    d.press = [](Scene &, QWidget *page) { chooseAction(page, "notifications.archive"); };
    d.offered = messageListed;
    return d;
}

// The message deleted from its actions, asked first: the inbox no longer lists it.
WRITE_DRIVER(messageDelete)
{
    Driver d = inboxDriver(api::declared::deleteMessage, QStringLiteral("/crm/messaging: delete"), "delete");
    d.removes = [](const Json &sent) { return json::text(json::at(sent, "id")); };
    d.press = [](Scene &, QWidget *page) {
        chooseAction(page, "notifications.delete");
        auto *question = testkit::openDialog<QMessageBox>();
        QVERIFY(question);
        auto *inbox = qobject_cast<NotificationsPage *>(page);
        QPushButton *confirm = nullptr;
        for (QPushButton *b : question->findChildren<QPushButton *>())
            if (b->text() == inbox->translate(QStringLiteral("common.delete")))
                confirm = b;
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
    };
    d.offered = messageListed;
    return d;
}

// A notification opened: its receipt goes out on its own. Harmless twice, it has no look; a
// receipt whose answer never came is neither told nor shown, and not sent again by itself.
WRITE_DRIVER(messageDelivered)
{
    Driver d = inboxDriver(api::declared::notifyDelivered, QStringLiteral("/crm/messaging: notification opened"), "delivered", false);
    d.recordOf = [](const Json &, qint64) {
        Json delivered = storedNotification();
        delivered["delivered"] = true;
        return delivered;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *inbox = qobject_cast<NotificationsPage *>(page);
        QVERIFY(inbox && !inbox->notifications().empty());
        inbox->_handleNotificationTap(inbox->notifications().front());
    };
    d.showsUnresolved = [](Scene &s, QWidget *) {
        for (WriteCheckView *view : s.harness().window().findChildren<WriteCheckView *>())
            if (view->isVisible())
                return false;
        return MessageBar::history().isEmpty();
    };
    d.reload = nullptr;
    // The mode's failing look has nothing to fail here (a receipt has no look): it falls on the
    // reopened page's own load instead, which then tells its error.
    d.skip = {Mode::LeftAndReopened};
    // The receipt is the program's own, never the user's: nothing is shown of it to act on, and the
    // next check of the inbox sends it again by itself.
    const QString unseen = QStringLiteral("a receipt is sent by the program, harmless twice, and never shown: the user has no "
                                          "check of it to send again, say not done, or find after a restart");
    d.cannotMeet = {{Mode::SendAgainLookFailed, unseen}, {Mode::SaidNotDone, unseen}, {Mode::Restarted, unseen}, {Mode::Narrow, unseen}};
    return d;
}
