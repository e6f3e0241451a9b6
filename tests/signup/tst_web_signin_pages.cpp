/*
 * Drives the sign-up, waiting and callback pages against a scripted host, a browser opener that
 * records its addresses and a secret store that can be made to fail, all reached through the
 * fixture. A sign-in comes back in one of two ways: the waiting page polls until the host gives a
 * token, or the callback page takes the token from the launch address if a sign-in is pending.
 * Both trade it at "/auth/token_login/" and store the session in the secrets, Preferences and the
 * database. Replies, pending mark and launch address are set before a page opens, because the page
 * starts working by itself.
 */
#include "testkit/TestRegistry.h"
#include "SignUpFixture.h"
#include "core/Http.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "platform/LaunchAddress.h"
#include "screens/auth/AuthPollingPage.h"
#include "screens/auth/SignUpPage.h"
#include "screens/auth/SocialCallbackPage.h"
#include "screens/auth/WebSignIn.h"
#include "screens/auth/WebSignInFlow.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "testkit/Await.h"
#include "testkit/EnglishText.h"

#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using testkit::ScriptedReply;

namespace {
// The result is dereferenced without a check, so this is for text known to be valid JSON. Broken
// replies go through ScriptedReply::raw instead.
Json parsedBody(const QByteArray &text) { return *json::parse(text); }
// Carries both "expiry" and "token_refresh", and a numeric user id, so the tests can tell which of
// the two is stored and that 7 is kept as the text "7".
const QByteArray kTokenLoginReply = R"({"token":"session-tok","username":"ann@example.com","expiry":"exp-1",
  "token_refresh":"ref-1","orgid":"org-9","user":{"id":7,"email":"ann@example.com"}})";
}

class WebSignInPagesTest : public QObject {
    Q_OBJECT
    signuptest::Fixture f;

    QString secret(const char *name) const { return f.secrets->entries.value(QLatin1String(name), QStringLiteral("<none>")); }
    // Opens the waiting page directly with a fixed client id, so a test can go straight to polling
    // without the sign-up page or the browser.
    AuthPollingPage *openWaitingPage()
    {
        auto *page = new AuthPollingPage(QStringLiteral("1700000000000-12345"));
        f.nav->push(page);
        return page;
    }

private slots:
    // The interval is static and so shared by all waiting pages. With 15 ms, forty polls take
    // about a second instead of two minutes; cleanupTestCase sets 3000 ms again for whatever runs
    // afterwards in this process.
    void initTestCase() { AuthPollingPage::setPollIntervalForTests(std::chrono::milliseconds(15)); }
    void cleanupTestCase() { AuthPollingPage::setPollIntervalForTests(std::chrono::milliseconds(3000)); }
    void init()
    {
        QVERIFY(f.setUp());
        // The message history and the launch address are reached through static calls and outlive
        // a page, so one test's text or token could otherwise show up in the next.
        MessageBar::clearHistory();
        LaunchAddress::clear();
    }
    void cleanup() { f.tearDown(); }

