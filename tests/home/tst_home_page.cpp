/*
 * Drives the home page against scripted host replies and checks what the user sees, what is sent
 * and which route ends on top. A typical test builds a Harness, scripts the reply to kLink before
 * the page opens, because opening reads the account, then waits for the dashboard and works the
 * widgets found by object name. The message history, page factories, preferences and route table
 * outlive a Harness, so tests that touch them depend on init() or on putting them back themselves.
 * A second class draws the same page into picture files on request.
 */
#include "core/WriteOutcome.h"
#include "api/organisation/Membership.h"
#include "HomeHarness.h"
#include "testkit/Await.h"
#include "testkit/TestRegistry.h"
#include "app/AppRoot.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Http.h"
#include "core/SessionEnd.h"
#include "core/StandardOrg.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/home/MoreMenuPage.h"
#include "screens/home/QuickActionEditor.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include <QLineEdit>
#include <functional>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using homekit::Harness;
using testkit::ScriptedReply;


namespace {
// The account read, made on opening and again on refresh. Some tests count its requests to tell
// whether the account was read again.
const QString kLink = QStringLiteral("/users/link/");
// A request to join an organisation, sent both by the typed id and by accepting an invitation.
const QString kJoin = QStringLiteral("/organisation/users/acceptinvitation");
const QString kConfirm = QStringLiteral("/auth/confirm-email");

// Reads the "item" property of each row and not its visible text, so the result does not depend on
// the language. The callers compare whole lists, so the order of the rows counts too.
QStringList setupItems(QDialog *dialog)
{
    QStringList items;
    for (QWidget *w : dialog->findChildren<QWidget *>(QStringLiteral("setupItem")))
        items << w->property("item").toString();
    return items;
}

// The id is passed as Json because one test needs both forms, the number 42 and the text "org-9".
Json invite(const char *inviter, const Json &organisation)
{
    Json i = Json::object();
    i["inviter"] = inviter;
    i["organisation"] = organisation;
    return i;
}

// Takes Json and not text so that a row can script a message of the wrong type, such as 17.
Json messageBody(const Json &message)
{
    Json b = Json::object();
    b["message"] = message;
    return b;
}
}

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row, with init() before each run.
class HomePageTest : public QObject {
    Q_OBJECT
private slots:
    // Clears what a previous test left in static state. The factories matter most: tests install
    // lambdas that capture their own locals by reference, and those locals are gone once the test
    // returns. The message history has to start empty because tests search it for errors that must
    // not have appeared.
    void init()
    {
        MessageBar::clearHistory();
        HomePage::newOrganisationPageFactory() = {};
        HomePage::meetingFormPageFactory() = {};
        Timeouts::setDivisorForTests(1);
    }

    // Without a session, start-up has to end on the login page and leave nothing of the previous
    // user behind. The preferences and secrets are planted first, so that their absence afterwards
    // shows they were removed and not merely never set.
    void emptySessionStoreClearsEverythingAndShowsLogin()
    {
        Harness h(false);
        Preferences &prefs = Preferences::instance();
        prefs.setString(QStringLiteral("org_id"), QStringLiteral("9"));
        prefs.setBool(QStringLiteral("email_reminder_dismissed"), true);
        h.secrets->entries.insert(QStringLiteral("password"), QStringLiteral("remembered"));
        h.secrets->entries.insert(QStringLiteral("token"), QStringLiteral("web-token"));
        h.secrets->entries.insert(QStringLiteral("token_refresh"), QStringLiteral("web-refresh"));
        // Latches whether a dashboard existed at some route change. One that showed briefly before
        // the login page would be gone by the time the final checks run.
        bool dashboardSeen = false;
        QObject::connect(&h.nav, &Navigator::routeChanged, &h.nav, [&](const QString &) {
            if (auto *page = h.nav.findChild<HomePage *>())
                dashboardSeen = dashboardSeen || page->findChild<QWidget *>(QStringLiteral("dashboard"));
        });

        // Going to the login page may delete the home page. QPointer turns null then, which is why
        // the page is tested again before it is used below.
        QPointer<HomePage> page = h.open();
        QVERIFY(page);
        // Comparing the whole stack, and not just the top route, shows that no home page is left
        // underneath to go back to.
        QTRY_COMPARE(h.nav.routeNames(), QStringList{QStringLiteral("/login")});
        if (page)
            QVERIFY(!page->findChild<QWidget *>(QStringLiteral("dashboard")));
        QVERIFY(!dashboardSeen);
        QVERIFY(prefs.keys().isEmpty());
        QVERIFY(!h.secrets->entries.contains(QStringLiteral("password")));
        QVERIFY(!h.secrets->entries.contains(QStringLiteral("token")));
        QVERIFY(!h.secrets->entries.contains(QStringLiteral("token_refresh")));
        // Reading the stored user has to fail as well, and not return the record of an earlier
        // session.
        QVERIFY_THROWS_EXCEPTION(AppError, testkit::await(DatabaseHelper::instance().fetchUserbyid()));
        // With no session to refresh, the host must not have been asked at all.
        QVERIFY(h.host.requests(kLink).isEmpty());
    }

