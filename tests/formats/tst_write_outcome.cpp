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
Content partnerContent()
{
    return Content{{{"/name", "", As::Text}, {"/email", "", As::Email}, {"/phone", "", As::Text}}, {}};
}

// An order: its figures, lines and payments.
Content orderContent()
{
    Content c;
    c.fields = {{"/total", "", As::Amount}, {"/subtotal", "", As::Amount}, {"/payments/0/method", "/payment_method", As::Method}};
    c.lists = {{"/items", "/line_items",
                {{"/product_name", "/description", As::Text}, {"/quantity", "", As::Number}, {"/price", "", As::Amount}}}};
    return c;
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
        QTest::newRow("cut to its column") << "Acme Trading Company" << "Acme Trading" << false << true;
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
        const CreateDecision d = decideCreate(baseline, {a, a}, js("{'name':'Acme Ltd'}"), partnerContent());
        QCOMPARE(int(d.result), int(CreateDecision::Found));
        // Kept and read back, the baseline says the same.
        const Baseline kept = Baseline::fromJson(baseline.toJson());
        QVERIFY(kept.read);
        QCOMPARE(recordsSince(kept, {a, a}).size(), size_t(1));
        QVERIFY(!Baseline::fromJson(Baseline().toJson()).read);
    }

    void setsAreSavedWhenTheRecordHoldsWhatWasSent()
    {
        Content c = partnerContent();
        c.fields.push_back({"/password", "", As::Text, true});
        const Json sent = js("{'name':'Acme  Ltd','email':'Ann@Example.com','password':'s3cret'}");
        // The host lowers the e-mail's case, masks the secret and leaves the phone out.
        QVERIFY(holdsSent(c, sent, js("{'name':'Acme Ltd','email':'ann@example.com','password':'******'}")));
        QVERIFY(!holdsSent(c, sent, js("{'name':'Acme Inc','email':'ann@example.com'}")));
        QVERIFY(!holdsSent(c, sent, js("null")));
        // Listed by its name only, it holds what the host lists.
        QVERIFY(holdsSent(c, sent, js("{'name':'Acme Ltd'}")));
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
