// The sign-in form's field rules and what a sign-in reply turns into, without the page.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/AppError.h"
#include "screens/auth/LoginPage.h"
#include "screens/auth/LoginReply.h"
#include "screens/auth/LoginValidation.h"

#include <QTest>

using testkit::parsed;
namespace {

// Keeps the writes' own order and any repeated key, so one comparison with a list checks order,
// completeness and duplicates together.
QStringList preferenceKeys(const LoginPreferences &p)
{
    QStringList keys;
    for (const auto &w : p.writes)
        keys << w.key;
    return keys;
}

// The first write with the key wins. A key that was not written gives an invalid QVariant, which
// differs from an empty text or false, so a missing write cannot pass for a default one.
QVariant valueOf(const LoginPreferences &p, const QString &key)
{
    for (const auto &w : p.writes)
        if (w.key == key)
            return w.value;
    return {};
}
} // namespace

// LoginReply::preferences() gives back an ordered list of writes and a complete flag, so the tests
// read that list through preferenceKeys() and valueOf() rather than any stored preferences. Qt
// Test runs a slot once for every row of its _data partner.
class LoginRulesTest : public QObject {
    Q_OBJECT
private slots:
    void emailRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("login.email.invalid");
        QTest::newRow("empty") << "" << "login.email.required";
        QTest::newRow("two-letter tld") << "ann@example.co" << "";
        QTest::newRow("sub-domain, plus, percent") << "a.b+c%d@mail.example.org" << "";
        QTest::newRow("one-letter tld") << "ann@example.c" << invalid;
        QTest::newRow("no dot after at") << "ann@example" << invalid;
        QTest::newRow("no at") << "ann.example.com" << invalid;
        QTest::newRow("blank inside") << "ann smith@example.com" << invalid;
        QTest::newRow("leading blank") << " ann@example.com" << invalid;
        // The whole text has to match. In a regular expression "$" also matches before a final
        // newline, so a rule anchored that way would let this row through.
        QTest::newRow("trailing newline") << "ann@example.com\n" << invalid;
        QTest::newRow("digits in tld") << "ann@example.c0m" << invalid;
    }
    void emailRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(LoginValidation::email(text), error);
    }

    void passwordRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("2 chars") << "ab" << false;
        // The limit lies between two and three units, and blanks count like other characters:
        // nothing is trimmed before counting.
        QTest::newRow("3 chars") << "abc" << true;
        QTest::newRow("3 blanks") << "   " << true;
        // UTF-16 units, as the sign-up counts: a character outside the BMP counts two.
        QTest::newRow("1 char and an emoji") << QStringLiteral("a\U0001F600") << true;
        // Two UTF-16 units, one short of three; the "a" in the row above brings the same emoji to
        // 1 + 2 = 3.
        QTest::newRow("an emoji alone") << QStringLiteral("\U0001F600") << false;
    }
    void passwordRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        // Empty and too short share one key here, unlike the e-mail rule; a pass gives an empty
        // text.
        QCOMPARE(LoginValidation::password(text), passes ? QString() : QStringLiteral("login.password.invalid"));
    }

    void requestBodiesKeepTheirOrder()
    {
        // Compared as bytes, so the order of the keys and the absence of blanks count too. The
        // quote inside the password must come out escaped: pw"1 is sent as pw\"1.
        QCOMPARE(json::dump(LoginReply::signInBody("ann@example.com", "pw\"1")),
                 QByteArray("{\"email\":\"ann@example.com\",\"password\":\"pw\\\"1\"}"));
        QCOMPARE(json::dump(LoginReply::resetBody("ann@example.com")),
                 QByteArray(R"({"email":"ann@example.com","reset_password":true})"));
    }

    void fullReplyWritesEveryPreferenceInOrderWithItsType()
    {
        const Json reply = parsed(R"({
            "token": "t", "token_refresh": "r", "email_confirmed": true, "social_provider": "email",
            "user": {"id": 17, "email": "ann@example.com", "first_name": "Ann", "last_name": "Lee",
                     "phone": 27820000000, "userlanguage": "fr", "quick_actions": [],
                     "settings": {"isDarkMode": true, "primaryColor": 4283215696,
                                  "notifications": {"enableEmailNotifications": true, "enableVibration": false}}}})");
        const LoginPreferences p = LoginReply::preferences(reply);
        QVERIFY(p.complete);
        // Nineteen writes in a fixed order. The order matters because a conversion that fails
        // keeps the writes made before it, so moving a key changes what a broken reply leaves
        // behind.
        QCOMPARE(preferenceKeys(p), (QStringList{"userid", "username", "last_name", "first_name", "email", "phone",
                                         "email_confirmed", "social_provider", "language", "quick_actions",
                                         "isDarkMode", "primaryColor", "enable_in_app_notifications",
                                         "enable_push_notifications", "enable_email_notifications",
                                         "enable_message_notifications", "enable_system_notifications",
                                         "enable_sound_notifications", "enable_vibration"}));
        // Numbers in ids and phone numbers are kept as their text.
        QCOMPARE(valueOf(p, "userid"), QVariant(QStringLiteral("17")));
        QCOMPARE(valueOf(p, "phone"), QVariant(QStringLiteral("27820000000")));
        QCOMPARE(valueOf(p, "username"), QVariant(QStringLiteral("ann@example.com")));
        QCOMPARE(valueOf(p, "email_confirmed"), QVariant(true));
        QCOMPARE(valueOf(p, "language"), QVariant(QStringLiteral("fr")));
        // An empty list is still written, which replaces older actions; compare the reply with an
        // empty language, where the key is left out.
        QCOMPARE(valueOf(p, "quick_actions"), QVariant(QStringList()));
        QCOMPARE(valueOf(p, "isDarkMode"), QVariant(true));
        // The type is checked first because toLongLong() would also convert a text or a double.
        // The number is above 2147483647, so a 32-bit signed integer could not hold it.
        QCOMPARE(valueOf(p, "primaryColor").typeId(), QMetaType::LongLong);
        QCOMPARE(valueOf(p, "primaryColor").toLongLong(), 4283215696LL);
        // Missing switches take their defaults: all on except e-mail.
        QCOMPARE(valueOf(p, "enable_in_app_notifications"), QVariant(true));
        QCOMPARE(valueOf(p, "enable_email_notifications"), QVariant(true));
        QCOMPARE(valueOf(p, "enable_vibration"), QVariant(false));
    }

    void minimalReplyWritesTextDefaults()
    {
        // No user at all: texts are empty, the language falls back to "en" and nothing optional is written.
        const LoginPreferences p = LoginReply::preferences(parsed(R"({"token": "t"})"));
        QVERIFY(p.complete);
        QCOMPARE(preferenceKeys(p), (QStringList{"userid", "username", "last_name", "first_name", "email", "phone",
                                         "email_confirmed", "social_provider", "language"}));
        QCOMPARE(valueOf(p, "userid"), QVariant(QString()));
        QCOMPARE(valueOf(p, "email_confirmed"), QVariant(false));
        QCOMPARE(valueOf(p, "language"), QVariant(QStringLiteral("en")));
    }

    void settingsFallBackToPreferencesAndNotificationSettings()
    {
        // "preferences" and "notification_settings" stand in for the "settings" and
        // "notifications" of the full reply.
        const LoginPreferences p = LoginReply::preferences(parsed(R"({"user": {"userlanguage": "",
            "preferences": {"isDarkMode": "true", "primaryColor": "0xFF00FF",
                            "notification_settings": {"enablePushNotifications": false}}}})"));
        QVERIFY(p.complete);
        QVERIFY(!preferenceKeys(p).contains("quick_actions"));  // empty language: quick actions untouched
        QCOMPARE(valueOf(p, "language"), QVariant(QStringLiteral("en")));
        QCOMPARE(valueOf(p, "isDarkMode"), QVariant(false));  // only the boolean true counts
        QVERIFY(!preferenceKeys(p).contains("primaryColor"));          // not a whole number: not written
        QCOMPARE(valueOf(p, "enable_push_notifications"), QVariant(false));
        QCOMPARE(valueOf(p, "enable_email_notifications"), QVariant(false));
    }

    void conversionFailureStopsAfterTheWritesBeforeIt_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("lastWritten");
        QTest::newRow("reply not a map") << QByteArray(R"(["token"])") << QString();
        QTest::newRow("user not a map") << QByteArray(R"({"user": "ann"})") << QString();
        // The six user texts are written first, as empty ones since there is no user, and the flag
        // that follows them fails: "phone" is the sixth.
        QTest::newRow("email_confirmed text") << QByteArray(R"({"email_confirmed": "yes"})") << "phone";
        QTest::newRow("quick_actions not a list")
            << QByteArray(R"({"user": {"userlanguage": "en", "quick_actions": "x"}})") << "language";
        // isDarkMode and the first switch are good and get written; 1 is a number, not a boolean,
        // so the second switch stops the conversion.
        QTest::newRow("notification not a flag")
            << QByteArray(R"({"user": {"settings": {"isDarkMode": false,
                           "notifications": {"enableInAppNotifications": true, "enablePushNotifications": 1}}}})")
            << "enable_in_app_notifications";
    }
    void conversionFailureStopsAfterTheWritesBeforeIt()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, lastWritten);
        const LoginPreferences p = LoginReply::preferences(*json::parse(reply));
        QVERIFY(!p.complete);
        // last() needs a non-empty list, so the two rows that fail before the first write are
        // turned into an empty text here.
        QCOMPARE(preferenceKeys(p).isEmpty() ? QString() : preferenceKeys(p).last(), lastWritten);
    }

    void quickActionsBecomeTexts()
    {
        // Four kinds of entry: an object becomes compact JSON text, a text holding JSON is parsed
        // and written compactly, other text stays as it is, and a number becomes its digits.
        const Json actions = parsed("[{\"id\": \"a\", \"icon\": 61452}, \"{ \\\"id\\\" : \\\"b\\\" }\", \"not json\", 5]");
        QCOMPARE(LoginReply::quickActionTexts(actions),
                 (QStringList{R"({"id":"a","icon":61452})", R"({"id":"b"})", "not json", "5"}));
        QCOMPARE(LoginReply::quickActionTexts(Json()), QStringList());
        QVERIFY_THROWS_EXCEPTION(AppError, LoginReply::quickActionTexts(parsed(R"({"id": "a"})")));
    }

    void sessionRecordNeedsTextTokenAndRefresh()
    {
        // The second argument becomes the username, and the refresh token is kept in expiry. orgid
        // stays empty.
        const User user = LoginReply::sessionRecord(parsed(R"({"token": "t1", "token_refresh": "r1"})"), "ann@example.com");
        QCOMPARE(user.token, QStringLiteral("t1"));
        QCOMPARE(user.username, QStringLiteral("ann@example.com"));
        QCOMPARE(user.orgid, QString());
        QCOMPARE(user.expiry, QStringLiteral("r1"));
        // Token and refresh token must both be there, and the token must be a text: 5 is refused,
        // not turned into "5" as an id would be.
        QVERIFY_THROWS_EXCEPTION(AppError, LoginReply::sessionRecord(parsed(R"({"token_refresh": "r"})"), "a"));
        QVERIFY_THROWS_EXCEPTION(AppError, LoginReply::sessionRecord(parsed(R"({"token": 5, "token_refresh": "r"})"), "a"));
        QVERIFY_THROWS_EXCEPTION(AppError, LoginReply::sessionRecord(parsed(R"({"token": "t"})"), "a"));
    }

    void biometricFailureCodes()
    {
        QCOMPARE(biometricFailureKey("NotAvailable"), QStringLiteral("login.biometric.notAvailable"));
        QCOMPARE(biometricFailureKey("NotEnrolled"), QStringLiteral("login.biometric.notEnrolled"));
        QCOMPARE(biometricFailureKey("LockedOut"), QStringLiteral("login.biometric.lockedOut"));
        // This code has a key of another shape than the three above, so the key cannot be built
        // from the code's name.
        QCOMPARE(biometricFailureKey("PasscodeNotSet"), QStringLiteral("login.biometric.error.not_available"));
    }
};

TARVEL_TEST(LoginRulesTest)
#include "tst_login_rules.moc"
