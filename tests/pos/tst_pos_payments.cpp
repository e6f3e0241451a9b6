// Paying for a sale: typed amounts, split payments with change, the discount rules of vouchers
// and loyalty points, and the state a checkout left without completing hands back.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "PosTestValues.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/Discounts.h"
#include "core/pos/Payments.h"
#include "services/RewardServices.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using testkit::js;
using postest::cents;

namespace {
// The order of the list matters, because chooseMethod and method() work with positions in it and
// not with ids.
QList<pos::PaymentMethod> methods(const char *text)
{
    QList<pos::PaymentMethod> list;
    for (const Json &m : js(text))
        list << pos::PaymentMethod::fromJson(m);
    return list;
}

// Card is at position 0 and cash at 1, so a test that finds cash chosen at start knows it was
// picked for its type and not for being first. One id is a number and the other text, so both
// forms go through every test that uses this list.
const char *kCashAndCard = "[{'id':1,'code':'card','name':'Card','type':'card'},{'id':'2','code':'CASH','name':'Cash','type':'cash'}]";

// Presses the keypad once for each character. The digits fill up from the cents, so "10000" is
// 100.00. The text must hold digits only, since each character is turned into a number by
// subtracting '0'.
void type(pos::Payments &pay, const char *digits)
{
    for (const char *d = digits; *d; ++d)
        pay.digit(*d - '0');
}
} // namespace

class PosPaymentsTest : public QObject {
    Q_OBJECT
private slots:
    void cashOverpaymentRecordsTheRemainderAndTheTendered()
    {
        pos::Payments pay(cents(9500));
        pay.setMethods(methods(kCashAndCard));
        QCOMPARE(pay.method(), std::optional<int>(1));  // cash is chosen at start
        type(pay, "10000");
        // changeWithTyped already counts the amount still on the keypad, 100.00 - 95.00, while
        // change() counts recorded payments only and is still zero.
        QCOMPARE(pay.changeWithTyped(), cents(500));
        QCOMPARE(pay.change(), Money());
        // An empty optional means the payment was taken; a notice would mean it was refused.
        QVERIFY(!pay.addPayment());
        QCOMPARE(pay.lines().size(), size_t(1));
        // The line is credited with what was owed and keeps the cash handed over beside it.
        // Crediting 100.00 would put more on the order than the sale is worth.
        QCOMPARE(pay.lines()[0].amount, cents(9500));
        QCOMPARE(pay.lines()[0].tendered, cents(10000));
        QCOMPARE(pay.remaining(), Money());
        QCOMPARE(pay.change(), cents(500));
        QCOMPARE(pay.changeWithTyped(), cents(500));
        // Taking a payment clears the keypad. If it did not, the same 100.00 would count again in
        // changeWithTyped.
        QCOMPARE(pay.typed(), Money());
        QVERIFY(pay.canComplete());
        // The method's id is stored as journal_field_id in the form it came, here the text "2",
        // and the amounts are written as reals in currency units, not cents.
        QCOMPARE(testkit::qb("{'method':'CASH','method_name':'Cash','amount':95.0,'tendered':100.0,'journal_field_id':'2'}"),
                 json::dump(pay.lines()[0].toJson()));
    }

