/*
 * Checks the sign-up form's rules as plain function calls, with no page and no host involved. The
 * validators return an error key, or an empty string for input that passes, so the expected
 * columns hold keys rather than display text. The remaining tests cover the request body and what
 * is kept from a reply: the preferences and the session record. Of these, the preferences test
 * works on shared state, so it resets the session before it writes.
 */
#include "testkit/TestRegistry.h"
#include "testkit/TestEnvironment.h"
#include "core/Preferences.h"
#include "screens/auth/SignUpForm.h"

#include <QTest>

class SignUpFormTest : public QObject {
    Q_OBJECT
private slots:
    void phone_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // ok stays default-constructed: an empty string means the number passed, and QCOMPARE
        // treats null and empty QStrings as equal.
        const QString ok, invalid = QStringLiteral("login.phone.invalid");
        QTest::newRow("9 digits") << "27" << "821234567" << ok;
        QTest::newRow("10 digits") << "27" << "0821234567" << ok;
        QTest::newRow("11 digits") << "27" << "08212345678" << ok;
        // For code 27 the typed part passes with 9 to 11 digits, so 8 and 12 are the nearest
        // lengths that fail.
        QTest::newRow("8 digits") << "27" << "82123456" << invalid;
        QTest::newRow("12 digits") << "27" << "082123456789" << invalid;
        QTest::newRow("space inside") << "27" << "082 1234567" << invalid;
        QTest::newRow("trailing space") << "27" << "0821234567 " << invalid;
        QTest::newRow("letters") << "27" << "08212345ab" << invalid;
        // These are digits to QChar::isDigit(), so the row holds the check to ASCII 0-9.
        QTest::newRow("non-ASCII digits") << "27" << "٠٨٢١٢٣٤٥٦٧" << invalid;
        QTest::newRow("US 10 digits") << "1" << "2025550123" << ok;
        // The accepted length depends on the country: nine digits pass for 27 above, but are one
        // short for 1.
        QTest::newRow("US 9 digits") << "1" << "202555012" << invalid;
        QTest::newRow("empty") << "27" << "" << "login.phone.required";
    }
    void phone()
    {
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(signup::phoneError(code, typed), expected);
    }

    void email_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "ann.lee+x@mail.example.co" << QString();
        QTest::newRow("empty") << "" << "login.email.required";
        QTest::newRow("one-letter end") << "ann@example.c" << "login.email.invalid";
        QTest::newRow("no dot after at") << "ann@example" << "login.email.invalid";
        QTest::newRow("no at") << "ann.example.com" << "login.email.invalid";
        QTest::newRow("blank inside") << "ann lee@example.com" << "login.email.invalid";
        // In a regular expression "$" also matches just before a final newline, so a pattern
        // anchored that way would let this address through.
        QTest::newRow("trailing newline") << "ann@example.com\n" << "login.email.invalid";
    }
    void email()
    {
        QFETCH(QString, email);
        QFETCH(QString, expected);
        QCOMPARE(signup::emailError(email), expected);
    }

    void passwords()
    {
        QCOMPARE(signup::passwordError(QString()), QStringLiteral("login.password.required"));
        QCOMPARE(signup::passwordError(QStringLiteral("12345")), QStringLiteral("login.password.invalid"));
        QCOMPARE(signup::passwordError(QStringLiteral("123456")), QString());
        // Length in UTF-16 units, as the sign-in counts: a character outside the BMP counts two.
        QCOMPARE(signup::passwordError(QStringLiteral("1234\U0001F600")), QString());
        // Three digits plus a surrogate pair make 5 units, one below the minimum of 6; the line
        // above reaches it with 4 + 2.
        QCOMPARE(signup::passwordError(QStringLiteral("123\U0001F600")), QStringLiteral("login.password.invalid"));
        // An empty confirmation also differs from the password, but the required key wins over the
        // mismatch key.
        QCOMPARE(signup::confirmationError(QString(), QStringLiteral("123456")), QStringLiteral("login.password2.required"));
        QCOMPARE(signup::confirmationError(QStringLiteral("123457"), QStringLiteral("123456")),
                 QStringLiteral("login.password2.mismatch"));
        QCOMPARE(signup::confirmationError(QStringLiteral("123456"), QStringLiteral("123456")), QString());
    }

    void bodyKeepsFieldOrder()
    {
        const Json body = signup::newAccountBody(QStringLiteral("a@b.co"), QStringLiteral("pw1234"),
                                                 QStringLiteral("pw1234"), signup::composePhone("27", "0821234567"));
        // Comparing the dumped bytes pins the key order as well as the values. The phone is "+",
        // the code and the number as typed, so the leading zero stays: 27 and 0821234567 give
        // +270821234567.
        QCOMPARE(json::dump(body), QByteArray(R"({"email":"a@b.co","password":"pw1234","password2":"pw1234","phone":"+270821234567"})"));
    }

    void userPreferencesFromReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");  // userid, username, last, first, email, phone, language
        QTest::newRow("full") << QByteArray(R"({"user":{"id":17,"email":"a@b.co","last_name":"Lee","first_name":"Ann","phone":"+27821234567","userlanguage":"fr"}})")
                              << QStringList{"17", "a@b.co", "Lee", "Ann", "a@b.co", "+27821234567", "fr"};
        QTest::newRow("no user") << QByteArray(R"({"token":"t"})") << QStringList{"", "", "", "", "", "", "en"};
        QTest::newRow("empty language") << QByteArray(R"({"user":{"id":"5","userlanguage":""}})")
                                        << QStringList{"5", "", "", "", "", "", "en"};
    }
    void userPreferencesFromReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        // Without the reset, a value written by an earlier row could stand in for one this row
        // failed to write.
        testkit::resetSession();
        QVERIFY(signup::writeUserPreferences(*json::parse(reply)));
        const QStringList keys = {"userid", "username", "last_name", "first_name", "email", "phone", "language"};
        // The fallback tells a key that was never written from one written as an empty string; the
        // "no user" row expects the latter.
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(Preferences::instance().getString(keys[i]).value_or("<missing>"), expected[i]);
    }

    void sessionRecordNeedsTextTokens()
    {
        const auto ok = signup::sessionRecord(*json::parse(R"({"token":"t1","token_refresh":"r1"})"), QStringLiteral("a@b.co"));
        QVERIFY(ok);
        QCOMPARE(ok->token, QStringLiteral("t1"));
        // The refresh token is what the record carries in its expiry field.
        QCOMPARE(ok->expiry, QStringLiteral("r1"));
        QCOMPARE(ok->username, QStringLiteral("a@b.co"));
        QCOMPARE(ok->orgid, QString());
        QVERIFY(!signup::sessionRecord(*json::parse(R"({"token_refresh":"r1"})"), QStringLiteral("a@b.co")));
        // A numeric token is refused rather than turned into the text "5".
        QVERIFY(!signup::sessionRecord(*json::parse(R"({"token":5,"token_refresh":"r1"})"), QStringLiteral("a@b.co")));
    }
};
TARVEL_TEST(SignUpFormTest)
#include "tst_signup_form.moc"
