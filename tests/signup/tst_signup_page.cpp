/*
 * Drives the sign-up page through its own widgets against a scripted host and checks what is sent,
 * shown, stored and opened next. A test scripts the host's replies, calls open(), fills the form,
 * submits, and then waits for a route, a text or a request. A good sign-up is followed by a
 * sign-in that leads to "/home"; a sign-up whose answer is lost or unreadable is settled by a
 * sign-in with the same address and password. The fixture is rebuilt for each test, but
 * preferences, message history and pending writes are reached through statics, so tests set or
 * clear the ones they depend on.
 */
#include "api/WriteCatalog.h"
#include "core/WriteOutcome.h"
#include "screens/partials/CheckedWrites.h"
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "SignUpFixture.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "screens/auth/SignUpPage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "testkit/Await.h"

#include <QTest>

using testkit::ScriptedReply;

using testkit::parsed;
namespace {

// userlanguage is "fr" while the tests open the page in "en" or "xx", so a stored "fr" can be
// traced to this reply.
const char *const kSignInReply = R"({"token":"tok-1","token_refresh":"ref-1",
  "user":{"id":42,"email":"ann@example.com","last_name":"Lee","first_name":"Ann","phone":"+27821234567","userlanguage":"fr"}})";
}

class SignUpPageTest : public QObject {
    Q_OBJECT
    signuptest::Fixture f;
    // Set by open() and not owned here. field(), termsBox(), fill() and submit() go through it, so
    // open() has to come first in a test.
    SignUpPage *page = nullptr;

    // Opens "/signup" in a language without a file, so texts stay keys.
    void open(const QString &language = QStringLiteral("xx"))
    {
        // Written before the push, so the page finds this language from the moment it is created.
        Preferences::instance().setString(QStringLiteral("language"), language);
        QVERIFY(f.nav->pushNamed(QStringLiteral("/signup")));
        page = qobject_cast<SignUpPage *>(f.nav->currentPage());
        QVERIFY(page);
    }
    // Looks the widget up by object name, so renaming one in the page breaks these tests at run
    // time, not at compile time.
    QLineEdit *field(const char *name) const { return page->findChild<QLineEdit *>(QLatin1String(name)); }
    QCheckBox *termsBox() const { return page->findChild<QCheckBox *>(QStringLiteral("terms")); }
    // The defaults make a form that passes every check, so a test changes just the part it is
    // about. With terms false the box is left as it is, not unticked.
    void fill(const QString &phone = QStringLiteral("0821234567"), bool terms = true)
    {
        field("email")->setText(QStringLiteral("ann@example.com"));
        field("phone")->setText(phone);
        field("password")->setText(QStringLiteral("secret1"));
        field("password2")->setText(QStringLiteral("secret1"));
        if (terms)
            termsBox()->setChecked(true);
    }
    // click() does nothing on a disabled button, so a test that submits twice must first wait
    // until the page takes input again.
    void submit() { page->findChild<QPushButton *>(QStringLiteral("signup"))->click(); }

private slots:
    // Qt Test runs this before each test function and each data row. The history is cleared
    // because a message left by an earlier test would satisfy a later contains() check.
    void init()
    {
        QVERIFY(f.setUp());
        MessageBar::clearHistory();
    }
    void cleanup() { f.tearDown(); }

    // The site's pages follow the program's website setting, under the same paths.
    void siteLinksFollowTheWebsiteSetting()
    {
        // Kept so the variable can be put back below; the environment belongs to the whole process
        // and later tests read it too.
        const QByteArray old = qgetenv("TARVEL_WEBSITE");
        qputenv("TARVEL_WEBSITE", "https://books.example.test/");
        open();
        page->findChild<QPushButton *>(QStringLiteral("termsLink"))->click();
        page->findChild<QPushButton *>(QStringLiteral("privacyLink"))->click();
        page->findChild<QAbstractButton *>(QStringLiteral("websiteLink"))->click();
        // The setting ends in a slash, yet the links have neither a double slash before "terms"
        // nor a trailing one on the bare site address.
        QCOMPARE(f.urls->opened, (QList<QUrl>{QUrl("https://books.example.test/terms"),
                                              QUrl("https://books.example.test/privacy"),
                                              QUrl("https://books.example.test")}));
        // The page is still open when the setting changes, so the next click shows that the
        // address is worked out at the click and not when the page is built.
        qputenv("TARVEL_WEBSITE", old);
        f.urls->opened.clear();
        page->findChild<QPushButton *>(QStringLiteral("termsLink"))->click();
        // The built-in address can be checked only when the variable was empty to begin with; an
        // empty value counts as not set.
        if (old.isEmpty())
            QCOMPARE(f.urls->opened, QList<QUrl>{QUrl("https://tarvel.app/terms")});
    }

