// The quotation editor's widget-free rules: what the opener's record, the load reply and the save
// reply put into the header, which statuses can be edited, the expiry chips' calendar days, and
// the record the status actions send.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/sales/DecimalTextInputFormatter.h"
#include "core/sales/QuotationDocument.h"

#include <QTest>
#include <ctime>

using testkit::js;
using testkit::qb;

// Calls the quotation functions of sales and its price formatter directly and compares the
// returned or filled values, with no page or host involved. The header tests fill one
// QuotationHeader in steps, so what an earlier step left in it is part of what the next one
// checks. The table-driven tests pair a _data slot with the slot of the same name, which Qt Test
// runs once per row. The last test joins the parts: an opener's record, edits to the header and
// line totals go into one outgoing record.
class QuotationDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void argumentIsTakenAsItStands()
    {
        sales::QuotationHeader header;
        // Only the object in items becomes a line: the string 'junk' is dropped without refusing
        // the record, hence the size of 1 below. The date keeps its time here, whereas applyLoaded
        // cuts it to the day.
        sales::applyArgument(header, js("{'id':'31','quotenumber':'Q-31','quotestatus':'Sent','partner':{'id':5},"
                                        "'quotedatetime':'2024-05-01T09:00:00','quoteexpiry':'2024-06-01',"
                                        "'quotereference':'PO 7','items':[{'id':1},'junk']}"));
        QCOMPARE(header.quotationId.text(), QStringLiteral("31"));
        QCOMPARE(header.status, QStringLiteral("Sent"));
        QCOMPARE(header.date, QStringLiteral("2024-05-01T09:00:00"));
        QCOMPARE(header.items.size(), size_t(1));
        QVERIFY(sales::canEdit(true, header.status));

        // A value of the wrong kind refuses the record and leaves the header as it was.
        for (const char *bad : {"{'quotestatus':3}", "{'partner':'Acme'}", "{'items':{}}"}) {
            // A fresh header for each bad record, so that "draft" is the starting value and not
            // something left by the pass before.
            sales::QuotationHeader untouched;
            QVERIFY_THROWS_EXCEPTION(std::exception, sales::applyArgument(untouched, js(bad)));
            QCOMPARE(untouched.status, QStringLiteral("draft"));
        }
    }

    void loadReplyFillsTheEditor()
    {
        sales::QuotationHeader header;
        header.date = QStringLiteral("2025-01-01");
        // The number 7 for the terms arrives as the text "7", and the missing status reads as
        // draft.
        sales::applyLoaded(header, js("{'id':42,'quoteterms':7,'quotedatetime':'2025-03-30T23:30:00-02:00',"
                                      "'quoteexpiry':'2025-04-29','comments':'Hi'}"));
        QCOMPARE(header.quotationId.text(), QStringLiteral("42"));
        QCOMPARE(header.terms, std::optional<QString>(QStringLiteral("7")));
        // An offset is read in UTC: 23:30 at -02:00 is the next day.
        QCOMPARE(header.date, QStringLiteral("2025-03-31"));
        QCOMPARE(header.expiry, QStringLiteral("2025-04-29"));
        QCOMPARE(header.status, QStringLiteral("draft"));

        // A reply without a quotation leaves no id, and keeps the dates and the chosen customer.
        header.partner = js("{'id':5}");
        // Applied over the header filled above, so the empty id, number and terms show that the
        // call clears them rather than never having set them.
        sales::applyLoaded(header, Json::object());
        QCOMPARE(header.date, QStringLiteral("2025-03-31"));
        QCOMPARE(header.partner, js("{'id':5}"));
        QVERIFY(header.quotationId.isNull());
        QCOMPARE(header.number, QString());
        QVERIFY(!header.terms);
    }

    void onlyDraftsAndSentQuotationsAreEdited_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("editable");
        QTest::newRow("draft") << true << "draft" << true;
        // The status is matched whatever its case.
        QTest::newRow("SENT") << true << "SENT" << true;
        // A draft alone is not enough: outside edit mode nothing can be edited.
        QTest::newRow("viewing") << false << "draft" << false;
        QTest::newRow("confirmed") << true << "confirmed" << false;
        QTest::newRow("invoiced") << true << "invoiced" << false;
        QTest::newRow("rejected") << true << "rejected" << false;
    }
    void onlyDraftsAndSentQuotationsAreEdited()
    {
        QFETCH(bool, editing);
        QFETCH(QString, status);
        QFETCH(bool, editable);
        QCOMPARE(sales::canEdit(editing, status), editable);
    }

    void expiryChipsCountCalendarDays_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expiry");
        // February 2025 has 28 days, so 28 days on is 28 February and 30 days on is 2 March.
        QTest::newRow("end of January + 30") << "2025-01-31" << 30 << "2025-03-02";
        QTest::newRow("end of January + 7") << "2025-01-31" << 7 << "2025-02-07";
        // The clocks go forward on 30 March 2025 in London: a day there has 23 hours.
        QTest::newRow("across the change + 7") << "2025-03-29" << 7 << "2025-04-05";
        QTest::newRow("onto the change + 1") << "2025-03-29" << 1 << "2025-03-30";
        // The clocks go back on 26 October. Ninety times 24 hours from midnight on 1 August would
        // end at 23:00 on 29 October, a day short.
        QTest::newRow("autumn + 90") << "2025-08-01" << 90 << "2025-10-30";
        QTest::newRow("unreadable") << "2025-3-x" << 7 << "";
        QTest::newRow("empty") << "" << 7 << "";
    }
    void expiryChipsCountCalendarDays()
    {
        QFETCH(QString, date);
        QFETCH(int, days);
        QFETCH(QString, expiry);
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        // Makes the C library read the changed TZ.
        tzset();
        const std::optional<QString> got = sales::expiryAfter(date, days);
        qputenv("TZ", zone);
        tzset();
        // Compared only after the zone is switched back, because a failing QCOMPARE leaves the
        // function at once. A missing result counts as empty text, which is what the unreadable
        // and empty rows expect.
        QCOMPARE(got.value_or(QString()), expiry);
    }

    void priceInputKeepsTwoDecimals_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("comma is the point") << "12" << "12,5" << "12.5";
        // A refused edit gives back the text from before it, not a shortened form of what was
        // typed.
        QTest::newRow("third decimal refused") << "1.23" << "1.234" << "1.23";
        QTest::newRow("second point refused") << "1.2" << "1.2.3" << "1.2";
        // A run of leading zeros shrinks to one and is not removed: 00012 becomes 012, just as 05
        // stays 05 below.
        QTest::newRow("leading zeros") << "0001" << "00012" << "012";
        QTest::newRow("zeros before a point") << "00." << "00.5" << "0.5";
        QTest::newRow("lone point") << "" << "." << "0.";
        QTest::newRow("one leading zero stays") << "0" << "05" << "05";
        QTest::newRow("letters vanish") << "1" << "1a2b" << "12";
    }
    void priceInputKeepsTwoDecimals()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // An edit in the middle still leaves the cursor at the end.
        const inventory::EditValue result = sales::DecimalTextInputFormatter::formatEditUpdate({before, 1}, {typed, 1});
        QCOMPARE(result.text, kept);
        // A refused edit returns the old text, and its cursor is left unchecked.
        if (result.text != before)
            QCOMPARE(result.cursor, int(kept.size()));
    }

    void actionsSendWhatTheEditorShows()
    {
        sales::QuotationHeader header;
        sales::applyArgument(header, js("{'id':'31','quotenumber':'Q-31','subtotal':'1.00','share_link':'https://x/q'}"));
        header.partner = js("{'id':5}");
        // Two at 100 make a subtotal of 200.00; 15 % of that is 30.00 tax, so the total is 230.00.
        header.items.push_back(invoicing::InvoiceLine::fromJson(js("{'price':100,'quantity':2,'tax_rate':0.15}")));
        header.date = QStringLiteral("2025-03-01");
        // The opener's record is the base: its stale subtotal of 1.00 is overwritten in place and
        // its share_link is carried through, though the header's own fields are sent as well.
        const Json record = sales::actionRecord(js("{'id':'31','subtotal':'1.00','share_link':'https://x/q'}"), header,
                                                invoicing::documentTotals(header.items));
        // The comparison is of dumped text, so the order of the keys counts too: those of the
        // opener's record first, then the added ones. Terms and expiry that were never set go out
        // as empty strings, not left out.
        QCOMPARE(json::dump(record),
                 qb("{'id':'31','subtotal':'200.00','share_link':'https://x/q','quotenumber':'Q-31','quotestatus':'draft',"
                    "'partner':{'id':5},'quotedatetime':'2025-03-01','quotereference':'','quoteterms':'',"
                    "'quoteexpiry':'','tax_amount':'30.00','quotetotal':'230.00'}"));
    }
};
TARVEL_TEST(QuotationDocumentTest)

#include "tst_quotation_document.moc"
