// The users page against the fake host: the two lists and their empty states, the grid, the
// invitation, and a reload after the editor closes.
#include "testkit/ScreenReaderActions.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/organisation/EditUserPage.h"
#include "screens/organisation/UserRows.h"
#include "screens/organisation/UsersPage.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAccessible>
#include <QTest>

using testkit::ScriptedReply;

// Declared outside the unnamed namespace below; inside it, this would name a different function,
// local to this file, and the link would fail.
void registerUsersRoutes(RouteTable &table);

namespace {
const QString kUsers = QStringLiteral("/organisation/users/");
const QString kInvite = QStringLiteral("/organisation/users/invite/");

// Bo has no first name, which tests how a title is put together from half a name. Ann stands in
// both lists under the same id.
Json threeUsers()
{
    return Json::parse(R"({"myuser":[{"id":1,"email":"ann@example.com","first_name":"Ann","last_name":"Lee"}],
        "allusers":[{"id":1,"email":"ann@example.com","first_name":"Ann","last_name":"Lee"},
                    {"id":2,"email":"bo@example.com","last_name":"Ng"},
                    {"id":3,"email":"cy@example.com","first_name":"Cy","last_name":"Oh"}]})");
}
// Both keys are present with empty arrays. That is a valid reply, whereas one without the keys
// counts as a failed load.
Json noUsers() { return Json::parse(R"({"myuser":[],"allusers":[]})"); }
} // namespace

