/*
 * Checks the parts of the browser sign-in that can run without a page or a host: the client id,
 * the token taken from a returned address, the route a link may open, the one-use pending mark and
 * the reading of the login reply. The country list is checked here too. Qt Test runs a test once
 * for each row that the slot with the same name and "_data" adds, so the column names and types in
 * the pair have to agree. The pending mark lives in the shared Preferences store, which is why
 * that test resets the session first.
 */
#include "testkit/TestRegistry.h"
#include "testkit/TestEnvironment.h"
#include "core/Preferences.h"
#include "core/CountryCodes.h"
#include "platform/LaunchAddress.h"
#include "screens/auth/WebSignInFlow.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

class WebSignInLogicTest : public QObject {
    Q_OBJECT
private slots:
    void clientIdForm()
    {
        // Read before the id is made, so the id's first number, a time in milliseconds, cannot be
        // smaller.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString id = websignin::makeClientId();
        const auto m = QRegularExpression(QStringLiteral("^(0|[1-9][0-9]*)-(0|[1-9][0-9]*)$")).match(id);
        QVERIFY2(m.hasMatch(), qPrintable(id));
        QVERIFY(m.captured(1).toLongLong() >= before);
        bool ok = false;
        m.captured(2).toULongLong(&ok);
        QVERIFY(ok);
        // toULongLong takes values up to 2^64 - 1, so a successful parse alone would not prove
        // that the number keeps to 63 bits.
        QVERIFY(m.captured(2).toULongLong() <= 0x7fffffffffffffffULL);
        // Numbers from the whole 63-bit range: a handful of draws is never all below 2^31.
        bool above31 = false;
        // One draw from 63 bits falls below 2^31 with odds of 1 in 2^32. A generator giving 31
        // bits would fail here every time.
        for (int i = 0; i < 8; ++i)
            above31 |= websignin::makeClientId().section(u'-', 1).toULongLong() >= (1ULL << 31);
        QVERIFY(above31);
        // Two ids made in the same millisecond share their first number, so the second number has
        // to tell them apart.
        QVERIFY(websignin::makeClientId() != websignin::makeClientId());
    }