    void untickedTermsOnlyRemind()
    {
        open();
        // The phone "12" is invalid on purpose: it shows below that the terms are checked before
        // the fields.
        fill(QStringLiteral("12"), false);
        submit();
        QVERIFY(page->termsReminderShown());
        // No error on the bad phone means the submit stopped at the terms, before the fields were
        // validated.
        QVERIFY(page->fieldError("phone").isEmpty());
        QVERIFY(page->errorText().isEmpty());
        // The host is left to settle first, so that the empty request list is not merely read too
        // early.
        QVERIFY(f.host->settle());
        QVERIFY(f.host->requests().isEmpty());
        // Ticking the box is enough to take the reminder away; no second submit is needed.
        termsBox()->setChecked(true);
        QVERIFY(!page->termsReminderShown());
    }

    void invalidFieldsSendNothing()
    {
        open();
        fill(QStringLiteral("082 123456"));
        field("password")->setText(QStringLiteral("12345"));
        submit();
        // Phone and password are both wrong and both are marked, so validation does not stop at
        // the first bad field. The page-wide text is a general one beside them.
        QCOMPARE(page->fieldError("phone"), QStringLiteral("login.phone.invalid"));
        QCOMPARE(page->fieldError("password"), QStringLiteral("login.password.invalid"));
        QCOMPARE(page->errorText(), QStringLiteral("login.error.details"));
        QVERIFY(!page->isLoading());
        QVERIFY(f.host->settle());
        QVERIFY(f.host->requests().isEmpty());
    }

    void passwordMismatchShowsAtOnce()
    {
        open();
        field("password")->setText(QStringLiteral("secret1"));
        field("password2")->setText(QStringLiteral("secret2"));
        // There is no submit in this test: the two passwords are compared as their text changes,
        // and the error goes once they match.
        QCOMPARE(page->errorText(), QStringLiteral("login.password2.mismatch"));
        field("password2")->setText(QStringLiteral("secret1"));
        QVERIFY(page->errorText().isEmpty());
    }

    void signUpThenSignInOpensHome()
    {
        f.host->reply("/accounts/newaccount/", ScriptedReply::json(200, parsed(R"({"message":"Account created"})")));
        f.host->reply("/accounts/login/", ScriptedReply::json(200, parsed(kSignInReply)));
        open(QStringLiteral("en"));
        fill();
        submit();
        // QTRY_COMPARE keeps the event loop running while it waits, which lets both requests and
        // the page change take place.
        QTRY_COMPARE(f.nav->currentRouteName(), QStringLiteral("/home"));

        const auto signUp = f.host->requests("/accounts/newaccount/");
        QCOMPARE(signUp.size(), 1);
        QCOMPARE(signUp[0].method, QByteArray("POST"));
        // The default country gives the prefix 27, and the typed leading zero is kept after it.
        QCOMPARE(signUp[0].body, QByteArray(R"({"email":"ann@example.com","password":"secret1","password2":"secret1","phone":"+270821234567"})"));
        // The header carries the language the page was opened in; the reply's "fr" arrives only
        // later, with the sign-in.
        QCOMPARE(signUp[0].header("language"), QByteArray("en"));
        QVERIFY(signUp[0].header("Content-Type").startsWith("application/json"));
        const auto signIn = f.host->requests("/accounts/login/");
        QCOMPARE(signIn.size(), 1);
        QCOMPARE(signIn[0].body, QByteArray(R"({"email":"ann@example.com","password":"secret1"})"));
        QVERIFY(!signuptest::anyAuthorization(*f.host));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Account created")));

        Preferences &prefs = Preferences::instance();
        QCOMPARE(prefs.getString("userid").value_or(""), QStringLiteral("42"));
        QCOMPARE(prefs.getString("username").value_or(""), QStringLiteral("ann@example.com"));
        QCOMPARE(prefs.getString("first_name").value_or(""), QStringLiteral("Ann"));
        // The account's language from the reply replaces the "en" set by open().
        QCOMPARE(prefs.getString("language").value_or(""), QStringLiteral("fr"));
        // A sign-up leaves this key absent, which is not the same as storing an empty or false
        // value.
        QVERIFY(!prefs.containsKey("email_confirmed"));
        // The session is read back from the database, not from the page, so this proves it was
        // stored. The refresh token is found in expiry.
        const User user = testkit::await(DatabaseHelper::instance().fetchUserbyid());
        QCOMPARE(user.token, QStringLiteral("tok-1"));
        QCOMPARE(user.expiry, QStringLiteral("ref-1"));
        QCOMPARE(user.username, QStringLiteral("ann@example.com"));
        QCOMPARE(user.orgid, QString());
    }

