// The rules of a bank transaction's reconciliation and of the journal browser, without a screen:
// how each kind of invoice signs its line and its tax, counterparts with a tax, the checks before
// sending and the validation body; the browser's no-data and empty-list rules, its search and the
// arguments a row opens its details with.
#include "testkit/JsonText.h"
#include "testkit/PackedRows.h"
#include "testkit/TestRegistry.h"

#include "core/accounting/JournalBrowsing.h"
#include "core/accounting/Reconciliation.h"

#include <QTest>

using testkit::js;
using accounting::Reconciliation;
namespace jr = accounting::journals;

// Drives the reconciliation and the journal browser as plain objects and functions, with no host
// and no event loop. A Reconciliation starts with the amount to allocate, takes invoices,
// counterparts and a partner, and from these gives the remaining amount, a reason to refuse, and
// the body to send. Money is compared in whole cents, so 100 reads as 10000. The later tests cover
// the browser's helpers, which take rows of JSON and hold no state between calls.
class ReconciliationRulesTest : public QObject {
    Q_OBJECT
private slots:
    void invoicesAreSignedByTheirKind_data()
    {
        // The columns are qint64, hence the ll on the numbers below: a QTest row must stream
        // exactly the declared types, and a plain int would not match.
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("column");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("tax");
        QTest::newRow("invoice out") << "{'id': 1, 'invoicetype': 'invoiceout', 'invoicetotal': 100, 'tax_amount': 15}" << "Debit" << 10000ll << 1500ll;
        // A credit out turns the positive total around: 100 becomes -10000 cents in the Credit
        // column, and its tax follows to -1500.
        QTest::newRow("credit out") << "{'id': 2, 'invoicetype': 'creditout', 'invoicetotal': 100, 'tax_amount': 15}" << "Credit" << -10000ll << -1500ll;
        QTest::newRow("invoice in, total negative") << "{'id': 3, 'invoicetype': 'invoicein', 'invoicetotal': -100, 'tax_amount': '-15'}"
                                                   << "Credit" << -10000ll << -1500ll;  // the tax never takes the other side
        // A credit in is turned the other way, so the text '-80.5' ends as 8050 cents of Debit.
        // The tax came in positive and stays so, matching the line.
        QTest::newRow("credit in") << "{'id': 4, 'invoicetype': 'creditin', 'invoicetotal': '-80.5', 'tax_amount': 10.5}" << "Debit" << 8050ll << 1050ll;
        // An unknown type stays in Debit even though its amount is negative, so the column cannot
        // be worked out from the sign alone. The tax of 5 still takes the sign of the total.
        QTest::newRow("other type keeps the sign") << "{'id': 5, 'invoicetype': 'x', 'invoicetotal': -50, 'tax_amount': 5}" << "Debit" << -5000ll << -500ll;
        // A total that cannot be read counts as 0, and so does the missing tax; neither raises an
        // error.
        QTest::newRow("unreadable total") << "{'id': 6, 'invoicetype': 'invoiceout', 'invoicetotal': 'n/a'}" << "Debit" << 0ll << 0ll;
    }
    void invoicesAreSignedByTheirKind()
    {
        QFETCH(QString, invoice);
        QFETCH(QString, column);
        QFETCH(qint64, amount);
        QFETCH(qint64, tax);
        // The UTF-8 bytes are a temporary that lives until the end of this statement, long enough
        // for js() to read the pointer.
        const accounting::InvoiceMatch line = Reconciliation::matchInvoice(js(invoice.toUtf8().constData()));
        QCOMPARE(line.column, column);
        QCOMPARE(line.amount.cents(), amount);
        QCOMPARE(line.tax.cents(), tax);
    }