    // The Google button: the browser gets the client id, the waiting page polls until the sign-in
    // completes, trades the token for a session and opens "/home" above the sign-up page.
    void handOffPollsAndSignsIn()
    {
        // Replies are given in the order they are queued: two "still pending" answers, then the
        // token. That is why at least three polls are expected below.
        f.host->reply("/auth/poll", ScriptedReply::json(202, parsedBody("{}")));
        f.host->reply("/auth/poll", ScriptedReply::json(202, parsedBody("{}")));
        f.host->reply("/auth/poll", ScriptedReply::json(200, parsedBody(R"({"token":"browser-tok"})")));
        f.host->reply("/auth/token_login/", ScriptedReply::json(200, parsedBody(kTokenLoginReply)));
        QVERIFY(f.nav->pushNamed(QStringLiteral("/signup")));
        auto *signUp = qobject_cast<SignUpPage *>(f.nav->currentPage());
        signUp->_startSocialSignIn();

        QCOMPARE(f.urls->opened.size(), 1);
        const QUrl google = f.urls->opened.first();
        QCOMPARE(google.path(), QStringLiteral("/auth/google/"));
        // Kept to compare with the polls: the browser and the waiting page must use the same
        // client id, or the host could not match the two.
        const QString client = QUrlQuery(google).queryItemValue(QStringLiteral("client"));
        QVERIFY(client.contains(u'-'));
        QVERIFY(qobject_cast<AuthPollingPage *>(f.nav->currentPage()));

        QTRY_COMPARE(f.nav->currentRouteName(), QStringLiteral("/home"));
        // The waiting page has left the stack, so going back from "/home" leads to sign-up and not
        // to a page that has finished its work.
        QCOMPARE(f.nav->routeNames(), (QStringList{"/signup", "/home"}));
        const auto polls = f.host->requests("/auth/poll");
        QVERIFY(polls.size() >= 3);
        QCOMPARE(polls[0].method, QByteArray("GET"));
        QCOMPARE(QUrlQuery(polls[0].query).queryItemValue(QStringLiteral("client")), client);
        QCOMPARE(polls[0].header("Accept"), QByteArray("application/json"));
        const auto logins = f.host->requests("/auth/token_login/");
        // The token may be spent by the first exchange, so there must be just one.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].method, QByteArray("POST"));
        QCOMPARE(logins[0].body, QByteArray(R"({"token":"browser-tok"})"));
        // There is no session yet while signing in, so no request may carry an Authorization
        // header.
        QVERIFY(!signuptest::anyAuthorization(*f.host));

        QCOMPARE(secret("token"), QStringLiteral("session-tok"));
        // The stored refresh value is the reply's "expiry", not its "token_refresh", which is
        // "ref-1".
        QCOMPARE(secret("token_refresh"), QStringLiteral("exp-1"));
        QCOMPARE(secret("password"), QStringLiteral("<none>"));  // never the token
        Preferences &prefs = Preferences::instance();
        QCOMPARE(prefs.getString("username").value_or(""), QStringLiteral("ann@example.com"));
        QCOMPARE(prefs.getString("orgid").value_or(""), QStringLiteral("org-9"));
        QCOMPARE(prefs.getString("userid").value_or(""), QStringLiteral("7"));
        // The provider is noted when the sign-in comes back through the callback page, as
        // callbackSignsIn checks, and not on this way.
        QVERIFY(!prefs.containsKey("social_provider"));
        // The mark must be gone once this way has completed, or a link arriving later could still
        // be accepted as the answer to this sign-in.
        QVERIFY(!prefs.containsKey(websignin::pendingKey));
        const User user = testkit::await(DatabaseHelper::instance().fetchUserbyid());
        // The database row has to agree with the secrets and Preferences, as the session is kept
        // in all three places.
        QCOMPARE(user, (User{"session-tok", "ann@example.com", "org-9", "exp-1"}));
    }

