// The point of sale's rules: the configuration record and its defaults, the authorisation of
// discounts and prices, the cashier PIN check and its back-off, keypad figures and the balance.
#include "testkit/JsonText.h"
#include "testkit/MoneyText.h"
#include "testkit/TestRegistry.h"
#include "PosTestValues.h"
#include "core/Http.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/Authorisation.h"
#include "core/pos/Balance.h"
#include "core/pos/PosConfig.h"

#include <QTest>

using testkit::js;
using postest::cents;
using postest::dec;

namespace {
// Turns a JSON array into the list resolveDefault searches; "[]" gives the empty list, for which a
// configured default may stand for itself.
QList<Json> records(const char *text)
{
    QList<Json> list;
    for (const Json &record : js(text))
        list << record;
    return list;
}
} // namespace

// Most slots feed a configuration written as JSON to PosConfig::fromJson and check the decision a
// pos function draws from it. The PIN back-off is the exception: it lives in one shared object and
// has to be reset between tests.
class PosRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and data row. The throttle and the timeout
    // divisor are shared by the whole process, so failures or shortened waits left by
    // wrongPinsSlowDown would otherwise reach later tests.
    void cleanup()
    {
        pos::PinThrottle::shared().reset();
        Timeouts::setDivisorForTests(1);
    }

    // A configured default names a record of its list, or stands for itself when the list is
    // empty; a default that no longer exists is missing, never the list's first record.
    void defaultResolution_data()
    {
        QTest::addColumn<Json>("configured");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("resolved");  // "" for missing
        // With an empty list there is nothing to check the id against, so 7 itself is the result.
        QTest::newRow("7 with no list") << Json(7) << "[]" << "7";
        // Ids match across text and number, and the answer is the list's record with its own form
        // of the id, not the configured '5'.
        QTest::newRow("'5' names 5") << Json("5") << "[{'id':3},{'id':5,'name':'Shop'}]" << "{\"id\":5,\"name\":\"Shop\"}";
        QTest::newRow("5 names '5'") << Json(5) << "[{'id':'5'}]" << "{\"id\":\"5\"}";
        // The list is not empty and holds no 7, so the default is missing; falling back to record
        // 3 would quietly book to the wrong place.
        QTest::newRow("an id no longer there") << Json(7) << "[{'id':3},{'id':5}]" << "";
        QTest::newRow("none configured") << Json() << "[{'id':3}]" << "";
        QTest::newRow("an empty text") << Json("") << "[]" << "";
        // Even with an empty list a value has to be usable as an id to stand for itself; neither
        // true nor an empty text is.
        QTest::newRow("a flag") << Json(true) << "[]" << "";
        // A configured record is taken as it is, without being looked up: 9 is not in the list and
        // still resolves.
        QTest::newRow("a whole record") << js("{'id':9}") << "[{'id':3}]" << "{\"id\":9}";
    }
    void defaultResolution()
    {
        QFETCH(Json, configured);
        QFETCH(QString, list);
        QFETCH(QString, resolved);
        const std::optional<Json> found = pos::resolveDefault(configured, records(list.toUtf8().constData()));
        // Records are compared as dumped JSON text. A missing default gives a null QString, which
        // equals the "" used in the rows.
        QCOMPARE(found ? QString::fromUtf8(json::dump(*found)) : QString(), resolved);
    }

    void configurationDefaults()
    {
        // A null and an unreadable threshold are treated like absent keys: discounts stay allowed
        // and the threshold falls back to 10 percent.
        const pos::PosConfig none = pos::PosConfig::fromJson(js("{'allow_discount':null,'discount_auth_threshold':'x'}"));
        QVERIFY(!none.restaurantMode && !none.allowPayLater && none.allowDiscount && !none.allowPriceChange);
        QVERIFY(none.requireAuthPriceChange && !none.autoPrintReceipt && none.enableDenominations);
        QCOMPARE(none.discountAuthThreshold, Decimal::whole(10));
        QCOMPARE(none.cashDenominations.size(), 10);
        QCOMPARE(none.cashDenominations.first(), cents(10));

        // The text 'false' has to switch discounts off; read as merely non-empty text it would
        // leave them on. The two default ids come once as a number and once as text.
        const pos::PosConfig set = pos::PosConfig::fromJson(
            js("{'allow_discount':'false','allow_price_change':true,'require_auth_price_change':false,"
               "'default_warehouse':1,'default_sales_journal':'4'}"));
        QVERIFY(!set.allowDiscount && set.allowPriceChange && !set.requireAuthPriceChange);
        // The warehouse 1 is found in its list and the journal '4' stands for itself because its
        // list is empty. The other two are left out on purpose, so that missing() names them.
        pos::PosDefaults defaults{pos::resolveDefault(set.defaultWarehouse, records("[{'id':1}]")), std::nullopt,
                                  pos::resolveDefault(set.defaultSalesJournal, {}), std::nullopt};
        QCOMPARE(defaults.missing(), (QStringList{"Default Location", "Default COA Account"}));
        // defaultId takes the id out of a full record, gives back a bare id in its own form, so
        // '4' stays text, and gives null for a missing default.
        QCOMPARE(json::dump(pos::defaultId(defaults.warehouse)), QByteArray("1"));
        QCOMPARE(json::dump(pos::defaultId(defaults.salesJournal)), QByteArray("\"4\""));
        QVERIFY(pos::defaultId(defaults.location).is_null());
    }

    // The verdict travels as an int so that the enum needs no registration as a test data type.
    void discountAuthorisation_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("text");  // the refusal or the dialog's subtitle
        using V = pos::Authorisation::Verdict;
        // The default threshold of 10 is inclusive: 10 passes without a PIN, and 10.5 is the first
        // figure here to ask for one.
        QTest::newRow("10 needs no PIN") << "{}" << "10" << int(V::Allow) << "";
        QTest::newRow("10.5 needs one") << "{}" << "10.5" << int(V::AskPin) << "Enter PIN to authorize 10.5% discount";
        QTest::newRow("15 shows one decimal") << "{}" << "15" << int(V::AskPin) << "Enter PIN to authorize 15.0% discount";
        // A configured threshold replaces the default, so the 15 percent that asked for a PIN in
        // the row before is now allowed.
        QTest::newRow("a threshold of 20") << "{'discount_auth_threshold':20}" << "15" << int(V::Allow) << "";
        // The ban comes before the threshold: 5 percent would need no PIN, yet it is refused.
        QTest::newRow("not allowed") << "{'allow_discount':false}" << "5" << int(V::Refuse) << "Discount not allowed";
        // A figure outside 0 to 100 is neither refused nor authorised, and there is no text to
        // show for it.
        QTest::newRow("above 100") << "{}" << "100.5" << int(V::Ignore) << "";
        QTest::newRow("below 0") << "{}" << "-1" << int(V::Ignore) << "";
    }
    void discountAuthorisation()
    {
        QFETCH(QString, config);
        QFETCH(QString, percent);
        QFETCH(int, verdict);
        QFETCH(QString, text);
        const pos::Authorisation rule = pos::authoriseDiscount(pos::PosConfig::fromJson(js(config.toUtf8().constData())),
                                                               dec(percent.toLatin1().constData()));
        QCOMPARE(int(rule.verdict), verdict);
        // A refusal carries its text in one field and a PIN request in another. For Allow and
        // Ignore the subtitle is compared and must be empty.
        QCOMPARE(rule.verdict == pos::Authorisation::Verdict::Refuse ? rule.refusal : rule.subtitle, text);
        if (rule.verdict == pos::Authorisation::Verdict::AskPin) {
            QCOMPARE(rule.title, QStringLiteral("Discount Authorization"));
            QCOMPARE(rule.unauthorised, QStringLiteral("Discount not authorized"));
        }
    }

    void priceAuthorisation()
    {
        using V = pos::Authorisation::Verdict;
        // A configuration without any settings forbids price changes, the opposite of its default
        // for discounts.
        QCOMPARE(pos::authorisePrice(pos::PosConfig(), cents(500)).refusal, QStringLiteral("Price change not allowed"));
        const pos::Authorisation asked = pos::authorisePrice(pos::PosConfig::fromJson(js("{'allow_price_change':true}")), cents(500));
        QCOMPARE(asked.verdict, V::AskPin);
        QCOMPARE(asked.subtitle, QStringLiteral("Enter PIN to authorize price change"));
        QCOMPARE(asked.unauthorised, QStringLiteral("Price change not authorized"));
        // Two switches are involved: the change must be allowed, and the PIN must be waived
        // separately, since it is required by default.
        const pos::PosConfig free = pos::PosConfig::fromJson(js("{'allow_price_change':true,'require_auth_price_change':false}"));
        QCOMPARE(pos::authorisePrice(free, cents(500)).verdict, V::Allow);
        // A price of zero is ignored even where changes are free.
        QCOMPARE(pos::authorisePrice(free, Money()).verdict, V::Ignore);
    }

    void pinMatching_data()
    {
        QTest::addColumn<QString>("typed");
        // This is the position in the user list, not the user's id: 1234 belongs to id 2, which
        // stands at position 1.
        QTest::addColumn<int>("matched");  // -1 for none
        QTest::newRow("a PIN kept as a number") << "1234" << 1;
        // PINs are compared as text. As numbers 01234 and 1234 would be equal, and a user would
        // have more than one valid PIN.
        QTest::newRow("a leading zero added") << "01234" << -1;
        QTest::newRow("a PIN kept as text") << "0852" << 2;
        QTest::newRow("shared: the first in the list") << "5555" << 3;
        QTest::newRow("a prefix of a PIN") << "123" << -1;
        QTest::newRow("nobody's") << "9999" << -1;
        QTest::newRow("nothing typed: a user without a PIN never matches") << "" << -1;
    }
    void pinMatching()
    {
        QFETCH(QString, typed);
        QFETCH(int, matched);
        QList<pos::PosUser> users;
        // Users 4 and 5 share 5555, once as text and once as a number, so the earlier position 3
        // is expected. User 1 has no PIN and user 6 an empty one; nothing typed must match
        // neither.
        for (const Json &user : js("[{'id':1},{'id':2,'pos_pin':1234},{'id':3,'pos_pin':'0852'},"
                                   "{'id':4,'pos_pin':'5555'},{'id':5,'pos_pin':5555},{'id':6,'pos_pin':''}]"))
            users << pos::PosUser::fromJson(user);
        QCOMPARE(pos::matchPin(users, typed).value_or(-1), matched);
    }

    // Five wrong PINs cost nothing more; then the wait doubles from 2 s; a match starts afresh.
    void wrongPinsSlowDown()
    {
        Timeouts::setDivisorForTests(100);  // 2 s → 20 ms
        pos::PinThrottle &throttle = pos::PinThrottle::shared();
        // Four failures stay below the limit, so there is no wait yet; the fifth, recorded next,
        // starts the first one.
        for (int i = 0; i < 4; ++i)
            throttle.recordFailure();
        QCOMPARE(throttle.wait().count(), 0);
        throttle.recordFailure();
        // wait() tells the time still left, which shrinks while the test runs. Hence a range: at
        // most 2 s / 100 = 20 ms, and at most 40 ms after the sixth failure.
        QVERIFY(throttle.wait().count() > 10 && throttle.wait().count() <= 20);
        throttle.recordFailure();
        QVERIFY(throttle.wait().count() > 20 && throttle.wait().count() <= 40);
        QTRY_COMPARE(throttle.wait().count(), 0);
        // The wait running out does not clear the count; the success does. Without it the next
        // failure would be the seventh and bring a longer wait.
        throttle.recordSuccess();
        throttle.recordFailure();
        QCOMPARE(throttle.wait().count(), 0);
    }

    void keypadFigures_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("text");
        // Digits push in from the right as on a card terminal: 1, 2, 3, 4 with two decimals are
        // 1234 hundredths, or 12.34.
        QTest::newRow("1234 is 12.34") << 2 << "1234" << "12.34";
        // Trailing zeros are dropped down to one decimal, so 100 hundredths read 1.0 and not 1.00.
        QTest::newRow("100 is 1.0") << 2 << "100" << "1.0";
        QTest::newRow("5 is 0.05") << 2 << "5" << "0.05";
        QTest::newRow("nothing is 0.0") << 2 << "" << "0.0";
        // Without decimals the digits are whole units, and a leading zero adds nothing: 0, 2, 5
        // make 25.
        QTest::newRow("whole units") << 0 << "025" << "25";
    }
    void keypadFigures()
    {
        QFETCH(int, decimals);
        QFETCH(QString, digits);
        QFETCH(QString, text);
        pos::KeypadEntry entry(decimals);
        for (const QChar digit : digits)
            entry.appendDigit(digit.digitValue());
        QCOMPARE(entry.text(), text);
    }

    void keypadLimitsAndFieldText()
    {
        pos::KeypadEntry entry;
        // Appending 0 makes 9,999,999,980 units, which still fits. A further digit would make
        // 99,999,999,801 and is dropped, leaving the figure unchanged.
        entry.setUnits(999'999'998);
        entry.appendDigit(0);
        QCOMPARE(entry.units(), 9'999'999'980);
        entry.appendDigit(1);
        QCOMPARE(entry.units(), 9'999'999'980);
        // Backspace removes the last digit, taking 9,999,999,980 back to 999,999,998 units, which
        // are cents with the default two decimals.
        entry.backspace();
        QCOMPARE(entry.amount(), cents(999'999'998));
        // Text beyond two decimals is cut: 12.349 gives 1234 cents, where rounding would give
        // 1235. Text that is no number resets the entry to 0.
        entry.setText(QStringLiteral("12.349"));
        QCOMPARE(entry.amount(), cents(1234));
        entry.setText(QStringLiteral("twelve"));
        QCOMPARE(entry.units(), 0);
    }

    void balance()
    {
        // One cent left still counts as paid, two cents do not, and paying too much is paid as
        // well.
        QVERIFY(pos::isPaid(pos::remainingBalance(cents(9500), cents(9499))));
        QVERIFY(!pos::isPaid(pos::remainingBalance(cents(9500), cents(9498))));
        QVERIFY(pos::isPaid(pos::remainingBalance(cents(9500), cents(10500))));
        QCOMPARE(pos::changeFor(cents(10000), cents(9500)), cents(500));
        // Change and discounted totals stop at zero: 50.00 given for 95.00 yields no negative
        // change, and a discount of 100.00 on 95.00 leaves nothing to pay.
        QCOMPARE(pos::changeFor(cents(5000), cents(9500)), Money());
        QCOMPARE(pos::afterDiscount(cents(9500), cents(10000)), Money());
        QCOMPARE(pos::afterDiscount(cents(9500), cents(1000)), cents(8500));
    }
};

TARVEL_TEST(PosRulesTest)
#include "tst_pos_rules.moc"