    // The change is what the cash tendered comes to beyond what it owes once every discount and
    // the other payments are taken, in whatever order they came: one figure for the panel, the
    // completion, the receipt and the order. A 95.00 sale; events in order.
    void changeOverOrdersOfEvents_data()
    {
        // Amounts are in cents and an argument of "remove" is a position in the payment lines.
        // "change" is what goes back to the customer, "paid" what all the lines are credited with
        // together.
        QTest::addColumn<QString>("events");
        QTest::addColumn<qint64>("change");
        QTest::addColumn<qint64>("paid");
        QTest::newRow("cash over the total") << "cash 10000" << qint64(500) << qint64(9500);
        QTest::newRow("cash, then a voucher") << "cash 10000|voucher 1000" << qint64(1500) << qint64(8500);
        QTest::newRow("a voucher, then cash") << "voucher 1000|cash 10000" << qint64(1500) << qint64(8500);
        // The voucher brings 95.00 down to 85.00. The card keeps its 50.00, so the cash owes 35.00
        // and 65.00 of the 100.00 goes back.
        QTest::newRow("card, cash, then a voucher") << "card 5000|cash 10000|voucher 1000" << qint64(6500) << qint64(8500);
        // 100 points are worth 10.00, so this row has the same figures as the voucher rows.
        QTest::newRow("cash, then points") << "cash 10000|points 100" << qint64(1500) << qint64(8500);
        // The second payment is taken although 45.00 would do: 150.00 handed over for 95.00 gives
        // 55.00 back.
        QTest::newRow("cash twice") << "cash 5000|cash 10000" << qint64(5500) << qint64(9500);
        // With the first 50.00 gone, the remaining line has to cover the whole 95.00 out of its
        // 100.00. Its credit must therefore grow from 45.00 to 95.00, not stay as it was when
        // added.
        QTest::newRow("cash twice, the first taken back") << "cash 5000|cash 10000|remove 0" << qint64(500) << qint64(9500);
        QTest::newRow("a voucher taken off again") << "cash 10000|voucher 1000|unvoucher" << qint64(500) << qint64(9500);
        QTest::newRow("exact cash, then a voucher") << "cash 9500|voucher 1000" << qint64(1000) << qint64(8500);
    }
    void changeOverOrdersOfEvents()
    {
        QFETCH(QString, events);
        QFETCH(qint64, change);
        QFETCH(qint64, paid);
        pos::Payments pay(cents(9500));
        pay.setMethods(methods(kCashAndCard));
        for (const QString &event : events.split(u'|')) {
            const QStringList word = event.split(u' ');
            if (word[0] == QLatin1String("cash") || word[0] == QLatin1String("card")) {
                pay.chooseMethod(word[0] == QLatin1String("cash") ? 1 : 0);
                // Choosing a card fills in what remains and addQuick adds to what is typed.
                // Without clearing, "card 5000" would come to 95.00 + 50.00 and be refused.
                pay.clearTyped();
                pay.addQuick(cents(word[1].toLongLong()));
                QVERIFY(!pay.addPayment());
            } else if (word[0] == QLatin1String("voucher")) {
                Json voucher = js("{'code':'TEN','type':'fixed'}");
                // A voucher's value is in currency units and the event's number in cents, so 1000
                // becomes 10.0.
                voucher["value"] = word[1].toDouble() / 100;
                QVERIFY(!pay.applyVoucher(voucher));
            } else if (word[0] == QLatin1String("unvoucher")) {
                pay.removeVoucher();
            } else if (word[0] == QLatin1String("points")) {
                // The points belong to a member, so one has to be set before any can be redeemed.
                // The 500 points are more than the row's 100, so the balance does not limit it.
                pay.setMember(js("{'id':41,'points':500}"));
                QVERIFY(!pay.redeemPoints(word[1].toLongLong()));
            } else if (word[0] == QLatin1String("remove")) {
                pay.removePayment(word[1].toInt());
            }
        }
        QCOMPARE(pay.change(), cents(change));
        QCOMPARE(pay.totalPaid(), cents(paid));
        QCOMPARE(pay.remaining(), Money());
        QVERIFY(pay.canComplete());
        // The cash handed over less the change is what the cash payments are credited with.
        Money tendered;
        Money credited;
        // Card lines are left out because change can only come from cash. In the row with a card,
        // 100.00 tendered less 35.00 credited is the 65.00 expected.
        for (const pos::PaymentLine &line : pay.lines())
            if (line.cash) {
                tendered += line.tendered;
                credited += line.amount;
            }
        QCOMPARE(tendered - credited, pay.change());
    }

