// The chart-of-accounts set-up requests against the fake host: the three template reads (their
// bodies, what a refusal or a body of the wrong shape leaves), and the bodies and replies of
// applying a template and saving the accounting defaults.
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"

#include "api/accounting/ChartTemplates.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::js;
using testkit::ScriptedReply;
namespace acc = api::accounting;

namespace {
// The three template reads share this path and differ only in the prefix member of the body, so a
// test cannot script them by path alone.
const QString kFetch = QStringLiteral("/accounting/jsonfetch/");
}

// The reads are checked through loadTemplates, which returns three optional lists and an error
// text; an unset list means there is nothing to replace the old one with. The writes are checked
// in two stages: first the bodies built without a host, then the replies and paths with one.
class ChartSetupClientTest : public QObject {
    Q_OBJECT

    testkit::FakeApiHost m_host;

    // Answers each template read by its prefix.
    void answerTemplates(ScriptedReply journals, ScriptedReply taxes, ScriptedReply charts)
    {
        // The replies are captured by value because the handler runs after this method has
        // returned. Anything that is neither journals nor taxes gets the chart reply, including
        // chart_of_accounts and a request whose body is not JSON.
        m_host.handle(kFetch, [=](const testkit::RecordedRequest &r) {
            const QString prefix = json::str(r.json.value_or(Json::object()), "prefix");
            return prefix == u"journals" ? journals : prefix == u"taxes" ? taxes : charts;
        });
    }

private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"));
        // The organisation appears in the bodies of the writes; the template reads below do not
        // carry it.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void templatesAreAskedForInOrderWithTheCountryTwice()
    {
        // The refusal is placed in the middle so that the chart list, which is read last, can show
        // that a 500 does not stop the sequence.
        answerTemplates(ScriptedReply::json(200, js("[{'country_code': 'ZA', 'tree': []}]")),
                        ScriptedReply::json(500, js("{'message': 'down'}")),
                        ScriptedReply::json(200, js("[{'country_code': 'all'}, {'country_code': 'ZA'}]")));
        const acc::TemplateLists lists = testkit::await(acc::loadTemplates(QStringLiteral("ZA")));
        QStringList bodies;
        for (const testkit::RecordedRequest &r : m_host.requests(kFetch))
            bodies << QString::fromUtf8(r.body);
        // Exact text is compared, which fixes both the order of the three reads and the order of
        // the keys in each.
        QCOMPARE(bodies, QStringList({R"({"prefix":"journals","country":"ZA","search_key":"ZA"})",
                                      R"({"prefix":"taxes","country":"ZA","search_key":"ZA"})",
                                      R"({"prefix":"chart_of_accounts","country":"ZA","search_key":"ZA"})"}));
        QCOMPARE(lists.journals->size(), 1u);
        QVERIFY(!lists.taxes);  // refused: the page keeps what it had, without a word
        // Both entries come back although one is for 'all' and the other for ZA: the client does
        // not narrow the list by country itself.
        QCOMPARE(lists.charts->size(), 2u);
        QVERIFY(lists.error.isEmpty());
        // No country: empty text under both keys.
        m_host.reset();
        // The reset clears the recorded requests, so first() below belongs to this call. A null
        // QString must be sent as empty text, not as a JSON null or a left-out key.
        testkit::await(acc::loadTemplates(QString()));
        QCOMPARE(m_host.requests(kFetch).first().body, QByteArray(R"({"prefix":"journals","country":"","search_key":""})"));
    }

    void aBodyOfTheWrongShapeStopsTheReadingThere()
    {
        // The tax reply has status 200 but is an object where a list is expected. Unlike a
        // refusal, this ends the reading. The chart reply is a good one, so its absence from the
        // result can only come from the stop.
        answerTemplates(ScriptedReply::json(200, js("[{'name': 'J', 'country_code': 'all'}]")), ScriptedReply::json(200, js("{'taxes': []}")),
                        ScriptedReply::json(200, js("[{'name': 'C', 'country_code': 'ZA'}]")));
        const acc::TemplateLists lists = testkit::await(acc::loadTemplates(QStringLiteral("ZA")));
        QVERIFY(lists.journals);
        QVERIFY(!lists.taxes);
        QVERIFY(!lists.charts);  // after the bad one: not replaced
        QCOMPARE(lists.error, QStringLiteral("Unexpected reply from the server"));
    }