    void tokenFromAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("token");
        QTest::newRow("query") << "tarvel-accounting:/social_callback?token=abc" << "abc";
        QTest::newRow("fragment with slash") << "tarvel-accounting:#/social_callback?token=abc" << "abc";
        QTest::newRow("fragment without slash") << "tarvel-accounting:#social_callback?token=abc" << "abc";
        QTest::newRow("query wins") << "tarvel-accounting:/social_callback?token=q#/x?token=f" << "q";
        // An empty token in the query counts as none, so the one in the fragment is used.
        QTest::newRow("empty query falls to fragment") << "tarvel-accounting:/social_callback?token=#/x?token=f" << "f";
        // The token must come back fully decoded: %2B is "+" and %3D is "=".
        QTest::newRow("encoded") << "tarvel-accounting:/social_callback?token=a%2Bb%3D" << "a+b=";
        QTest::newRow("nothing") << "file:///home/ann" << "";
        QTest::newRow("fragment without query") << "tarvel-accounting:/social_callback#done" << "";
    }
    void tokenFromAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, token);
        QCOMPARE(websignin::tokenFromAddress(QUrl(address)), token);
    }

    void linkRoutes_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route");
        QTest::newRow("path") << "tarvel-accounting:/social_callback?token=abc" << "/social_callback?token=abc";
        // After two slashes the URL parser takes "social_callback" as the host and leaves the path
        // empty, yet the route has to be the same as in the row above.
        QTest::newRow("host form") << "tarvel-accounting://social_callback?token=abc" << "/social_callback?token=abc";
        QTest::newRow("fragment") << "tarvel-accounting:/social_callback#/social_callback?token=abc"
                                  << "/social_callback#/social_callback?token=abc";
        // Outside links open the callback and nothing else.
        QTest::newRow("plain route") << "/login" << "";
        QTest::newRow("settings") << "tarvel-accounting://settings" << "";
        QTest::newRow("home") << "tarvel-accounting://home?token=abc" << "";
        QTest::newRow("below the callback") << "tarvel-accounting://social_callback/settings" << "";
        QTest::newRow("no route") << "tarvel-accounting:" << "";
    }
    void linkRoutes()
    {
        QFETCH(QString, link);
        QFETCH(QString, route);
        QCOMPARE(LaunchAddress::routeOf(QUrl(link)), route);
    }

    void pendingHandOff()
    {
        // The first check expects no mark, so one left in Preferences by an earlier test must be
        // gone.
        testkit::resetSession();
        QVERIFY(!websignin::takePending());
        websignin::markPending();
        QVERIFY(websignin::takePending());
        QVERIFY2(!websignin::takePending(), "a pending sign-in is used once");
        // Too old, or from the future (clock moved): refused.
        Preferences::instance().setInt(websignin::pendingKey, QDateTime::currentMSecsSinceEpoch() - 121000);
        // The mark is 121 seconds old here, so the accepted age ends below that.
        QVERIFY(!websignin::takePending());
        Preferences::instance().setInt(websignin::pendingKey, QDateTime::currentMSecsSinceEpoch() + 60000);
        QVERIFY(!websignin::takePending());
    }

    void readTokenLogin_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("values");  // token, username, password or <none>, refresh, orgid, userid
        // Both "expiry" and "token_refresh" are present, and the refresh value expected is "E":
        // expiry wins.
        QTest::newRow("full") << QByteArray(R"({"token":"T","username":"ann","password":"pw","expiry":"E","token_refresh":"R","orgid":"9","user":{"id":"4","email":"a@b.co"}})")
                              << true << QStringList{"T", "ann", "pw", "E", "9", "4"};
        // Without a token the one that was sent is kept, the username falls back to the user's
        // email, and the refresh value to "token_refresh".
        QTest::newRow("fallbacks") << QByteArray(R"({"token_refresh":"R","user":{"email":"a@b.co"}})")
                                   << true << QStringList{"sent", "a@b.co", "<none>", "R", "", ""};
        // Ids sent as numbers are taken as text, 12 as "12", while a number as username is refused
        // below.
        QTest::newRow("numeric ids") << QByteArray(R"({"token":"T","orgid":12,"user":{"id":7}})")
                                     << true << QStringList{"T", "", "<none>", "", "12", "7"};
        QTest::newRow("empty object") << QByteArray("{}") << true << QStringList{"sent", "", "<none>", "", "", ""};
        QTest::newRow("token not text") << QByteArray(R"({"token":{"a":1}})") << false << QStringList{};
        QTest::newRow("username number") << QByteArray(R"({"username":5})") << false << QStringList{};
        QTest::newRow("password bool") << QByteArray(R"({"password":true})") << false << QStringList{};
        QTest::newRow("orgid list") << QByteArray(R"({"orgid":[1]})") << false << QStringList{};
        QTest::newRow("not an object") << QByteArray("[1]") << false << QStringList{};
    }
    void readTokenLogin()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QStringList, values);
        // The parse result is used without a check, so each reply row has to be valid JSON, even
        // those meant to be refused.
        const auto v = websignin::readTokenLogin(*json::parse(reply), QStringLiteral("sent"));
        QCOMPARE(v.has_value(), accepted);
        if (!v)
            return;
        QCOMPARE((QStringList{v->token, v->username, v->password.value_or("<none>"), v->tokenRefresh, v->orgid, v->userid}),
                 values);
    }

    void countries()
    {
        QVERIFY(CountryCodes::all().size() > 200);
        QCOMPARE(CountryCodes::defaultCountry().callingCode, QStringLiteral("27"));
        QCOMPARE(CountryCodes::defaultCountry().flag(), QStringLiteral("🇿🇦"));
        // Favourites move to the front in the order given. The size check below shows that they
        // are moved and not listed twice.
        const auto listed = CountryCodes::withFavourites({QStringLiteral("ZA"), QStringLiteral("US")});
        QCOMPARE(listed.at(0).isoCode, QStringLiteral("ZA"));
        QCOMPARE(listed.at(1).isoCode, QStringLiteral("US"));
        QCOMPARE(listed.size(), CountryCodes::all().size());
        // The lower-case code shows that the lookup ignores case.
        QCOMPARE(CountryCodes::find(QStringLiteral("fr"))->callingCode, QStringLiteral("33"));
    }
};
TARVEL_TEST(WebSignInLogicTest)
#include "tst_web_signin_logic.moc"