    // A payment taken back from a resumed checkout knows its method's code only; the method's
    // type says it is cash (a code such as "till"), and its change comes back with it.
    void aResumedCashPaymentKeepsItsChange()
    {
        pos::Payments pay(cents(9500));
        pay.restore(js("{'payments':[{'method':'till','method_name':'Till','amount':95.0,'tendered':100.0,"
                       "'journal_field_id':5}],'amount_cents':0}"));
        // The methods arrive after restore, and the saved payment has no type of its own.
        // setMethods therefore has to go back over the restored lines and mark this one as cash;
        // without the mark there would be no change of 5.00.
        pay.setMethods(methods("[{'id':5,'code':'till','name':'Till','type':'cash'},{'id':1,'code':'card','name':'Card'}]"));
        QVERIFY(pay.lines()[0].cash);
        QCOMPARE(pay.change(), cents(500));
        QVERIFY(pay.canComplete());
    }

    void cardOverpaymentIsRefused()
    {
        pos::Payments pay(cents(9500));
        pay.setMethods(methods(kCashAndCard));
        pay.chooseMethod(0);
        QCOMPARE(pay.typed(), cents(9500));  // a card fills in what remains
        QCOMPARE(pay.typedText(), QStringLiteral("95.00"));
        // The quick amount is added to the 95.00 already filled in, which makes 105.00, 10.00 more
        // than the sale.
        pay.addQuick(cents(1000));
        const std::optional<pos::Notice> refused = pay.addPayment();
        QVERIFY(refused && refused->error);
        QCOMPARE(refused->text, QStringLiteral("Overpayment only allowed for cash"));
        QVERIFY(pay.lines().empty());
        // A refused amount stays on the keypad, so the cashier can correct it instead of typing it
        // again.
        QCOMPARE(pay.typed(), cents(10500));
    }

    void splitPaymentsAndRemoval()
    {
        pos::Payments pay(cents(9500));
        pay.setMethods(methods(kCashAndCard));
        pay.chooseMethod(0);
        // The card has filled in 95.00, which is cleared so that the digits alone decide the first
        // part of the split.
        pay.clearTyped();
        type(pay, "5000");
        pay.addPayment();
        pay.chooseMethod(1);
        type(pay, "4500");
        pay.addPayment();
        QCOMPARE(pay.remaining(), Money());
        // Removing the card payment opens its 50.00 again, while the 45.00 in cash stays credited.
        pay.removePayment(0);
        QCOMPARE(pay.remaining(), cents(5000));
        // Nothing typed, or no methods: nothing added.
        QVERIFY(!pay.addPayment());
        QCOMPARE(pay.lines().size(), size_t(1));
    }

    void keypadCentsAndExact()
    {
        pos::Payments pay(cents(9500));
        pay.setMethods(methods(kCashAndCard));
        type(pay, "5");
        QCOMPARE(pay.typedText(), QStringLiteral("0.05"));
        pay.backspace();
        QCOMPARE(pay.typed(), Money());
        // Digits beyond the cents are cut off, not rounded: 12.349 gives 12.34, where rounding
        // would give 12.35.
        pay.setTypedText(QStringLiteral("12.349"));
        QCOMPARE(pay.typed(), cents(1234));
        // Text that is not a number sets the amount to zero; the 12.34 typed before does not
        // survive it.
        pay.setTypedText(QStringLiteral("12x"));
        QCOMPARE(pay.typed(), Money());
        // Paid in cash, then a 5.00 voucher: the cash owes 90.00 and 5.00 goes back as change;
        // nothing remains, so exact types nothing and adds nothing.
        type(pay, "9500");
        pay.addPayment();
        // The voucher has no type and so counts as a fixed 5.00. It is accepted after full payment
        // because the money was cash and can be handed back.
        QVERIFY(!pay.applyVoucher(js("{'value':5}")));
        pay.exact();
        QCOMPARE(pay.typed(), Money());
        QVERIFY(!pay.addPayment());
        QCOMPARE(pay.lines().size(), size_t(1));
        QCOMPARE(pay.change(), cents(500));
    }