    // Each row alters a complete organisation and names the groups the dialog must list. Contact
    // needs an e-mail address and either a phone or a mobile number. A tax number is wanted only
    // when "tax" is true. An empty list means that no dialog may open.
    void setupDialogListsWhatIsMissing_data()
    {
        QTest::addColumn<QByteArray>("organisationText");
        QTest::addColumn<QStringList>("missing");
        const Json complete = homekit::completeOrganisation();
        // Works on a copy, so one row cannot affect the next. Changes are applied before removals,
        // so a key named in both ends up removed.
        auto with = [&complete](std::initializer_list<std::pair<const char *, Json>> changes, std::initializer_list<const char *> removed = {}) {
            Json o = complete;
            for (const auto &[k, v] : changes)
                o[k] = v;
            for (const char *k : removed)
                o.erase(k);
            return json::dump(o);
        };
        QTest::newRow("complete") << json::dump(complete) << QStringList();
        QTest::newRow("e-mail without phone or mobile") << with({}, {"phone"}) << QStringList{"contact"};
        QTest::newRow("mobile instead of phone") << with({{"mobile", "555"}}, {"phone"}) << QStringList();
        QTest::newRow("no e-mail") << with({{"email", ""}}) << QStringList{"contact"};
        QTest::newRow("city missing") << with({}, {"city"}) << QStringList{"address"};
        QTest::newRow("logo missing") << with({}, {"logo_url"}) << QStringList{"logo"};
        QTest::newRow("tax false, no number") << with({{"tax", false}}) << QStringList();
        QTest::newRow("tax true, empty number") << with({{"tax", true}, {"taxnumber", ""}}) << QStringList{"tax"};
        QTest::newRow("tax true with number") << with({{"tax", true}, {"taxnumber", "VAT1"}}) << QStringList();
        // Here "taxnumber" is absent and not empty as in the row above; both count as missing.
        QTest::newRow("name only, charging tax")
            << QByteArray("{\"name\":\"Acme\",\"tax\":true}") << QStringList{"contact", "address", "logo", "tax"};
        // A number as the e-mail and an array as the street are present but are not text, so they
        // must count as missing and must not raise an error.
        QTest::newRow("wrong value types count as missing")
            << with({{"email", 5}, {"street", Json::array()}}) << QStringList{"contact", "address"};
    }

