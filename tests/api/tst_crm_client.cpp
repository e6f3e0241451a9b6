// The partner client against the fake host: bodies in the host's order, the user id fallback,
// refusals with their fixed texts, and the records a save or an address creation answers.
#include "testkit/JsonText.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/FailureText.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/crm/PartnerActivity.h"
#include "api/crm/Partners.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;


using testkit::js;
using testkit::qb;

// Runs the partner client's reads and writes against a fake host inside the test process. A test
// scripts the replies for a path, awaits a call, then checks both the value it gets back and the
// request the host recorded. Bodies are compared as text, so a changed key order fails as surely
// as a changed value. The session, the preferences and the host are shared by all the tests, and
// init() sets them up again before each one.
class CrmClientTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row. Tests below remove org_id
    // or userid, so both are written again here and such a removal never reaches the next test.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        // Many tests look at the first recorded request or index into the list, so a request or
        // queued reply left over from an earlier test would shift what they see.
        m_host.reset();
    }

    void listSendsTrimmedSearchAndReadsRows()
    {
        // Four entries: two objects, an array and a null. The second object has a text id and no
        // name but still counts as a row, which gives two rows and two unreadable entries.
        m_host.reply(QStringLiteral("/crm/partners"),
                     ScriptedReply::json(200, js("{'partners':[{'id':1,'partnername':'Acme'},['not','a','record'],{'id':'2'},null]}")));
        const auto loaded = testkit::await(api::crm::listPartners(QStringLiteral("  acme "), QStringLiteral("supplier")));
        QCOMPARE(loaded.rows.size(), size_t(2));
        QCOMPARE(json::str(loaded.rows[0], "partnername"), QStringLiteral("Acme"));
        // Entries that are no record are counted for the page to name, never dropped silently.
        QCOMPARE(loaded.unreadable, 2);
        const auto sent = m_host.requests(QStringLiteral("/crm/partners")).first();
        // The blanks around the search are gone, while the filter goes out as it was passed.
        QCOMPARE(sent.body, qb("{'org_id':'9','search_key':'acme','filter':'supplier','userid':'u1'}"));
        QCOMPARE(sent.header("Authorization"), qb("Bearer tok-7"));
    }

    void userIdFallsBackToTheSessionsUsername()
    {
        // With the preference gone, the name given to freshSignedInSession in init() is the only
        // user identity left to send.
        Preferences::instance().remove(QStringLiteral("userid"));
        m_host.reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners':[]}")));
        testkit::await(api::crm::listPartners(QString(), QStringLiteral("all")));
        QCOMPARE(m_host.requests().first().json->at("userid"), Json("ann@example.com"));
    }

    // The rows fail at different stages: the status is refused, the JSON lacks its 'partners'
    // list, or the body does not parse at all. Each stage has its own text, so a reader can tell
    // them apart.
    void listFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        // A refusal shows the fixed text even when the host explains itself.
        QTest::newRow("refused") << ScriptedReply::json(500, Json{{"message", "db down"}})
                                 << "Exception: Failed to load partners";
        QTest::newRow("no list") << ScriptedReply::json(200, Json::object())
                                 << "Exception: Unexpected reply from the server";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
    }
    void listFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/crm/partners"), reply);
        QCOMPARE(testkit::failureText(api::crm::listPartners(QString(), QStringLiteral("all"))), text);
    }

    void recordAndCompanyReads()
    {
        // One handler serves both reads and tells them apart by the body: only the record read
        // carries search_id. If that key were lost, the record read would get id 8 without a name,
        // and the name check would fail.
        m_host.handle(QStringLiteral("/crm/partners"), [](const testkit::RecordedRequest &r) {
            if (r.json->contains("search_id"))
                return ScriptedReply::json(200, js("{'partners':[{'id':5,'partnername':'Billing'}]}"));
            return ScriptedReply::json(200, js("{'partners':[{'id':8}]}"));
        });
        const auto record = testkit::await(api::crm::fetchPartnerRecord(QStringLiteral("5")));
        QVERIFY(record);
        QCOMPARE(json::str(*record, "partnername"), QStringLiteral("Billing"));
        QCOMPARE(testkit::await(api::crm::fetchCompanies()).size(), size_t(1));
        // The recorded requests stand in the order of the awaits above: the record read first,
        // then the companies.
        const auto sent = m_host.requests();
        QCOMPARE(sent[0].body, qb("{'org_id':'9','search_key':'','search_id':'5','userid':'u1'}"));
        // The company read names its key 'filters', whereas the partner list sends 'filter'. The
        // two must not be merged into one spelling.
        QCOMPARE(sent[1].body, qb("{'org_id':'9','search_key':'','filters':'is_business','userid':'u1'}"));
        // An entry that is no record refuses the list, named by its number: no company is lost
        // without a word.
        m_host.handle(QStringLiteral("/crm/partners"),
                      [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'partners':[{'id':8},3]}")); });
        // This second handler takes over from the first. Of its two entries only the 3 is no
        // record, hence the count of 1. Unlike listPartners, which returns the readable rows with
        // a count, this read fails as a whole.
        QCOMPARE(testkit::failureText(api::crm::fetchCompanies()), QStringLiteral("Exception: 1 of the list's entries could not be read"));
    }

    void paymentTermsBodyAndRefusal()
    {
        // Only the first name is stored, so the body below shows both cases: 'Ann' is sent, and
        // the absent last name goes out as empty text rather than null or a missing key.
        Preferences::instance().setString(QStringLiteral("first_name"), QStringLiteral("Ann"));
        // Replies queue per path: the refusal answers the second read.
        m_host.reply(QStringLiteral("/users/link/"),
                     ScriptedReply::json(200, js("{'paymentterms':[{'code':'30','paylabel':'30 days'}]}")));
        // The body is not JSON either, yet the expected text is the one for a refusal: the status
        // has to be judged before the body is parsed.
        m_host.reply(QStringLiteral("/users/link/"), ScriptedReply::raw(403, "<html/>"));
        QCOMPARE(testkit::await(api::crm::loadPaymentTerms()).size(), size_t(1));
        QCOMPARE(m_host.requests().first().body,
                 qb("{'id':'u1','username':'ann@example.com','last_name':'','email':'ann@example.com',"
                            "'first_name':'Ann','org_id':'9'}"));
        QCOMPARE(testkit::failureText(api::crm::loadPaymentTerms()), QStringLiteral("Exception: Failed to load organization"));
    }

    void saveSendsTheObjectAndReadsTheStoredRecord()
    {
        // The stored record comes back inside a list under 'partner', and the outcome hands out
        // the object itself. Its id is a number here, so the check below goes through json::text.
        m_host.reply(QStringLiteral("/crm/editpatner"),
                     ScriptedReply::json(200, js("{'message':'Saved','partner':[{'id':41}]}")));
        // The second argument becomes 'isnew' in the body; the next test passes false to cover the
        // other value.
        const auto stored = testkit::sent(api::crm::partnerWrite(Json{{"partnername", "A"}}, true));
        QCOMPARE(stored.message, QStringLiteral("Saved"));
        QVERIFY(stored.record);
        QCOMPARE(json::text(stored.record->at("id")), QStringLiteral("41"));
        QCOMPARE(m_host.requests(QStringLiteral("/crm/editpatner")).first().body, qb("{'org_id':'9','isnew':true,'partner':{'partnername':'A'}}"));
    }

    // A missing organisation keeps its key with a null value. The empty reply object shows as well
    // that a save can succeed without a message or a record, so callers must check the record
    // before using it.
    void saveWithoutOrganisationSendsNull()
    {
        Preferences::instance().remove(QStringLiteral("org_id"));
        m_host.reply(QStringLiteral("/crm/editpatner"), ScriptedReply::json(200, Json::object()));
        const auto stored = testkit::sent(api::crm::partnerWrite(Json::object(), false));
        QVERIFY(!stored.record);
        QCOMPARE(m_host.requests(QStringLiteral("/crm/editpatner")).first().body, qb("{'org_id':null,'isnew':false,'partner':{}}"));
    }

    void refusals_data()
    {
        // The number picks the write in refusals(): 0 saves a partner, 1 saves an address, 2
        // deletes a partner. Where the host sends no message, each write falls back to its own
        // fixed text.
        QTest::addColumn<int>("call");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("save with message") << 0 << ScriptedReply::json(400, Json{{"message", "Name taken"}})
                                           << "Exception: Name taken";
        QTest::newRow("save without") << 0 << ScriptedReply::json(400, Json::object())
                                      << "Exception: Failed to save partner";
        QTest::newRow("address without") << 1 << ScriptedReply::json(500, Json::object())
                                         << "Exception: Failed to save address";
        // The host's own refusal is told in its words, a deletion's too.
        QTest::newRow("delete") << 2 << ScriptedReply::json(500, Json{{"message", "no"}}) << "Exception: no";
        QTest::newRow("delete without") << 2 << ScriptedReply::json(400, Json::object())
                                        << "Exception: Failed to delete partner";
    }
    void refusals()
    {
        QFETCH(int, call);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        // All three writes post to the same path, so one queued reply serves whichever call the
        // row picks.
        m_host.reply(QStringLiteral("/crm/editpatner"), reply);
        if (call == 0)
            QCOMPARE(testkit::sendWrite(api::crm::partnerWrite(Json::object(), true)), text);
        else if (call == 1)
            QCOMPARE(testkit::sendWrite(api::crm::addressWrite(Json::object(), api::newDraft())), text);
        else
            QCOMPARE(testkit::sendWrite(api::crm::partnerDeleteWrite(Json(7))), text);
    }

    void deleteSendsTheIdAsReceived()
    {
        m_host.reply(QStringLiteral("/crm/editpatner"), ScriptedReply::json(200, js("{'message':'Deleted'}")));
        // The id goes in as a number and must come out as 7, not '7'. The partner id 41 does not
        // appear in the body, and the delete flag stands both at the top level and inside
        // 'partner'.
        testkit::sent(api::crm::addressDeleteWrite(Json(7), QStringLiteral("41")));
        QCOMPARE(m_host.requests(QStringLiteral("/crm/editpatner")).first().body,
                 qb("{'org_id':'9','isnew':false,'delete':true,'partner':{'id':7,'delete':true}}"));
    }

    void documentListsOfAPartner()
    {
        m_host.reply(QStringLiteral("/invoicing/listinvoices/"),
                     ScriptedReply::json(200, js("{'invoices':[{'invoicenumber':'INV1'}]}")));
        QCOMPARE(testkit::await(crm::fetchPartnerInvoices(QStringLiteral("12"))).size(), size_t(1));
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9','partner':'12','userid':'u1'}"));
        // Three replies are queued for the three quotation reads below and are used in this order:
        // an empty list, a refusal, then an object without the list.
        m_host.reply(QStringLiteral("/users/listquote/"), ScriptedReply::json(200, js("{'quotes':[]}")));
        m_host.reply(QStringLiteral("/users/listquote/"), ScriptedReply::json(500, Json::object()));
        m_host.reply(QStringLiteral("/users/listquote/"), ScriptedReply::json(200, Json::object()));
        QCOMPARE(testkit::await(crm::fetchPartnerQuotations(std::nullopt)).size(), size_t(0));
        // No partner is sent as null, whereas the invoice read above sends its id as text.
        QCOMPARE(m_host.requests().last().body, qb("{'org_id':'9','partner':null,'userid':'u1'}"));
        // The failure is wrapped once more on its way out, so the prefix appears twice; the
        // comparison covers the whole text.
        QCOMPARE(testkit::failureText(crm::fetchPartnerQuotations(std::nullopt)),
                 QStringLiteral("Exception: Error: Exception: Failed to load quotations"));
        // A reply without the list is no partner without quotations.
        QCOMPARE(testkit::failureText(crm::fetchPartnerQuotations(std::nullopt)),
                 QStringLiteral("Exception: Error: Exception: Unexpected reply from the server"));
    }

    void schedulesBodyOrderAndRefusal()
    {
        // The host answers the later event first. Finding 'A' of 1 May at the front afterwards
        // shows that the client sorts by start time.
        m_host.reply(QStringLiteral("/crm/calendar/"),
                     ScriptedReply::json(200, js("{'events':[{'title':'B','start_datetime':'2024-05-02T09:00:00'},"
                                                          "{'title':'A','start_datetime':'2024-05-01T09:00:00'}]}")));
        m_host.reply(QStringLiteral("/crm/calendar/"), ScriptedReply::json(503, Json::object()));
        m_host.reply(QStringLiteral("/crm/calendar/"), ScriptedReply::json(200, Json()));
        const auto events = testkit::await(crm::loadSchedules(std::nullopt));
        QCOMPARE(json::str(events.at(0), "title"), QStringLiteral("A"));
        // Without a partner this call sends a single blank as partner_id, neither null as the
        // quotations do nor empty text.
        QCOMPARE(m_host.requests().first().body,
                 qb("{'action':'get_calendar_details','org_id':'9','myuser':'u1','partner_id':' ',"
                            "'types':['Meeting','Task','Reminder'],'include_partners':true}"));
        QCOMPARE(testkit::failureText(crm::loadSchedules(QStringLiteral("3"))), QStringLiteral("Exception: 503"));
        // The third reply has status 200 but a null body. It is refused too, and the text is again
        // just the status, so 'Exception: 200' is the expected result here.
        QCOMPARE(testkit::failureText(crm::loadSchedules(QStringLiteral("3"))), QStringLiteral("Exception: 200"));
    }

private:
    // One host lives as long as the test object. init() calls start() on it before every test, so
    // start() has to succeed on a host that is already running.
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(CrmClientTest)

#include "tst_crm_client.moc"
