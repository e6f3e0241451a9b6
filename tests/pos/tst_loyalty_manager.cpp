// The loyalty manager against the fake host, as a manager uses it: the member list and its
// search, a points adjustment from a card's button and from the row menu, adding a member
// (refused, then accepted while a search is active) and the settings as shown.
#include "RewardsHost.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/rewards/LoyaltyManagerScreen.h"
#include "screens/pos/rewards/RewardCardPainting.h"
#include "screens/pos/rewards/RewardDialogs.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using testkit::js;
using testkit::ScriptedReply;

// Drives a real LoyaltyManagerScreen with clicks and keys, then checks both what it shows and
// which request bodies reached the fake host. Before each test init() builds a fresh harness, sets
// the organisation and scripts the host's replies; open() then pushes the page and waits until it
// has loaded. The first list reply must therefore be scripted before open(), while replies to
// later actions can be changed at any point before the click that sends them. cleanup() drops the
// harness again.
class LoyaltyManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // The handler set up by install() shares this object's reply table, so a later set() takes
    // effect without installing again. Assigning a whole new RewardsHost makes a new table, which
    // the handler sees only after another install().
    rewardstest::RewardsHost m_host;
    // A QPointer, so it reads null once the page is deleted instead of dangling.
    QPointer<LoyaltyManagerScreen> m_page;

    testkit::FakeApiHost &api() { return m_harness->api(); }
    // The call is qualified because this member hides the free function of the same name.
    QList<Json> sent(const char *type) { return rewardstest::sent(api(), QString::fromLatin1(type)); }
    LoyaltyManagerScreen *open()
    {
        m_page = new LoyaltyManagerScreen;
        m_harness->push(m_page);
        // QVERIFY leaves its function with a plain return, which a function returning a pointer
        // can't do, hence the lambda returning void. If the wait times out the failure is
        // recorded, but open() still goes on and returns the page.
        [&] { QVERIFY(QTest::qWaitFor([this] { return !m_page->isLoading(); }, 10000)); }();
        return m_page;
    }
    void waitForMessage(const QString &text)
    {
        // Only the latest message is compared. A wait for a text that is already the latest passes
        // at once, so waits that follow one another in a test need different texts. A timeout ends
        // this helper, not the test that called it.
        QVERIFY2(QTest::qWaitFor([&text] { return MessageBar::lastText() == text; }, 5000), qPrintable(MessageBar::lastText()));
    }
    QString cardText(int row)
    {
        // A card is a row of the list view, so its text is read from the model's accessible text,
        // not from labels.
        return m_page->memberList()->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
    }
    // The buttons on a card are areas of the row, not widgets. The click is sent to the viewport
    // at a point worked out from the row's rectangle by memberPartRect; for the card itself the
    // middle of the row is used. The row must be in view for visualRect to give a usable
    // rectangle.
    void clickCardPart(int row, rewards::MemberPart part)
    {
        QListView *list = m_page->memberList();
        const QRect item = list->visualRect(list->model()->index(row, 0));
        const QRect button = rewards::memberPartRect(item, part);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, part == rewards::MemberPart::Card ? item.center() : button.center());
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>();
        QVERIFY(m_harness->started());
        // Stored as text, but the request bodies below expect org_id as the number 9.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        MessageBar::clearHistory();
        // Drops replies scripted by the previous test or data row. It has to come before the set()
        // calls and install(), since it replaces the table they work on.
        m_host = {};
        // The two records differ in form: one id is a number and the other text, and so are the
        // two spending totals. Both forms must be listed and shown.
        m_host.set("list", "{'members': [{'id': 41, 'name': 'Lerato Mokoena', 'email': 'lerato@example.com', 'phone': '+27 82 555 0141',"
                           " 'points': 20, 'total_spent': '3400.00', 'member_since': '2023-06-14'},"
                           " {'id': '42', 'name': 'pieter Botha', 'email': 'PIETER@shop.co.za', 'phone': '083 111 2222',"
                           " 'points': 5, 'total_spent': 120.5, 'member_since': '2024-01-02'}]}");
        // Types with no reply here, such as create_member, get a 404 with an empty object until a
        // test scripts them.
        m_host.set("add_points", "{'message': 'Points added'}");
        m_host.set("redeem_points", "{'message': 'Points redeemed'}");
        m_host.install(api());
    }

    void cleanup() { m_harness.reset(); }

    void listsAndSearchesMembers()
    {
        LoyaltyManagerScreen *page = open();
        // The whole list is compared, so this also proves that opening the page asks for the
        // members exactly once.
        QCOMPARE(sent("list"), QList<Json>({js("{'action': 'loyalty', 'type': 'list', 'org_id': 9}")}));
        QCOMPARE(page->shownMembers().size(), 2);
        QCOMPARE(cardText(1), QStringLiteral("pieter Botha, PIETER@shop.co.za, 083 111 2222, 5 points, R120.50"));
        QVERIFY(page->addMemberButton()->isVisible());

        QTest::keyClicks(page->searchField(), QStringLiteral("PIETER"));
        QCOMPARE(page->shownMembers().size(), 1);
        QCOMPARE(json::str(page->shownMembers()[0], "id"), QStringLiteral("42"));
        // keyClicks adds to what is in the field, so the old search has to be cleared first.
        page->searchField()->clear();
        QTest::keyClicks(page->searchField(), QStringLiteral("nobody"));
        QCOMPARE(page->emptyText(), QStringLiteral("No members found\nTry adjusting your search criteria"));
        page->searchField()->clear();
        QCOMPARE(page->shownMembers().size(), 2);

        // The add button belongs to the Members tab.
        page->tabs()->setCurrentIndex(1);
        QVERIFY(!page->addMemberButton()->isVisible());

        // A card opens the member's details.
        page->tabs()->setCurrentIndex(0);
        clickCardPart(0, rewards::MemberPart::Card);
        auto *details = testkit::openDialog<RewardDetailsDialog>();
        QCOMPARE(details->windowTitle(), QStringLiteral("Lerato Mokoena"));
        QCOMPARE(details->lines(), QStringList({"Email: lerato@example.com", "Phone: +27 82 555 0141", "Points: 20",
                                                "Total Spent: R3400.00", "Member Since: 2023-06-14"}));
        details->accept();
    }

    void anEmptyProgrammeSaysSo()
    {
        // Replaces the two members from init() before the page opens and reads them.
        m_host.set("list", "{'members': []}");
        m_host.install(api());
        LoyaltyManagerScreen *page = open();
        QCOMPARE(page->emptyText(), QStringLiteral("No loyalty members yet\nAdd your first loyalty member to get started"));
    }

    // A list that failed or could not be read (records that are lists) says so and offers to try
    // again, never "No loyalty members yet" beside the add button; Retry reads it again.
    void aFailedLoadSaysSoAndTriesAgain_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << ScriptedReply::json(500, js("{'message': 'down'}"))
                                 << QStringLiteral("Error loading loyalty members: Exception: down");
        // Both entries are arrays where objects are expected. The message counts them, 2, and the
        // load as a whole fails.
        QTest::newRow("lists for members") << ScriptedReply::json(200, js("{'members': [[41, 'Lerato'], [42, 'Pieter']]}"))
                                           << QStringLiteral("Error loading loyalty members: Exception: 2 of the list's entries could not be read");
        // A 200 reply without a members list is an error too, not an empty programme.
        QTest::newRow("no members at all") << ScriptedReply::json(200, js("{'message': 'Server busy'}"))
                                           << QStringLiteral("Error loading loyalty members: Exception: Unexpected reply from the server");
    }
    void aFailedLoadSaysSoAndTriesAgain()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        // value() returns a copy, so the good reply survives being overwritten in the table on the
        // next line and can be put back for Retry.
        const ScriptedReply good = m_host.replies->value(QStringLiteral("list"));
        m_host.set("list", reply);
        LoyaltyManagerScreen *page = open();
        QCOMPARE(page->emptyText(), shown);
        QVERIFY(!page->addMemberButton()->isVisible());
        auto *retry = page->findChild<QPushButton *>(QStringLiteral("retryButton"));
        QVERIFY(retry && retry->isVisible());
        m_host.set("list", good);
        QTest::mouseClick(retry, Qt::LeftButton);
        // The second load is answered after the click returns, so the count is polled until it
        // arrives.
        QTRY_COMPARE(page->shownMembers().size(), 2);
        QCOMPARE(page->emptyText(), QString());
        QVERIFY(page->addMemberButton()->isVisible());
    }

    void adjustsPointsFromTheCardAndTheRowMenu()
    {
        LoyaltyManagerScreen *page = open();
        clickCardPart(0, rewards::MemberPart::RemovePoints);
        auto *dialog = testkit::openDialog<AdjustPointsDialog>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Remove Points"));
        // Nothing readable keeps the dialog open and sends nothing.
        QTest::keyClicks(dialog->pointsField(), QStringLiteral("abc"));
        dialog->confirmButton()->click();
        QVERIFY(dialog->isVisible());
        dialog->pointsField()->clear();
        QTest::keyClicks(dialog->pointsField(), QStringLiteral("30"));
        dialog->confirmButton()->click();
        waitForMessage(QStringLiteral("Points removed successfully"));
        // The typed 30 goes out unchanged although the member has only 20 points. The host answers
        // with just a message, so the new balance on the card is worked out by the page.
        QCOMPARE(sent("redeem_points"),
                 QList<Json>({js("{'action': 'loyalty', 'type': 'redeem_points', 'org_id': 9, 'partner_id': 41, 'points': 30, 'order_id': null}")}));
        QVERIFY2(cardText(0).contains(QStringLiteral(", 0 points,")), qPrintable(cardText(0)));  // 30 of 20 leaves 0
        // The members, read packed, stay packed once changed.
        const auto *members = qobject_cast<const RecordTableModel *>(page->memberList()->model());
        QVERIFY(members && members->allRows().packed());

        // From the keyboard: the row menu of the second card; 2.9 adds 2.
        page->memberList()->setFocus();
        // The Menu key acts on the current row, so the second card is made current first.
        page->memberList()->setCurrentIndex(page->memberList()->model()->index(1, 0));
        QTest::keyClick(page->memberList(), Qt::Key_Menu);
        auto *menu = testkit::openDialog<QMenu>();
        QAction *add = menu->actions().value(0);
        QCOMPARE(add->text(), QStringLiteral("Add Points"));
        add->trigger();
        dialog = testkit::openDialog<AdjustPointsDialog>();
        QTest::keyClicks(dialog->pointsField(), QStringLiteral("2.9"));
        dialog->confirmButton()->click();
        waitForMessage(QStringLiteral("Points added successfully"));
        QCOMPARE(sent("add_points").last()["partner_id"], Json("42"));  // the id goes back as it came
        QCOMPARE(sent("add_points").last()["points"], Json(2));
        // 5 points + 2 = 7, from the text '2.9' with its fraction dropped.
        QVERIFY2(cardText(1).contains(QStringLiteral(", 7 points,")), qPrintable(cardText(1)));

        // A refusal changes nothing, and is told in the host's words.
        m_host.set("add_points", ScriptedReply::json(400, js("{'message': 'no'}")));
        clickCardPart(1, rewards::MemberPart::AddPoints);
        dialog = testkit::openDialog<AdjustPointsDialog>();
        QTest::keyClicks(dialog->pointsField(), QStringLiteral("10"));
        dialog->confirmButton()->click();
        waitForMessage(QStringLiteral("Failed to add points: no"));
        // Still 7, not 17: the balance on the card may change only after the host has accepted.
        QVERIFY(cardText(1).contains(QStringLiteral(", 7 points,")));
    }

    void addsAMemberKeepingWhatWasTypedOnARefusal()
    {
        LoyaltyManagerScreen *page = open();
        // Leaves a search active that the new member won't match, which matters for the last check
        // of this test.
        QTest::keyClicks(page->searchField(), QStringLiteral("pieter"));
        page->addMemberButton()->click();
        // The dialog deletes itself once the member is added.
        QPointer<AddMemberDialog> dialog(testkit::openDialog<AddMemberDialog>());
        QVERIFY(dialog);
        QVERIFY(!dialog->addButton()->isEnabled());
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Thandi Nkosi"));
        QVERIFY(!dialog->addButton()->isEnabled());  // the e-mail is needed too; the phone is not
        QTest::keyClicks(dialog->emailField(), QStringLiteral("thandi@example.com"));
        QVERIFY(dialog->addButton()->isEnabled());

        // The host's refusal is told in its words; a refusal without them in the page's.
        m_host.set("create_member", testkit::ScriptedReply::json(409, js("{'message': 'A member with this e-mail exists'}")));
        dialog->addButton()->click();
        waitForMessage(QStringLiteral("A member with this e-mail exists"));
        QVERIFY(dialog->isVisible());
        m_host.set("create_member", testkit::ScriptedReply::json(400, js("{}")));
        dialog->addButton()->click();
        waitForMessage(QStringLiteral("Failed to add loyalty member"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->emailField()->text(), QStringLiteral("thandi@example.com"));
        // members() holds every loaded record whatever the search shows, so 2 means neither
        // refusal added one.
        QCOMPARE(page->members().size(), 2);

        // The page adds the record from this reply, not the typed fields, which is where the id
        // and the points come from.
        m_host.set("create_member", "{'member': {'id': 43, 'name': 'Thandi Nkosi', 'email': 'thandi@example.com', 'phone': '',"
                                    " 'points': 50, 'total_spent': 0, 'member_since': '2026-12-15'}}");
        dialog->addButton()->click();
        waitForMessage(QStringLiteral("Loyalty member added successfully"));
        // The two refused attempts were sent as well, so only the last body is compared. A phone
        // left blank goes out as empty text.
        QCOMPARE(sent("create_member").last(),
                 js("{'action': 'loyalty', 'type': 'create_member', 'org_id': 9, 'name': 'Thandi Nkosi',"
                    " 'email': 'thandi@example.com', 'phone': ''}"));
        // The dialog may be gone already, so the pointer is tested before it is used. Closing can
        // also come after the message, hence the wait.
        QVERIFY(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }));
        // Every member shows again, the new one last.
        QCOMPARE(page->shownMembers().size(), 3);
        QCOMPARE(json::str(page->shownMembers().last(), "name"), QStringLiteral("Thandi Nkosi"));
    }

    // The value labels are found by object name, and those names are the captions listed here, so
    // a caption changed in the page must be changed here too. No reply is scripted for the
    // settings: these are the figures the page shows without one.
    void showsTheRulesReadOnly()
    {
        LoyaltyManagerScreen *page = open();
        page->tabs()->setCurrentIndex(1);
        QStringList shown;
        for (const char *label : {"Points per R1 spent", "Welcome bonus points", "Point value (R per point)", "Minimum points to redeem",
                                  "Maximum redemption (% of order)", "Points expiry"})
            shown << page->findChild<QLabel *>(QLatin1String(label))->text();
        QCOMPARE(shown, QStringList({"1.0", "50.0", "R0.1", "10.0", "50.0%", "12 months"}));
        page->findChild<QPushButton *>(QStringLiteral("editConfiguration"))->click();
        // Read straight after the click with no wait, so the button must post its message at once.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Loyalty configuration editor coming soon"));
    }
};

TARVEL_TEST(LoyaltyManagerTest)
#include "tst_loyalty_manager.moc"