    // The account asked for and its answer lost: it is looked for by signing in with the address
    // and password sent, never asked for a second time while that has not told.
    void aSignUpWithoutAnAnswerIsLookedForBySigningIn()
    {
        // Pending writes are kept by a shared instance under a key made from the address, and
        // fill() uses the same address each time. A sign-up left open by another test would
        // otherwise change what this one does.
        api::PendingWrites::instance().forgetAll();
        f.host->reply("/accounts/newaccount/", ScriptedReply::dropped());
        // The look's sign-in fails too: nothing is known yet.
        f.host->reply("/accounts/login/", ScriptedReply::dropped());
        open(QStringLiteral("en"));
        fill();
        submit();
        auto *check = page->findChild<WriteCheckView *>(QStringLiteral("signUpCheck"));
        QVERIFY(check);
        // The dropped sign-in leaves the question open, so the view offers another check instead
        // of reporting success or failure.
        QTRY_COMPARE(check->shows(), WriteCheckView::Shows::CheckAgain);
        QCOMPARE(check->text(), outcome::lookFailedText());
        QCOMPARE(f.host->requests("/accounts/newaccount/").size(), 1);
        // A plain connection error would suggest that nothing had happened, while the account may
        // well exist.
        QVERIFY(!page->errorText().contains(QStringLiteral("connect")));
        // "Sign up" is withheld until it is known.
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("signup"))->isEnabled());

        // Checked again, it signs in instead of asking for the account again: made, home opens.
        f.host->reset();
        // No reply is scripted for the account request. The reset also emptied the recorded
        // requests, so the count of 0 below covers just what follows this click.
        f.host->reply("/accounts/login/", ScriptedReply::json(200, parsed(kSignInReply)));
        check->findChild<QPushButton *>(QStringLiteral("checkAgain"))->click();
        QTRY_COMPARE(f.nav->currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(f.host->requests("/accounts/newaccount/").size(), 0);
        // The write is recorded under "signup:" plus the address; once the sign-in finds the
        // account it no longer counts as unresolved.
        QVERIFY(!CheckedWrites::isUnresolved(api::declared::signUp, QStringLiteral("signup:ann@example.com")));
    }

    // The account asked for is found made after no answer, but the page's own sign-in after it
    // fails: the page never stays on the form offering "Sign up" again (the host would refuse it
    // as already registered); it says the account exists and opens the sign-in.
    void aSignUpFoundMadeNeverOffersTheFormAgain()
    {
        api::PendingWrites::instance().forgetAll();
        f.host->reply("/accounts/newaccount/", ScriptedReply::dropped());
        // The count is shared with the handler, which the host keeps and calls later. The first
        // sign-in gets the good reply, the second the HTML.
        auto signIns = std::make_shared<int>(0);
        f.host->handle("/accounts/login/", [signIns](const testkit::RecordedRequest &) {
            // The look's sign-in finds the account; the page's own is answered by a proxy's page.
            return ++*signIns == 1 ? ScriptedReply::json(200, parsed(kSignInReply)) : ScriptedReply::raw(200, "<html>busy</html>");
        });
        open(QStringLiteral("en"));
        fill();
        submit();
        // The same unreadable sign-in answer leaves the page on "/signup" in signInNotJsonStays().
        // There the host had answered the sign-up itself; here the account was only found by
        // looking.
        QTRY_COMPARE(f.nav->currentRouteName(), QStringLiteral("/login"));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Your account was created: sign in with it.")));
        QCOMPARE(f.host->requests("/accounts/newaccount/").size(), 1);
        // The failed second sign-in does not reopen the matter: the look has already settled the
        // sign-up.
        QVERIFY(!CheckedWrites::isUnresolved(api::declared::signUp, QStringLiteral("signup:ann@example.com")));
    }

    // Signing in with what was sent is refused: the account was not made, and may be asked again.
    void aSignUpNotMadeMayBeSentAgain()
    {
        api::PendingWrites::instance().forgetAll();
        f.host->reply("/accounts/newaccount/", ScriptedReply::dropped());
        f.host->reply("/accounts/login/", ScriptedReply::json(403, parsed(R"({"error":"Invalid credentials"})")));
        open(QStringLiteral("en"));
        fill();
        submit();
        QTRY_VERIFY(MessageBar::history().contains(outcome::notDoneText()));
        // The message alone is not enough to go on: the second submit must wait until the page has
        // finished loading.
        QTRY_VERIFY(!page->isLoading());
        f.host->reset();
        f.host->reply("/accounts/newaccount/", ScriptedReply::json(200, parsed(R"({"message":"Account created"})")));
        // The next press looks first (the host may have made it late): still refused, it goes.
        f.host->reply("/accounts/login/", ScriptedReply::json(403, parsed(R"({"error":"Invalid credentials"})")));
        // Replies for one path are used up in order. The look before sending takes the 403, and
        // the sign-in after the new account takes this one.
        f.host->reply("/accounts/login/", ScriptedReply::json(200, parsed(kSignInReply)));
        submit();
        QTRY_COMPARE(f.nav->currentRouteName(), QStringLiteral("/home"));
        // Counted since the reset, so the second press sent the account request exactly once,
        // after the look was refused.
        QCOMPARE(f.host->requests("/accounts/newaccount/").size(), 1);
    }

    // A page, or nothing, for an answer says nothing of the account: it is looked for by signing in.
    void anAnswerThatIsNotTheHostsIsLookedFor_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Both rows come with status 200 and a JSON content type, so it is the body alone that
        // makes the answer unusable.
        QTest::newRow("HTML") << QByteArray("<html>oops</html>");
        QTest::newRow("empty body") << QByteArray();
    }
    void anAnswerThatIsNotTheHostsIsLookedFor()
    {
        QFETCH(QByteArray, body);
        api::PendingWrites::instance().forgetAll();
        f.host->reply("/accounts/newaccount/", ScriptedReply::raw(200, body, "application/json"));
        f.host->reply("/accounts/login/", ScriptedReply::json(403, parsed(R"({"error":"Invalid credentials"})")));
        open(QStringLiteral("en"));
        fill();
        submit();
        QTRY_VERIFY(MessageBar::history().contains(outcome::notDoneText()));
        QCOMPARE(f.host->requests("/accounts/newaccount/").size(), 1);
        // One sign-in is the look itself. It was refused, so the page does not go on to a sign-in
        // of its own.
        QCOMPARE(f.host->requests("/accounts/login/").size(), 1);
        // The form keeps its input, ready for another try.
        QCOMPARE(field("email")->text(), QStringLiteral("ann@example.com"));
    }

    void languageHeaderBeforeAndAfterLoading()
    {
        // A 500 ends the flow after the first request, so the page stays open for the language
        // changes below.
        f.host->reply("/accounts/newaccount/", ScriptedReply::json(500, parsed("{}")));
        open();  // no file for "xx": the page keeps "en_US"
        QCOMPARE(page->pageLanguage(), QStringLiteral("en_US"));
        fill();
        submit();
        QVERIFY(f.host->waitForRequest("/accounts/newaccount/"));
        // The stored preference is "xx", but the header follows the language the page really
        // shows.
        QCOMPARE(f.host->requests().last().header("language"), QByteArray("en_US"));
        page->_setLocale(QStringLiteral("fr"));
        QCOMPARE(Preferences::instance().getString("language").value_or(""), QStringLiteral("fr"));
        QCOMPARE(page->pageLanguage(), QStringLiteral("fr"));
        page->_setLocale(QStringLiteral("xx"));  // no such file: the page keeps French
        // The choice is stored even when it has no file, so the preference and the page's language
        // can differ.
        QCOMPARE(Preferences::instance().getString("language").value_or(""), QStringLiteral("xx"));
        QCOMPARE(page->pageLanguage(), QStringLiteral("fr"));
    }

    void refusalsAndGarbage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("shown");
        QTest::newRow("403 with error") << 403 << QByteArray(R"({"error":"Email already registered"})") << false << "Email already registered";
        // Without an "error" text, a 403 falls back to the connection key, whereas the 400 below
        // falls back to the invalid key.
        QTest::newRow("403 without error") << 403 << QByteArray(R"({"detail":"x"})") << false << "login.error.connection";
        // A refusal in the host's own words is told in them.
        QTest::newRow("500 with a message") << 500 << QByteArray(R"({"message":"boom"})") << false << "boom";
        QTest::newRow("400 without words") << 400 << QByteArray(R"({"detail":"x"})") << false << "login.error.invalid";
        // This body is a JSON object, so it counts as the host's answer and is not looked for;
        // lacking "message", it is still no success.
        QTest::newRow("200 without message") << 200 << QByteArray(R"({"ok":true})") << false << "login.error.connection";
        // A connection that dropped once the request went out, or an answer that is not the host's
        // JSON object, is looked for by signing in: the tests above and below.
    }
    void refusalsAndGarbage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(QString, shown);
        f.host->reply("/accounts/newaccount/", drop ? ScriptedReply::dropped()
                                                    : ScriptedReply::raw(status, body, "application/json"));
        // Opened in "xx", so the fallback texts appear as the bare keys listed in the rows, while
        // the host's own words appear unchanged.
        open();
        fill();
        submit();
        QTRY_COMPARE(page->errorText(), shown);
        QVERIFY(!page->isLoading());
        QCOMPARE(f.nav->currentRouteName(), QStringLiteral("/signup"));
        // An answer from the host settles the matter, so there is neither a look nor a sign-in.
        QVERIFY(f.host->requests("/accounts/login/").isEmpty());
        // Nothing the user typed is lost.
        QCOMPARE(field("email")->text(), QStringLiteral("ann@example.com"));
        QCOMPARE(field("phone")->text(), QStringLiteral("0821234567"));
        QCOMPARE(field("password2")->text(), QStringLiteral("secret1"));
    }

    void signInRefusedGoesToLogin()
    {
        f.host->reply("/accounts/newaccount/", ScriptedReply::json(200, parsed(R"({"message":"Account created"})")));
        // The account exists by now, so a refused sign-in sends the user to "/login" and not back
        // to the form.
        f.host->reply("/accounts/login/", ScriptedReply::json(401, parsed(R"({"error":"not yet"})")));
        open();
        fill();
        submit();
        QTRY_COMPARE(f.nav->currentRouteName(), QStringLiteral("/login"));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Account created")));
        // fetchUserbyid() throws when there is no stored user, which shows that the refused
        // sign-in left no session behind.
        QVERIFY_THROWS_EXCEPTION(std::exception, testkit::await(DatabaseHelper::instance().fetchUserbyid()));
    }

    void signInWithoutTokenStays()
    {
        f.host->reply("/accounts/newaccount/", ScriptedReply::json(200, parsed(R"({"message":"Account created"})")));
        // A 200 with a JSON object but no "token" cannot make a session. Unlike the 401 above, it
        // keeps the user on the page with an error.
        f.host->reply("/accounts/login/", ScriptedReply::json(200, parsed(R"({"token_refresh":"r"})")));
        open();
        fill();
        submit();
        QTRY_COMPARE(page->errorText(), QStringLiteral("login.error.invalid"));
        QVERIFY(!page->isLoading());
        QCOMPARE(f.nav->currentRouteName(), QStringLiteral("/signup"));
        // Preferences of the reply are written all the same: without "user", empty and "en".
        QCOMPARE(Preferences::instance().getString("userid").value_or("<missing>"), QString());
        QCOMPARE(Preferences::instance().getString("language").value_or(""), QStringLiteral("en"));
    }

    void signInNotJsonStays()
    {
        f.host->reply("/accounts/newaccount/", ScriptedReply::json(200, parsed(R"({"message":"Account created"})")));
        f.host->reply("/accounts/login/", ScriptedReply::raw(200, "<html></html>"));
        open();
        fill();
        submit();
        // The sign-up succeeded, so this error comes from the sign-in, whose body is not JSON.
        QTRY_COMPARE(page->errorText(), QStringLiteral("login.error.invalid"));
        QCOMPARE(f.nav->currentRouteName(), QStringLiteral("/signup"));
    }

    void countryChangesThePrefix()
    {
        f.host->reply("/accounts/newaccount/", ScriptedReply::json(500, parsed("{}")));
        open();
        // Chosen before submitting, because the country decides both the prefix and the accepted
        // length: ten digits suit the US, and 1 plus 2025550123 gives +12025550123.
        page->setSelectedCountry(*CountryCodes::find(QStringLiteral("US")));
        fill(QStringLiteral("2025550123"));
        submit();
        QVERIFY(f.host->waitForRequest("/accounts/newaccount/"));
        QCOMPARE(json::str(*f.host->requests().last().json, "phone"), QStringLiteral("+12025550123"));
    }
};
TARVEL_TEST(SignUpPageTest)
#include "tst_signup_page.moc"
