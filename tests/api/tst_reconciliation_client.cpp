// The reconciliation and journal requests against the fake host: the transaction detail, the
// invoice and partner searches (their bodies, and what they offer), the validation's refusal,
// and the journal entries with and without a date range.
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"

#include "api/accounting/Reconciliation.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::js;
using testkit::ScriptedReply;
namespace acc = api::accounting;

// Scripts one reply at a time, runs an accounting request against the fake host and checks both
// its outcome and the exact body sent. The outcomes differ by request: the transaction detail and
// the journal entries report a failure, the two searches turn one into an empty list, and the
// validation is a write whose result is read as text. Since answer() clears the host first, a body
// must be checked before the next answer() is scripted.
class ReconciliationClientTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost m_host;
    // Needs at least one request on the path since the last reset, as last() may not be called on
    // an empty list.
    QByteArray lastBody(const char *path) { return m_host.requests(QString::fromLatin1(path)).last().body; }
    // The host's next answer on the path (a queued reply would repeat until consumed).
    void answer(const QString &path, const ScriptedReply &reply)
    {
        // Resetting first means the new reply is the sole one queued, and the requests recorded so
        // far are gone too.
        m_host.reset();
        m_host.reply(path, reply);
    }

private slots:
    // Sets the organisation '9' and the user '4' that the expected bodies below carry as text.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void theDetailOfATransaction()
    {
        answer(QStringLiteral("/accounting/banking/"),
                     ScriptedReply::json(200, js("{'data': {'transaction': {'id': 102, 'amount': '50.0'}, 'partners': []}}")));
        const std::optional<Json> detail = testkit::await(acc::loadTransactionDetail(Json(102)));
        // The transaction id goes out in the form it was given, here the bare number 102.
        QCOMPARE(lastBody("/accounting/banking/"),
                 QByteArray(R"({"org_id":"9","userid":"4","action":"detailed_transaction","transaction_id":102})"));
        // The amount is still the host's text '50.0', with no conversion on loading.
        QCOMPARE(json::str(json::at(*detail, "transaction"), "amount"), QStringLiteral("50.0"));
        answer(QStringLiteral("/accounting/banking/"), ScriptedReply::json(200, js("{'message': 'ok', 'data': null}")));
        // An explicit null under 'data' is an answer: there is no such transaction, so the
        // optional is empty and nothing fails.
        QVERIFY(!testkit::await(acc::loadTransactionDetail(Json("102"))));
        // A reply without "data" is not "no such transaction": it could not be read.
        answer(QStringLiteral("/accounting/banking/"), ScriptedReply::json(200, js("{'message': 'ok'}")));
        QCOMPARE(testkit::failureText(acc::loadTransactionDetail(Json(1))), QStringLiteral("Exception: Unexpected reply from the server"));
        answer(QStringLiteral("/accounting/banking/"), ScriptedReply::json(404, js("{'message': 'Not found'}")));
        // A refusal is a failure with the host's message, even for a 404; it is not folded into
        // the empty optional.
        QCOMPARE(testkit::failureText(acc::loadTransactionDetail(Json(1))), QStringLiteral("Exception: Not found"));
    }

    void invoiceSearchOffersOpenAndPaidOnly()
    {
        answer(QStringLiteral("/invoicing/listinvoices/"),
                     ScriptedReply::json(200, js("{'invoices': [{'id': 1, 'invoicestatus': 'open'}, {'id': 2, 'invoicestatus': 'draft'},"
                                                 " {'id': 3, 'invoicestatus': 'paid'}]}")));
        // Of the three invoices the draft is dropped on the client, since the body below asks for
        // no status. The partner is given as a map and sent as the text of its id, "12".
        const QList<Json> found = testkit::await(acc::searchInvoices(js("{'id': 12}"), QStringLiteral("inv")));
        QCOMPARE(found.size(), 2);
        QCOMPARE(lastBody("/invoicing/listinvoices/"), QByteArray(R"({"org_id":"9","userid":"4","partner":"12","search_key":"inv"})"));
        answer(QStringLiteral("/invoicing/listinvoices/"), ScriptedReply::json(500, js("{}")));
        // A refused search looks just like one without matches, so a caller cannot tell them
        // apart.
        QVERIFY(testkit::await(acc::searchInvoices(std::nullopt, QStringLiteral("x"))).isEmpty());
        // With no partner the key is left out entirely, not sent as empty text.
        QCOMPARE(lastBody("/invoicing/listinvoices/"), QByteArray(R"({"org_id":"9","userid":"4","search_key":"x"})"));
    }

    void partnerSearch()
    {
        answer(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners': [{'id': 1, 'partnername': 'Acme'}]}")));
        QCOMPARE(testkit::await(acc::searchPartners(QStringLiteral("ac"))).size(), 1);
        QCOMPARE(lastBody("/crm/partners"), QByteArray(R"({"org_id":"9","userid":"4","search_key":"ac"})"));
        answer(QStringLiteral("/crm/partners"), ScriptedReply::raw(200, "<html/>"));
        // An unreadable reply also ends as an empty list, as in the invoice search.
        QVERIFY(testkit::await(acc::searchPartners(QStringLiteral("ac"))).isEmpty());
    }

    void aRefusedValidationCarriesTheHostsWords()
    {
        // A match with no amount and no lines, just a partner, is enough to build the write; the
        // reply is what matters here.
        accounting::Reconciliation match;
        match.setPartner(js("{'id': 12}"));
        answer(QStringLiteral("/accounting/banking/"), ScriptedReply::json(400, js("{'message': 'Period closed'}")));
        QCOMPARE(testkit::sendWrite(acc::validationWrite(match, Json(102), QStringLiteral("Not reconciled"))),
                 QStringLiteral("Exception: Period closed"));
        // Other transactions: the same one refused is looked for before it goes again.
        answer(QStringLiteral("/accounting/banking/"), ScriptedReply::json(500, js("{}")));
        // The refusal has no message, so the text passed to validationWrite takes its place.
        QCOMPARE(testkit::sendWrite(acc::validationWrite(match, Json(103), QStringLiteral("Not reconciled"))),
                 QStringLiteral("Exception: Not reconciled"));
        answer(QStringLiteral("/accounting/banking/"), ScriptedReply::json(200, js("{'message': 'ok'}")));
        // sendWrite gives "answered" for a write that went through, and the failure text
        // otherwise.
        QCOMPARE(testkit::sendWrite(acc::validationWrite(match, Json(104), QString())), QStringLiteral("answered"));
    }

    void journalEntries()
    {
        const QString path = QStringLiteral("/accounting/journals/entries");
        answer(path, ScriptedReply::json(200, js("{'entries': [{'id': 1}], 'items': [{'id': 2}, {'id': 3}]}")));
        // The row's 'id' becomes journal_id. Missing dates are sent as empty text, so the body has
        // the same keys with and without a range.
        const acc::JournalLists lists = testkit::await(acc::loadJournalEntries(js("{'id': 12, 'name': 'Bank'}"), QString(), QString()));
        QCOMPARE(lists.entries.size(), 1);
        QCOMPARE(lists.items.size(), 2);
        QCOMPARE(lastBody("/accounting/journals/entries"),
                 QByteArray(R"({"org_id":"9","journal_id":12,"date_from":"","date_to":"","coa_id":"","taxid":"",)"
                            R"("partner_id":"","payment_type":"","filtered":true})"));
        // A 200 without "items" is not what the host answers: the page shows its network error.
        answer(path, ScriptedReply::json(200, js("{'entries': []}")));
        // An account is opened by coa_id instead, which leaves journal_id empty. The request is
        // recorded although its reply fails, so its body can still be checked below.
        QCOMPARE(testkit::failureText(acc::loadJournalEntries(js("{'coa_id': '12'}"), QStringLiteral("2024-03-05"), QStringLiteral("2024-04-09"))),
                 QStringLiteral("Exception: Unexpected reply from the server"));
        QCOMPARE(lastBody("/accounting/journals/entries"),
                 QByteArray(R"({"org_id":"9","journal_id":"","date_from":"2024-03-05","date_to":"2024-04-09","coa_id":"12","taxid":"",)"
                            R"("partner_id":"","payment_type":"","filtered":true})"));
    }
};

TARVEL_TEST(ReconciliationClientTest)
#include "tst_reconciliation_client.moc"