    // Opens the page on the row's organisation, compares the dialog's items with the expected
    // list, then follows the button to the wizard. Rows with nothing missing stop after checking
    // that no dialog came.
    void setupDialogListsWhatIsMissing()
    {
        QFETCH(QByteArray, organisationText);
        QFETCH(QStringList, missing);
        const Json organisation = *json::parse(organisationText);
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(organisation)));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        // An absence cannot be waited for, so the dialog gets 50 ms in which it could still appear
        // after the dashboard.
        if (missing.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(!page->findChild<QDialog *>(QStringLiteral("setupCompletionDialog")));
            return;
        }
        QDialog *dialog = nullptr;
        // The dialog can come later than the dashboard, so the search itself is repeated until it
        // finds one. The inner parentheses keep the assignment as the tested value.
        QTRY_VERIFY((dialog = page->findChild<QDialog *>(QStringLiteral("setupCompletionDialog"))));
        QCOMPARE(setupItems(dialog), missing);

        // "Complete setup" opens the wizard with the organisation itself.
        std::optional<Json> handed;
        // Stands in for the wizard and keeps what it was given. It has to be installed before the
        // click, which is when the page asks for the wizard.
        HomePage::newOrganisationPageFactory() = [&handed](const std::optional<Json> &o) -> QWidget * {
            handed = o;
            return homekit::standIn({QStringLiteral("wizard"), {}});
        };
        Harness::find<QPushButton>(dialog, "completeSetup")->click();
        QTRY_COMPARE(h.nav.currentPage()->objectName(), QStringLiteral("wizard"));
        // Checked before the dereference below. An empty value is what the page passes for
        // creating a new organisation, so it would be the wrong call here.
        QVERIFY(handed);
        QCOMPARE(*handed, organisation);
    }

    // An account with no organisation gets the join card in place of the shortcuts and assistant
    // cards, and a prompt that leads to an empty wizard.
    void noOrganisationShowsTheJoinCardAndThePrompt()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(std::nullopt)));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        // An empty object means the account was read and has no organisation. No value at all
        // means that it could not be read, as the failure tests below check. The page must keep
        // the two apart.
        QCOMPARE(page->organisation(), std::optional<Json>(Json::object()));
        QCOMPARE(Harness::find<QLabel>(page, "organisationName")->text(), page->translate(QStringLiteral("home.finish_setup")));
        QVERIFY(Harness::find(page, "joinCard")->isVisible());
        QVERIFY(!Harness::find(page, "shortcutsCard")->isVisible());
        QVERIFY(!Harness::find(page, "assistantCard")->isVisible());

        QDialog *prompt = nullptr;
        QTRY_VERIFY((prompt = page->findChild<QDialog *>(QStringLiteral("organisationPrompt"))));
        // Escape rejects an ordinary QDialog, so the prompt has to handle the key itself to stay
        // open.
        QTest::keyClick(prompt, Qt::Key_Escape);  // it cannot be dismissed
        QVERIFY(prompt->isVisible());
        int made = 0;
        // Starts with a value the page would not pass, so that the nullopt compared below can only
        // have come from the factory call.
        std::optional<Json> handed = Json("unset");
        HomePage::newOrganisationPageFactory() = [&](const std::optional<Json> &o) -> QWidget * {
            ++made;
            handed = o;
            return homekit::standIn({QStringLiteral("wizard"), {}});
        };
        Harness::find<QPushButton>(prompt, "createOrganisation")->click();
        QTRY_COMPARE(h.nav.currentPage()->objectName(), QStringLiteral("wizard"));
        // The count catches a click that opens the wizard twice, which the name of the current
        // page alone would not show.
        QCOMPARE(made, 1);
        QCOMPARE(handed, std::nullopt);
    }

    // The "told" column holds a part of the expected error text. It is empty for the dropped
    // connection, where the test only asks that some text is shown. An empty body counts as a
    // failure even with status 200.
    void refreshFailuresAreToldNotTakenForNoCompany_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("told");
        QTest::newRow("html 500") << ScriptedReply::raw(500, "<html>down</html>") << QStringLiteral("The reply is not JSON");
        QTest::newRow("json 500") << ScriptedReply::json(500, messageBody("Database unavailable"))
                                  << QStringLiteral("Database unavailable");
        QTest::newRow("empty 200") << ScriptedReply::raw(200, "", "application/json") << QStringLiteral("The reply is not JSON");
        QTest::newRow("dropped") << ScriptedReply::dropped() << QString();
    }

    // A user of an existing company on a flaky connection is told the account could not be read,
    // never invited to create or join a company; Retry reads it again.
    void refreshFailuresAreToldNotTakenForNoCompany()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, told);
        Harness h;
        ScriptedReply answer = reply;
        // The handler returns whatever "answer" holds when a request comes in, so assigning to it
        // later changes the next reply without scripting the link again.
        h.host.handle(kLink, [&answer](const testkit::RecordedRequest &) { return answer; });
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        auto *failed = Harness::find<LoadFailedView>(page, "accountLoadFailed");
        QTRY_VERIFY(failed->isVisible());
        QVERIFY(!failed->errorText().isEmpty());
        if (!told.isEmpty())
            QVERIFY2(failed->errorText().contains(told), qPrintable(failed->errorText()));
        QVERIFY(!Harness::find(page, "joinCard")->isVisible());
        QVERIFY(!Harness::find(page, "organisationCard")->isVisible());
        // No value, and not the empty object of an account without an organisation: nothing is
        // known about this one.
        QCOMPARE(page->organisation(), std::nullopt);
        // Time for a late prompt to open. The check then covers dialogs of any name, so neither
        // the prompt nor the setup dialog may show over a failed read.
        QTest::qWait(50);
        QVERIFY(!page->findChild<QDialog *>());

        // From here the host answers properly, so Retry has to replace the failure view with the
        // organisation, with no trace of the join card.
        answer = ScriptedReply::json(200, homekit::linkReply(Json{{"name", "Acme"}}));
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(Harness::find(page, "organisationCard")->isVisible());
        QVERIFY(!failed->isVisible());
        QCOMPARE(Harness::find<QLabel>(page, "organisationName")->text(), QStringLiteral("Acme"));
        QVERIFY(!Harness::find(page, "joinCard")->isVisible());
    }

    // A reply without an organisation is the "no company yet" case; one whose organisation is no
    // record could not be read, and is told.
    void aReplyWithoutAnOrganisationOffersToCreateOne()
    {
        Harness h;
        // The reply has no "organisation" key, and its "invites" is a number and not a list. The
        // bad invitations must not turn a readable account into a failed one.
        h.host.reply(kLink, ScriptedReply::json(200, Json::parse("{\"user\":{},\"invites\":5}")));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        QVERIFY(Harness::find(page, "joinCard")->isVisible());
        QTRY_VERIFY(page->findChild<QDialog *>(QStringLiteral("organisationPrompt")));
    }
    // Here the key is present but holds text. Treating that as "no organisation" would invite a
    // member of an existing company to create another, so it goes the way of a failed read.
    void anOrganisationThatIsNoRecordIsTold()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, Json::parse("{\"user\":[],\"organisation\":\"x\"}")));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        auto *failed = Harness::find<LoadFailedView>(page, "accountLoadFailed");
        QTRY_VERIFY(failed->isVisible());
        QCOMPARE(failed->errorText(), QStringLiteral("Exception: The account could not be read"));
        QVERIFY(!Harness::find(page, "joinCard")->isVisible());
    }

    // A refresh that fails over an organisation already shown keeps it and says why.
    void aFailedRefreshKeepsTheOrganisationShown()
    {
        // The first read succeeds and the second fails. Unlike a failure on opening, there is
        // something to keep, so the error goes to the message bar and the failure view stays
        // hidden.
        Harness h;
        ScriptedReply answer = ScriptedReply::json(200, homekit::linkReply(Json{{"name", "Acme"}}));
        h.host.handle(kLink, [&answer](const testkit::RecordedRequest &) { return answer; });
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        QTRY_VERIFY(Harness::find(page, "organisationCard")->isVisible());
        answer = ScriptedReply::raw(500, "<html>down</html>");
        Harness::find<QToolButton>(page, "refresh")->click();
        // Looks through the history and not just at the last message, so a later message cannot
        // hide that the error was shown. Waiting for it also makes sure the failed reply has been
        // handled before the card is checked.
        QTRY_VERIFY(MessageBar::kindHistory().contains(MessageBar::Kind::Error));
        QTRY_VERIFY(Harness::find(page, "organisationCard")->isVisible());
        QVERIFY(!Harness::find(page, "accountLoadFailed")->isVisible());
        QVERIFY(!Harness::find(page, "joinCard")->isVisible());
    }

    // A 403 with this message ends the session, unlike the 500 replies above, which leave the user
    // on the page with a Retry button.
    void refusedSessionEndsOnTheLoginPage()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(403, messageBody("Session Expired")));
        // Uses open() and not openDashboard(), because the login page takes over and there is no
        // dashboard to wait for.
        h.open();
        QTRY_COMPARE(h.nav.routeNames(), QStringList{QStringLiteral("/login")});
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Session Expired"));
    }

    // Spaces alone count as an empty id: the page asks for one and sends nothing.
    void organisationIdOfSpacesSendsNothing()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(std::nullopt)));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        Harness::find<QLineEdit>(page, "orgIdField")->setText(QStringLiteral("   "));
        Harness::find<QPushButton>(page, "requestAccess")->click();
        QCOMPARE(MessageBar::lastText(), page->translate(QStringLiteral("home.enter_org_id")));
        // Lets the host settle before looking, so that a request still on its way would be seen by
        // the check that none arrived.
        QVERIFY(h.host.settle());
        QVERIFY(h.host.requests(kJoin).isEmpty());
    }

    // Accepting an invitation sends the organisation's id from the invitation, shows the host's
    // own message and reads the account again.
    void acceptingAnInvitationJoinsWithItsId()
    {
        Harness h;
        Json invites = Json::array();
        invites.push_back(invite("Bob", 42));
        invites.push_back(invite("Cy", "org-9"));
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(std::nullopt, invites)));
        h.host.reply(kJoin, ScriptedReply::json(200, messageBody("Welcome aboard")));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        QVERIFY(Harness::find(page, "invitations")->isVisible());
        const auto buttons = page->findChildren<QToolButton *>(QStringLiteral("acceptInvitation"));
        QCOMPARE(buttons.size(), 2);
        // Forgets the read made on opening. Otherwise the wait for kLink further down would be met
        // by that old request and would prove nothing.
        h.host.clearRequests();
        buttons.at(0)->click();
        QVERIFY(h.host.waitForRequest(kJoin));
        const auto request = h.host.requests(kJoin).first();
        // The invitation holds the number 42, but the id goes out as the text "42". The comparison
        // covers the whole body, so an added or renamed field fails it too.
        QCOMPARE(request.body, QByteArray("{\"org_id\":\"42\",\"useremail\":\"ann@example.com\"}"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer test-token"));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Welcome aboard"));
        // The welcome is shown as a plain message, unlike the confirmation mail, whose answer is
        // shown as a success.
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Plain);
        // The start-up pass runs again.
        QVERIFY(h.host.waitForRequest(kLink));
        QTRY_VERIFY(!page->isLoading());
        // The id was taken from the invitation, so the field for typed ids has to be empty at the
        // end.
        QCOMPARE(Harness::find<QLineEdit>(page, "orgIdField")->text(), QString());
    }

    // The rows fall into two groups. A JSON refusal from the host is final and is shown as an
    // error. A reply that is not JSON, or none at all, leaves the outcome open, so the page looks
    // it up and reports the result of that look.
    void joinFailuresKeepTheTypedId_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << ScriptedReply::json(403, messageBody("Unknown organisation"))
                                 << "Error: Exception: Unknown organisation";
        // Answers that are not the host's own say nothing of the request: it is looked for, and the
        // organisations (not listing it) show it was not joined.
        QTest::newRow("html 500") << ScriptedReply::raw(500, "<html>oops</html>") << outcome::notDoneText();
        QTest::newRow("empty 200") << ScriptedReply::raw(200, "", "application/json") << outcome::notDoneText();
        // A "message" that is not text is never shown: the refusal says what failed instead.
        QTest::newRow("message of another type") << ScriptedReply::json(400, messageBody(17))
                                                 << "Error: Exception: Failed to accept invitation";
        // The request went out and its answer never came: the organisations are read again, and
        // one not listed there was not joined (see below): never an error of its own.
        QTest::newRow("time-out") << ScriptedReply::held() << outcome::notDoneText();
        QTest::newRow("dropped") << ScriptedReply::dropped() << outcome::notDoneText();
    }

    // Whatever way the request fails, the typed id stays in the field for another try. The
    // expected message also decides how many account reads the test asks for at the end.
    void joinFailuresKeepTheTypedId()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        Harness h;
        // The user's organisations as the host lists them: none yet.
        Json link = homekit::linkReply(std::nullopt);
        // The list in which the page looks for the organisation after an unclear answer. Present
        // but empty, it settles the matter: organisation 42 was not joined.
        link["allorgs"] = Json::array();
        h.host.reply(kLink, ScriptedReply::json(200, link));
        h.host.reply(kJoin, reply);
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        auto *field = Harness::find<QLineEdit>(page, "orgIdField");
        // The spaces show two rules at once: the id is sent trimmed, as "42", while the field
        // keeps exactly what was typed.
        field->setText(QStringLiteral(" 42 "));
        Harness::find<QPushButton>(page, "requestAccess")->click();
        // The time-out row's limit runs out once the host holds the request.
        if (QByteArray(QTest::currentDataTag()) == "time-out")
            QTRY_COMPARE(Http::expireSentRequestsForTests(Http::SentRequests::Writes), 1);
        // Only the start of the text is compared. The longer limit leaves room for the look at the
        // organisations that comes before the message in the unclear cases.
        QTRY_VERIFY_WITH_TIMEOUT(MessageBar::lastText().startsWith(message), 10000);
        QCOMPARE(h.host.requests(kJoin).first().json->value("org_id", ""), std::string("42"));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(field->text(), QStringLiteral(" 42 "));
        if (message == outcome::notDoneText()) {
            // On the error bar, and the account is read again: it shows whether the user belongs now.
            QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
            // One read on opening and one after the unclear answer.
            QCOMPARE(h.host.requests(kLink).size(), 2);
            QVERIFY(!MessageBar::history().join(u'\n').contains(QStringLiteral("Error: ")));
        } else {
            // A refusal says all there is to know, so only the read made on opening is expected.
            QCOMPARE(h.host.requests(kLink).size(), 1);
        }
    }

    // A request to join whose answer never came and whose look failed: Request Access, Enter in
    // the field and the invitations' accept are withheld, the request shows with "Check again",
    // and the dashboard drawn again by a new page shows it as it was left. Found joined, the
    // actions come back and nothing was sent twice.
    void anUnresolvedJoinWithholdsEveryWayToJoin()
    {
        Harness h;
        Json invites = Json::array();
        invites.push_back(invite("Bob", 42));
        Json link = homekit::linkReply(std::nullopt, invites);
        link["allorgs"] = Json::array();
        Json joined = link;
        joined["allorgs"].push_back(testkit::js("{'id':'42','name':'Bob Trading'}"));
        // Successive reads get these replies in order: the opening read, then the look after the
        // dropped join, which fails and so decides nothing, then a list that includes organisation
        // 42 for the reads after that.
        h.host.reply(kLink, ScriptedReply::json(200, link));
        h.host.reply(kLink, ScriptedReply::json(500, messageBody("busy")));
        h.host.reply(kLink, ScriptedReply::json(200, joined));
        h.host.reply(kJoin, ScriptedReply::dropped());
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        auto *field = Harness::find<QLineEdit>(page, "orgIdField");
        field->setText(QStringLiteral("42"));
        auto *request = Harness::find<QPushButton>(page, "requestAccess");
        request->click();
        // The check view is created only when needed, hence the null test before its state is
        // asked for. CheckAgain means that the outcome is still unknown.
        QTRY_VERIFY(page->findChild<WriteCheckView *>() && page->findChild<WriteCheckView *>()->shows() == WriteCheckView::Shows::CheckAgain);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!request->isEnabled());
        for (QToolButton *accept : page->findChildren<QToolButton *>(QStringLiteral("acceptInvitation")))
            QVERIFY(!accept->isEnabled());
        // Return in the field sends a request just as the button does, so disabling the button
        // alone would leave a way to join twice.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(h.host.settle());
        // Still the single request of the first click. A second one could join twice or ask for
        // access twice.
        QCOMPARE(h.host.requests(kJoin).size(), 1);
        QVERIFY(!MessageBar::history().join(u'\n').contains(QStringLiteral("Error")));

        // Another home page, as after leaving and coming back.
        h.nav.pop();
        // The reply to this page's opening read already lists organisation 42, yet the join must
        // still show as unresolved: only "Check again" settles it.
        HomePage *again = h.openDashboard();
        QVERIFY(again && again != page);
        QTRY_VERIFY(again->findChild<WriteCheckView *>() && again->findChild<WriteCheckView *>()->isVisible()
                    && again->findChild<WriteCheckView *>()->shows() == WriteCheckView::Shows::CheckAgain);
        QVERIFY(!Harness::find<QPushButton>(again, "requestAccess")->isEnabled());

        auto *check = again->findChild<WriteCheckView *>()->findChild<QPushButton *>(QStringLiteral("checkAgain"));
        QVERIFY(check);
        QTest::mouseClick(check, Qt::LeftButton);
        // The check finds id 42 in "allorgs" and takes the join as done, which gives the button
        // back.
        QTRY_VERIFY(Harness::find<QPushButton>(again, "requestAccess")->isEnabled());
        // The pending join is kept outside the page, which is how a second page could show what
        // the first had sent. Once settled it must be gone there too, or later pages would go on
        // withholding the actions.
        QVERIFY(!api::organisation::unresolvedJoin());
        QCOMPARE(h.host.requests(kJoin).size(), 1);
    }

    // Sends the confirmation mail from the reminder. The host's answer hides the reminder and sets
    // a stored flag.
    void emailReminderSendsTheConfirmation()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        h.host.reply(kConfirm, ScriptedReply::json(200, messageBody("Check your inbox")));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        QWidget *reminder = Harness::find(page, "emailReminder");
        QVERIFY(reminder->isVisible());
        Harness::find<QPushButton>(page, "sendConfirmation")->click();
        QVERIFY(h.host.waitForRequest(kConfirm));
        // The whole body is the address of the signed-in user; nothing else is sent along.
        QCOMPARE(h.host.requests(kConfirm).first().body, QByteArray("{\"email\":\"ann@example.com\"}"));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Check your inbox"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!reminder->isVisible());
        // Hiding the widget would last only as long as this page. The stored preference is what
        // lets a later one know.
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("email_confirmed")), std::optional<bool>(true));
    }

    // No read shows a mail sent: a confirmation whose answer never came is shown with "Send again",
    // and "Send" asks first ("Send Again?"); declined, nothing goes, accepted, it goes once more.
    void anUnansweredConfirmationGoesAgainOnlyAtTheUsersWord()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        // The first sending loses its answer and the second gets one, so the success message at
        // the end can only belong to the second.
        h.host.reply(kConfirm, ScriptedReply::dropped());
        h.host.reply(kConfirm, ScriptedReply::json(200, messageBody("Check your inbox")));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        auto *send = Harness::find<QPushButton>(page, "sendConfirmation");
        send->click();
        QTRY_VERIFY(!page->isLoading());
        // SendAgainOnly and not CheckAgain: the view must not offer a check that could find
        // nothing.
        QTRY_VERIFY(page->findChild<WriteCheckView *>() && page->findChild<WriteCheckView *>()->shows() == WriteCheckView::Shows::SendAgainOnly);
        QVERIFY(!MessageBar::history().join(u'\n').contains(QStringLiteral("Error")));

        send->click();
        // click() has to return while the question is still open, so the page must show it without
        // blocking; otherwise the test could not go on to press its buttons.
        auto *question = testkit::openDialog<QMessageBox>();
        QCOMPARE(question->objectName(), QStringLiteral("resendQuestion"));
        QVERIFY(testkit::pressButton(question, QStringLiteral("Cancel")));
        // After Cancel the host gets time to receive a request before they are counted. The count
        // of 1 is the first sending, whose answer was dropped.
        QVERIFY(h.host.settle());
        QCOMPARE(h.host.requests(kConfirm).size(), 1);

        send->click();
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Send Again")));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Check your inbox"));
        // The dropped sending and the one accepted in the question. The cancelled click adds
        // nothing.
        QCOMPARE(h.host.requests(kConfirm).size(), 2);
        QVERIFY(!Harness::find(page, "emailReminder")->isVisible());
    }

    // A JSON answer with status 500 is the host's own word that the sending failed. It is
    // therefore shown as an error, without the question or check view of an unanswered one, and
    // the reminder stays so that the user can try again.
    void emailReminderFailureShowsInRed()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        h.host.reply(kConfirm, ScriptedReply::json(500, Json{{"message", "Mail is down"}}));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        Harness::find<QPushButton>(page, "sendConfirmation")->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error: Exception: Mail is down"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(Harness::find(page, "emailReminder")->isVisible());
    }

    // A user who signed in through a web account is not asked to confirm an address.
    void emailReminderHiddenForWebSignIn()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation(), Json::array(),
                                                                         homekit::user(false, "google"))));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        // Checked first to show that the dashboard of an organisation was drawn, so the reminder
        // is hidden by its own rule and not because the whole dashboard is.
        QVERIFY(Harness::find(page, "shortcutsCard")->isVisible());
        QVERIFY(!Harness::find(page, "emailReminder")->isVisible());
    }

    // The dismissal is a stored preference. It has to last through a restart with the same
    // session, and to go when the preferences are cleared at the end of a session.
    void reminderDismissalSurvivesARestartButNotALogout()
    {
        // Opens the dashboard on a new harness and reports whether the reminder shows. No value
        // means that the dashboard never came, which matches neither true nor false, so a page
        // that fails to open is not mistaken for a hidden reminder.
        auto reminderShows = [](bool fresh) {
            Harness h(true, fresh);
            h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
            HomePage *page = h.openDashboard();
            return page ? std::optional<bool>(Harness::find(page, "emailReminder")->isVisible()) : std::nullopt;
        };
        {
            // Lives in its own block so that this harness is gone before the next one starts, as
            // the program would be before a restart.
            Harness h;
            h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
            HomePage *page = h.openDashboard();
            QVERIFY(page);
            QVERIFY(Harness::find(page, "emailReminder")->isVisible());
            Harness::find<QPushButton>(page, "dismissReminder")->click();
            QVERIFY(!Harness::find(page, "emailReminder")->isVisible());
        }
        Preferences::instance().reload();  // a restart reads the stored preferences again
        // Passing false keeps the preferences of the harness before; a fresh one would lose the
        // dismissal and make the check meaningless.
        QCOMPARE(reminderShows(false), std::optional<bool>(false));
        // The end of a session clears the preferences but for what the computer keeps; the address
        // is still unconfirmed, so the reminder is back.
        sessionend::clearPreferences();
        // Again without a fresh start, so it is clearPreferences() that brings the reminder back
        // and not the harness.
        QCOMPARE(reminderShows(false), std::optional<bool>(true));
    }

    // Stored shortcuts become tiles, and each tile opens its route or runs its action.
    void quickActionsOpenTheirTargets()
    {
        Harness h;
        // Stored before the page opens, which is when the shortcuts are read. Four entries give
        // three tiles: the one that is not JSON is skipped without losing those around it. The
        // second entry has both a route and an action, and the route wins, as its click below
        // shows.
        Preferences::instance().setStringList(
            QStringLiteral("quick_actions"),
            {QuickActions::encode(QuickActions::custom(QStringLiteral("Banking"), QStringLiteral("/accounting/banking"))),
             QStringLiteral("{\"label\":\"Both\",\"route\":\"/sales/quotes\",\"action\":\"_openMeetingForm\"}"),
             QStringLiteral("not json"), QuickActions::encode(QuickActions::defaults().at(3))});
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        const auto items = page->findChildren<QPushButton *>(QStringLiteral("quickAction"));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->accessibleName(), QStringLiteral("Banking"));
        // A built-in shortcut is named in the current language, while the custom one above keeps
        // the label it was stored with.
        QCOMPARE(items.at(2)->accessibleName(), page->translate(QStringLiteral("home.quick_actions.appointment")));

        QTest::mouseClick(items.at(0), Qt::LeftButton);
        QCOMPARE(h.nav.currentRouteName(), QStringLiteral("/accounting/banking"));
        h.nav.pop();
        QTest::mouseClick(items.at(1), Qt::LeftButton);
        QCOMPARE(h.nav.currentRouteName(), QStringLiteral("/sales/quotes"));
        h.nav.pop();

        items.at(2)->click();  // the meeting form is not part of this build yet: nothing opens
        QCOMPARE(h.nav.currentPage(), page);
        // Set while the page is already open: the factory is looked up on each click and not when
        // the page is built.
        HomePage::meetingFormPageFactory() = [] { return homekit::standIn({QStringLiteral("meeting"), {}}); };
        items.at(2)->click();
        QCOMPARE(h.nav.currentPage()->objectName(), QStringLiteral("meeting"));
        h.nav.pop();

        Harness::find<QToolButton>(page, "editShortcuts")->click();
        QCOMPARE(h.nav.currentRouteName(), QStringLiteral("/settings"));
    }

    // A shortcut is stored text, so it could hold a route that takes part in signing in. Its tile
    // may show, but a click must leave the user where they are.
    void aStoredSignInLinkOpensNothing()
    {
        Harness h;
        // Gives the route a page to open. Without one, the click might do nothing simply because
        // the route was unknown, and the test would pass for the wrong reason.
        RouteTable::instance().setSocialCallbackBuilder([](const RouteSettings &s) { return homekit::standIn(s); });
        Preferences::instance().setStringList(
            QStringLiteral("quick_actions"),
            {QuickActions::encode(QuickActions::custom(QStringLiteral("Trap"), QStringLiteral("/social_callback?token=x")))});
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        const auto items = page->findChildren<QPushButton *>(QStringLiteral("quickAction"));
        QCOMPARE(items.size(), 1);
        items.at(0)->click();
        QCOMPARE(h.nav.currentPage(), page);
        // The route table is shared by the whole program and init() does not reset it, so the
        // builder is taken out here.
        RouteTable::instance().setSocialCallbackBuilder({});
    }

    // Tab follows the drawn order, top to bottom and left to right: the shortcut tiles, made once
    // the quick actions are known, come after the shortcuts' own heading and before the
    // assistant card and the bottom menu.
    void tabFollowsTheDrawnOrder()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        // Until the tiles exist, the focus chain lacks the very widgets this test is about.
        QTRY_VERIFY(!page->findChildren<QPushButton *>(QStringLiteral("quickAction")).isEmpty());
        QVERIFY(h.settle());
        // What Tab reaches on the page, in the order it reaches it.
        QList<QWidget *> reached;
        // The focus chain is a ring through the whole window, so the walk ends when it is back at
        // the page. Widgets outside the page, hidden, disabled or without Tab focus are left out,
        // as are those that hand their focus to a proxy. The limit of 1000 keeps a faulty chain
        // from filling the list without end.
        for (QWidget *w = page->nextInFocusChain(); w != page && reached.size() < 1000; w = w->nextInFocusChain())
            if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                reached << w;
        // The widgets have different parents, so their places can be compared only once mapped to
        // the page.
        const auto at = [page](QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
        const auto named = [](QWidget *w) { return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() + u' ' + w->accessibleName(); };
        for (qsizetype i = 1; i < reached.size(); ++i) {
            QWidget *before = reached.at(i - 1), *after = reached.at(i);
            if (before->isAncestorOf(after) || after->isAncestorOf(before))
                continue;  // a scroll area and what it holds
            const QRect a = at(before), b = at(after);
            // Being below allows a small overlap. QRect::bottom() is top+height-1, so for a widget
            // at 100 with height 40 it is 139, and a next widget starting at 137 or lower down
            // still counts.
            const bool below = b.top() >= a.bottom() - 2;
            // Two widgets share a row when their vertical ranges overlap, even if their tops
            // differ. The later one may then not start further left: going from x=10 to x=120
            // passes, going back fails.
            const bool sameRowRight = b.top() < a.bottom() && a.top() < b.bottom() && b.left() >= a.left();
            QVERIFY2(below || sameRowRight, qPrintable(named(before) + QStringLiteral(" then ") + named(after)));
        }
        // Gives the position in the Tab order, or the size of the list when nothing matches. A
        // missing tile therefore fails the checks below, since the size is not less than any
        // position.
        const auto firstOf = [&reached](const std::function<bool(QWidget *)> &is) {
            return std::find_if(reached.begin(), reached.end(), is) - reached.begin();
        };
        auto *assistant = page->findChild<QWidget *>(QStringLiteral("assistantCard"));
        auto *bar = page->findChild<BottomMenuBar *>();
        const auto tile = firstOf([](QWidget *w) { return w->objectName() == QLatin1String("quickAction"); });
        QVERIFY(tile < firstOf([assistant](QWidget *w) { return assistant->isAncestorOf(w); }));
        QVERIFY(tile < firstOf([bar](QWidget *w) { return bar->isAncestorOf(w); }));
    }

    // The highlight follows the last tap and not the page on show: after the menu page is closed,
    // item 4 stays marked although the home page is back.
    void theBarKeepsTheTappedItemHighlighted()
    {
        Harness h;
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        HomePage *page = h.openDashboard();
        QVERIFY(page);
        auto *bar = page->findChild<BottomMenuBar *>();
        QVERIFY(bar->button(0)->isChecked());
        bar->button(4)->click();
        QVERIFY(qobject_cast<MoreMenuPage *>(h.nav.currentPage()));
        QVERIFY(h.nav.pop());
        QCOMPARE(h.nav.currentPage(), page);
        QCOMPARE(bar->selectedIndex(), 4);
        QVERIFY(bar->button(4)->isChecked() && !bar->button(0)->isChecked());
    }

    // One width for each number of columns. The exact limits are checked in columnsForWidth().
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("400") << 400 << 1;
        QTest::newRow("1200") << 1200 << 2;
        QTest::newRow("1300") << 1300 << 3;
    }

    // Checks the join grid first and then, after a refresh, the dashboard of an organisation, both
    // at the row's width.
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        Harness h;
        // An empty organisation object is treated like an absent one: the join grid shows.
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(Json::object())));
        // The refresh below then brings an organisation.
        h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        HomePage *page = h.openDashboard(width);
        QVERIFY(page);
        auto *grid = Harness::find<ResponsiveGrid>(page, "joinGrid");
        QVERIFY(grid->isVisible());
        // Retried because the columns settle only once the resized page has been laid out.
        QTRY_COMPARE(grid->columns(), columns);
        QWidget *card = Harness::find(page, "joinCard");
        QVERIFY(card->height() > 0);
        // The height follows from the width at a fixed ratio, so cards keep their shape whatever
        // the number of columns. Rounding matches the whole pixels of a widget.
        QCOMPARE(card->height(), qRound(card->width() / ResponsiveGrid::aspectRatio));

        // The dashboard of an organisation at the same width.
        Harness::find<QToolButton>(page, "refresh")->click();
        QTRY_VERIFY(Harness::find(page, "shortcutsCard")->isVisible());
        QVERIFY(!grid->isVisible());
        QVERIFY(Harness::find(page, "assistantCard")->isVisible());
        // grab() paints the page with its children, so this also runs the painting at each width.
        // The pixmap is as wide as the page at a device pixel ratio of 1.
        QVERIFY(page->grab().width() == page->width());
    }

    // Checks both sides of each limit: 500 is the last width with one column and 1200 the last
    // with two. Writing < for <= in the rule would fail here.
    void columnsForWidth()
    {
        QCOMPARE(HomePage::joinColumnsForWidth(500), 1);
        QCOMPARE(HomePage::joinColumnsForWidth(501), 2);
        QCOMPARE(HomePage::joinColumnsForWidth(1200), 2);
        QCOMPARE(HomePage::joinColumnsForWidth(1201), 3);
    }
};
TARVEL_TEST(HomePageTest)