// The cases script the host's replies in m_users and m_invite, open the page by its route and
// check the widgets, the message bar and the recorded requests. Because the page loads its lists
// on opening, m_users has to be set before open(); a later change affects the next load.
class UsersPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    ScriptedReply m_users = ScriptedReply::json(200, noUsers());
    // Looked up when the request arrives, so one case can have an invitation refused and then
    // accepted.
    ScriptedReply m_invite = ScriptedReply::json(200, Json::object());

    // Waits up to 10 seconds for the first load to end, whether it succeeds or fails. The answer
    // is null when the route gave another kind of page or the load did not end in time, so callers
    // check it before use.
    UsersPage *open()
    {
        auto *page = qobject_cast<UsersPage *>(m_harness->open(QStringLiteral("/users")));
        if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 10000))
            return nullptr;
        return page;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerUsersRoutes};
        // Fixed because the cases compare English texts.
        options.language = QStringLiteral("en");
        options.size = QSize(1000, 800);
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("5"));
        // Comes back as "user_id":"1" in the body of an invitation.
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("1"));
        MessageBar::clearHistory();
        // The same test object serves all cases, so replies scripted by the one before are
        // replaced here.
        m_users = ScriptedReply::json(200, noUsers());
        m_invite = ScriptedReply::json(200, Json::object());
        m_harness->api().handle(kUsers, [this](const testkit::RecordedRequest &) { return m_users; });
        m_harness->api().handle(kInvite, [this](const testkit::RecordedRequest &) { return m_invite; });
    }
    void cleanup() { m_harness.reset(); }

    void emptyListsShowTheirTexts()
    {
        m_users = ScriptedReply::json(200, noUsers());
        UsersPage *page = open();
        QVERIFY(page);
        auto *noProfile = page->findChild<QLabel *>(QStringLiteral("noProfile"));
        auto *noUsers = page->findChild<QLabel *>(QStringLiteral("noUsers"));
        QVERIFY(noProfile->isVisible() && noUsers->isVisible());
        // The expected text is looked up through the page itself, so this checks which key is used
        // and not its wording.
        QCOMPARE(noProfile->text(), page->translate(QStringLiteral("users.no_profile")));
        QCOMPARE(noUsers->text(), QStringLiteral("No users found"));
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("usersCard"))->height(), 350);
        QCOMPARE(json::dump(*m_harness->api().requests(kUsers).first().json), QByteArray(R"({"org_id":"5"})"));
    }

    void listsAndGrid()
    {
        m_users = ScriptedReply::json(200, threeUsers());
        UsersPage *page = open();
        QVERIFY(page);
        auto *all = page->findChild<UserRows *>(QStringLiteral("allUsers"));
        QCOMPARE(all->count(), 3);
        QVERIFY(all->isVisible());
        QCOMPARE(UserRows::title(all->userAt(1)), QStringLiteral(" Ng"));
        // A screen reader hears what a row shows: the name and the e-mail address.
        QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(all);
        QVERIFY(rows && rows->childCount() >= 2);
        QCOMPARE(rows->child(0)->text(QAccessible::Name), QStringLiteral("Ann Lee, ann@example.com"));
        QCOMPARE(rows->child(1)->text(QAccessible::Name), QStringLiteral("Ng, bo@example.com"));
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("inviteCard"))->height(), 500);

        // The pairs sit on both sides of the two limits: 1201 gives three columns and 1200 two,
        // 501 gives two and 500 one.
        const struct { int width, columns; } widths[] = {{1300, 3}, {1201, 3}, {1200, 2}, {501, 2}, {500, 1}, {320, 1}};
        for (const auto &w : widths)
            QCOMPARE(UsersPage::columnsFor(w.width), w.columns);
        m_harness->resize(QSize(420, 800));
        // Waited for, since the new window size may reach the page's layout only after events have
        // run.
        QTRY_COMPARE(page->columns(), 1);
    }

    // The first load fills the lists and the second, started directly on the page, fails. The
    // three users must survive it, and the bar shows the page's own text rather than the host's
    // "down".
    void failedLoadKeepsTheLists()
    {
        m_users = ScriptedReply::json(200, threeUsers());
        UsersPage *page = open();
        QVERIFY(page);
        m_users = ScriptedReply::json(500, Json::parse(R"({"message":"down"})"));
        page->_loadOrganisations();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading Users: Exception: Failed to load users"));
        QCOMPARE(page->allUsers().size(), 3);
    }

    // Lists that never loaded are no empty lists, also once the error bar has gone: the
    // failure and "Retry" stand in their place.
    void firstLoadThatFailsOffersRetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("500 with a message") << 500 << QByteArray(R"({"message":"down"})")
                                            << "Error loading Users: Exception: Failed to load users";
        // A success status is not enough: without the two lists the reply is taken as a failure,
        // with its own text.
        QTest::newRow("200 without the lists") << 200 << QByteArray(R"({"message":"Server busy"})")
                                               << "Error loading Users: Exception: Unexpected reply from the server";
    }
    void firstLoadThatFailsOffersRetry()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_users = ScriptedReply::json(status, Json::parse(body));
        UsersPage *page = open();
        QVERIFY(page);
        auto *failed = page->findChild<LoadFailedView *>();
        QVERIFY(failed && failed->isVisible());
        QCOMPARE(failed->errorText(), error);
        // Takes the error bar away, so the checks that follow see what the page itself shows
        // without it.
        MessageBar::hideError(page);
        for (const char *empty : {"noProfile", "noUsers"})
            QVERIFY(!page->findChild<QLabel *>(QLatin1String(empty))->isVisible());

        // Set before the click, because the retry sends its request to the same handler.
        m_users = ScriptedReply::json(200, threeUsers());
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading());
        QTRY_VERIFY(!failed->isVisible());
        QCOMPARE(page->findChild<UserRows *>(QStringLiteral("allUsers"))->count(), 3);
    }

    void invitation()
    {
        m_users = ScriptedReply::json(200, threeUsers());
        UsersPage *page = open();
        QVERIFY(page);
        auto *email = page->findChild<QLineEdit *>(QStringLiteral("inviteEmail"));
        auto *send = page->findChild<QPushButton *>(QStringLiteral("sendInvitation"));

        // Blanks alone count as no address. The message is compared without waiting, and no
        // request may go out.
        email->setText(QStringLiteral("   "));
        send->click();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Please enter an email address"));
        QVERIFY(m_harness->api().requests(kInvite).isEmpty());

        // Here the host's own message is shown after "Error: Exception: ", unlike a failed load of
        // the lists.
        m_invite = ScriptedReply::json(403, Json::parse(R"({"message":"Seat limit reached"})"));
        email->setText(QStringLiteral("  dee@example.com "));
        send->click();
        QVERIFY(m_harness->settle());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error: Exception: Seat limit reached"));
        // The field keeps its blanks after a refusal, while the request carried the trimmed
        // address.
        QCOMPARE(email->text(), QStringLiteral("  dee@example.com "));
        QCOMPARE(json::dump(*m_harness->api().requests(kInvite).first().json),
                 QByteArray(R"({"org_id":"5","user_id":"1","invitee":"dee@example.com"})"));

        m_invite = ScriptedReply::json(200, Json::object());
        // Nothing is typed again: the address left from the refused attempt is sent a second time,
        // and success then empties the field.
        send->click();
        QVERIFY(m_harness->settle());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Invitation sent successfully"));
        QVERIFY(email->text().isEmpty());
        QCOMPARE(m_harness->api().requests(kUsers).size(), 1);  // no reload after inviting
    }

    void closingTheEditorReloads()
    {
        m_users = ScriptedReply::json(200, threeUsers());
        UsersPage *page = open();
        QVERIFY(page);
        auto *all = page->findChild<UserRows *>(QStringLiteral("allUsers"));
        // Item views take mouse events on their viewport, and visualRect() is in the viewport's
        // coordinates. Index 2 is the third user, Cy Oh.
        QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, all->visualRect(all->model()->index(2, 0)).center());
        QTRY_VERIFY(qobject_cast<EditUserPage *>(m_harness->currentPage()));
        QCOMPARE(m_harness->currentPage()->findChild<QLabel *>(QStringLiteral("otherUserName"))->text(),
                 QStringLiteral("Cy Oh"));
        // Leaves the editor without saving; the second request for the users shows that closing
        // alone is enough to reload.
        m_harness->navigator().pop();
        QTRY_COMPARE(m_harness->api().requests(kUsers).size(), 2);
        QTRY_VERIFY(!page->isLoading());
        // The same page object is on top again, not a new one opened by the route.
        QCOMPARE(m_harness->currentPage(), page);
    }

    // Reaches the same third row as the mouse click above, but through the accessibility
    // interface, so a row must open without any mouse event.
    void aScreenReadersPressOpensTheUser()
    {
        m_users = ScriptedReply::json(200, threeUsers());
        UsersPage *page = open();
        QVERIFY(page);
        auto *all = page->findChild<UserRows *>(QStringLiteral("allUsers"));
        QVERIFY(testkit::pressRowAccessibly(all, 2));
        QTRY_VERIFY(qobject_cast<EditUserPage *>(m_harness->currentPage()));
        QCOMPARE(m_harness->currentPage()->findChild<QLabel *>(QStringLiteral("otherUserName"))->text(),
                 QStringLiteral("Cy Oh"));
    }
};
TARVEL_TEST(UsersPageTest)

#include "tst_users_page.moc"