    void voucherDiscounts_data()
    {
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("discount");
        QTest::newRow("10 % of 95.00") << "{'type':'percentage','value':10}" << qint64(9500) << qint64(950);
        QTest::newRow("10 % of 250.00") << "{'type':'percentage','value':'10'}" << qint64(25000) << qint64(2500);
        // A discount stops at the total: 150 % of 80.00 would be 120.00 but gives 80.00. The next
        // row shows the same limit for a fixed value.
        QTest::newRow("150 % of 80.00") << "{'type':'percentage','value':150}" << qint64(8000) << qint64(8000);
        QTest::newRow("fixed 120 on 95.00") << "{'type':'fixed','value':120}" << qint64(9500) << qint64(9500);
        // One cent below the minimum gives no discount, and the next row shows that the minimum
        // itself is enough. The two rows also spell the key differently, min_amount and
        // minimum_amount, and both must be read.
        QTest::newRow("below the minimum") << "{'value':50,'min_amount':100}" << qint64(9999) << qint64(0);
        QTest::newRow("at the minimum") << "{'value':50,'minimum_amount':100}" << qint64(10000) << qint64(5000);
        QTest::newRow("negative value") << "{'value':-5}" << qint64(10000) << qint64(0);
        // When both pairs of keys are present, discount_item_type and discount_field_value win: 10
        // % of 100.00 is 10.00, where type and value would give a fixed 99.00.
        QTest::newRow("item type first") << "{'discount_item_type':'percentage','type':'fixed','discount_field_value':10,'value':99}"
                                         << qint64(10000) << qint64(1000);
        QTest::newRow("no type is fixed") << "{'value':7}" << qint64(10000) << qint64(700);
    }
    void voucherDiscounts()
    {
        QFETCH(QString, voucher);
        QFETCH(qint64, total);
        QFETCH(qint64, discount);
        QCOMPARE(pos::voucherDiscount(js(voucher.toUtf8().constData()), cents(total)), cents(discount));
    }

    void voucherOfTheWrongKindFails()
    {
        // A type that is a number, or a value that is an array, throws. This is kept apart from a
        // voucher that is well formed but gives nothing, such as the negative value above, which
        // returns zero.
        QVERIFY_THROWS_EXCEPTION(pos::VoucherShapeError, pos::voucherDiscount(js("{'type':5,'value':1}"), cents(100)));
        QVERIFY_THROWS_EXCEPTION(pos::VoucherShapeError, pos::voucherDiscount(js("{'value':[1]}"), cents(100)));
    }

    void voucherValidity_data()
    {
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<bool>("valid");
        QTest::newRow("active") << "{'pos_status':'active'}" << true;
        // The status is compared with its case, so 'Active' does not count as active.
        QTest::newRow("Active") << "{'pos_status':'Active'}" << false;
        // pos_status decides when both keys are present; the next row shows that status is used
        // when it stands alone.
        QTest::newRow("pos_status first") << "{'pos_status':'inactive','status':'active'}" << false;
        QTest::newRow("status alone") << "{'status':'active'}" << true;
        // The limit is reached when the count equals it: 5 of 5 is used up, 4 of 5 leaves one. A
        // null limit means no limit.
        QTest::newRow("used up") << "{'status':'active','usage_count':5,'usage_limit':5}" << false;
        QTest::newRow("one left") << "{'status':'active','usage_count':4,'usage_limit':5}" << true;
        QTest::newRow("unlimited") << "{'status':'active','usage_count':400,'usage_limit':null}" << true;
        // The expiry date counts from its first moment, so at one second past midnight on 1 March
        // a voucher dated that day has already expired, and one dated 2 March is valid for the
        // rest of the day.
        QTest::newRow("expired") << "{'status':'active','expiry_date':'2026-03-01'}" << false;
        QTest::newRow("not yet") << "{'status':'active','expiry_date':'2026-03-02'}" << true;
        // A date that cannot be read is treated as no expiry, not as an expired voucher.
        QTest::newRow("no date") << "{'status':'active','expiry_date':'soon'}" << true;
    }
    void voucherValidity()
    {
        QFETCH(QString, voucher);
        QFETCH(bool, valid);
        // A fixed clock: just after midnight at the start of 1 March 2026.
        const QDateTime now(QDate(2026, 3, 1), QTime(0, 0, 1));
        QCOMPARE(pos::isVoucherValid(js(voucher.toUtf8().constData()), now), valid);
    }