    void browserUnavailable()
    {
        f.urls->available = false;
        // With the language "xx" the message comes out as its key, so the check below does not
        // hang on the English wording.
        Preferences::instance().setString(QStringLiteral("language"), QStringLiteral("xx"));
        QVERIFY(f.nav->pushNamed(QStringLiteral("/signup")));
        auto *signUp = qobject_cast<SignUpPage *>(f.nav->currentPage());
        signUp->_startSocialSignIn();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("login.social.open_error"));
        QCOMPARE(f.nav->currentPage(), signUp);
        // No browser was opened, so no answer can be expected, and a link arriving later must not
        // find a pending sign-in.
        QVERIFY(!Preferences::instance().containsKey(websignin::pendingKey));
    }

    void pendingThroughoutTimesOut()
    {
        // One queued reply serves all forty polls: the host goes on giving the last one.
        f.host->reply("/auth/poll", ScriptedReply::json(202, parsedBody("{}")));
        auto *page = openWaitingPage();
        // The longer limit leaves room for forty round trips on a slow machine, as the default of
        // five seconds might not.
        QTRY_COMPARE_WITH_TIMEOUT(page->statusText(), QStringLiteral("Timed out"), 20000);
        QCOMPARE(page->errorText(), QStringLiteral("Timed out waiting for sign-in."));
        QVERIFY(!page->isPolling());
        // Waits for more than six intervals of 15 ms, so that a timer still running would show up
        // as extra polls in the count below.
        QTest::qWait(100);
        QCOMPARE(f.host->requests("/auth/poll").size(), 40);
        // The elapsed time counts 3 seconds a check, whatever interval the tests set. Forty polls
        // make 120 seconds, and the next step to 123 ends the wait without sending a request,
        // hence 40 polls and 123 seconds.
        QCOMPARE(page->elapsedSeconds(), 123);
    }

    void pollReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        // A 200 without a usable token is no failure: the page goes on waiting, as it does after a
        // 202.
        QTest::newRow("empty token") << QByteArray(R"({"token":""})") << 200 << "Awaiting completion..." << "";
        QTest::newRow("no token") << QByteArray(R"({})") << 200 << "Awaiting completion..." << "";
        // A body that cannot be read is told in the status line only. The error text stays empty
        // and polling goes on.
        QTest::newRow("not an object") << QByteArray("<html>") << 200 << "Unexpected response format." << "";
        QTest::newRow("pending") << QByteArray("{}") << 202 << "Pending..." << "";
        // A 500 ends the polling at the first check, so the status line still shows the 3 seconds
        // of that check.
        QTest::newRow("server error") << QByteArray("{}") << 500 << "Checking status (3s)..." << "Polling error: 500";
    }
    void pollReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        // The next check writes its own text over the status, so the interval is made long enough
        // for the result of a reply to be seen.
        AuthPollingPage::setPollIntervalForTests(std::chrono::milliseconds(200));
        f.host->reply("/auth/poll", ScriptedReply::raw(status, reply, "application/json"));
        auto *page = openWaitingPage();
        // Set back at once, because a failing check below returns from the function and would
        // leave the slow interval to later tests. The open page is expected to keep the interval
        // it started with.
        AuthPollingPage::setPollIntervalForTests(std::chrono::milliseconds(15));
        if (error.isEmpty()) {
            QTRY_COMPARE(page->statusText(), shown);
            QCOMPARE(page->errorText(), QString());
            QVERIFY(page->isPolling());
        } else {
            QTRY_COMPARE(page->errorText(), error);
            QCOMPARE(page->statusText(), shown);  // the last checking text stays
            QVERIFY(!page->isPolling());
        }
    }

    void numericTokenIsUsedAsText()
    {
        f.host->reply("/auth/poll", ScriptedReply::json(200, parsedBody(R"({"token":12345})")));
        f.host->reply("/auth/token_login/", ScriptedReply::json(200, parsedBody(kTokenLoginReply)));
        openWaitingPage();
        QTRY_COMPARE(f.nav->currentRouteName(), QStringLiteral("/home"));
        // The number 12345 has to go out in quotes, as the exchange sends the token as text.
        QCOMPARE(f.host->requests("/auth/token_login/").first().body, QByteArray(R"({"token":"12345"})"));
    }

    void tokenLoginFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << 401 << QByteArray("{}") << "token_login failed: 401";
        // An answer that is not the host's JSON says nothing of the token, which may be spent: the
        // sign-in is begun again, and nothing goes a second time by itself.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "The server did not answer the sign-in: begin the sign-in again";
        // This reply is valid JSON from the host, but readTokenLogin refuses a token that is a
        // list, so the failure is told as one of saving and not as a missing answer.
        QTest::newRow("value of the wrong type") << 200 << QByteArray(R"({"token":["x"]})") << "Could not save the sign-in";
    }
    void tokenLoginFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        f.host->reply("/auth/poll", ScriptedReply::json(200, parsedBody(R"({"token":"browser-tok"})")));
        f.host->reply("/auth/token_login/", ScriptedReply::raw(status, reply, "application/json"));
        auto *page = openWaitingPage();
        QTRY_COMPARE(page->errorText(), error);
        // The status line keeps the step that failed, while the reason stands in the error text.
        QCOMPARE(page->statusText(), QStringLiteral("Logging in with token..."));
        // Gives a poll or a repeated exchange time to happen before the requests are counted.
        QTest::qWait(100);
        QCOMPARE(f.host->requests("/auth/token_login/").size(), 1);
        QCOMPARE(f.nav->currentPage(), page);
        // A failed exchange must leave no part of a session behind.
        QVERIFY(f.secrets->entries.isEmpty());
    }

    // An exchange whose answer never came may have spent the token: the page says so, and its
    // check offers "Send again" (which signs in once the host answers) and "It was not done".
    void anUnansweredExchangeIsSentAgainAtTheUsersWord()
    {
        // The handler below holds this by reference, so the test can change the host's answer
        // between two requests without scripting them in advance.
        bool answering = false;
        f.host->reply("/auth/poll", ScriptedReply::json(200, parsedBody(R"({"token":"browser-tok"})")));
        f.host->handle("/auth/token_login/", [&answering](const testkit::RecordedRequest &) {
            return answering ? ScriptedReply::json(200, parsedBody(kTokenLoginReply)) : ScriptedReply::dropped();
        });
        // A QPointer turns null if the page is deleted, and the sign-in at the end takes the user
        // away from this page.
        QPointer<AuthPollingPage> page = openWaitingPage();
        QTRY_COMPARE(page->errorText(), QStringLiteral("The server did not answer the sign-in: begin the sign-in again"));
        QTRY_VERIFY(page->findChild<WriteCheckView *>());
        auto *view = page->findChild<WriteCheckView *>();
        QCOMPARE(view->shows(), WriteCheckView::Shows::SendAgainOnly);
        QVERIFY(view->findChild<QPushButton *>(QStringLiteral("saidNotDone"))->isVisibleTo(view));
        // Counted before the click: the page has offered to send again but has not done so by
        // itself.
        QCOMPARE(f.host->requests("/auth/token_login/").size(), 1);
        answering = true;
        view->findChild<QPushButton *>(QStringLiteral("sendAgain"))->click();
        // The click only starts the exchange, so the stored token and the route are waited for.
        QTRY_COMPARE(secret("token"), QStringLiteral("session-tok"));
        QTRY_COMPARE(f.nav->routeNames().last(), QStringLiteral("/home"));
        QCOMPARE(f.host->requests("/auth/token_login/").size(), 2);
    }

    // A session the host gave and the program could not keep is told as what failed, on both ways
    // back from the browser: a locked keyring is named so that the user can unlock it.
    void credentialStoreFailureIsReported_data()
    {
        QTest::addColumn<bool>("callback");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("error");
        const QString locked = testkit::english(QStringLiteral("login.error.keyring_locked"));
        // The expected text is built from the English message with its placeholder filled by the
        // store's own error.
        const QString refused = testkit::english(QStringLiteral("login.error.keyring"))
                                    .replace(QStringLiteral("{error}"), QStringLiteral("Credential store: write refused"));
        QTest::newRow("waiting page, keyring locked") << false << true << locked;
        QTest::newRow("waiting page, keyring refuses") << false << false << refused;
        QTest::newRow("browser's link, keyring locked") << true << true << locked;
    }
    void credentialStoreFailureIsReported()
    {
        QFETCH(bool, callback);
        QFETCH(bool, locked);
        QFETCH(QString, error);
        // Just one of the two faults is set in a row: a locked store, or an open one that refuses
        // writes.
        f.secrets->locked = locked;
        f.secrets->failWrites = !locked;
        f.host->reply("/auth/poll", ScriptedReply::json(200, parsedBody(R"({"token":"browser-tok"})")));
        f.host->reply("/auth/token_login/", ScriptedReply::json(200, parsedBody(kTokenLoginReply)));
        QWidget *page = nullptr;
        // The mark and the address come before the push, since the page reads them when it starts.
        // The poll reply queued above plays no part in this branch.
        if (callback) {
            websignin::markPending();
            LaunchAddress::set(QUrl(QStringLiteral("tarvel-accounting:/social_callback?token=abc")));
            QVERIFY(f.nav->pushNamed(QStringLiteral("/social_callback?token=abc")));
            auto *opened = qobject_cast<SocialCallbackPage *>(f.nav->currentPage());
            QVERIFY(opened);
            testkit::await(opened->finished());
            QVERIFY(!opened->succeeded());
            QCOMPARE(opened->errorText(), error);
            page = opened;
        } else {
            auto *opened = openWaitingPage();
            QTRY_COMPARE(opened->errorText(), error);
            page = opened;
        }
        // A placeholder left in the expected text would mean that the message's wording no longer
        // has "{error}", and the user would see the braces.
        QVERIFY(!error.contains(QLatin1Char('{')));
        QCOMPARE(f.nav->currentPage(), page);
    }

    void closingStopsPolling()
    {
        // The token arrives after the page has been closed: no token login, no navigation.
        f.host->reply("/auth/poll", ScriptedReply::json(200, parsedBody(R"({"token":"late"})")).after(300));
        // Gives the waiting page something to return to when it closes.
        QVERIFY(f.nav->pushNamed(QStringLiteral("/signup")));
        QPointer<AuthPollingPage> page = openWaitingPage();
        // Closes only once a poll is on its way. With the reply held back for 300 ms, the token
        // then arrives after the page has gone.
        QVERIFY(f.host->waitForRequest("/auth/poll"));
        QAbstractButton *close = nullptr;
        for (auto *b : page->findChildren<QPushButton *>())
            if (b->accessibleName() == QLatin1String("Close"))
                close = b;
        QVERIFY(close);
        close->click();
        // The pointer turns null when the page is deleted, which may take a turn of the event
        // loop.
        QTRY_VERIFY(!page);
        QCOMPARE(f.nav->currentRouteName(), QStringLiteral("/signup"));
        QTRY_COMPARE_WITH_TIMEOUT(Http::requestsInFlight(), 0, 10000);  // the late token has come
        // This says something only because the wait above let the late reply arrive first. Checked
        // sooner, it would pass even if that reply started an exchange.
        QVERIFY(f.host->requests("/auth/token_login/").isEmpty());
        QCOMPARE(f.nav->currentRouteName(), QStringLiteral("/signup"));
    }

    // The browser hands the sign-in back by a link: the token is in the query or in the fragment.
    void callbackSignsIn_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("query") << "tarvel-accounting:/social_callback?token=abc";
        QTest::newRow("fragment") << "tarvel-accounting:/social_callback#/social_callback?token=abc";
    }
    void callbackSignsIn()
    {
        QFETCH(QString, link);
        // The POST is refused; the GET with the token in its query succeeds.
        f.host->handle("/auth/token_login/", [](const testkit::RecordedRequest &r) {
            return r.method == "POST" ? ScriptedReply::json(401, parsedBody("{}"))
                                      : ScriptedReply::json(200, parsedBody(kTokenLoginReply));
        });
        websignin::markPending();
        LaunchAddress::set(QUrl(link));
        // Takes the route from LaunchAddress, as a link from outside would, so the mapping and the
        // page are tested together.
        QVERIFY(f.nav->pushNamed(LaunchAddress::routeOf(QUrl(link))));
        auto *page = qobject_cast<SocialCallbackPage *>(f.nav->currentPage());
        QVERIFY(page);
        testkit::await(page->finished());
        QCOMPARE(page->statusText(), QStringLiteral("Sign-in successful"));
        QVERIFY(page->succeeded());

        const auto logins = f.host->requests("/auth/token_login/");
        // One POST and then one GET, both with the same token: a refusal with 401 leads to the
        // second attempt.
        QCOMPARE(logins.size(), 2);
        QCOMPARE(logins[0].body, QByteArray(R"({"token":"abc"})"));
        QCOMPARE(logins[1].method, QByteArray("GET"));
        QCOMPARE(QUrlQuery(logins[1].query).queryItemValue(QStringLiteral("token")), QStringLiteral("abc"));
        QVERIFY(!signuptest::anyAuthorization(*f.host));
        // Compared as an optional, so a value that was never set does not pass for one that was
        // set to false.
        QCOMPARE(Preferences::instance().getBool("email_confirmed"), std::optional<bool>(true));
        QCOMPARE(Preferences::instance().getString("social_provider").value_or(""), QStringLiteral("google"));
        QCOMPARE(secret("token"), QStringLiteral("session-tok"));
        QCOMPARE(testkit::await(DatabaseHelper::instance().fetchUserbyid()).orgid, QStringLiteral("org-9"));

        // The callback never leaves by itself; "Proceed to Home" does.
        QCOMPARE(f.nav->currentPage(), page);
        // If the button were missing, nothing would be clicked and the route check below would
        // fail.
        for (auto *b : page->findChildren<QPushButton *>())
            if (b->accessibleName() == QLatin1String("Proceed to Home"))
                b->click();
        QCOMPARE(f.nav->currentRouteName(), QStringLiteral("/home"));
    }

    void callbackWithoutPendingSignInStoresNothing()
    {
        // The host would accept the token, so only the missing pending mark can stop this sign-in.
        f.host->reply("/auth/token_login/", ScriptedReply::json(200, parsedBody(kTokenLoginReply)));
        LaunchAddress::set(QUrl(QStringLiteral("tarvel-accounting:/social_callback?token=abc")));
        QVERIFY(f.nav->pushNamed(QStringLiteral("/social_callback?token=abc")));
        auto *page = qobject_cast<SocialCallbackPage *>(f.nav->currentPage());
        testkit::await(page->finished());
        QVERIFY(!page->succeeded());
        QCOMPARE(page->statusText(), QStringLiteral("Error"));
        QVERIFY(!page->errorText().isEmpty());
        // The token of a link nobody asked for is not even sent to the host. Otherwise a foreign
        // link could sign the user in to another account.
        QVERIFY(f.host->requests().isEmpty());
        QVERIFY(f.secrets->entries.isEmpty());
        QVERIFY(!Preferences::instance().containsKey("username"));
    }

    void callbackOutcomes_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        QTest::newRow("no token") << "" << 200 << QByteArray("{}") << "Missing token"
                                  << "No token present in redirect (query or fragment).";
        // The same 500 answers both the POST and the GET, so the error speaks of attempts.
        QTest::newRow("both refused") << "tarvel-accounting:/social_callback?token=abc" << 500 << QByteArray("{}")
                                      << "Error" << "token_login attempts failed";
        QTest::newRow("not an object") << "tarvel-accounting:/social_callback?token=abc" << 200 << QByteArray("[1,2]")
                                       << "Error" << "The server did not answer the sign-in: begin the sign-in again";
        QTest::newRow("unstorable") << "tarvel-accounting:/social_callback?token=abc" << 200
                                    << QByteArray(R"({"username":{"x":1}})") << "Error" << "Could not save the sign-in";
    }
    void callbackOutcomes()
    {
        QFETCH(QString, link);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        f.host->reply("/auth/token_login/", ScriptedReply::raw(status, reply, "application/json"));
        websignin::markPending();
        // The row without a link keeps the launch address that init cleared.
        if (!link.isEmpty())
            LaunchAddress::set(QUrl(link));
        // The route carries no token here, so the page can find one only in the launch address.
        QVERIFY(f.nav->pushNamed(QStringLiteral("/social_callback")));
        auto *page = qobject_cast<SocialCallbackPage *>(f.nav->currentPage());
        testkit::await(page->finished());
        QCOMPARE(page->statusText(), shown);
        QCOMPARE(page->errorText(), error);
        QVERIFY(!page->succeeded());
        QVERIFY(f.secrets->entries.isEmpty());
        // Without a session "/home" must stay out of reach, so the button has to be disabled in
        // each of these outcomes.
        for (auto *b : page->findChildren<QPushButton *>())
            if (b->accessibleName() == QLatin1String("Proceed to Home"))
                QVERIFY(!b->isEnabled());
    }
};
TARVEL_TEST(WebSignInPagesTest)
#include "tst_web_signin_pages.moc"
