// How the outcome of a write whose answer never came is decided from what the host lists: by the
// whole content sent, texts as the host keeps them, records outside those listed before.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/WriteOutcome.h"

#include <QTest>

using testkit::js;
using namespace outcome;

namespace {
// A partner as a create sends it and as the host lists it.
// Made from the body: every leaf at its own name.
Content partnerContent() { return Content(); }

// An order: its figures, lines and payments, at places of their own.
Content orderContent()
{
    Content c = only({{"/total", "", As::Amount}, {"/subtotal", "", As::Amount}, {"/payments/0/method", "/payment_method", As::Method}});
    c.lists = {{"/items", "/line_items",
                {{"/product_name", "/description", As::Text}, {"/quantity", "", As::Number}, {"/price", "", As::Amount}}, nullptr}};
    return c;
}

Json withKey(Json record, const char *key, const Json &value)
{
    record[key] = value;
    return record;
}

QStringList ids(const std::vector<Json> &records)
{
    QStringList found;
    for (const Json &record : records)
        found << idField(record);
    return found;
}
} // namespace

class WriteOutcomeTest : public QObject {
    Q_OBJECT

private slots:
    void textsCompareAsTheHostKeepsThem_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("same");
        QTest::newRow("as typed") << "Acme Ltd" << "Acme Ltd" << false << true;
        QTest::newRow("inner spaces collapsed") << "Acme   Ltd " << "Acme Ltd" << false << true;
        QTest::newRow("cut to its column is not the same") << "Acme Trading Company" << "Acme Trading" << false << false;
        QTest::newRow("another name") << "Acme Ltd" << "Acme Inc" << false << false;
        QTest::newRow("longer than sent") << "Acme" << "Acme Ltd" << false << false;
        QTest::newRow("nothing listed is no cut") << "Acme" << "" << false << false;
        QTest::newRow("text in another case") << "Acme" << "ACME" << false << false;
        QTest::newRow("e-mail in any case") << " Ann@Example.com" << "ann@example.com" << true << true;
        QTest::newRow("another e-mail") << "ann@example.com" << "anne@example.com" << true << false;
    }
    void textsCompareAsTheHostKeepsThem()
    {
        QFETCH(QString, sent);
        QFETCH(QString, listed);
        QFETCH(bool, email);
        QFETCH(bool, same);
        QCOMPARE(email ? sameEmail(sent, listed) : sameText(sent, listed), same);
    }

    void valuesCompareByWhatTheyAre()
    {
        QVERIFY(sameValue(js("'95.00'"), js("95"), As::Amount));
        QVERIFY(!sameValue(js("95.01"), js("95"), As::Amount));
        QVERIFY(sameValue(js("2"), js("'2.0'"), As::Number));
        QVERIFY(sameValue(js("5"), js("'5'"), As::Id));
        QVERIFY(sameValue(js("'cash'"), js("'Cash'"), As::Method));
        QVERIFY(sameValue(js("'2026-12-16'"), js("'2026-12-16T00:00:00Z'"), As::Date));
        // A time without a zone is the host's UTC.
        QVERIFY(sameValue(js("'2026-12-16T10:00:00Z'"), js("'2026-12-16T10:00:00'"), As::Moment));
        QVERIFY(sameValue(js("'2026-12-16T12:00:00+02:00'"), js("'2026-12-16T10:00:00'"), As::Moment));
        QVERIFY(!sameValue(js("'2026-12-16T10:00:00Z'"), js("'2026-12-16T10:06:00'"), As::Moment));
        // Nothing sent and nothing listed are the same; something and nothing are not.
        QVERIFY(sameValue(js("null"), js("''"), As::Text));
        QVERIFY(!sameValue(js("null"), js("'Bob'"), As::Text));
    }

    // Each kind's other forms are equal; one character off never is.
    void eachKindInTheHostsForms_data()
    {
        QTest::addColumn<Json>("sent");
        QTest::addColumn<Json>("listed");
        QTest::addColumn<int>("as");
        QTest::addColumn<bool>("same");
        QTest::newRow("phone, local and international") << js("'082 555 0101'") << js("'+27 82 555 0101'") << int(As::Phone) << true;
        QTest::newRow("phone, 00 prefix") << js("'0027825550101'") << js("'+27825550101'") << int(As::Phone) << true;
        QTest::newRow("phone, one digit off") << js("'082 555 0101'") << js("'+27 82 555 0102'") << int(As::Phone) << false;
        QTest::newRow("phone, another country") << js("'082 555 0101'") << js("'+44 82 555 0101'") << int(As::Phone) << false;
        QTest::newRow("web, scheme and slash") << js("'acme.test/shop'") << js("'https://ACME.test/shop/'") << int(As::Web) << true;
        QTest::newRow("web, path in its case") << js("'acme.test/Shop'") << js("'http://acme.test/shop'") << int(As::Web) << false;
        QTest::newRow("amount, 50 and 50.00") << js("50") << js("'50.00'") << int(As::Amount) << true;
        QTest::newRow("amount, a cent off") << js("50") << js("'50.01'") << int(As::Amount) << false;
        QTest::newRow("id, number and text") << js("5") << js("'5'") << int(As::Id) << true;
        QTest::newRow("id, 1 is not 12") << js("1") << js("12") << int(As::Id) << false;
        QTest::newRow("moment, UTC and an offset") << js("'2026-05-01T03:30:00+02:00'") << js("'2026-05-01T01:30:00Z'") << int(As::Moment) << true;
        QTest::newRow("moment, host's UTC without zone") << js("'2026-05-01T01:30:00Z'") << js("'2026-05-01T01:30:00'") << int(As::Moment) << true;
        QTest::newRow("moment, a minute off") << js("'2026-05-01T01:30:00Z'") << js("'2026-05-01T01:31:00Z'") << int(As::Moment) << false;
        QTest::newRow("day, as midnight UTC") << js("'2026-05-01'") << js("'2026-05-01T00:00:00Z'") << int(As::Date) << true;
        QTest::newRow("day, the next") << js("'2026-05-01'") << js("'2026-05-02'") << int(As::Date) << false;
        QTest::newRow("e-mail in capitals") << js("'ann@acme.test'") << js("'ANN@ACME.TEST'") << int(As::Email) << true;
        QTest::newRow("e-mail extended") << js("'a@acme.test'") << js("'a@acme.test.uk'") << int(As::Email) << false;
        QTest::newRow("auto: a figure sent as text") << js("'50.00'") << js("50") << int(As::Auto) << true;
        QTest::newRow("auto: a code is its text") << js("'0042'") << js("42") << int(As::Auto) << false;
        QTest::newRow("auto: a number by value") << js("2") << js("'2.0'") << int(As::Auto) << true;
    }
    void eachKindInTheHostsForms()
    {
        QFETCH(Json, sent);
        QFETCH(Json, listed);
        QFETCH(int, as);
        QFETCH(bool, same);
        setCallingCode(QStringLiteral("27"));
        QCOMPARE(sameValue(sent, listed, As(as)), same);
    }

    // A moment sent is the instant the user typed (local time) or its zone names: listed without a
    // zone it is the echo of what was sent or the host's UTC; a colleague's of the same day at
    // another time is never it. A day sent is found in any form the host names that day in,
    // local midnight kept in UTC without a zone too. Each row in New York, Johannesburg and Tokyo.
    void momentsAndDaysInTheHostsReadings_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<int>("as");
        QTest::addColumn<int>("match");  // 0 equal, 1 offered, 2 differs
        const int M = int(As::Moment), D = int(As::Date);
        const QByteArray ny("America/New_York"), jhb("Africa/Johannesburg"), tokyo("Asia/Tokyo");
        QTest::newRow("ny: as typed") << ny << "2024-03-05 21:00" << "2024-03-05 21:00" << M << 0;
        QTest::newRow("ny: echoed with seconds") << ny << "2024-03-05 21:00" << "2024-03-05T21:00:00" << M << 0;
        QTest::newRow("ny: the host's UTC, no zone") << ny << "2024-03-05 21:00" << "2024-03-06T02:00:00" << M << 0;
        QTest::newRow("ny: the host's UTC, Z") << ny << "2024-03-05 21:00" << "2024-03-06T02:00:00.000Z" << M << 0;
        QTest::newRow("ny: with its offset") << ny << "2024-03-05 21:00" << "2024-03-05T21:00:00-05:00" << M << 0;
        QTest::newRow("ny: three minutes on") << ny << "2024-03-05 21:00" << "2024-03-05 21:03" << M << 2;
        QTest::newRow("ny: an hour on, in UTC") << ny << "2024-03-05 21:00" << "2024-03-06T03:00:00Z" << M << 2;
        QTest::newRow("ny: the morning of the day") << ny << "2024-03-05 21:00" << "2024-03-05 09:15" << M << 2;
        QTest::newRow("ny: the afternoon with an offset") << ny << "2024-03-05 21:00" << "2024-03-05T14:15:00-05:00" << M << 2;
        QTest::newRow("ny: the figures typed, read as UTC") << ny << "2024-03-05 21:00" << "2024-03-05T21:00:00Z" << M << 2;
        QTest::newRow("ny: the day alone is offered") << ny << "2024-03-05 21:00" << "2024-03-05" << M << 1;
        QTest::newRow("ny: the day's midnight is offered") << ny << "2024-03-05 21:00" << "2024-03-05T00:00:00" << M << 1;
        QTest::newRow("ny: the next day alone differs") << ny << "2024-03-05 21:00" << "2024-03-06" << M << 2;
        QTest::newRow("ny: an unreadable time is offered") << ny << "2024-03-05 21:00" << "5 March, 9pm" << M << 1;
        QTest::newRow("jhb: a day as UTC midnight, no zone") << jhb << "2027-01-17" << "2027-01-16 22:00:00" << D << 0;
        QTest::newRow("jhb: a day as UTC midnight, Z") << jhb << "2027-01-17" << "2027-01-16T22:00:00Z" << D << 0;
        QTest::newRow("jhb: a day as its midnight") << jhb << "2027-01-17" << "2027-01-17T00:00:00" << D << 0;
        QTest::newRow("jhb: a day as midnight Z") << jhb << "2027-01-17" << "2027-01-17T00:00:00Z" << D << 0;
        QTest::newRow("jhb: a day as the program writes it") << jhb << "17/01/2027" << "2027-01-17" << D << 0;
        QTest::newRow("jhb: the day before") << jhb << "2027-01-17" << "2027-01-16" << D << 2;
        QTest::newRow("jhb: the day before, late in UTC") << jhb << "2027-01-17" << "2027-01-15T22:00:00Z" << D << 2;
        QTest::newRow("tokyo: a day as UTC midnight, no zone") << tokyo << "2027-01-17" << "2027-01-16T15:00:00" << D << 0;
        QTest::newRow("tokyo: the day after, in UTC") << tokyo << "2027-01-17" << "2027-01-17T15:00:00Z" << D << 2;
        QTest::newRow("ny: a day as UTC of local midnight") << ny << "2027-01-17" << "2027-01-17T05:00:00" << D << 0;
        QTest::newRow("ny: a day sent with a time is a moment") << ny << "2027-01-17T10:30:00" << "2027-01-17T11:30:00" << D << 2;
    }
    void momentsAndDaysInTheHostsReadings()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, sent);
        QFETCH(QString, listed);
        QFETCH(int, as);
        QFETCH(int, match);
        const QByteArray was = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const Json s(sent.toStdString()), l(listed.toStdString());
        const int got = sameValue(s, l, As(as)) ? 0 : unsettledValue(s, l, As(as)) ? 1 : 2;
        qputenv("TZ", was);
        tzset();
        QCOMPARE(got, match);
    }

    // The host's empty forms equal what was sent empty, zero or false; something against nothing
    // is offered, never equal.
    void emptyFormsOfEachKind_data()
    {
        QTest::addColumn<Json>("sent");
        QTest::addColumn<Json>("listed");
        QTest::addColumn<int>("as");
        QTest::addColumn<int>("match");
        QTest::newRow("an amount 0, listed null") << js("0.0") << js("null") << int(As::Amount) << 0;
        QTest::newRow("an amount 0, listed ''") << js("0") << js("''") << int(As::Amount) << 0;
        QTest::newRow("an amount 0, listed '0.00'") << js("0") << js("'0.00'") << int(As::Amount) << 0;
        QTest::newRow("an amount, listed null") << js("95") << js("null") << int(As::Amount) << 1;
        QTest::newRow("an amount 0, listed 5") << js("0") << js("5") << int(As::Amount) << 2;
        QTest::newRow("an amount, listed 0") << js("95") << js("0") << int(As::Amount) << 2;
        QTest::newRow("a flag false, listed true") << js("false") << js("true") << int(As::Flag) << 2;
        QTest::newRow("points 0, listed null") << js("0") << js("null") << int(As::Auto) << 0;
        QTest::newRow("a flag false, listed null") << js("false") << js("null") << int(As::Flag) << 0;
        QTest::newRow("a flag false, listed 'false'") << js("false") << js("'false'") << int(As::Auto) << 0;
        QTest::newRow("a flag true, listed null") << js("true") << js("null") << int(As::Flag) << 1;
        QTest::newRow("a text null, listed ''") << js("null") << js("''") << int(As::Text) << 0;
        QTest::newRow("a text null, listed filled") << js("null") << js("'Walk-in Customer'") << int(As::Text) << 2;
        QTest::newRow("an id 0 is no empty id") << js("0") << js("null") << int(As::Id) << 1;
        QTest::newRow("an amount listed in words") << js("95") << js("'ninety-five'") << int(As::Amount) << 1;
    }
    void emptyFormsOfEachKind()
    {
        QFETCH(Json, sent);
        QFETCH(Json, listed);
        QFETCH(int, as);
        QFETCH(int, match);
        QCOMPARE(sameValue(sent, listed, As(as)) ? 0 : unsettledValue(sent, listed, As(as)) ? 1 : 2, match);
    }

    // A sale as the host lists it in its own forms: found when only forms the declaration settles
    // differ, offered when one it cannot settle does, never taken when a value differs.
    void aRecordInTheHostsFormsIsFoundOrOffered()
    {
        Content c;
        c.hostsToFill({"cashier"}, "the host names the user").hostsToFill({"customer"}, "the host's walk-in customer");
        c.byIdOrName({"customer", "member"}).leave({"/member/points"}, "the balance after the sale");
        c.kind({"tip", "discount"}, As::Amount);
        const Json sent = js("{'cashier':null,'customer':{'id':1,'name':'Ann Smith'},'member':{'id':7,'name':'Bo','points':40},"
                             "'tip':0.0,'discount':0,'redeemed':0,'card':true,'total':95}");
        QVERIFY(unaccounted(c, sent).isEmpty());
        const Json hosts = js("{'id':5,'cashier':'Thandi','customer':'Ann Smith','member':{'id':'7','name':'Bo','points':55},"
                              "'tip':null,'discount':'0.00','redeemed':null,'total':'95.00'}");
        QVERIFY(compare(c, sent, hosts).equal);
        QVERIFY(compare(c, sent, withKey(hosts, "customer", js("1"))).equal);
        QVERIFY(!compare(c, sent, withKey(hosts, "customer", js("'Ann Smyth'"))).equal);
        QVERIFY(!compare(c, sent, withKey(hosts, "customer", js("2"))).equal);
        const Json walkIn = withKey(js("{'cashier':null,'customer':null,'total':95}"), "id", js("6"));
        QVERIFY(compare(c, js("{'cashier':null,'customer':null,'total':95}"), withKey(walkIn, "customer", js("'Walk-in Customer'"))).equal);
        // A flag sent true listed empty: a form nothing settles, offered with the rest.
        const CreateDecision offered = decideCreate(Baseline::of({}), {withKey(hosts, "card", js("null"))}, sent, c);
        QCOMPARE(int(offered.result), int(CreateDecision::Choose));
        const CreateDecision other = decideCreate(Baseline::of({}), {withKey(hosts, "total", js("96"))}, sent, c);
        QCOMPARE(int(other.result), int(CreateDecision::NotFoundYet));
        QCOMPARE(int(decideCreate(Baseline::of({}), {hosts}, sent, c).result), int(CreateDecision::Found));
    }

    // A set's field the host leaves out reads as the record's "when missing" value, before and after.
    void aFieldLeftOutReadsAsItsMissingValue()
    {
        Content c;
        c.leave({"account_id"}, reason::ownId);
        c.whenMissing({"swift", "branch_code"}, Json("")).whenMissing({"show_on_invoices"}, Json(false));
        const Json before = js("{'account_id':3,'swift':'ABCDZAJJ'}");
        const Json sent = js("{'account_id':3,'swift':'','branch_code':'250655','show_on_invoices':false}");
        // The SWIFT cleared and the branch code stored; the switch off as it was.
        QCOMPARE(int(judgeSet(c, sent, before, js("{'account_id':3,'branch_code':'250655'}")).result), int(SetJudgement::Saved));
        // Nothing stored: the SWIFT as before, the branch code missing as before.
        QCOMPARE(int(judgeSet(c, sent, before, before).result), int(SetJudgement::NotSaved));
        // The SWIFT cleared, the branch code lost: neither.
        QCOMPARE(int(judgeSet(c, sent, before, js("{'account_id':3}")).result), int(SetJudgement::Unknown));
        // Without a "when missing" value a field left out is not known.
        Content bare;
        bare.leave({"account_id"}, reason::ownId);
        QCOMPARE(int(judgeSet(bare, js("{'account_id':3,'swift':'X1'}"), before, js("{'account_id':3}")).result), int(SetJudgement::Unknown));
    }

    // The body decides what is compared: every leaf at its own name or a declared other name,
    // unless left out with a reason; a leaf the record does not list is not compared.
    void theBodyIsCompared()
    {
        Content c;
        c.sentRoot = "/partner";
        c.leave({"org_id"}, reason::session).alsoAs("zip_code", {"zipcode"}).leaveUnshown({"imageUrl"}, reason::picture);
        const Json sent = js("{'org_id':'9','partner':{'partnername':'Acme','zip_code':'8001','phone':'021 555 1000','imageUrl':'AAA'}}");
        QVERIFY(compare(c, sent, js("{'id':1,'partnername':'Acme','zipcode':'8001','phone':'+27215551000','org_id':'10'}")).equal);
        QCOMPARE(compare(c, sent, js("{'id':1,'partnername':'Acme','zipcode':'8001','phone':'+27215551000'}")).compared, 3);
        QVERIFY(!compare(c, sent, js("{'id':1,'partnername':'Acme','zipcode':'8002'}")).equal);
        // The start of a text is a likeness, offered, never equal.
        const Comparison cut = compare(c, sent, js("{'id':1,'partnername':'Acme Holdings','zipcode':'8001'}"));
        QVERIFY(!cut.equal);
        QVERIFY(cut.partial);
        QVERIFY(unaccounted(only({{"/partner/partnername", "/partnername", As::Text}}), sent).contains(QStringLiteral("/org_id")));
    }

    // Only what the write sent and the host lists is compared; lines in any order.
    void contentComparedOnWhatBothHold()
    {
        const Json sent = js("{'total':95,'subtotal':95,'payments':[{'method':'cash','amount':95}],"
                             "'items':[{'product_name':'Lamp','quantity':1,'price':60},{'product_name':'Bulb','quantity':7,'price':5}]}");
        const Json same = js("{'id':1,'total':'95.00','payment_method':'Cash',"
                             "'line_items':[{'description':'Bulb','quantity':7,'price':5,'total':35},{'description':'Lamp','quantity':1,'price':60}]}");
        const Comparison c = compare(orderContent(), sent, same);
        QVERIFY(c.equal);
        QCOMPARE(c.compared, 3);  // total, method and lines: the host lists no subtotal here
        QVERIFY(!compare(orderContent(), sent, js("{'total':95,'payment_method':'card','line_items':[]}")).equal);
        QVERIFY(!compare(orderContent(), sent,
                         js("{'total':95,'line_items':[{'description':'Lamp','quantity':1,'price':60},{'description':'Lamp','quantity':1,'price':60}]}"))
                     .equal);
        QCOMPARE(compare(orderContent(), sent, js("{'id':4}")).compared, 0);
    }

    void createsAreFoundByContentOutsideTheBaseline_data()
    {
        QTest::addColumn<Json>("before");
        QTest::addColumn<bool>("baselineRead");
        QTest::addColumn<Json>("now");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<bool>("mustAsk");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("candidates");
        const Json mine = js("{'id':9,'name':'Acme Ltd','email':'ann@example.com'}");
        const Json old = js("{'id':3,'name':'Acme Ltd','email':'ann@example.com'}");
        const Json other = js("{'id':10,'name':'Beta','email':'b@example.com'}");
        const Json twin = js("{'id':11,'name':'Acme Ltd','email':'ANN@example.com'}");
        const Json bare = js("{'id':12}");
        QTest::newRow("one of the content since") << Json::array({old}) << true << Json::array({old, mine, other})
                                                  << QStringList() << false << int(CreateDecision::Found) << QStringList{"9"};
        QTest::newRow("an earlier one of the same content is not it")
            << Json::array({old}) << true << Json::array({old, other}) << QStringList() << false
            << int(CreateDecision::NotFoundYet) << QStringList();
        QTest::newRow("a colleague's of the same content: the user chooses")
            << Json::array({old}) << true << Json::array({old, mine, twin}) << QStringList() << false
            << int(CreateDecision::Choose) << QStringList{"9", "11"};
        QTest::newRow("no baseline: the user chooses, the old one among them")
            << Json::array() << false << Json::array({old, mine}) << QStringList() << false << int(CreateDecision::Choose)
            << QStringList{"3", "9"};
        QTest::newRow("said not to be it") << Json::array({old}) << true << Json::array({old, mine}) << QStringList{"9"}
                                           << false << int(CreateDecision::NotFoundYet) << QStringList();
        QTest::newRow("a look-alike write beside it") << Json::array({old}) << true << Json::array({old, mine})
                                                      << QStringList() << true << int(CreateDecision::Choose) << QStringList{"9"};
        QTest::newRow("a record that lists nothing sent is the user's")
            << Json::array({old}) << true << Json::array({old, bare}) << QStringList() << false << int(CreateDecision::Choose)
            << QStringList{"12"};
        const Json start = js("{'id':13,'name':'Acme','email':'ann@example.com'}");
        QTest::newRow("only the start of the name: offered, never taken")
            << Json::array({old}) << true << Json::array({old, start}) << QStringList() << false << int(CreateDecision::Choose)
            << QStringList{"13"};
        QTest::newRow("ours beside one of the start of its name: the user says")
            << Json::array({old}) << true << Json::array({old, mine, start}) << QStringList() << false << int(CreateDecision::Choose)
            << QStringList{"9", "13"};
        const Json otherMail = js("{'id':14,'name':'Acme Ltd','email':'bob@example.com'}");
        QTest::newRow("one field off is no candidate")
            << Json::array({old}) << true << Json::array({old, otherMail}) << QStringList() << false << int(CreateDecision::NotFoundYet)
            << QStringList();
        const Json longerMail = js("{'id':15,'name':'Acme Ltd','email':'ann@example.com.uk'}");
        QTest::newRow("an e-mail extended: offered, never taken")
            << Json::array({old}) << true << Json::array({old, longerMail}) << QStringList() << false << int(CreateDecision::Choose)
            << QStringList{"15"};
    }
    void createsAreFoundByContentOutsideTheBaseline()
    {
        QFETCH(Json, before);
        QFETCH(bool, baselineRead);
        QFETCH(Json, now);
        QFETCH(QStringList, excluded);
        QFETCH(bool, mustAsk);
        QFETCH(int, result);
        QFETCH(QStringList, candidates);
        const Baseline baseline = baselineRead ? Baseline::of(before.get<std::vector<Json>>()) : Baseline();
        const Json sent = js("{'name':'Acme   Ltd','email':'Ann@Example.com','phone':null}");
        const CreateDecision d = decideCreate(baseline, now.get<std::vector<Json>>(), sent, partnerContent(), excluded, mustAsk);
        QCOMPARE(int(d.result), result);
        QCOMPARE(ids(d.candidates), candidates);
    }

    // Records without ids are told apart by their content, counted.
    void recordsWithoutIdsAreCounted()
    {
        const Json a = js("{'name':'Acme Ltd','email':'ann@example.com'}");
        const Baseline baseline = Baseline::of({a});
        QCOMPARE(recordsSince(baseline, {a}).size(), size_t(0));
        QCOMPARE(recordsSince(baseline, {a, a}).size(), size_t(1));
        // Without an id it cannot be told from another of its content: the user says.
        const CreateDecision d = decideCreate(baseline, {a, a}, js("{'name':'Acme Ltd'}"), partnerContent());
        QCOMPARE(int(d.result), int(CreateDecision::Choose));
        QCOMPARE(d.candidates.size(), size_t(1));
        // Kept and read back, the baseline says the same.
        const Baseline kept = Baseline::fromJson(baseline.toJson());
        QVERIFY(kept.read);
        QCOMPARE(recordsSince(kept, {a, a}).size(), size_t(1));
        QVERIFY(!Baseline::fromJson(Baseline().toJson()).read);
    }

    // A save: saved when what it changed reads as sent, not saved when it reads as before, not
    // known otherwise; unchanged fields never decide.
    void setsAreJudgedAgainstTheRecordAsItWas()
    {
        Content c;
        c.leave({"id"}, reason::ownId).leaveUnshown({"password"}, reason::secret);
        const Json before = js("{'id':1,'name':'Acme','email':'a@acme.test'}");
        const Json sent = js("{'id':1,'name':'Acme Holdings','email':'a@acme.test'}");
        QCOMPARE(int(judgeSet(c, sent, before, js("{'id':1,'name':'Acme  Holdings','email':'A@ACME.TEST'}")).result), int(SetJudgement::Saved));
        QCOMPARE(int(judgeSet(c, sent, before, before).result), int(SetJudgement::NotSaved));
        const SetJudgement third = judgeSet(c, sent, before, js("{'id':1,'name':'Acme Group','email':'a@acme.test'}"));
        QCOMPARE(int(third.result), int(SetJudgement::Unknown));
        QCOMPARE(third.differing.size(), size_t(1));
        QCOMPARE(third.differing.front().field, std::string("/name"));
        // The changed field not listed: not known, whatever the rest holds.
        QCOMPARE(int(judgeSet(c, sent, before, js("{'id':1,'email':'a@acme.test'}")).result), int(SetJudgement::Unknown));
        // A secret no read shows: never saved.
        QCOMPARE(int(judgeSet(c, js("{'id':1,'name':'Acme','password':'s3cret'}"), before, before).result), int(SetJudgement::Unknown));
        // A check that does not hold now: not saved only when the record holds the earlier values
        // by the same check; a third value is not known.
        Content checked = only({});
        checked.checks = {[](const Json &sent, const Json &record) -> std::optional<bool> {
            if (!record.contains("n"))
                return std::nullopt;
            return json::toInt(json::at(sent, "n")) == json::toInt(json::at(record, "n"));
        }};
        QCOMPARE(int(judgeSet(checked, js("{'n':5}"), js("{'n':4}"), js("{'n':4}")).result), int(SetJudgement::NotSaved));
        QCOMPARE(int(judgeSet(checked, js("{'n':5}"), js("{'n':4}"), js("{'n':6}")).result), int(SetJudgement::Unknown));
        QCOMPARE(int(judgeSet(checked, js("{'n':5}"), js("{'n':4}"), js("{'n':5}")).result), int(SetJudgement::Saved));
        // Without the record as it was, every field counts as changed and nothing is "not saved".
        QCOMPARE(int(judgeSet(c, sent, std::nullopt, before).result), int(SetJudgement::Unknown));
        QCOMPARE(int(judgeSet(c, sent, std::nullopt, sent).result), int(SetJudgement::Saved));
    }

    // A baseline of many records is kept compactly, in time linear in the records (sorting aside).
    void baselinesAreKeptCompactly()
    {
        std::vector<Json> records;
        for (int i = 1; i <= 20000; ++i)
            records.push_back(Json{{"id", i}});
        records.push_back(Json{{"id", "A-7"}});
        records.push_back(Json{{"name", "no id"}});
        const Baseline baseline = Baseline::of(records);
        const Json kept = baseline.toJson();
        QCOMPARE(kept["id_runs"].size(), size_t(1));
        QVERIFY(json::dump(kept).size() < 200);
        const Baseline read = Baseline::fromJson(kept);
        QCOMPARE(read.ids.size(), baseline.ids.size());
        QVERIFY(recordsSince(read, records).empty());
        // Kept by an earlier version, with the records' texts.
        Json legacy = Json::object();
        legacy["ids"] = Json::array({"1"});
        legacy["contents"] = Json::object();
        legacy["contents"][json::dump(js("{'name':'no id'}")).toStdString()] = 1;
        const Baseline old = Baseline::fromJson(legacy);
        QCOMPARE(recordsSince(old, {js("{'name':'no id'}")}).size(), size_t(0));
    }

    void lookAlikeWritesAreTold()
    {
        QVERIFY(sameSent(partnerContent(), js("{'name':'Acme Ltd','email':'a@x'}"), js("{'name':'Acme  Ltd','email':'A@X'}")));
        QVERIFY(!sameSent(orderContent(), js("{'total':95,'payments':[{'method':'cash'}]}"),
                          js("{'total':95,'payments':[{'method':'card'}]}")));
    }
};

TARVEL_TEST(WriteOutcomeTest)
#include "tst_write_outcome.moc"
