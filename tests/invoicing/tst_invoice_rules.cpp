// The invoice editor's widget-free rules: amounts typed by users, line and document totals,
// the product line, the document maps, due dates and the screen's modes and account choices.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/AppError.h"
#include "core/invoicing/DueDates.h"
#include "core/invoicing/EditorRules.h"
#include "core/invoicing/InvoiceDocument.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/invoicing/StatusActions.h"

#include <QTest>

using testkit::js;
namespace inv = invoicing;

namespace {
// Builds the lines through InvoiceLine::fromJson, so the totals are tested together with the
// reading of prices, quantities and tax records.
std::vector<inv::InvoiceLine> linesOf(const char *text)
{
    std::vector<inv::InvoiceLine> lines;
    for (const Json &line : js(text))
        lines.push_back(inv::InvoiceLine::fromJson(line));
    return lines;
}

// Shows value and label together, so one comparison covers which entries are offered, how they are
// labelled and in what order.
QStringList entryTexts(const QList<DropdownEntry> &entries)
{
    QStringList texts;
    for (const DropdownEntry &e : entries)
        texts << e.value + u'=' + e.text;
    return texts;
}
} // namespace

class InvoiceRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Commas and points can both group or mark decimals. When both appear, the last one is the
    // decimal mark: "1,234.56" and "1.234,56" are both 123456 cents. A single comma with two
    // digits after it is a decimal comma.
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("grouping comma, decimal point") << "1,234.56" << false << qint64(123456);
        QTest::newRow("grouping point, decimal comma") << "1.234,56" << false << qint64(123456);
        QTest::newRow("decimal comma") << "12,50" << false << qint64(1250);
        QTest::newRow("several groups") << "1,234,567.5" << false << qint64(123456750);
        // Without allowNegative the sign is discarded and the digits still count, so "-5" becomes
        // 5.00 and not zero or an error.
        QTest::newRow("minus dropped") << "-5" << false << qint64(500);
        QTest::newRow("minus kept") << "-5" << true << qint64(-500);
        QTest::newRow("minus after digits is not a sign") << "5-" << true << qint64(500);
        // Characters that belong to no number are skipped, so a pasted currency sign does no harm.
        QTest::newRow("currency and blanks") << "R 99" << false << qint64(9900);
        QTest::newRow("trailing point") << "5." << false << qint64(500);
        QTest::newRow("leading point") << ".5" << false << qint64(50);
        // 0.125 is 12.5 cents, which becomes 13.
        QTest::newRow("a third decimal rounds half away") << "0.125" << false << qint64(13);
        // Text without a single digit reads as zero, so a field that is empty or half typed needs
        // no special handling by the caller.
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("lone point") << "." << false << qint64(0);
    }
    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowNegative);
        QFETCH(qint64, cents);
        // Compares whole cents, so no floating-point tolerance can hide a rounding difference.
        QCOMPARE(inv::parseUserAmount(text, allowNegative).cents(), cents);
    }

    // Percentages keep their decimals: a discount of "10,5" is ten and a half per cent.
    void typedPercentages()
    {
        QCOMPARE(inv::parseUserDecimal(QStringLiteral("10,5")).toText(), QStringLiteral("10.5"));
        // All three decimals survive, where parseUserAmount() would round to whole cents.
        QCOMPARE(inv::parseUserDecimal(QStringLiteral("12.125")).toText(), QStringLiteral("12.125"));
        QCOMPARE(inv::parseUserDecimal(QStringLiteral("-3"), true).toText(), QStringLiteral("-3"));
        QCOMPARE(inv::parseUserDecimal(QStringLiteral("x")).toText(), QStringLiteral("0"));
    }

    // Expected figures are the two-decimal texts the editor shows and sends.
    void documentTotals_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("flagged");
        QTest::newRow("no lines") << "[]" << "0.00" << "0.00" << "0.00" << 0;
        QTest::newRow("15 % added")
            << "[{'price':100,'quantity':1,'tax':{'amount':15,'included_in_price':false}}]" << "100.00" << "15.00" << "115.00" << 0;
        QTest::newRow("15 % included")
            << "[{'price':115,'quantity':1,'tax':{'amount':15,'included_in_price':true}}]" << "100.00" << "15.00" << "115.00" << 0;
        // 19.99 * 3 = 59.97. The discount amount is taken once off the whole line, not per piece,
        // which leaves 53.97 after rounding. The tax is 15 % of that, 8.10. A record without
        // included_in_price adds its tax on top.
        QTest::newRow("discounted, texts from the quantity dialog")
            << "[{'price':'19.99','quantity':'3','discount_amount':5.997,'tax':{'amount':'15'}}]" << "53.97" << "8.10" << "62.07" << 0;
        // The record's amount is a percentage, but tax_rate on the line is a fraction: 0.15 means
        // 15 %. An empty record has no amount, so the line's own rate is used.
        QTest::newRow("empty record: rate is a fraction")
            << "[{'price':100,'quantity':1,'tax':{},'tax_rate':0.15}]" << "100.00" << "15.00" << "115.00" << 0;
        QTest::newRow("rate 15 as a fraction is 1500 %")
            << "[{'price':100,'quantity':1,'tax_rate':15}]" << "100.00" << "1500.00" << "1600.00" << 0;
        // Either flag is enough: tax_inclusive on the line makes the price inclusive although the
        // record says false, so 115 holds 100 net and 15 tax.
        QTest::newRow("line flag alone makes it inclusive")
            << "[{'price':115,'quantity':1,'tax_inclusive':true,'tax':{'amount':15,'included_in_price':false}}]"
            << "100.00" << "15.00" << "115.00" << 0;
        // Only discount_amount lowers a line. The percentage must already have been turned into an
        // amount before the totals are taken.
        QTest::newRow("discount percent alone counts nothing")
            << "[{'price':100,'quantity':1,'discount':10}]" << "100.00" << "0.00" << "100.00" << 0;
        QTest::newRow("whole-valued real quantity counts")
            << "[{'price':10,'quantity':2.0},{'price':1,'quantity':'3.0'}]" << "23.00" << "0.00" << "23.00" << 0;
        // 10 * 2.5 - 1 = 24 and 3 * 0.5 = 1.5, together 25.50.
        QTest::newRow("decimal quantities count as they stand")
            << "[{'price':10,'quantity':2.5,'discount_amount':1},{'price':3,'quantity':'0.5'}]" << "25.50" << "0.00" << "25.50" << 0;
        // A quantity that is there but cannot be read flags its line, and the other lines still
        // count. A quantity that is missing altogether, as in the next row, counts nothing too but
        // raises no flag.
        QTest::newRow("empty and wordy quantities count nothing and are flagged")
            << "[{'price':10,'quantity':''},{'price':10,'quantity':'two'},{'price':4,'quantity':1}]"
            << "4.00" << "0.00" << "4.00" << 2;
        QTest::newRow("missing quantity counts nothing")
            << "[{'price':10}]" << "0.00" << "0.00" << "0.00" << 0;
        // A price of 0.125 is 0.13 once read; the figures shown add up (the unrounded sums would
        // show 0.13 + 0.13 = 0.25).
        QTest::newRow("halves rounded one by one")
            << "[{'price':0.125,'quantity':1,'tax_rate':1}]" << "0.13" << "0.13" << "0.26" << 0;
        // 0.86 * 0.15 = 0.129 becomes 0.13, and 6.04 * 0.15 = 0.906 becomes 0.91. The document's
        // tax is the sum of these rounded figures, 1.04.
        QTest::newRow("line taxes are rounded before they are added")
            << "[{'price':0.43,'quantity':2,'tax_rate':0.15},{'price':3.02,'quantity':2,'tax_rate':0.15}]"
            << "6.90" << "1.04" << "7.94" << 0;
        // 10 / 1.15 = 8.6957 gives 8.70 net and leaves 1.30 tax, so the two add up to the price of
        // 10.00 again.
        QTest::newRow("included tax leaves the net whole")
            << "[{'price':10,'quantity':1,'tax':{'amount':15,'included_in_price':true}}]" << "8.70" << "1.30" << "10.00" << 0;
        // The first line keeps its net of 100 but adds no tax and is flagged. The second is taxed
        // as usual, 10 % of 10.
        QTest::newRow("unreadable tax keeps the other lines and the net")
            << "[{'price':100,'quantity':1,'tax':'VAT 15'},{'price':10,'quantity':1,'tax':{'amount':10}}]"
            << "110.00" << "1.00" << "111.00" << 1;
        // An empty text or list counts as no record at all, not as an unreadable one: the first
        // line falls back to its tax_rate and gives 1.00, the second has no rate and gives
        // nothing. Neither is flagged.
        QTest::newRow("empty text and list are no tax record")
            << "[{'price':10,'quantity':1,'tax':'','tax_rate':0.1},{'price':10,'quantity':1,'tax':[]}]"
            << "20.00" << "1.00" << "21.00" << 0;
        // A bare number is not taken as a percentage. The line counts untaxed and is flagged, just
        // like a line with wordy tax text.
        QTest::newRow("numeric tax is unreadable") << "[{'price':10,'quantity':1,'tax':15}]" << "10.00" << "0.00" << "10.00" << 1;
        QTest::newRow("negative price text kept") << "[{'price':'-5.00','quantity':2}]" << "-10.00" << "0.00" << "-10.00" << 0;
    }
    void documentTotals()
    {
        QFETCH(QString, lines);
        QFETCH(QString, subtotal);
        QFETCH(QString, tax);
        QFETCH(QString, total);
        QFETCH(int, flagged);
        // The byte array from toUtf8() lives until the end of this whole statement, so the pointer
        // stays valid while linesOf() parses it. Storing the pointer in a variable first would
        // leave it dangling.
        const inv::Totals totals = inv::documentTotals(linesOf(lines.toUtf8().constData()));
        // With an empty currency moneyText() still writes the blank that separates it from the
        // figure, hence the leading blank in each expected text.
        QCOMPARE(inv::moneyText(totals.subtotal, QString()), u' ' + subtotal);
        QCOMPARE(inv::moneyText(totals.tax, QString()), u' ' + tax);
        QCOMPARE(inv::moneyText(totals.total(), QString()), u' ' + total);
        QCOMPARE(totals.flaggedLines.size(), flagged);
    }

    void moneyText()
    {
        // There is no thousands separator, and two decimals are written even when the last is a
        // zero. A minus stands directly before the digits, after the blank.
        QCOMPARE(inv::moneyText(Money::fromCents(123450), QStringLiteral("EUR")), QStringLiteral("EUR 1234.50"));
        QCOMPARE(inv::moneyText(Money::fromCents(-1250), QString()), QStringLiteral(" -12.50"));
    }

    // The dumped texts are compared, so the order of the keys and the difference between 0 and 0.0
    // count as well as the values.
    void productLineKeepsOrderAndGaps()
    {
        // The product's id becomes product_id, unknown keys such as "extra" are dropped, and a
        // missing description is written as null. A new line has quantity 1, so its subtotal
        // equals the price.
        const Json line = inv::lineFromProduct(js("{'id':7,'name':'Lamp','price':12.5,'sku':'L1','extra':1}")).raw();
        QCOMPARE(json::dump(line), testkit::qb("{'product_id':7,'sku':'L1','name':'Lamp','description':null,"
                                               "'quantity':1,'price':12.5,'tax_rate':0,'subtotal':12.5}"));
        // An empty product still gives every key. Texts and ids become null, but price and
        // subtotal become 0.0, so the line can be calculated at once.
        QCOMPARE(json::dump(inv::lineFromProduct(Json::object()).raw()),
                 testkit::qb("{'product_id':null,'sku':null,'name':null,'description':null,'quantity':1,'price':0.0,"
                             "'tax_rate':0,'subtotal':0.0}"));
    }

    // The sales side and the supplier side are two separate questions, not opposites: the type
    // "quote" is on neither. Its prefix is still "ORD-", the same as for invoicein, so a prefix
    // does not identify the type.
    void prefixesAndSides_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("sales");
        QTest::addColumn<bool>("suppliers");
        QTest::newRow("invoiceout") << "invoiceout" << "INV-" << true << false;
        QTest::newRow("invoicein") << "invoicein" << "ORD-" << false << true;
        QTest::newRow("creditout") << "creditout" << "REF-" << true << false;
        QTest::newRow("creditin") << "creditin" << "RTS-" << false << true;
        QTest::newRow("other") << "quote" << "ORD-" << false << false;
    }
    void prefixesAndSides()
    {
        QFETCH(QString, type);
        QFETCH(QString, prefix);
        QFETCH(bool, sales);
        QFETCH(bool, suppliers);
        QCOMPARE(inv::prefixFor(type), prefix);
        QCOMPARE(inv::isSalesSide(type), sales);
        QCOMPARE(inv::picksSuppliers(type), suppliers);
    }

    void loadedDocumentFillsGapsAndDates()
    {
        // The header starts with an old comment to show that loading replaces it: the record
        // brings no comments, so the field ends up empty.
        inv::InvoiceHeader header;
        header.comments = QStringLiteral("old");
        // Today is passed in because it stands in for dates that cannot be read, such as the due
        // date "soon" below.
        const QDate today(2024, 6, 1);
        inv::applyLoaded(header,
                         inv::InvoiceRecord::fromJson(js(
                             "{'id':57,'invoicenumber':'INV-0057','invoicedatetime':'2024-03-05T14:30:00Z','invoicedue':'soon',"
                             "'invoiceterms':30,'items':[{'id':1,'price':5},{'id':2,'tax':{'amount':15},'tax_amount':0.75},3]}")),
                         today);
        // The id keeps its JSON number, while number, status, terms and dates are held as text:
        // terms 30 becomes "30". A missing status becomes "draft".
        QCOMPARE(header.invoiceId.toJson(), Json(57));
        QCOMPARE(header.number, QStringLiteral("INV-0057"));
        QCOMPARE(header.status, QStringLiteral("draft"));
        QCOMPARE(header.terms, QStringLiteral("30"));
        // Just the day is kept from a date with a time.
        QCOMPARE(header.date, QStringLiteral("2024-03-05"));
        QCOMPARE(header.due, QStringLiteral("2024-06-01"));
        QCOMPARE(header.comments, QString());
        QCOMPARE(header.partner, Json::object());
        // The entry 3 is not an object and is dropped, so two of the three items remain.
        QCOMPARE(header.items.size(), size_t(2));
        // Loading fills in an empty tax record and a zero tax amount where they are missing, at
        // the end of the line. Values already there stay as they are, as the second line shows.
        QCOMPARE(json::dump(header.items[0].raw()), testkit::qb("{'id':1,'price':5,'tax':{},'tax_amount':0.0}"));
        QCOMPARE(json::dump(header.items[1].raw()), testkit::qb("{'id':2,'tax':{'amount':15},'tax_amount':0.75}"));
        QCOMPARE(header.items[1].taxAmount(), std::optional(Money::fromCents(75)));
    }

    void documentsAndLinesAreReadOnce()
    {
        // The record mixes texts and numbers, has a list where the partner object belongs, one
        // item that is no object and a key the reader does not use.
        const Json map = js("{'id':'57','invoicestatus':'sent','invoicenumber':'INV-57','invoicetotal':'115.00',"
                            "'due_amount':15.5,'partner':[],'items':[{'id':1,'price':'9.99'},'x'],'later':2.0}");
        const inv::InvoiceRecord r = inv::InvoiceRecord::fromJson(map);
        QCOMPARE(r.raw, map);  // kept as it came
        // An id that came as text stays text, so it goes back in the same form. Amounts are
        // converted, and the partner given as a list becomes an empty object.
        QCOMPARE(r.id.toJson(), Json("57"));
        QCOMPARE(r.status, std::optional<QString>(QStringLiteral("sent")));
        QCOMPARE(r.total, Money::fromCents(11500));
        QCOMPARE(r.dueAmount, Money::fromCents(1550));
        QCOMPARE(r.partner, Json::object());
        QCOMPARE(r.lines.size(), size_t(1));
        QCOMPARE(r.lines.front().price(), Money::fromCents(999));
        // Input that is no object at all gives a record with a null id and does not throw.
        QVERIFY(inv::InvoiceRecord::fromJson(Json("57")).id.isNull());

        const inv::InvoiceLine line = inv::InvoiceLine::fromJson(
            js("{'id':3,'product_id':'41','tax_amount':'abc','tax':{'id':2,'amount':'7.5'},'tax_id':9}"));
        QCOMPARE(line.taxAmount(), std::optional(Money()));  // present but unreadable: shown as 0.00
        // An absent amount gives no value, unlike the unreadable tax amount above, which is
        // present and reads as zero. Callers can so tell "not given" from "nothing to pay".
        QVERIFY(!line.subtotal() && !line.discountAmount());
        QCOMPARE(line.discountText(), QStringLiteral("0"));
        QCOMPARE(line.taxSource(), inv::TaxSource::Record);
        // The record's 7.5 is a percentage, and taxRate() returns it as a fraction, the same unit
        // as the line's own tax_rate.
        QCOMPARE(line.taxRate().toText(), QStringLiteral("0.075"));
        QCOMPARE(line.taxId().text(), QStringLiteral("2"));  // the record's, before the line's
        QCOMPARE(line.productId().toJson(), Json("41"));
        // Without a tax record the line's own tax_id is used.
        QCOMPARE(inv::InvoiceLine::fromJson(js("{'tax_id':9}")).taxId().toJson(), Json(9));
    }

    void argumentAndSavedDocuments()
    {
        inv::InvoiceHeader header;
        // The argument fills the header before anything is loaded. A numeric account becomes text,
        // and the lines are taken along.
        inv::applyArgument(header, inv::InvoiceRecord::fromJson(js("{'id':9,'invoicestatus':'sent','invoicedatetime':'5 March',"
                                                                   "'chartofaccounts':41,'items':[{'price':1}]}")));
        QCOMPARE(header.invoiceId.text(), QStringLiteral("9"));
        QCOMPARE(header.status, QStringLiteral("sent"));
        QCOMPARE(header.date, QStringLiteral("5 March"));  // taken unchanged until the load reads it
        QCOMPARE(header.account, QStringLiteral("41"));
        QCOMPARE(header.items.size(), size_t(1));

        // The saved answer replaces the header's fields and is not merged into them: this answer
        // brings just a number, so id, status and lines fall back to null, "draft" and none.
        inv::applySaved(header, inv::InvoiceRecord::fromJson(js("{'invoicenumber':'INV-9'}")));
        QVERIFY(header.invoiceId.isNull());
        QCOMPARE(header.status, QStringLiteral("draft"));
        QCOMPARE(header.items.size(), size_t(0));

        // mergeInto() changes its first argument in place. Keys in both take the second value but
        // keep their position, new keys go to the end, and keys missing from the second, such as
        // "keep", survive.
        Json opener = js("{'id':9,'partner':{'id':1},'keep':true}");
        inv::mergeInto(opener, js("{'id':9,'invoicestatus':'sent','partner':{'id':2}}"));
        QCOMPARE(json::dump(opener), testkit::qb("{'id':9,'partner':{'id':2},'keep':true,'invoicestatus':'sent'}"));
    }

    void partnerForEditing()
    {
        // Maps a partner as sent with an invoice to the type the partner editor works with:
        // display_name becomes partnername, and numeric ids become text.
        const Partner p = inv::partnerForEditing(js("{'id':12,'display_name':'Acme','company_name':'Acme Ltd',"
                                                    "'payment_term_id':3,'image_url':'http://x/a.png','contacts':[{'id':1}]}"));
        QCOMPARE(p.id, QStringLiteral("12"));
        QCOMPARE(p.partnername, QStringLiteral("Acme"));
        QCOMPARE(p.partnerType, QStringLiteral("partner"));
        QCOMPARE(p.paymentTermId, QStringLiteral("3"));
        QCOMPARE(p.imageUrl, QStringLiteral("http://x/a.png"));
        // The input gives none of these three flags, so these are the values an editor starts
        // from: active, a business, no portal access.
        QVERIFY(p.isActive && p.isBusiness && !p.hasPortalAccess);
        QCOMPARE(p.contacts->size(), size_t(1));

        // One has no company_name, one gives is_active as text and one gives the email as a
        // number. Each must raise AppError, so callers have to catch it and cannot rely on
        // defaults here.
        for (const char *bad : {"{'display_name':'Acme'}", "{'display_name':'Acme','company_name':'A','is_active':'yes'}",
                                "{'display_name':'Acme','company_name':'A','email':5}"}) {
            QVERIFY_THROWS_EXCEPTION(AppError, inv::partnerForEditing(js(bad)));
        }
    }

    void documentDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("plain") << "2024-05-10" << QDate(2024, 5, 10);
        // Days and months beyond the end carry over: 2024 is a leap year, so February 30 is one
        // day after the 29th, March 1. Month 13 is January of the next year.
        QTest::newRow("day rolls over") << "2024-02-30" << QDate(2024, 3, 1);
        QTest::newRow("month rolls over") << "2024-13-01" << QDate(2025, 1, 1);
        QTest::newRow("time after the day ignored") << "2024-01-31T10:00" << QDate(2024, 1, 31);
        // While the user is still typing there is no day yet, and the result is no date rather
        // than a guess.
        QTest::newRow("half typed") << "2024-0" << QDate();
        QTest::newRow("words") << "May 10" << QDate();
        QTest::newRow("no day digits") << "2024-05-x" << QDate();
    }
    void documentDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // A result without a value becomes an invalid QDate, so one column can hold both the
        // expected dates and the cases with none.
        QCOMPARE(inv::readDocumentDate(text).value_or(QDate()), expected);
    }

    void dueDatesFollowTheTerm_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDate>("expected");
        // February 2024 has 29 days: 30 days after January 31 is March 1. Days are counted, not
        // calendar months.
        QTest::newRow("30 days from the end of January") << "2024-01-31" << "NET30" << QDate(2024, 3, 1);
        QTest::newRow("days as text") << "2024-01-31" << "TEXT30" << QDate(2024, 3, 1);
        QTest::newRow("numeric code compared as text") << "2024-05-10" << "7" << QDate(2024, 5, 17);
        // With no term, an unknown code or unreadable days, nothing is added and the invoice is
        // due on its own date.
        QTest::newRow("no term chosen") << "2024-05-10" << "" << QDate(2024, 5, 10);
        QTest::newRow("unknown code") << "2024-05-10" << "NET99" << QDate(2024, 5, 10);
        QTest::newRow("unreadable days") << "2024-05-10" << "BAD" << QDate(2024, 5, 10);
        // Without a readable invoice date there is no due date, even though the term is valid.
        QTest::newRow("unreadable date") << "2024-0" << "NET30" << QDate();
    }
    void dueDatesFollowTheTerm()
    {
        QFETCH(QString, date);
        QFETCH(QString, code);
        QFETCH(QDate, expected);
        std::vector<Json> terms;
        // NET30 is listed twice, the second time with 1 day. The expected March 1 shows that the
        // first match wins. Code 7 is a number, yet it must match the text "7".
        for (const Json &t : js("[{'code':'NET30','days':30},{'code':'TEXT30','days':'30'},{'code':7,'days':7},"
                                "{'code':'BAD','days':'soon'},{'code':'NET30','days':1}]"))
            terms.push_back(t);
        // The empty code in the table stands for no choice and is passed on as nullopt.
        const std::optional<QString> chosen = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
        QCOMPARE(inv::dueDate(date, terms, chosen).value_or(QDate()), expected);
    }

    // Both spellings of the key are read, and a numeric term becomes text. Without a term, and
    // also for a null partner, the code is "COD".
    void partnerTermCode()
    {
        QCOMPARE(inv::partnerTermCode(js("{'paymentTermId':'NET30'}")), QStringLiteral("NET30"));
        QCOMPARE(inv::partnerTermCode(js("{'payment_term_id':7}")), QStringLiteral("7"));
        QCOMPARE(inv::partnerTermCode(Json::object()), QStringLiteral("COD"));
        QCOMPARE(inv::partnerTermCode(Json(nullptr)), QStringLiteral("COD"));
    }

    // draft, sent and paid, viewed and edited.
    void statusMatrix_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("status");
        // canEdit, save shown, save enabled, output actions, status card, add line, comments,
        // choices, edit-partner, pick-partner
        QTest::addColumn<QString>("flags");
        // Viewing gives the same flags for all three statuses: output actions, status card and
        // edit-partner are on, everything else is off.
        QTest::newRow("draft viewed") << false << "draft" << "0001100010";
        QTest::newRow("sent viewed") << false << "sent" << "0001100010";
        QTest::newRow("paid viewed") << false << "paid" << "0001100010";
        // A draft alone can be edited in full. Its partner can be picked anew, but the
        // edit-partner button is off.
        QTest::newRow("draft edited") << true << "draft" << "1110011101";
        // Save is shown but disabled once the document is no longer a draft. Sent and paid differ
        // in one flag: add line, the sixth, is on for sent and off for paid.
        QTest::newRow("sent edited") << true << "sent" << "0100011110";
        QTest::newRow("paid edited") << true << "paid" << "0100001110";
    }
    void statusMatrix()
    {
        QFETCH(bool, editing);
        QFETCH(QString, status);
        QFETCH(QString, flags);
        const inv::EditorModes m = inv::editorModes(editing, status, false);
        QString got;
        // The order of this list must match the order of the digits in the flags column, so a new
        // mode has to be added in both places.
        for (bool b : {m.canEdit, m.saveShown, m.saveEnabled, m.outputActions, m.statusCard, m.addLineButton,
                       m.commentsEnabled, m.choicesEnabled, m.editPartnerButton, m.pickPartnerButton})
            got += b ? u'1' : u'0';
        QCOMPARE(got, flags);
        // A true third argument disables saving in every row, even for the draft being edited.
        QVERIFY(!inv::editorModes(editing, status, true).saveEnabled);
    }

    void advancedChoicesBySide()
    {
        // Accounts and journals come nested in "tree" lists. There is one account for each of the
        // four user types, and two sale journals, so a wrong side or a wrong preference shows at
        // once.
        const Json coa = js("[{'tree':[{'id':1,'code':'4000','name':'Sales','user_type_id':'revenue'},"
                            "{'id':2,'code':'5000','name':'Costs','user_type_id':'direct_costs'},"
                            "{'id':3,'code':'1100','name':'Debtors','user_type_id':'receivable'},"
                            "{'id':4,'code':'2100','name':'Creditors','user_type_id':'payable'}]}]");
        const Json journals = js("[{'tree':[{'id':10,'code':'MISC','name':'Misc','type':'Sale'},"
                                 "{'id':11,'code':'INV','name':'Invoices','type':'Sale'},"
                                 "{'id':12,'code':'BILL','name':'Bills','type':'Purchase'}]}]");
        // The sales side offers revenue accounts, sale journals and receivables. The purchase side
        // below offers direct costs and payables. A credit note follows the side of its invoice.
        const inv::AdvancedLists credit = inv::advancedLists(inv::CreditOut, coa, journals);
        QCOMPARE(entryTexts(credit.accounts), QStringList{"1=4000 - Sales"});
        QCOMPARE(entryTexts(credit.journals), (QStringList{"10=MISC - Misc", "11=INV - Invoices"}));
        QCOMPARE(entryTexts(credit.tradeAccounts), QStringList{"3=1100 - Debtors"});
        const inv::AdvancedLists bills = inv::advancedLists(inv::CreditIn, coa, journals);
        QCOMPARE(entryTexts(bills.accounts), QStringList{"2=5000 - Costs"});
        QCOMPARE(entryTexts(bills.tradeAccounts), QStringList{"4=2100 - Creditors"});

        inv::AdvancedChoices sales;
        // The account comes from product_sales in the defaults. The journal is INV with id 11,
        // although MISC with id 10 stands first in the list.
        inv::fillDefaultChoices(sales, inv::CreditOut, coa, journals, js("{'product_sales':1,'product_cost_of_goods':2}"));
        QCOMPARE(sales.account, QStringLiteral("1"));
        QCOMPARE(sales.journal, QStringLiteral("11"));
        QCOMPARE(sales.tradeAccount, QStringLiteral("3"));
        // A choice already made is kept, even 99, which is in no list. Only the empty fields are
        // filled, here from the purchase side.
        inv::AdvancedChoices kept{QStringLiteral("99"), QString(), QString()};
        inv::fillDefaultChoices(kept, inv::InvoiceIn, coa, journals, Json::object());
        QCOMPARE(kept.account, QStringLiteral("99"));
        QCOMPARE(kept.journal, QStringLiteral("12"));
        QCOMPARE(kept.tradeAccount, QStringLiteral("4"));
        inv::AdvancedChoices empty;
        // A chart without "tree" and an empty journal list leave the choices empty and raise no
        // error. The joined text is empty only if all three are.
        inv::fillDefaultChoices(empty, inv::InvoiceOut, js("[{}]"), Json::array(), Json::object());
        QCOMPARE(empty.account + empty.journal + empty.tradeAccount, QString());
    }

    void offeredStatusActions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("values");
        // A draft offers the longest list. Status and type are compared without regard to case, as
        // the rows with "Open" and "CANCELLED" show.
        QTest::newRow("draft") << "draft" << "invoiceout" << "duplicate email proforma share pdf validate cancel delete";
        // An open sales invoice is offered "refund", an open purchase invoice "credit" in the same
        // place.
        QTest::newRow("open out") << "Open" << "InvoiceOut" << "duplicate email share pdf register_payment refund";
        QTest::newRow("open in") << "open" << "invoicein" << "duplicate email share pdf register_payment credit";
        QTest::newRow("paid credit note") << "paid" << "creditout" << "duplicate email share pdf register_payment delete";
        QTest::newRow("proforma") << "proforma" << "" << "duplicate email share pdf validate cancel delete";
        QTest::newRow("cancelled") << "CANCELLED" << "invoicein" << "duplicate email share pdf delete";
        // "sent" gets no more than a document without a status: it can just be duplicated.
        QTest::newRow("sent") << "sent" << "invoiceout" << "duplicate";
        QTest::newRow("no status") << "" << "" << "duplicate";
    }

    void offeredStatusActions()
    {
        QFETCH(QString, status);
        QFETCH(QString, type);
        QFETCH(QString, values);
        QStringList got;
        for (inv::StatusAction a : inv::offeredStatusActions(status, type))
            got << QString::fromLatin1(inv::statusActionEntry(a).value);
        // The joined text checks the order of the menu as well as its entries.
        QCOMPARE(got.join(' '), values);
        // Every value reads back as its own action; the ones without a routine read as nothing.
        for (inv::StatusAction a : inv::offeredStatusActions(status, type))
            QCOMPARE(inv::statusActionFromValue(QString::fromLatin1(inv::statusActionEntry(a).value)), std::optional(a));
        QCOMPARE(inv::statusActionFromValue(u"whatsapp"), std::nullopt);
        // Reading a value back is exact, unlike the status and type above: "Delete" is not
        // "delete".
        QCOMPARE(inv::statusActionFromValue(u"Delete"), std::nullopt);
    }

    // These two rules compare the type exactly, while offeredStatusActions() ignores its case.
    // "InvoiceOut" therefore gets the prefix "RTS-" where "invoiceout" gets "REF-", so the
    // spelling passed in decides the result.
    void refundAndPaymentFollowTheExactType()
    {
        QCOMPARE(inv::refundPrefix("invoiceout"), QStringLiteral("REF-"));
        QCOMPARE(inv::refundPrefix("InvoiceOut"), QStringLiteral("RTS-"));
        QCOMPARE(inv::refundPrefix("invoicein"), QStringLiteral("RTS-"));
        // Money comes in for a sales invoice and goes out for its credit note, and the purchase
        // side is the reverse. A type not recognised, such as "InvoiceIn" or an empty text, counts
        // as inbound.
        QCOMPARE(inv::paymentDirection("invoiceout"), QStringLiteral("inbound"));
        QCOMPARE(inv::paymentDirection("creditout"), QStringLiteral("outbound"));
        QCOMPARE(inv::paymentDirection("invoicein"), QStringLiteral("outbound"));
        QCOMPARE(inv::paymentDirection("creditin"), QStringLiteral("inbound"));
        QCOMPARE(inv::paymentDirection("InvoiceIn"), QStringLiteral("inbound"));
        QCOMPARE(inv::paymentDirection(""), QStringLiteral("inbound"));
    }
};
TARVEL_TEST(InvoiceRulesTest)

#include "tst_invoice_rules.moc"