// Pictures of the dashboard for looking at by hand: written only when TARVEL_SHOTS names a folder.
class HomeScreenshots : public QObject {
    Q_OBJECT
private slots:
    // Writes eight pictures of the page, for two themes, two widths and with or without an
    // organisation, and one of the shortcut editor.
    void shots()
    {
        const QString folder = qEnvironmentVariable("TARVEL_SHOTS");
        if (folder.isEmpty())
            QSKIP("TARVEL_SHOTS is not set");
        QDir().mkpath(folder);
        for (bool dark : {false, true}) {
            // Set before the harness is built, so that the page is created under the theme it is
            // drawn in.
            QApplication::setPalette(ThemeProvider::getPatchedTheme(dark));
            for (int width : {400, 1200}) {
                for (bool withOrganisation : {true, false}) {
                    Harness h;
                    Json invites = Json::array();
                    invites.push_back(invite("Bob Smith", 42));
                    h.host.reply(kLink, ScriptedReply::json(200, homekit::linkReply(
                                                                   withOrganisation ? std::optional<Json>(homekit::completeOrganisation())
                                                                                    : std::optional<Json>(Json::object()),
                                                                   invites)));
                    HomePage *page = h.openDashboard(width);
                    QVERIFY(page);
                    // The prompt for an organisation opens after the dashboard, so it gets time to
                    // appear; hiding dialogs at once would miss it.
                    QTest::qWait(300);
                    for (QDialog *d : page->findChildren<QDialog *>())
                        d->hide();
                    // An example is home-dark-400-join.png. The four values go into one arg()
                    // call, which replaces them in a single pass, so a folder name containing
                    // something like %2 is left as it is.
                    const QString name = QStringLiteral("%1/home-%2-%3-%4.png")
                                             .arg(folder, dark ? "dark" : "light", QString::number(width),
                                                  withOrganisation ? "dashboard" : "join");
                    QVERIFY(h.nav.grab().save(name));
                }
            }
        }
        // The palette belongs to the application, so the light one is put back for the tests that
        // follow. The editor below is drawn in it as well.
        QApplication::setPalette(ThemeProvider::getPatchedTheme(false));

        // Removes shortcuts stored earlier, so that the editor's picture does not depend on which
        // tests ran before.
        Preferences::instance().clear();
        Translations t;
        t.load(QStringLiteral("en"));
        QuickActionEditor editor(t);
        editor.setExpanded(true);
        editor.resize(600, 720);
        editor.show();
        // Lets the shown editor finish its layout before it is drawn.
        QTest::qWait(50);
        QVERIFY(editor.grab().save(folder + QStringLiteral("/quick-action-editor.png")));
    }
};
TARVEL_TEST(HomeScreenshots)

#include "tst_home_page.moc"