    // A template the set-up could only list as a blank entry, or one holding a row that shows
    // nothing (applied, it would send rows nobody saw), is no template: the list is not taken,
    // naming how many, and the reading stops there.
    void templatesShowingNothingAreNamed_data()
    {
        // The tax list is the one under test, and an expected error that is empty means the list
        // is taken.
        QTest::addColumn<Json>("taxes");
        QTest::addColumn<QString>("error");
        // The number counts entries of the list, not rows inside them: a template with one
        // unreadable row among several counts as one.
        const QString one = QStringLiteral("1 of the list's entries could not be read");
        // The second row holds nothing but an amount of 0, which still counts as something to
        // show.
        QTest::newRow("a country by its code") << js("[{'country_code':'ZA','tree':[{'name':'VAT'},{'amount':0}]}]") << QString();
        QTest::newRow("a country by its name") << js("[{'country_name':'Kenya'}]") << QString();
        QTest::newRow("rows under a record") << js("[{'country_code':'ZA','tree':{'taxes':[{'name':'VAT'}]}}]") << QString();
        // The first entry is fine and the second has a name but no country, so one is counted. A
        // single such entry is enough for the whole list to be turned down.
        QTest::newRow("a name alone") << js("[{'country_code':'ZA'},{'name':'VAT templates','tree':[]}]") << one;
        // The country must be given directly as a code or a name; a code nested inside a country
        // record does not count.
        QTest::newRow("nested members alone") << js("[{'country':{'code':'ZA'},'tree':[{'name':'VAT'}]}]") << one;
        QTest::newRow("an empty record") << js("[{},{}]") << QStringLiteral("2 of the list's entries could not be read");
        // An id and a nested account do not make a row visible, although the row is not empty.
        QTest::newRow("a row that shows nothing") << js("[{'country_code':'ZA','tree':[{'name':'VAT'},{'id':2,'coa':{'code':'2200'}}]}]") << one;
        QTest::newRow("a row that is no record") << js("[{'country_code':'ZA','tree':[{'name':'VAT'},7]}]") << one;
        QTest::newRow("a row under a record that shows nothing") << js("[{'country_code':'ZA','tree':{'taxes':[{}]}}]") << one;
    }
    void templatesShowingNothingAreNamed()
    {
        QFETCH(Json, taxes);
        QFETCH(QString, error);
        // Journals and charts are good in all data rows, so whatever differs between rows is
        // caused by the tax list.
        answerTemplates(ScriptedReply::json(200, js("[{'country_code':'ZA','tree':[{'code':'INV'}]}]")), ScriptedReply::json(200, taxes),
                        ScriptedReply::json(200, js("[{'country_code':'ZA','tree':[{'code':'1000','name':'Bank'}]}]")));
        const acc::TemplateLists lists = testkit::await(acc::loadTemplates(QStringLiteral("ZA")));
        QCOMPARE(lists.error, error);
        QVERIFY(lists.journals);
        // Journals were read before the bad list and stay. Taxes are unset because they were
        // turned down, and charts because they were not reached, so both follow the error.
        QCOMPARE(bool(lists.taxes), error.isEmpty());
        QCOMPARE(bool(lists.charts), error.isEmpty());
    }