    void linesCountTowardsTheRemainingAmount()
    {
        Reconciliation match(Money::fromCents(10000));
        const QList<Json> accounts{js("{'id': 10, 'name': 'Bank charges'}")};
        const QList<Json> taxes{js("{'id': 2, 'name': 'VAT', 'amount': 15}")};
        // The signed -20.00 is split up: the size 2000 goes into amount and the direction into the
        // column. The tax keeps its sign, 15% of -2000 giving -300. The account and tax are looked
        // up by id in the two lists, text "10" against number 10.
        match.addCounterpart(QStringLiteral("10"), QStringLiteral("2"), Money::fromCents(-2000), QStringLiteral("fee"), accounts, taxes);
        const accounting::CounterpartMatch &fee = match.counterparts().first();
        QCOMPARE(fee.column, QStringLiteral("Credit"));
        QCOMPARE(fee.amount.cents(), 2000);
        QCOMPARE(fee.tax.cents(), -300);
        QCOMPARE(fee.journalName, QStringLiteral("Bank charges"));
        QCOMPARE(match.remaining().cents(), 12000);  // lowered the allocation by 20

        // An id missing from the accounts does not stop the line from being added; it just gets a
        // placeholder name.
        match.addCounterpart(QStringLiteral("99"), QString(), Money(), QString(), accounts, taxes);
        QCOMPARE(match.counterparts().last().journalName, QStringLiteral("Unknown Journal"));
        QCOMPARE(match.counterparts().last().column, QStringLiteral("Debit"));  // 0 is a debit

        QVERIFY(match.addInvoice(js("{'id': 7, 'invoicetype': 'invoiceout', 'invoicetotal': 100, 'tax_amount': 15}")));
        // The text '7' and the number 7 are the same invoice. The second one is refused and leaves
        // the totals as they were.
        QVERIFY(!match.addInvoice(js("{'id': '7', 'invoicetype': 'invoiceout', 'invoicetotal': 100}")));  // already listed
        // -2000 for the fee, 0 for the second counterpart and 10000 for the invoice make 8000. The
        // invoice's tax of 1500 is not added on top.
        QCOMPARE(match.allocated().cents(), 8000);
        // A new partner drops the invoices and keeps the counterparts.
        match.setPartner(js("{'id': 12, 'partnername': 'Harbour Cafe'}"));
        QVERIFY(match.invoices().isEmpty());
        QCOMPARE(match.counterparts().size(), 2);
        // With the invoice gone, the allocation is back at -2000, so 10000 - (-2000) = 12000
        // remain.
        QCOMPARE(match.remaining().cents(), 12000);
    }

    void checksBeforeSending()
    {
        Reconciliation match(Money::fromCents(10000));
        // Nothing is allocated against 100.00 and no partner is set, so the balance is what gets
        // reported.
        QCOMPARE(match.refusal(), QStringLiteral("banking.transaction_must_be_balanced"));
        // 9999 of 10000 leaves one cent, which is tolerated. Counterparts alone need no partner.
        match.addCounterpart(QStringLiteral("10"), QString(), Money::fromCents(9999), QString(), {}, {});
        QVERIFY(!match.refusal());  // a cent off passes
        Reconciliation invoices(Money::fromCents(10000));
        invoices.addInvoice(js("{'id': 7, 'invoicetype': 'invoiceout', 'invoicetotal': 100}"));
        // The invoice covers the full 100.00, so the balance holds and the missing partner is the
        // reason left.
        QCOMPARE(invoices.refusal(), QStringLiteral("banking.select_partner_for_invoices"));
        Reconciliation nothing;
        // With no amount to allocate the balance is met by doing nothing, so an empty match has a
        // refusal of its own.
        QCOMPARE(nothing.refusal(), QStringLiteral("banking.add_at_least_one_transaction"));
        nothing.setPartner(js("{'id': 12}"));
        // Choosing a partner is enough to lift it, even with no line listed.
        QVERIFY(!nothing.refusal());
    }

    void theValidationBody()
    {
        Reconciliation empty(Money::fromCents(10000));
        empty.setPartner(js("{'id': 12, 'partnername': 'Harbour Cafe'}"));
        // Both lists are present as empty arrays when there are no lines. The body is built with
        // the whole 100.00 still open, so the balance has to be checked through refusal()
        // beforehand.
        QCOMPARE(json::dump(empty.validationBody("9", "4", Json(102))),
                 QByteArray(R"({"org_id":"9","userid":"4","action":"validate_transaction","transaction_id":102,"partner":12,)"
                            R"("transactions":[],"counterparts":[]})"));
        Reconciliation match(Money::fromCents(10000));
        // The partner's id is text here and a number above; the body repeats whichever form it was
        // given, as it does for the transaction id.
        match.setPartner(js("{'id': '12'}"));
        match.addInvoice(js("{'id': 7, 'invoicetype': 'creditout', 'invoicetotal': 100, 'tax_amount': 15}"));
        match.addCounterpart(QStringLiteral("10"), QStringLiteral("2"), Money::fromCents(-2000), QStringLiteral("fee"), {},
                             {js("{'id': 2, 'amount': 15}")});
        // The two kinds of line show a credit differently: the invoice has a signed amount,
        // -100.0, while the counterpart has 20.0 and leaves the direction to its column. Both
        // taxes are signed, the counterpart's being 15% of -20, that is -3.0. Cents go out as
        // decimal numbers.
        QCOMPARE(json::dump(match.validationBody("9", "4", Json("102"))),
                 QByteArray(R"({"org_id":"9","userid":"4","action":"validate_transaction","transaction_id":"102","partner":"12",)"
                            R"("transactions":[{"type":"invoice","id":7,"amount":-100.0,"tax_amount":-15.0,"transaction_column":"Credit"}],)"
                            R"("counterparts":[{"journal_id":"10","tax_id":"2","amount":20.0,"tax_amount":-3.0,"transaction_column":"Credit","memo":"fee"}]})"));
    }

