// What the loyalty and voucher managers show and read: the searches, the points typed into an
// adjustment and what they leave, the settings as listed, the card texts and the voucher form.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/Discounts.h"
#include "core/pos/RewardCards.h"

#include <QTest>

using testkit::js;

namespace {
// Splits a JSON array into the QList the search and adjustment functions take. The array's order
// is kept, so expected results can be compared position by position.
QList<Json> rewardRecords(const char *text)
{
    QList<Json> list;
    for (const Json &record : js(text))
        list << record;
    return list;
}

// Reads one field of each record as text, so a numeric id 1 becomes "1" and a whole search result
// compares with a plain string list, order included.
QStringList rewardTexts(const QList<Json> &list, const char *key)
{
    QStringList out;
    for (const Json &record : list)
        out << json::str(record, key);
    return out;
}

// Each record carries a trap for the search: the second has capitals in its e-mail and its phone,
// the third a number for a name, a null e-mail and no phone at all. A change here shifts the ids
// expected in memberSearch_data.
const char *kMembers = "[{'id': 1, 'name': 'Lerato Mokoena', 'email': 'lerato@example.com', 'phone': '+27 82 555 0141'},"
                      " {'id': 2, 'name': 'Pieter Botha', 'email': 'PIETER@shop.co.za', 'phone': 'ext. B12'},"
                      " {'id': 3, 'name': 42, 'email': null}]";
} // namespace