    void submissionBodiesCarryTheRecordsWhole()
    {
        // The first value is the organisation, which appears in the bodies as org_id; the second
        // appears in none of them.
        const api::Session session{"9", "4"};
        const Json chart = js("{'country_name': 'South Africa', 'country_code': 'ZA', 'tree': [{'code': '1000'}]}");
        // Journals are given and the last argument is not, and the body then has no key for it at
        // all, rather than a null.
        QCOMPARE(json::dump(acc::chartSubmissionBody(session, chart, js("{'id': 1}"), std::nullopt)),
                 QByteArray(R"({"org_id":"9","coa":{"country_name":"South Africa","country_code":"ZA","tree":[{"code":"1000"}]},"journals":{"id":1}})"));
        // A template that is not a chart still travels under the key coa; the tax template sent
        // further down does the same.
        QCOMPARE(json::dump(acc::templateSubmissionBody(session, js("{'id': 3}"))), QByteArray(R"({"org_id":"9","coa":{"id":3}})"));
        // The six defaults in their order, whatever order the form holds them in.
        const Json form = js("{'financial_year_end': '05/03/2027', 'currency': 'EUR', 'product_sales': '10', 'sales_tax': '1',"
                             " 'purchases_tax': '2', 'product_cost_of_goods': '20'}");
        QCOMPARE(json::dump(acc::organisationInfoBody(session, form)),
                 QByteArray(R"({"org_id":"9","info":{"currency":"EUR","sales_tax":"1","purchases_tax":"2",)"
                            R"("product_cost_of_goods":"20","product_sales":"10","financial_year_end":"05/03/2027"}})"));
    }

    void repliesAreReadForStatusAndMessage_data()
    {
        // In the rows that expect a failure, status and message are placeholders: the call throws,
        // and only the failure text is compared.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("failure");
        QTest::newRow("applied") << ScriptedReply::json(200, js("{'message': 'Applied'}")) << 200 << "Applied" << "";
        QTest::newRow("applied without a message") << ScriptedReply::json(200, js("{}")) << 200 << "" << "";
        // A refusal with a readable body is returned as a reply with its status and message, not
        // thrown, so the caller has to look at the status.
        QTest::newRow("refused") << ScriptedReply::json(400, js("{'message': 'Already set up'}")) << 400 << "Already set up" << "";
        // Answers that say nothing of what the host did: the write is unresolved until looked for.
        QTest::newRow("not json") << ScriptedReply::raw(502, "<html/>") << 0 << "" << "Exception: the write is unresolved: unknown";
        QTest::newRow("a list") << ScriptedReply::json(200, js("[]")) << 0 << "" << "Exception: the write is unresolved: unknown";
    }
    void repliesAreReadForStatusAndMessage()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, failure);
        m_host.reply(QStringLiteral("/accounting/submit-journal/"), reply);
        try {
            const acc::SetupReply r = testkit::sent(acc::templateWrite(acc::TemplateKind::Journals, js("{'id': 1}")));
            // Catches a row that should have thrown but returned. The other way round, an
            // exception in a row that expects none fails in the catch, where its text is compared
            // with an empty one.
            QVERIFY(failure.isEmpty());
            QCOMPARE(r.status, status);
            QCOMPARE(r.message, message);
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), failure);
        }
    }

    void eachApplicationGoesToItsPath()
    {
        // The journal path is left out because the test above already sends its write there.
        for (const char *path : {"/accounting/submit-coa/", "/accounting/submit-taxes/", "/organisation/update/info"})
            m_host.reply(QString::fromLatin1(path), ScriptedReply::json(200, js("{'message': 'ok'}")));
        // Neither journals nor taxes go along with the chart here, so one request to the chart
        // path is all this call should cause.
        testkit::sent(acc::chartWrite(js("{'id': 1}"), std::nullopt, std::nullopt));
        testkit::sent(acc::templateWrite(acc::TemplateKind::Taxes, js("{'id': 2}")));
        testkit::sent(acc::defaultsWrite(js("{'currency': 'ZAR'}")));
        QCOMPARE(m_host.requests(QStringLiteral("/accounting/submit-coa/")).size(), 1);
        QCOMPARE(m_host.requests(QStringLiteral("/accounting/submit-taxes/")).last().body, QByteArray(R"({"org_id":"9","coa":{"id":2}})"));
        QCOMPARE(m_host.requests(QStringLiteral("/organisation/update/info")).size(), 1);
    }
};

TARVEL_TEST(ChartSetupClientTest)
#include "tst_chart_setup_client.moc"