    void voucherCodes()
    {
        // Eight characters out of 36 give about 2.8 million million codes, so a repeat among 200
        // is very unlikely. The check further down still allows a few, so that chance alone does
        // not fail the test.
        const QRegularExpression shape(QStringLiteral("^[A-Z0-9]{8}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString code = pos::generateVoucherCode();
            // The message prints the offending code, which could not be recovered otherwise
            // because it is different on every run.
            QVERIFY2(shape.match(code).hasMatch(), qPrintable(code));
            seen << code;
        }
        QVERIFY(seen.size() > 190);
        QCOMPARE(testkit::keysOf(pos::voucherTypes()), (QStringList{"fixed", "percentage"}));
    }

    void loyaltyRules_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("maximum");
        // Points may pay for half of the total at 0.10 a point: 50.00 of 100.00 is 500 points,
        // however many more the member has. In the next row the balance of 120 is the lower limit.
        QTest::newRow("100.00, 2000") << qint64(10000) << qint64(2000) << qint64(500);
        QTest::newRow("100.00, 120") << qint64(10000) << qint64(120) << qint64(120);
        // Half of 19.99 is 9.995, or 99.95 points, and the fraction is dropped.
        QTest::newRow("19.99") << qint64(1999) << qint64(1000) << qint64(99);
        // In binary floating point 0.3 / 0.1 falls just short of 3, and with the fraction dropped
        // that is 2. The 1.20 row is alike, with 0.6 / 0.1 just short of 6. Exact arithmetic would
        // give 3 and 6 and fail both rows.
        QTest::newRow("0.60 just below 3") << qint64(60) << qint64(1000) << qint64(2);
        QTest::newRow("1.20 just below 6") << qint64(120) << qint64(1000) << qint64(5);
        QTest::newRow("0.19") << qint64(19) << qint64(1000) << qint64(0);
    }
    void loyaltyRules()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        QFETCH(qint64, maximum);
        QCOMPARE(pos::LoyaltyRules::maximumRedeemable(cents(total), available), maximum);
    }

    void earnedPointsAndValue()
    {
        QCOMPARE(pos::LoyaltyRules::earnedPoints(cents(3570)), 35);
        QCOMPARE(pos::LoyaltyRules::earnedPoints(cents(99)), 0);
        // Points are rounded down, not towards zero, so -0.50 gives -1 and not 0.
        QCOMPARE(pos::LoyaltyRules::earnedPoints(cents(-50)), -1);
        QCOMPARE(pos::LoyaltyRules::pointsValueOf(500), cents(5000));
        // The keys are compared as an ordered list, so moving a setting within the config fails
        // here as well as removing one.
        QCOMPARE(testkit::keysOf(pos::LoyaltyRules::config()),
                 (QStringList{"points_per_currency", "points_value", "minimum_redeem", "maximum_redeem_percent",
                              "expiry_months", "welcome_bonus"}));
    }

    void voucherAtCheckout()
    {
        pos::Payments pay(cents(9500));
        QVERIFY(!pay.applyVoucher(js("{'code':'SAVE10','type':'percentage','value':10}")));
        QCOMPARE(pay.voucherDiscount(), cents(950));
        QCOMPARE(pay.finalTotal(), cents(8550));
        // Points are earned on what is paid after the discount: 85.50 gives 85, where the full
        // 95.00 would give 95.
        QCOMPARE(pay.pointsToEarn(), 85);
        pay.removeVoucher();
        QCOMPARE(pay.finalTotal(), cents(9500));
        // A cart below the voucher's minimum does not take it: a voucher that gives nothing is
        // not spent.
        const std::optional<pos::Notice> below = pay.applyVoucher(js("{'code':'BIG','value':20,'min_amount':100}"));
        QVERIFY(below && below->error);
        QCOMPARE(below->text, QStringLiteral("The order is below this voucher's minimum of R 100.00"));
        // The refused voucher must not be left in place, or the checkout would carry a voucher
        // that takes nothing off.
        QVERIFY(!pay.voucher());
        // The minimum equals the total of 95.00, and that is enough.
        QVERIFY(!pay.applyVoucher(js("{'code':'BIG','value':20,'minimum_amount':95}")));
        QCOMPARE(pay.voucherDiscount(), cents(2000));
        pay.removeVoucher();
        // The shared services answer by the same rules.
        QCOMPARE(VoucherService::instance().calculateDiscount(js("{'type':'percentage','value':10}"), cents(9500)), cents(950));
        // The service takes the same total and balance as pointsAtCheckout and has to agree with
        // it: half of 15.00 is 7.50, or 75 points.
        QCOMPARE(LoyaltyService::instance().getMaximumRedeemablePoints(cents(1500), 500), 75);
    }

    void pointsAtCheckout()
    {
        pos::Payments pay(cents(1500));
        pay.setMember(js("{'id':4,'name':'Lee','points':500}"));
        QCOMPARE(pay.maximumRedeemable(), 75);
        // redeemPoints returns a notice when it refuses. 76 is one above the maximum of 75, and 9
        // is one below the minimum of 10.
        QVERIFY(pay.redeemPoints(76));
        QVERIFY(pay.redeemPoints(9));
        QVERIFY(!pay.redeemPoints(50));
        QVERIFY(!pay.redeemPoints(20));  // replaces, never adds
        QCOMPARE(pay.pointsRedeemed(), 20);
        QCOMPARE(pay.loyaltyDiscount(), cents(200));
        // The points go with the member they belong to, and their 2.00 discount goes too;
        // otherwise the sale would be reduced by nobody's points.
        pay.removeMember();
        QCOMPARE(pay.loyaltyDiscount(), Money());
        QCOMPARE(pay.pointsRedeemed(), 0);

        pos::Payments small(cents(199));
        small.setMember(js("{'id':4,'points':500}"));
        // Half of 1.99 is 0.995, so 9 points. The maximum is reported as it is and not raised to
        // the minimum, so no amount fits both limits on a sale this small.
        QCOMPARE(small.maximumRedeemable(), 9);  // below the minimum of 10
    }

    // A voucher of 80.00 and 500 points (50.00) on 100.00 would come to −30.00: the total stays
    // at zero or above, whichever comes first.
    void discountsTogetherNeverGoBelowZero()
    {
        pos::Payments pay(cents(10000));
        pay.applyVoucher(js("{'type':'fixed','value':80}"));
        pay.setMember(js("{'id':4,'points':500}"));
        // Half of 100.00 would allow 500 points, but the voucher leaves just 20.00 to pay, which
        // is 200 points. The lower of the two limits holds.
        QCOMPARE(pay.maximumRedeemable(), 200);  // what the voucher leaves
        QVERIFY(pay.redeemPoints(500));
        QVERIFY(!pay.redeemPoints(200));
        QCOMPARE(pay.finalTotal(), Money());

        pos::Payments other(cents(10000));
        other.setMember(js("{'id':4,'points':500}"));
        QVERIFY(!other.redeemPoints(500));
        other.applyVoucher(js("{'type':'fixed','value':80}"));
        // With the points taken first, it is the voucher that gives way: its 80.00 is cut to the
        // 50.00 still owed, and voucherDiscount() returns the amount really taken off.
        QCOMPARE(other.voucherDiscount(), cents(5000));
        QCOMPARE(other.finalTotal(), Money());
        QVERIFY(other.pointsToEarn() >= 0);
    }

    // 95.00 by card, then a 10.00 voucher, would leave change the cash never covered.
    void discountAfterCardPaymentIsRefused()
    {
        pos::Payments pay(cents(9500));
        pay.setMethods(methods(kCashAndCard));
        // Choosing the card fills in the full 95.00, so addPayment can follow without any typing.
        pay.chooseMethod(0);
        pay.addPayment();
        const std::optional<pos::Notice> refused = pay.applyVoucher(js("{'type':'fixed','value':10}"));
        QVERIFY(refused && refused->error);
        // The refusal leaves the total as it was. At 85.00 the card would have paid 10.00 too
        // much, with no cash to give back.
        QCOMPARE(pay.finalTotal(), cents(9500));
        // Paid in cash instead, the discount may come: the cash is handed back as change.
        pos::Payments cash(cents(9500));
        cash.setMethods(methods(kCashAndCard));
        type(cash, "9500");
        cash.addPayment();
        QVERIFY(!cash.applyVoucher(js("{'type':'fixed','value':10}")));
        QCOMPARE(cash.remaining(), Money());
        QCOMPARE(cash.change(), cents(1000));
        QVERIFY(cash.canComplete());
    }

    void snapshotRestoresPaymentsAndDiscounts()
    {
        pos::Payments pay(cents(9500));
        pay.setMethods(methods(kCashAndCard));
        pay.applyVoucher(js("{'code':'SAVE10','type':'fixed','value':10}"));
        type(pay, "2000");
        pay.addPayment();
        type(pay, "3000");
        pay.addPayment();
        // This amount is typed but not added. It must come back as typed and not as a third
        // payment, which is why the snapshot keeps it apart as amount_cents.
        type(pay, "1234");
        const Json state = pay.snapshot();
        QCOMPARE(testkit::keysOf(state), (QStringList{"payments", "amount_cents", "total_paid", "selected_payment_method_id",
                                                      "applied_voucher", "loyalty_member", "loyalty_points_redeemed"}));
        QCOMPARE(json::toInt(state["amount_cents"]), 1234);

        pos::Payments resumed(cents(9500));
        // The order counts: restore reads the state and returns the saved method's id, setMethods
        // finds that id in the list, and reapplyRestored then checks the discounts against this
        // sale. An empty list from the last step means they all fitted.
        const std::optional<Id> method = resumed.restore(state);
        resumed.setMethods(methods(kCashAndCard), method);
        QVERIFY(resumed.reapplyRestored().isEmpty());
        QCOMPARE(resumed.method(), std::optional<int>(1));
        QCOMPARE(resumed.totalPaid(), cents(5000));
        // 95.00 less the 10.00 voucher less the 50.00 paid leaves 35.00. Without the voucher it
        // would be 45.00.
        QCOMPARE(resumed.remaining(), cents(3500));  // the voucher came back with the payments
        QCOMPARE(resumed.typed(), cents(1234));
        // A method id given as a number matches the same id sent as text.
        pos::Payments byNumber(cents(100));
        byNumber.setMethods(methods(kCashAndCard), Id::fromJson(Json(1)));
        QCOMPARE(byNumber.method(), std::optional<int>(0));
        // Id 9 is not in the list, so the choice falls back to cash at position 1.
        byNumber.setMethods(methods(kCashAndCard), Id::fromJson(Json(9)));
        QCOMPARE(byNumber.method(), std::optional<int>(1));
    }

    // A resumed checkout whose cart was cut since: the voucher below its minimum and the points
    // above what the order may redeem are not applied, and each is named; the rest stays.
    void restoredDiscountsThatNoLongerFitAreTold()
    {
        const Json state = js("{'payments':[{'method':'CASH','method_name':'Cash','amount':20.0,'tendered':20.0,"
                              "'journal_field_id':'2'}],'amount_cents':0,'total_paid':20.0,"
                              "'applied_voucher':{'code':'BIG','type':'fixed','value':10,'min_amount':90},"
                              "'loyalty_member':{'id':4,'name':'Lee','points':500},'loyalty_points_redeemed':300}");
        // The sale is now 50.00. The voucher asks for at least 90.00, and half of 50.00 allows 250
        // points where 300 were redeemed, so neither fits.
        pos::Payments resumed(cents(5000));
        resumed.restore(state);
        resumed.setMethods(methods(kCashAndCard));
        const QList<pos::Notice> told = resumed.reapplyRestored();
        QCOMPARE(told.size(), 2);
        QCOMPARE(told[0].text, QStringLiteral("The voucher BIG can no longer be applied: The order is below this voucher's "
                                              "minimum of R 90.00"));
        QCOMPARE(told[1].text, QStringLiteral("The 300 redeemed points can no longer be applied: Invalid points amount"));
        QVERIFY(!resumed.voucher());
        // The member is kept although the points are dropped, so a smaller number can still be
        // redeemed without looking the member up again.
        QVERIFY(resumed.member());
        QCOMPARE(resumed.pointsRedeemed(), 0);
        // The 20.00 already paid stays credited, and with no discount left 50.00 - 20.00 remains.
        QCOMPARE(resumed.remaining(), cents(3000));
        QVERIFY(resumed.reapplyRestored().isEmpty());  // told once
    }

    // While the sale's order is unresolved nothing of the payments or discounts changes.
    void frozenPaymentsRefuseEveryChange()
    {
        pos::Payments pay(cents(9500));
        pay.setMethods(methods(kCashAndCard));
        type(pay, "5000");
        pay.addPayment();
        pay.setFrozen(QStringLiteral("unresolved"));
        // Pressed so that addPayment is not refused merely for want of an amount: with nothing
        // typed it returns no notice at all, and the check would fail.
        type(pay, "1000");
        // The calls in the braces all run, left to right, before the first comparison. The checks
        // after the loop therefore see the state once every change has been tried.
        for (const std::optional<pos::Notice> &refused :
             {pay.addPayment(), pay.removePayment(0), pay.applyVoucher(js("{'code':'A','type':'fixed','value':5}")),
              pay.removeVoucher(), pay.setMember(js("{'id':4,'points':500}")), pay.removeMember(), pay.redeemPoints(10),
              pay.addLines({pos::PaymentLine()})})
            QCOMPARE(refused ? refused->text : QString(), QStringLiteral("unresolved"));
        // The payment of 50.00 made before the freeze is still the only one, neither removed nor
        // joined by another.
        QCOMPARE(pay.lines().size(), size_t(1));
        QCOMPARE(pay.remaining(), cents(4500));
        QVERIFY(!pay.voucher() && !pay.member());
    }

    void paymentIcons()
    {
        // The name is matched without regard to case and by a part of it, as with visa_card. One
        // that fits no group, such as voucher, gets the generic icon.
        QCOMPARE(pos::paymentIcon({}, QStringLiteral("CASH")), pos::PaymentIcon::Cash);
        QCOMPARE(pos::paymentIcon({}, QStringLiteral("visa_card")), pos::PaymentIcon::Card);
        QCOMPARE(pos::paymentIcon(QStringLiteral("Bank"), QStringLiteral("eft")), pos::PaymentIcon::Card);
        QCOMPARE(pos::paymentIcon({}, QStringLiteral("ewallet")), pos::PaymentIcon::Mobile);
        QCOMPARE(pos::paymentIcon({}, QStringLiteral("voucher")), pos::PaymentIcon::Generic);
    }
};

// As this class too is declared in a .cpp, its own moc output must be included below, under a name
// that follows the source file's.
TARVEL_TEST(PosPaymentsTest)
#include "tst_pos_payments.moc"