    void browserTabsAndSearch()
    {
        // A row is listed by its name and opens by its id: an entry without either is none.
        for (const char *none : {"{'name': 'No id'}", "{'id': 5}", "3", "[4, 'Sales']"})
            QVERIFY2(!jr::isRow(js(none)), none);
        QVERIFY(jr::isRow(js("{'id': 4, 'name': 'Bank FNB'}")));
        const list::Rows rows{js("{'id': 4, 'name': 'Bank FNB', 'code': 'BNK1'}"), js("{'id': 1, 'name': 'Sales', 'code': 'INV'}")};
        // The same searches run over plain rows and over their packed form, and must find the same
        // positions in both.
        for (const list::Rows &given : {rows, testkit::packed(rows.toVector())}) {
            // The result holds positions in the given rows, not the rows themselves, and case is
            // ignored.
            QCOMPARE(jr::search(given, QStringLiteral("BANK")), std::vector<size_t>{0});
            QCOMPARE(jr::search(given, QStringLiteral("inv")), std::vector<size_t>{1});  // by code too
            // An empty search keeps all rows in their order. The extra parentheses stop the comma
            // in {0, 1} from splitting the macro's arguments.
            QCOMPARE(jr::search(given, QString()), (std::vector<size_t>{0, 1}));
        }
        QCOMPARE(jr::listKey(2), "taxes");
    }

    void detailArgumentsKeepTheirForm()
    {
        // An account's id becomes text under coa_id, the key the journal entries request reads it
        // from.
        QCOMPARE(json::dump(jr::detailsArguments("coa", js("{'id': 12, 'name': 'Sales'}"))), QByteArray(R"({"coa_id":"12","name":"Sales"})"));
        // A journal keeps its id as the number 12, under plain 'id'.
        QCOMPARE(json::dump(jr::detailsArguments("journals", js("{'id': 12, 'name': 'Bank'}"))), QByteArray(R"({"id":12,"name":"Bank"})"));
        QCOMPARE(json::dump(jr::detailsArguments("taxes", js("{'id': 'v15', 'name': 'VAT'}"))), QByteArray(R"({"taxid":"v15","name":"VAT"})"));
        QCOMPARE(jr::journalGlyph(js("{'type': 'bank'}")), char32_t(0xF02D));  // exactly "Bank"
        QCOMPARE(jr::journalGlyph(js("{'type': 'Bank'}")), char32_t(0xF19C));
        // A record without a type still gets a glyph.
        QCOMPARE(jr::accountGlyph(Json::object()), char32_t(0xF571));
    }

    void postingSides()
    {
        const Json entry = js("{'debit': 0, 'credit': 150.0}");
        // The debit of 0 is passed over for the credit, and the text keeps the decimal as 150.0.
        QCOMPARE(jr::entryAmountText(entry), QStringLiteral("150.0"));
        QVERIFY(!jr::entryPosting(entry).debit);
        QCOMPARE(jr::entryPosting(entry).amount.cents(), 15000);
        // Items name their sides journaldebit and journalcredit, unlike entries. A side that is
        // absent does no harm.
        QVERIFY(jr::itemPosting(js("{'journaldebit': 25}")).debit);
        const jr::Posting none = jr::itemPosting(js("{'journaldebit': 0, 'journalcredit': 0}"));
        // With both sides at 0 the posting counts as a credit of 0, the opposite of a counterpart
        // of 0, which is a debit.
        QVERIFY(!none.debit);
        QCOMPARE(none.amount.cents(), 0);
        // Month and day are padded to two digits, the form date_from and date_to are sent in.
        QCOMPARE(jr::requestDate(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    }
};

TARVEL_TEST(ReconciliationRulesTest)
#include "tst_reconciliation_rules.moc"
