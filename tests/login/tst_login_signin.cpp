// Sign-in, biometric sign-in and the password reset against the fake API host.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "LoginFixture.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Http.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include "screens/partials/MessageBar.h"
#include <QTest>

using namespace logintest;
using testkit::FakeApiHost;
using testkit::ScriptedReply;

using testkit::parsed;
namespace {
const QString kLogin = QStringLiteral("/accounts/login/");


// A complete 200 reply; one quick action arrives as JSON text.
Json fullReply()
{
    Json reply = parsed(R"({
        "token": "tok-123", "token_refresh": "ref-456", "email_confirmed": true, "social_provider": "email",
        "user": {"id": 42, "email": "ann@example.com", "first_name": "Ann", "last_name": "Lee", "phone": "+27820000000",
                 "userlanguage": "fr", "quick_actions": [{"id": "invoice"}],
                 "settings": {"isDarkMode": true, "primaryColor": 4283215696,
                              "notifications": {"enableEmailNotifications": true}}}})");
    // Pushed as text, not as an object, and with blanks: the stored form must be the compact
    // {"id":"quote"}, like the action above that came as an object.
    reply["user"]["quick_actions"].push_back(std::string(R"({ "id" : "quote" })"));
    return reply;
}

// The session record, or the failure text when there is none.
QString storedSession()
{
    try {
        const User user = testkit::await(DatabaseHelper::instance().fetchUserbyid());
        return user.token + u'|' + user.username + u'|' + user.orgid + u'|' + user.expiry;
    } catch (const AppError &e) {
        // With no record the fetch throws, and its message "User not found" is what the tests
        // compare.
        return e.message();
    }
}

// Opens the reset dialog and answers it; nullptr when it did not open.
QDialog *openResetDialog(LoginFixture &f)
{
    f.click("resetLink");
    QDialog *dialog = nullptr;
    // The dialog is looked up anew on every poll, since it may not exist yet when the click
    // returns. One that was found but did not become visible within five seconds counts as not
    // opened.
    const bool opened = QTest::qWaitFor([&] { return (dialog = f.find<QDialog>("resetDialog")) && dialog->isVisible(); }, 5000);
    return opened ? dialog : nullptr;
}
} // namespace

