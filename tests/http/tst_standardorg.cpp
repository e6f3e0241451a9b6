/*
 * Drives StandardOrg::loadUserData against a local fake host and checks what it sends, what it
 * writes to Preferences, what MessageBar shows and which route ends up on top. A test scripts the
 * reply for the link path, awaits the load and then inspects that shared state. Preferences,
 * MessageBar, RouteTable and DatabaseHelper are single instances for the process, so init()
 * prepares the session, message history, host and navigator anew before each test. The date
 * pattern conversion and the organisation defaults are also called directly, without a request.
 */
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "testkit/TestRegistry.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "core/StandardOrg.h"
#include "screens/partials/MessageBar.h"

#include <QLabel>
#include <QTest>

using testkit::FakeApiHost;
using testkit::ScriptedReply;

namespace {
const QString kLinkPath = QStringLiteral("/users/link/");

// A complete, successful reply. The values are picked to need converting, not just copying: org_id
// is the number 42 but is read back as the text "42", and date_format is a strftime pattern that
// must be stored in another notation.
Json standardOrgLinkReply()
{
    return Json{
        {"user", {{"id", 5}, {"org_id", 42}, {"first_name", "Ann"}, {"last_name", "Lee"},
                  {"email_confirmed", true}, {"social_provider", "google"}}},
        {"organisation", {{"name", "Acme"}, {"date_format", "%d/%m/%Y"}, {"currency_format", "R {0.00}"},
                          {"currency", "ZAR"}}},
        {"invites", Json::array()},
    };
}

// Every preference with its typed value, to see that nothing changed.
QVariantMap snapshot()
{
    // A QVariantMap is sorted by key, so two snapshots compare equal whatever order keys()
    // returns.
    QVariantMap all;
    for (const QString &key : Preferences::instance().keys())
        all.insert(key, Preferences::instance().value(key));
    return all;
}
}

class StandardOrgTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. A refused session navigates to /login, so that name needs
    // a route; a plain label is enough, as the tests read only route names. cleanupTestCase()
    // takes it out again because the route table outlives this class.
    void initTestCase()
    {
        RouteTable::instance().add(QStringLiteral("/login"),
                                   [](const RouteSettings &) { return new QLabel(QStringLiteral("sign-in stand-in")); });
    }
    void cleanupTestCase() { RouteTable::instance().remove(QStringLiteral("/login")); }

    // Qt Test calls this before every test and again before every row of a data-driven one, so
    // rows do not build on each other's state. The page is pushed as /home before any load, which
    // gives the tests a known route to find kept or replaced.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-9"), QStringLiteral("ann@example.com"));
        MessageBar::clearHistory();
        QVERIFY(m_host.start());
        m_host.reset();
        m_page = new QWidget;
        m_nav.reset(new Navigator);
        m_nav->push(m_page, QStringLiteral("/home"));
        m_nav->show();
    }
    void cleanup() { m_nav.reset(); }

    // Day and month differ on purpose: %d becomes an unpadded d while %m becomes a padded MM, so 6
    // March 2024 under "%d/%m/%Y" reads 6/03/2024.
    void datePatterns_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("day first") << "%d/%m/%Y" << "d/MM/yyyy";
        QTest::newRow("iso with time") << "%Y-%m-%d %H:%M" << "yyyy-MM-d HH:mm";
        QTest::newRow("month name") << "%b %d, %Y" << "MMM d, yyyy";
        QTest::newRow("12-hour clock") << "%I:%M %p" << "hh:mm a";
        // %A and %j have no counterpart and pass through with their percent sign, while %B, %y and
        // %S in the same text are still converted.
        QTest::newRow("others pass") << "%A %j %B %y %S" << "%A %j MMMM yy ss";
    }
    void datePatterns()
    {
        QFETCH(QString, format);
        QFETCH(QString, pattern);
        QCOMPARE(convertStrftimeToDatePattern(format), std::optional<QString>(pattern));
    }
    // No format stays no pattern, not an empty one, which lets a caller tell the two apart and
    // choose a default; organisationDefaults shows the default that ends up stored.
    void noFormatGivesNoPattern() { QCOMPARE(convertStrftimeToDatePattern(std::nullopt), std::nullopt); }

    // The request is built from saved preferences: userid goes out as id, and last_name and phone,
    // which are not set here, go out as empty strings instead of being left out. The body is
    // compared as raw bytes, so the order of the keys counts too.
    void sendsLinkBodyInOrder()
    {
        Preferences &p = Preferences::instance();
        p.setString(QStringLiteral("org_id"), QStringLiteral("3"));
        p.setString(QStringLiteral("first_name"), QStringLiteral("Ann"));
        p.setString(QStringLiteral("userid"), QStringLiteral("5"));
        p.setString(QStringLiteral("language"), QStringLiteral("fr"));
        m_host.reply(kLinkPath, ScriptedReply::json(200, standardOrgLinkReply()));
        // The temporary StandardOrg lives until the whole expression ends, that is until await()
        // has returned. Keeping the task in a variable and awaiting it in a later statement would
        // let the object die while the load may still need it.
        testkit::await(StandardOrg(m_page).loadUserData());

        const auto sent = m_host.requests(kLinkPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, QByteArray(R"({"id":"5","username":"ann@example.com","last_name":"",)"
                                               R"("email":"ann@example.com","phone":"","first_name":"Ann","org_id":"3"})"));
        // Only these three headers are compared, since the network stack adds its own. They are
        // kept in arrival order, and that order differs from RequestHelper's: here language comes
        // before Authorization.
        QStringList names;
        for (const auto &h : sent.first().headers)
            if (h.first == "Content-Type" || h.first == "language" || h.first == "Authorization")
                names << QString::fromLatin1(h.first + ": " + h.second);
        QCOMPARE(names, QStringList({"Content-Type: application/json; charset=utf-8", "language: fr",
                                     "Authorization: Bearer tok-9"}));
    }

    void successWritesSessionPreferences()
    {
        m_host.reply(kLinkPath, ScriptedReply::json(200, standardOrgLinkReply()));
        const auto result = testkit::await(StandardOrg(m_page).loadUserData());
        // QVERIFY leaves the test when the result is empty, so the dereference below is not
        // reached without a value.
        QVERIFY(result);
        QCOMPARE(json::str(json::at(*result, "organisation"), "name"), QStringLiteral("Acme"));

        Preferences &p = Preferences::instance();
        QCOMPARE(p.getString("org_id"), QStringLiteral("42"));
        QCOMPARE(p.getString("first_name"), QStringLiteral("Ann"));
        QCOMPARE(p.getString("last_name"), QStringLiteral("Lee"));
        QCOMPARE(p.getBool("email_confirmed"), true);
        QCOMPARE(p.getString("social_provider"), QStringLiteral("google"));
        QCOMPARE(p.getString("dateformat"), QStringLiteral("d/MM/yyyy"));
        QCOMPARE(p.getString("currencyfomart"), QStringLiteral("R {0.00}"));
    }

    // A given currency_format wins over the currency. Without one the format is built from the
    // currency, so "USD" gives "USD {0.00}". A missing date_format falls back to "MMM d, yyyy".
    void organisationDefaults_data()
    {
        QTest::addColumn<QByteArray>("organisation");
        QTest::addColumn<QString>("dateformat");
        QTest::addColumn<QString>("currency");
        QTest::newRow("format given") << QByteArray(R"({"currency_format":"R {0.00}","currency":"ZAR"})")
                                      << "MMM d, yyyy" << "R {0.00}";
        QTest::newRow("currency only") << QByteArray(R"({"currency":"USD","date_format":"%Y"})")
                                       << "yyyy" << "USD {0.00}";
        // With no currency the separating space remains, so the stored format starts with a blank.
        QTest::newRow("neither") << QByteArray("{}") << "MMM d, yyyy" << " {0.00}";
    }
    void organisationDefaults()
    {
        QFETCH(QByteArray, organisation);
        QFETCH(QString, dateformat);
        QFETCH(QString, currency);
        // The parse result is dereferenced unchecked, so each row above has to be valid JSON.
        StandardOrg::_saveUserDefaults(*json::parse(organisation));
        QCOMPARE(Preferences::instance().getString("dateformat"), dateformat);
        QCOMPARE(Preferences::instance().getString("currencyfomart"), currency);
    }

    // The server's message is shown only when it is a string: the number 5 is not turned into "5"
    // but gives way to the standard sentence, just like a missing message.
    void forbiddenEndsTheSession_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with message") << QByteArray(R"({"message":"Your account was suspended"})")
                                      << "Your account was suspended";
        QTest::newRow("without message") << QByteArray(R"({"detail":"nope"})")
                                         << "Session Expired. Please log in again.";
        QTest::newRow("a number for a message") << QByteArray(R"({"message":5})") << "Session Expired. Please log in again.";
    }
    // A 403 with a JSON object as its body ends the session: the load returns nothing, the reason
    // is shown, session preferences and the stored user go, and the route stack is replaced by
    // /login.
    void forbiddenEndsTheSession()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        Preferences &p = Preferences::instance();
        p.setString(QStringLiteral("username"), QStringLiteral("ann@example.com"));
        p.setString(QStringLiteral("language"), QStringLiteral("fr"));
        p.setBool(QStringLiteral("usebiometrics"), true);
        // org_id and currencyfomart belong to the session. They are set here so that their absence
        // from the key list below proves they were removed.
        p.setString(QStringLiteral("org_id"), QStringLiteral("42"));
        p.setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        p.setBool(QStringLiteral("isDarkMode"), true);
        // The till's sales in progress are business data: a session's end keeps them.
        p.setString(QStringLiteral("pos_multi_tabs_cache"), QStringLiteral("[]"));
        p.setString(QStringLiteral("pos_table_order_7"), QStringLiteral("{}"));
        m_host.reply(kLinkPath, ScriptedReply::raw(403, body, "application/json"));

        QCOMPARE(testkit::await(StandardOrg(m_page).loadUserData()), std::nullopt);

        QCOMPARE(MessageBar::lastText(), shown);
        // The whole sorted list is compared, so a preference kept by mistake fails the test as
        // surely as one lost by mistake.
        QStringList keys = p.keys();
        keys.sort();
        // What a sign-out keeps, an expiry keeps: the computer's settings and the till's data.
        QCOMPARE(keys, QStringList({"isDarkMode", "language", "pos_multi_tabs_cache", "pos_table_order_7", "usebiometrics", "username"}));
        QCOMPARE(p.getString("username"), QStringLiteral("ann@example.com"));
        QCOMPARE(p.getString("language"), QStringLiteral("fr"));
        QCOMPARE(p.getBool("usebiometrics"), true);
        // The stored user is gone, so the fetch throws; after a reply that leaves the session
        // alone, the same call still yields the token.
        QVERIFY_THROWS_EXCEPTION(AppError, testkit::await(DatabaseHelper::instance().fetchUserbyid()));
        QCOMPARE(m_nav->currentRouteName(), QStringLiteral("/login"));
        // /home must be gone from beneath /login, or going back would lead into the ended session.
        QCOMPARE(m_nav->routeNames(), QStringList({"/login"}));
    }

    // The sign-out may not depend on the asking page being on top: m_page lies under /settings
    // when the 403 arrives, and /login must still become current.
    void forbiddenWhileCoveredStillSignsOut()
    {
        m_nav->push(new QWidget, QStringLiteral("/settings"));  // the page that asked is now covered
        m_host.reply(kLinkPath, ScriptedReply::json(403, Json::object()));
        QCOMPARE(testkit::await(StandardOrg(m_page).loadUserData()), std::nullopt);
        QCOMPARE(m_nav->currentRouteName(), QStringLiteral("/login"));
    }

    // Replies that are not a usable answer leave preferences, messages, stored user and route as
    // they were. The row with an HTML 403 marks the border with the tests above: the status alone
    // does not end the session, the body must be JSON as well.
    void otherRepliesChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})");
        QTest::newRow("html page") << 200 << QByteArray("<html><body>Bad gateway</body></html>");
        QTest::newRow("html forbidden") << 403 << QByteArray("<html>403</html>");
        QTest::newRow("json list") << 200 << QByteArray("[1,2]");
        QTest::newRow("empty") << 200 << QByteArray();
        // Times 100 this figure is 9223372036854775808, one more than a signed 64-bit integer can
        // hold. The whole reply is refused for it, so the readable org_id 42 is not stored either.
        QTest::newRow("a figure past the range")
            << 200 << QByteArray(R"({"user":{"id":5,"org_id":42},"organisation":{"credit":92233720368547758.08}})");
        // Well-formed JSON, but deep enough to exhaust the stack of a parser that recurses without
        // a limit. It has to be turned down like any unreadable reply.
        QTest::newRow("nested 100,000 deep")
            << 200 << "{\"organisation\":{\"name\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}";
    }
    void otherRepliesChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Both values differ from what a load would write, 42 from one of the replies and the
        // default "MMM d, yyyy", so a stray write shows up in the snapshot.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("3"));
        Preferences::instance().setString(QStringLiteral("dateformat"), QStringLiteral("yyyy"));
        const QVariantMap before = snapshot();
        m_host.reply(kLinkPath, ScriptedReply::raw(status, body));

        QCOMPARE(testkit::await(StandardOrg(m_page).loadUserData()), std::nullopt);

        QCOMPARE(snapshot(), before);
        QVERIFY(MessageBar::history().isEmpty());
        QCOMPARE(testkit::await(DatabaseHelper::instance().fetchUserbyid()).token, QStringLiteral("tok-9"));
        QCOMPARE(m_nav->currentRouteName(), QStringLiteral("/home"));
    }

    // An organisation id that is a map or a list is never kept as its text to be sent with every
    // request: the one kept stays.
    void anOrganisationIdThatIsNoIdIsNotKept_data()
    {
        QTest::addColumn<QByteArray>("orgId");
        QTest::newRow("a map") << QByteArray(R"({"x":1})");
        QTest::newRow("a list") << QByteArray("[42]");
        QTest::newRow("a flag") << QByteArray("true");
    }
    void anOrganisationIdThatIsNoIdIsNotKept()
    {
        QFETCH(QByteArray, orgId);
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("3"));
        // The row's fragment is spliced in unquoted: "[42]" makes "org_id":[42] inside the user.
        // The load itself still succeeds; only the id is passed over.
        m_host.reply(kLinkPath, ScriptedReply::raw(200, R"({"user":{"id":5,"org_id":)" + orgId + R"(},"organisation":{}})",
                                               "application/json"));
        QVERIFY(testkit::await(StandardOrg(m_page).loadUserData()));
        QCOMPARE(Preferences::instance().getString("org_id"), QStringLiteral("3"));
    }

    // Why a refresh gave nothing is kept for the page to tell; a refused session ends instead.
    void aRefreshThatGivesNothingSaysWhy_data()
    {
        // An unreadable 200 gets a fixed sentence, a refusal gives the server's own message, and a
        // refusal without one names the status. A 403 leaves the failure empty, because the
        // session's end has already been shown.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("an organisation that is no record")
            << ScriptedReply::json(200, Json::parse(R"({"user":{"id":5},"organisation":5})"))
            << "Exception: The account could not be read";
        QTest::newRow("a user that is a list") << ScriptedReply::json(200, Json::parse(R"({"user":[1],"organisation":{}})"))
                                               << "Exception: The account could not be read";
        QTest::newRow("refused with a message") << ScriptedReply::json(500, Json::parse(R"({"message":"Maintenance"})"))
                                                << "Maintenance";
        QTest::newRow("refused without one") << ScriptedReply::json(502, Json::object())
                                             << "The server could not load the account (status 502)";
        QTest::newRow("the session refused") << ScriptedReply::json(403, Json::object()) << "";
    }
    void aRefreshThatGivesNothingSaysWhy()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, failure);
        m_host.reply(kLinkPath, reply);
        // Held in a variable, unlike in the other tests, because failure() is read from the same
        // object after the load.
        StandardOrg org(m_page);
        QCOMPARE(testkit::await(org.loadUserData()), std::nullopt);
        QCOMPARE(org.failure(), failure);
    }

    // A broken connection is swallowed and becomes an empty result; an exception escaping from the
    // load would fail the test at await().
    void droppedConnectionReturnsNothing()
    {
        m_host.reply(kLinkPath, ScriptedReply::dropped());
        QCOMPARE(testkit::await(StandardOrg(m_page).loadUserData()), std::nullopt);
    }

    // A missing user, unlike a dropped connection, is thrown to the caller, and before any request
    // goes out.
    void noSessionFailsWithoutSending()
    {
        testkit::resetSession();
        try {
            testkit::await(StandardOrg(m_page).loadUserData());
            QFAIL("no failure");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("User not found"));
        }
        QVERIFY(m_host.requests().isEmpty());
    }

private:
    FakeApiHost m_host;
    std::unique_ptr<Navigator> m_nav;
    // Handed to m_nav and replaced in every init(), so the pointer is not to be used once
    // cleanup() has destroyed the navigator.
    QWidget *m_page = nullptr;
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included below the class;
// without it the class's meta-object would be undefined at link time.
TARVEL_TEST(StandardOrgTest)
#include "tst_standardorg.moc"