// The tests call the pos functions directly on small JSON records. Where a slot has a twin ending
// in _data, Qt Test runs it once per row, and QFETCH picks the row's columns by name, so the names
// and types in both must agree.
class PosRewardsTest : public QObject {
    Q_OBJECT
private slots:
    // The found column holds ids as text, in list order, because rewardTexts turns the numeric ids
    // into strings before the comparison.
    void memberSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty: everyone") << "" << QStringList{"1", "2", "3"};
        QTest::newRow("name in capitals") << "LERATO" << QStringList{"1"};
        QTest::newRow("e-mail in lower case") << "pieter@" << QStringList{"2"};
        // The typed blank is part of the match: "555 01" is found inside "+27 82 555 0141" as it
        // stands.
        QTest::newRow("phone as typed") << "555 01" << QStringList{"1"};
        // Name and e-mail ignore letter case but the phone does not, so "b12" misses "ext. B12"
        // while the next row's "B12" finds it.
        QTest::newRow("phone case counts") << "b12" << QStringList{};
        QTest::newRow("phone exact case") << "B12" << QStringList{"2"};
        // The name 42 is stored as a number and must be read as text to be found. The same record
        // has a null e-mail and no phone, which the search has to pass over.
        QTest::newRow("a number as name") << "42" << QStringList{"3"};
        QTest::newRow("nobody") << "zz" << QStringList{};
    }
    void memberSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QCOMPARE(rewardTexts(pos::filterMembers(rewardRecords(kMembers), text), "id"), found);
    }

    // A voucher is found by its code or its description, in any letter case. "save" returns both
    // records: SAVE10 through its code and R50OFF through the description "SAVE on winter".
    void voucherSearch()
    {
        const QList<Json> vouchers = rewardRecords("[{'code': 'SAVE10', 'description': 'Ten percent off'},"
                                             " {'code': 'R50OFF', 'description': 'SAVE on winter'}]");
        QCOMPARE(rewardTexts(pos::filterVouchers(vouchers, "save"), "code"), QStringList({"SAVE10", "R50OFF"}));
        QCOMPARE(rewardTexts(pos::filterVouchers(vouchers, "r50"), "code"), QStringList({"R50OFF"}));
        QCOMPARE(rewardTexts(pos::filterVouchers(vouchers, "PERCENT"), "code"), QStringList({"SAVE10"}));
        // An empty search text filters nothing out, as with the members.
        QCOMPARE(pos::filterVouchers(vouchers, "").size(), 2);
    }

    void pointsEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("points");  // 0: refused, the dialog stays open
        QTest::newRow("whole") << "25" << qint64(25);
        // The fraction is cut, not rounded, so 2.9 gives 2 points and not 3.
        QTest::newRow("2.9 cuts to 2") << "2.9" << qint64(2);
        // A comma is taken as the decimal sign: "7,5" is seven and a half, cut to 7, and not 75.
        QTest::newRow("decimal comma") << "7,5" << qint64(7);
        QTest::newRow("blanks around") << " 40 " << qint64(40);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("abc") << "abc" << qint64(0);
        // Cutting comes before the check for at least one point: 0.9 becomes 0 and is refused like
        // a typed zero.
        QTest::newRow("below one point") << "0.9" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        // A minus sign does not turn an entry into a deduction. The direction is a separate
        // argument, the last one of pointsAfter and applyPoints.
        QTest::newRow("negative") << "-2.9" << qint64(0);
    }
    void pointsEntry()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, points);
        // An empty result is read as 0 here, the figure the rows use for a refusal.
        QCOMPARE(pos::readPointsEntry(typed).value_or(0), points);
    }

    void pointsAfterAnAdjustment()
    {
        // The last argument is true to add and false to take away. Taking 30 from 20 would leave
        // -10, and the balance stops at 0 instead.
        QCOMPARE(pos::pointsAfter(20, 30, false), 0);
        QCOMPARE(pos::pointsAfter(20, 5, false), 15);
        QCOMPARE(pos::pointsAfter(20, 2, true), 22);
        // Found by id in whatever form it came, the others untouched.
        QList<Json> list = rewardRecords("[{'id': '7', 'points': 20}, {'id': 8, 'points': '100'}]");
        // The record holds the id as the text '7' and is asked for with the number 7; the next
        // line does the reverse with 8 and "8".
        QVERIFY(pos::applyPoints(list, Json(7), 30, false));
        QVERIFY(pos::applyPoints(list, Json("8"), 5, true));
        // An id that is not in the list gives false, which lets a caller tell a missing member
        // from an adjustment that ended at 0.
        QVERIFY(!pos::applyPoints(list, Json(9), 5, true));
        QCOMPARE(list[0]["points"], Json(0));
        // The balance was the text '100'. It is read as a number, raised by 5 and stored as a
        // number, since Json(105) would not equal the text "105".
        QCOMPARE(list[1]["points"], Json(105));
    }

    // Each row is flattened to group|label|value, so one comparison pins the grouping, the order
    // and the formatting together.
    void settingsAsListed()
    {
        QStringList shown;
        for (const pos::SettingsRow &row : pos::loyaltySettingsRows(pos::LoyaltyRules::config()))
            shown << row.group + u'|' + row.label + u'|' + row.value;
        // The units belong to the value text: R before the point value, % after the order share,
        // months after the expiry. Whole figures such as 1.0 and 50.0 keep one decimal.
        QCOMPARE(shown, QStringList({"Points Earning|Points per R1 spent|1.0", "Points Earning|Welcome bonus points|50.0",
                                     "Points Redemption|Point value (R per point)|R0.1",
                                     "Points Redemption|Minimum points to redeem|10.0",
                                     "Points Redemption|Maximum redemption (% of order)|50.0%",
                                     "Other Settings|Points expiry|12 months"}));
    }

    void memberCardTexts()
    {
        // The name starts with a small letter and the amount spent is text, so the card has to
        // capitalise the initial itself and turn '3400.5' into R3400.50.
        const pos::MemberCard card = pos::memberCard(js("{'name': 'lerato Mokoena', 'email': 'l@x.co', 'phone': '082',"
                                                        " 'points': 340, 'total_spent': '3400.5', 'member_since': '2023-06-14'}"));
        QCOMPARE(card.initial, QStringLiteral("L"));
        QCOMPARE(card.points, QStringLiteral("340 points"));
        QCOMPARE(card.totalSpent, QStringLiteral("R3400.50"));
        // The accessible text joins the name as stored, the e-mail, the phone, the points and the
        // amount spent. The initial and the membership date are not in it.
        QCOMPARE(card.accessibleText(), QStringLiteral("lerato Mokoena, l@x.co, 082, 340 points, R3400.50"));
        // Values of other kinds show as text or nothing, never a crash.
        const pos::MemberCard odd = pos::memberCard(js("{'name': null, 'points': 'many', 'total_spent': [1]}"));
        // A null name leaves no letter to show, a word for points counts as 0, and a list for the
        // amount spent becomes R0.00.
        QCOMPARE(odd.initial, QString());
        QCOMPARE(odd.points, QStringLiteral("0 points"));
        QCOMPARE(odd.totalSpent, QStringLiteral("R0.00"));
    }

    // The voucher is kept as JSON text and parsed in the test. The shown list follows the order in
    // which voucherCardTexts collects the card's fields.
    void voucherCardTexts_data()
    {
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<QStringList>("shown");  // discount, usage, minimum, expiry, state
        QTest::newRow("percentage, limited")
            << "{'type': 'percentage', 'value': 10, 'minimum_amount': 50, 'usage_count': 3, 'usage_limit': 100,"
               " 'expiry_date': '2030-12-31', 'pos_status': 'active'}"
            << QStringList{"10% off", "3/100", "Min order: R50", "Expires: 2030-12-31", "ACTIVE"};
        // A value sent as the text '50.00' keeps its two decimals, while the number 5.5 in the
        // next row stays R5.5. A null limit shows as ∞, and a missing minimum or expiry leaves its
        // text empty.
        QTest::newRow("fixed as sent, unlimited")
            << "{'type': 'fixed', 'value': '50.00', 'usage_count': 4, 'usage_limit': null, 'pos_status': 'active'}"
            << QStringList{"R50.00 off", "4/∞", "", "", "ACTIVE"};
        // Without a pos_status the plain status decides, so this voucher is ACTIVE. A missing
        // usage count is shown as 0.
        QTest::newRow("no count yet") << "{'type': 'fixed', 'value': 5.5, 'status': 'active'}"
                                      << QStringList{"R5.5 off", "0/∞", "", "", "ACTIVE"};
        // When both are present pos_status wins: inactive there gives EXPIRED although status
        // still says active.
        QTest::newRow("deactivated") << "{'type': 'fixed', 'value': 5, 'pos_status': 'inactive', 'status': 'active'}"
                                     << QStringList{"R5 off", "0/∞", "", "", "EXPIRED"};
        // The date overrules the stored state: pos_status is active, but 2020-01-01 has passed.
        QTest::newRow("expired") << "{'type': 'fixed', 'value': 5, 'expiry_date': '2020-01-01', 'pos_status': 'active'}"
                                 << QStringList{"R5 off", "0/∞", "", "Expires: 2020-01-01", "EXPIRED"};
        // Reaching the limit is enough, so 5 uses of 5 end the voucher without any date or status
        // saying so.
        QTest::newRow("used up") << "{'type': 'fixed', 'value': 5, 'usage_count': 5, 'usage_limit': 5, 'pos_status': 'active'}"
                                 << QStringList{"R5 off", "5/5", "", "", "EXPIRED"};
        // A type that is not text is shown like a fixed amount, and the limit 'ten' appears as it
        // came, but the voucher does not count as ACTIVE.
        QTest::newRow("values of other kinds") << "{'type': 7, 'value': 5, 'usage_limit': 'ten', 'pos_status': 'active'}"
                                               << QStringList{"R5 off", "0/ten", "", "", "EXPIRED"};
    }
    void voucherCardTexts()
    {
        QFETCH(QString, voucher);
        QFETCH(QStringList, shown);
        // js takes a C string. The temporary byte array behind constData lives until the end of
        // this full expression, which is long enough for the parsing.
        const pos::VoucherCard card = pos::voucherCard(js(voucher.toUtf8().constData()));
        QCOMPARE(QStringList({card.discount, card.usage, card.minimum, card.expiry, card.state()}), shown);
    }

    // The detail lines put the unit by type, 10% for a percentage and R50 for a fixed value.
    // Minimum and expiry lines are dropped when absent, whereas usage and status are listed even
    // with nothing stored.
    void voucherDetails()
    {
        QCOMPARE(pos::voucherDetailLines(js("{'code': 'SAVE10', 'description': 'Ten off', 'type': 'percentage', 'value': 10,"
                                            " 'minimum_amount': 50, 'usage_count': 3, 'usage_limit': 100,"
                                            " 'expiry_date': '2030-12-31', 'pos_status': 'active'}")),
                 QStringList({"Code: SAVE10", "Description: Ten off", "Type: percentage", "Value: 10%", "Minimum Order: R50",
                              "Usage: 3/100", "Expires: 2030-12-31", "status: active"}));
        QCOMPARE(pos::voucherDetailLines(js("{'code': 'R50', 'description': 'd', 'type': 'fixed', 'value': 50}")),
                 QStringList({"Code: R50", "Description: d", "Type: fixed", "Value: R50", "Usage: 0/∞", "status: "}));
        QList<Json> list = rewardRecords("[{'id': 7, 'pos_status': 'active'}]");
        // The id 7 is found through the text "7", and the record in the list itself is changed, so
        // a view of that list can show the new state without loading it again.
        QVERIFY(pos::markVoucherInactive(list, Json("7")));
        QCOMPARE(list[0]["pos_status"], Json("inactive"));
    }

    void voucherFormRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // One message covers an empty code, a blank description and a value that is empty, zero or
        // not a number, so these rows share it.
        const QString missing = pos::voucherFieldsMissing;
        QTest::newRow("no code") << "" << "Winter" << "fixed" << "50" << missing;
        QTest::newRow("blank description") << "WIN" << "  " << "fixed" << "50" << missing;
        QTest::newRow("value 0") << "WIN" << "Winter" << "fixed" << "0" << missing;
        QTest::newRow("value unreadable") << "WIN" << "Winter" << "fixed" << "abc" << missing;
        QTest::newRow("no value") << "WIN" << "Winter" << "fixed" << "" << missing;
        // The limit applies to percentages above 100. voucherFormReading shows the other side:
        // exactly 100 percent passes, and so does a fixed value of 150.5.
        QTest::newRow("over 100 percent") << "WIN" << "Winter" << "percentage" << "100.5" << pos::voucherPercentTooHigh;
    }
    void voucherFormRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // The last three fields are the optional minimum, usage limit and expiry date. Left empty,
        // they cannot be the cause of a refusal.
        pos::VoucherForm form{code, description, type, value, {}, {}, {}};
        const auto read = pos::readVoucherForm(form);
        // The result holds either a message or an entry. The kind is checked first because
        // std::get throws when the other one is held.
        QVERIFY(std::holds_alternative<QString>(read));
        QCOMPARE(std::get<QString>(read), message);
    }

    void voucherFormReading()
    {
        // Optional fields left empty (or holding no number) stay absent, so they go out as null.
        pos::VoucherForm form{"SAVE10", "Ten off", "percentage", "100", "", "soon", std::nullopt};
        // This form has a percentage at its upper bound of 100, an empty minimum and the word
        // "soon" as usage limit. Unlike an unreadable value, an unreadable optional field does not
        // refuse the form.
        auto read = pos::readVoucherForm(form);
        QVERIFY(std::holds_alternative<pos::VoucherEntry>(read));
        pos::VoucherEntry entry = std::get<pos::VoucherEntry>(read);
        QCOMPARE(entry.value, Decimal::whole(100));
        QVERIFY(!entry.minimumAmount && !entry.usageLimit && !entry.expiryDate);

        // Now the optional fields are all filled: the minimum 300 becomes 30000 cents, the limit
        // 25 a whole number and the date the text 2027-03-01.
        form = {"R50OFF", "Fifty off", "fixed", "150.5", "300", "25", QDate(2027, 3, 1)};
        read = pos::readVoucherForm(form);
        QVERIFY(std::holds_alternative<pos::VoucherEntry>(read));
        entry = std::get<pos::VoucherEntry>(read);
        QCOMPARE(entry.value.toText(), QStringLiteral("150.5"));
        QCOMPARE(entry.minimumAmount, std::optional<Money>(Money::fromCents(30000)));
        QCOMPARE(entry.usageLimit, std::optional<qint64>(25));
        QCOMPARE(entry.expiryDate, std::optional<QString>("2027-03-01"));
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this .cpp and not in
// a header.
TARVEL_TEST(PosRewardsTest)
#include "tst_pos_rewards.moc"