// Every test builds its own LoginFixture and FakeApiHost, and scripts the reply and sets the
// preferences before f.open(), because the page may ask for biometrics and sign in while it opens.
// Requests run on the event loop, so outcomes are awaited with QTRY_ checks before the plain
// checks look at the details.
class LoginSignInTest : public QObject {
    Q_OBJECT
private slots:
    void postsTheFormWithoutTokenInThePageLanguage()
    {
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        // A refusal keeps the page open, so the same form can be sent a second time.
        host.reply(kLogin, ScriptedReply::json(403, parsed(R"({"error": "no"})")));
        Preferences::instance().setString("language", "fr");

        // Before the language file has loaded the page speaks "en_US".
        QVERIFY(f.open(false));
        f.type("ann@example.com", "s3cret");
        f.click("signIn");
        QVERIFY(host.waitForRequest(kLogin));
        // Both waits are needed: the locale for the second request to carry "fr", and the end of
        // the first request before the button is used again.
        QTRY_COMPARE(f.page->localeName(), QStringLiteral("fr"));
        QTRY_VERIFY(!f.page->isBusy());

        f.click("signIn");
        QTRY_COMPARE(host.requests(kLogin).size(), 2);
        const auto sent = host.requests(kLogin);
        QCOMPARE(sent[0].header("language"), QByteArray("en_US"));
        QCOMPARE(sent[1].header("language"), QByteArray("fr"));
        for (const auto &r : sent) {
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.body, QByteArray(R"({"email":"ann@example.com","password":"s3cret"})"));
            QVERIFY(r.header("Content-Type").startsWith("application/json"));
            QVERIFY(r.header("Authorization").isEmpty());
        }
    }

    void successStoresTheUserAndOpensHome()
    {
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply(kLogin, ScriptedReply::json(200, fullReply()));
        Preferences::instance().setStringList("quick_actions", {"old"});
        QVERIFY(f.open());
        // Made after f.open() and before the click, so that it records the writes of the sign-in
        // and not those made while the page opened.
        QSignalSpy writes(&Preferences::instance(), &Preferences::changed);
        // The capitals set the two sources apart: the username preference comes from the reply in
        // small letters, the session's from this field.
        f.type("Ann@Example.com", "s3cret");
        f.click("signIn");
        QTRY_COMPARE(f.routeName(), QStringLiteral("/home"));
        // The login page is gone from the stack as well, so going back cannot lead to it.
        QCOMPARE(f.nav->routeNames(), QStringList{"/home"});

        QStringList order;
        for (const auto &args : writes)
            order << args.at(0).toString();
        // The order LoginReply::preferences() gives is also the order of storing; a preference
        // whose write was not signalled would be missing here.
        QCOMPARE(order, (QStringList{"userid", "username", "last_name", "first_name", "email", "phone",
                                     "email_confirmed", "social_provider", "language", "quick_actions",
                                     "isDarkMode", "primaryColor", "enable_in_app_notifications",
                                     "enable_push_notifications", "enable_email_notifications",
                                     "enable_message_notifications", "enable_system_notifications",
                                     "enable_sound_notifications", "enable_vibration"}));
        Preferences &p = Preferences::instance();
        QCOMPARE(p.getString("userid"), std::optional<QString>("42"));
        QCOMPARE(p.getString("username"), std::optional<QString>("ann@example.com"));
        QCOMPARE(p.getString("phone"), std::optional<QString>("+27820000000"));
        QCOMPARE(p.getBool("email_confirmed"), std::optional<bool>(true));
        QCOMPARE(p.getString("language"), std::optional<QString>("fr"));
        QCOMPARE(p.getStringList("quick_actions"), std::optional<QStringList>({R"({"id":"invoice"})", R"({"id":"quote"})"}));
        QCOMPARE(p.getBool("isDarkMode"), std::optional<bool>(true));
        QCOMPARE(p.getInt("primaryColor"), std::optional<qint64>(4283215696LL));
        QCOMPARE(p.getBool("enable_email_notifications"), std::optional<bool>(true));
        QCOMPARE(p.getBool("enable_push_notifications"), std::optional<bool>(true));
        // The session keeps the address as typed; the token stays out of the preferences.
        QCOMPARE(storedSession(), QStringLiteral("tok-123|Ann@Example.com||ref-456"));
        // Goes through all keys rather than a known list, so the check also covers preferences
        // added later.
        for (const QString &key : p.keys())
            QVERIFY(!p.value(key).toString().contains("tok-123"));
    }

    void failuresShowAMessageAndKeepTheForm_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");  // a key, or the text itself
        QTest::addColumn<bool>("timesOut");
        // A 403 is the one status here whose "error" text reaches the user; the 500 row carries
        // "boom" and still shows the general message.
        QTest::newRow("403 with error") << ScriptedReply::json(403, parsed(R"({"error": "Account locked"})"))
                                        << "Account locked" << false;
        QTest::newRow("403 without error") << ScriptedReply::json(403, parsed("{}")) << "login.error.invalid" << false;
        QTest::newRow("500 with JSON") << ScriptedReply::json(500, parsed(R"({"error": "boom"})"))
                                       << "login.error.invalid" << false;
        // A body that is not JSON counts as a failed connection, even with status 200.
        QTest::newRow("HTML page") << ScriptedReply::raw(200, "<html><b>Bad gateway</b></html>")
                                   << "login.error.connection" << false;
        QTest::newRow("empty 500") << ScriptedReply::raw(500, "", "application/json") << "login.error.connection" << false;
        QTest::newRow("dropped") << ScriptedReply::dropped() << "login.error.connection" << false;
        QTest::newRow("timed out") << ScriptedReply::held()
                                   << "login.error.connection" << true;
        QTest::newRow("200 list") << ScriptedReply::json(200, parsed(R"(["token"])")) << "login.error.invalid" << false;
        // email_confirmed fails to convert, although the token is good. The reply's own message is
        // then shown, with its tags as plain text.
        QTest::newRow("200 bad flag with message")
            << ScriptedReply::json(200, parsed(R"({"token": "t", "token_refresh": "r", "email_confirmed": "yes",
                                                  "message": "<b>Profile incomplete</b>"})"))
            << "<b>Profile incomplete</b>" << false;
        // The preferences convert, then the session record refuses the number, so the failure
        // comes one step later than in the row above.
        QTest::newRow("200 token as number")
            << ScriptedReply::json(200, parsed(R"({"token": 5, "token_refresh": "r"})")) << "login.error.invalid" << false;
    }
    void failuresShowAMessageAndKeepTheForm()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, timesOut);
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply(kLogin, reply);
        // No reply ever comes; the shortened limit is what ends the request.
        if (timesOut)
            Timeouts::setDivisorForTests(45);
        // A failing check returns from the test at once, so a guard, not a last line, sets the
        // divisor back; the setting would otherwise reach the tests that follow.
        const auto restore = qScopeGuard([] { Timeouts::setDivisorForTests(1); });
        QVERIFY(f.open());
        f.type("ann@example.com", "s3cret");
        f.click("signIn");
        // Ten seconds rather than the usual five, to leave room for the row that waits for its
        // time limit.
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->isBusy(), 10000);
        const QString expected = message.startsWith("login.") ? english(message) : message;
        QCOMPARE(f.messageShown(), expected);
        QCOMPARE(f.find<QLabel>("message")->textFormat(), Qt::PlainText);
        QCOMPARE(f.routeName(), QStringLiteral("/login"));
        QCOMPARE(f.email()->text(), QStringLiteral("ann@example.com"));
        QCOMPARE(f.password()->text(), QStringLiteral("s3cret"));
        // Also true of the row whose token is good: a failed conversion stops the sign-in before
        // the session is stored.
        QCOMPARE(storedSession(), QStringLiteral("User not found"));
    }

    // The preferences are stored before the session record is built. The missing token therefore
    // ends the sign-in with a message, but userid "7" and the default language "en" remain.
    void replyWithoutTokenStoresPreferencesOnly()
    {
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply(kLogin, ScriptedReply::json(200, parsed(R"({"token_refresh": "r", "user": {"id": 7, "email": "ann@example.com"}})")));
        QVERIFY(f.open());
        f.type("ann@example.com", "s3cret");
        f.click("signIn");
        QTRY_COMPARE(f.messageShown(), english("login.error.invalid"));
        QCOMPARE(Preferences::instance().getString("userid"), std::optional<QString>("7"));
        QCOMPARE(Preferences::instance().getString("language"), std::optional<QString>("en"));
        QCOMPARE(storedSession(), QStringLiteral("User not found"));
        QCOMPARE(f.routeName(), QStringLiteral("/login"));
    }

    // The host accepted the password; keeping its session failed. The page says what failed, never
    // "Invalid email or password", and once the user mended it (unlocked the keyring) the same
    // Sign in goes through.
    void aSessionThatCannotBeStoredIsToldAsWhatFailed_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("keyring locked") << true << english("login.error.keyring_locked");
        // {error} is filled in as the page has to do it, with the store's own failure text.
        QTest::newRow("keyring refuses") << false
            << english("login.error.keyring").replace(QStringLiteral("{error}"), QStringLiteral("Credential store: write refused"));
    }
    void aSessionThatCannotBeStoredIsToldAsWhatFailed()
    {
        QFETCH(bool, locked);
        QFETCH(QString, shown);
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply(kLogin, ScriptedReply::json(200, fullReply()));
        f.secrets->locked = locked;
        f.secrets->failWrites = !locked;
        QVERIFY(f.open());
        f.type("ann@example.com", "s3cret");
        f.click("signIn");
        QTRY_COMPARE(f.messageShown(), shown);
        QVERIFY(!shown.contains(QLatin1String("{")));
        QCOMPARE(f.routeName(), QStringLiteral("/login"));
        QCOMPARE(storedSession(), QStringLiteral("User not found"));

        // Only the store is mended; the form is not typed again, so the second click depends on
        // the page having kept both fields and become usable again.
        f.secrets->locked = f.secrets->failWrites = false;
        f.click("signIn");
        QTRY_COMPARE(f.routeName(), QStringLiteral("/home"));
        QCOMPARE(storedSession(), QStringLiteral("tok-123|ann@example.com||ref-456"));
    }

    // A session store that is no database (the file cut, overwritten, or a folder in its place)
    // holds nothing but the session row: it is set aside, named as damaged, and made again, and
    // the sign-in goes through.
    void aDamagedSessionStoreIsSetAsideAndMadeAgain()
    {
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply(kLogin, ScriptedReply::json(200, fullReply()));
        QVERIFY(f.open());
        // Done after f.open(), so that it is the sign-in that meets the damaged file.
        DatabaseHelper::instance().resetForTests();
        const QString path = DatabaseHelper::databasePath();
        QFile damaged(path);
        // WriteOnly empties the file first, so nothing of the database is left, and close()
        // flushes the new bytes before the page goes on.
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a database, whatever its name says");
        damaged.close();
        const QDir folder = QFileInfo(path).dir();
        // Copies set aside by earlier runs may lie in the folder. They are listed now and taken
        // off later: with two before and three after, one is new.
        const QStringList before = folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")});

        f.type("ann@example.com", "s3cret");
        f.click("signIn");
        QTRY_COMPARE(f.routeName(), QStringLiteral("/home"));
        QCOMPARE(storedSession(), QStringLiteral("tok-123|ann@example.com||ref-456"));
        QStringList aside = folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")});
        for (const QString &old : before)
            aside.removeAll(old);
        QCOMPARE(aside.size(), 1);
        QFile kept(folder.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The damaged file is kept under its new name with the same bytes, neither deleted nor
        // emptied.
        QCOMPARE(kept.readAll(), QByteArray("not a database, whatever its name says"));
    }

    void biometricsSignInWithTheRememberedLogin()
    {
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply(kLogin, ScriptedReply::json(200, fullReply()));
        // All of this has to be in place before f.open(): the device's abilities, the user's
        // choice, the username in the preferences and the password in the credential store. The
        // page asks and signs in by itself, without a click.
        f.device->supported = f.device->biometrics = true;
        Preferences::instance().setBool("usebiometrics", true);
        Preferences::instance().setString("username", "ann@example.com");
        f.secrets->entries.insert("password", "s3cret");
        QVERIFY(f.open(false));
        QTRY_COMPARE(f.routeName(), QStringLiteral("/home"));
        QCOMPARE(f.device->reasons, QStringList{english("login.biometric.reason")});
        const auto sent = host.requests(kLogin);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, QByteArray(R"({"email":"ann@example.com","password":"s3cret"})"));
        // "en", not the "en_US" used before the language file has loaded: the biometric sign-in
        // went out after the load.
        QCOMPARE(sent[0].header("language"), QByteArray("en"));
    }

    void biometricButtonSignsInAfterADeclinedStart()
    {
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply(kLogin, ScriptedReply::json(200, fullReply()));
        f.device->supported = f.device->biometrics = true;
        f.device->answer = false;
        Preferences::instance().setBool("usebiometrics", true);
        Preferences::instance().setString("username", "ann@example.com");
        f.secrets->entries.insert("password", "s3cret");
        QVERIFY(f.open());
        // Waits for the question asked at the start, so the declined answer is used up before it
        // is changed for the button.
        QTRY_COMPARE(f.device->reasons.size(), 1);
        QVERIFY(host.requests(kLogin).isEmpty());
        f.device->answer = true;
        f.click("biometricButton");
        QTRY_COMPARE(f.routeName(), QStringLiteral("/home"));
        QCOMPARE(host.requests(kLogin).size(), 1);
    }

    void biometricsWithoutARememberedPasswordDoNothing()
    {
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        f.device->supported = f.device->biometrics = true;
        Preferences::instance().setBool("usebiometrics", true);
        Preferences::instance().setString("username", "ann@example.com");
        QVERIFY(f.open());
        // The user is asked although no password is remembered; the page then sends nothing, fills
        // in nothing and shows no message.
        QTRY_COMPARE(f.device->reasons.size(), 1);
        // Without this pause a request still on its way could be missed by the empty check.
        QVERIFY(host.settle());
        QVERIFY(host.requests().isEmpty());
        QCOMPARE(f.email()->text(), QString());
        QCOMPARE(f.messageShown(), QString());
    }

    void resetPostsTheAddressAndShowsTheOutcome_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("200 without message") << ScriptedReply::json(200, parsed("{}")) << "login.reset.success";
        QTest::newRow("200 with message") << ScriptedReply::json(200, parsed(R"({"message": "Check your inbox"})"))
                                          << "Check your inbox";
        // For the reset only "message" is shown: the "error" text of this reply is passed over for
        // the general one.
        QTest::newRow("400 without message") << ScriptedReply::json(400, parsed(R"({"error": "x"})")) << "login.reset.error";
        QTest::newRow("404 with message") << ScriptedReply::json(404, parsed(R"({"message": "No such account"})"))
                                          << "No such account";
        // A proxy's page says nothing of the e-mail: it may have gone, told on the neutral bar.
        QTest::newRow("HTML") << ScriptedReply::raw(502, "<html>down</html>") << "";
    }
    void resetPostsTheAddressAndShowsTheOutcome()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        host.reply(kLogin, reply);
        QVERIFY(f.open());
        // Another address than the one entered in the dialog, to show that the request takes the
        // dialog's and leaves the form alone.
        f.type("typed@example.com", "kept");
        QDialog *dialog = openResetDialog(f);
        QVERIFY(dialog);
        // Busy from the moment the dialog is open, which lets the later wait for "not busy" stand
        // for the end of the whole reset.
        QVERIFY(f.page->isBusy());
        dialog->findChild<QLineEdit *>("resetEmail")->setText("ann@example.com");
        dialog->findChild<QAbstractButton *>("resetSubmit")->click();
        QVERIFY(host.waitForRequest(kLogin));
        QTRY_VERIFY(!f.page->isBusy());
        const auto sent = host.requests(kLogin);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, QByteArray(R"({"email":"ann@example.com","reset_password":true})"));
        QCOMPARE(sent[0].header("language"), QByteArray("en"));
        QVERIFY(sent[0].header("Authorization").isEmpty());
        QCOMPARE(f.messageShown(), message.startsWith("login.") ? english(message) : message);
        // The page's own message stays empty here; the outcome is neither success nor error, so it
        // goes to the bar as Info.
        if (message.isEmpty()) {
            QCOMPARE(MessageBar::lastText(), LoginPage::resetUnansweredText());
            QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Info);
        }
        QCOMPARE(f.email()->text(), QStringLiteral("typed@example.com"));
        QCOMPARE(f.password()->text(), QStringLiteral("kept"));
    }

    // The reset's reply arrives after the page has gone: nothing of the page may be read then
    // (a sanitizer build turns a stray read into a failure).
    void resetReplyAfterThePageHasGone()
    {
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        // The 50 ms leave time to delete the page before the reply comes. The probe is sent later
        // and answered after 300 ms, so its return shows that the reset's reply has come in
        // between.
        host.reply(kLogin, ScriptedReply::json(200, parsed("{}")).after(50));
        host.reply(QStringLiteral("/probe"), ScriptedReply::json(200, parsed("{}")).after(300));
        QVERIFY(f.open());
        QDialog *dialog = openResetDialog(f);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("resetEmail")->setText("ann@example.com");
        dialog->findChild<QAbstractButton *>("resetSubmit")->click();
        QVERIFY(host.waitForRequest(kLogin));
        // Deletes the page while its request is open; the next check shows that the fixture's
        // pointer follows the page's end.
        delete f.page.data();
        QVERIFY(!f.page);
        // Asked after the reset and answered later: once it is back, the reset's reply is handled.
        const HttpReply probe = testkit::await(Http::send(Http::jsonPost(QUrl(host.baseUrl() + "/probe"), Json::object())));
        QCOMPARE(probe.status, 200);
        QCOMPARE(host.requests(kLogin).size(), 1);
    }

    void resetClosedWithoutAnAddressSendsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("dismissed") << "dismiss";
        QTest::newRow("empty address") << "empty";
    }
    void resetClosedWithoutAnAddressSendsNothing()
    {
        QFETCH(QString, how);
        LoginFixture f;
        FakeApiHost host;
        QVERIFY(host.start());
        QVERIFY(f.open());
        QDialog *dialog = openResetDialog(f);
        QVERIFY(dialog);
        // Cancel and dismiss fill in an address first, so it is the way of closing that stops the
        // request; the third case submits an empty field.
        if (how == "cancel") {
            dialog->findChild<QLineEdit *>("resetEmail")->setText("ann@example.com");
            dialog->findChild<QAbstractButton *>("resetCancel")->click();
        } else if (how == "dismiss") {
            dialog->findChild<QLineEdit *>("resetEmail")->setText("ann@example.com");
            dialog->reject();
        } else {
            dialog->findChild<QAbstractButton *>("resetSubmit")->click();
        }
        QTRY_VERIFY(!f.page->isBusy());
        QVERIFY(host.settle());
        QVERIFY(host.requests().isEmpty());
        QCOMPARE(f.messageShown(), QString());
        QVERIFY(f.find("loginForm")->isVisible());
    }
};

TARVEL_TEST(LoginSignInTest)
#include "tst_login_signin.moc"
