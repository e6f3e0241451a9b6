// What the quotation list decides without a page: the menu and the editor's bar of each status,
// which statuses a bulk action may change, the sort over every filtered quotation, the amount
// window and its ceiling, the date range, the cards' loose dates and the shared message.
#include "testkit/JsonText.h"
#include "testkit/MoneyText.h"
#include "testkit/PackedRows.h"
#include "testkit/TestRegistry.h"
#include "core/invoicing/DocumentTexts.h"
#include "core/list/RecordTableModel.h"
#include "core/sales/QuotationListRules.h"
#include "core/sales/QuotationStatusActions.h"

#include <QTest>

using testkit::js;

namespace {
// Joins the action values of one status's menu in menu order, so a single string comparison checks
// both which entries are there and their order.
QString menuValues(const QString &status)
{
    QStringList values;
    for (const sales::QuotationMenuEntry &entry : sales::listMenu(status))
        values << sales::actionValue(entry.action);
    return values.join(u' ');
}

// Builds a JSON array from rows written with single quotes, which js accepts, so the C++ literals
// need no escaping.
Json quotes(std::initializer_list<const char *> rows)
{
    Json list = Json::array();
    for (const char *row : rows)
        list.push_back(js(row));
    return list;
}
} // namespace

// Every slot builds its own rows and models, so no case depends on another having run. Qt Test
// calls a slot once for each row of the slot with the same name and the suffix _data. Because
// Q_OBJECT sits in a .cpp, the .moc include at the end is needed for the class to link.
class QuotationRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a status with the whole menu expected for it. Spelling in capitals must not
    // change the menu.
    void menuFollowsTheStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("values");
        QTest::newRow("draft") << "draft" << "edit confirm duplicate email share download delete";
        QTest::newRow("Draft in capitals") << "DRAFT" << "edit confirm duplicate email share download delete";
        QTest::newRow("sent") << "Sent" << "edit confirm duplicate email share download reject";
        QTest::newRow("confirmed") << "confirmed" << "edit invoice duplicate email share download";
        QTest::newRow("invoiced") << "invoiced" << "edit duplicate email share download";
        QTest::newRow("rejected") << "rejected" << "edit duplicate email share download";
        // A missing status and one without a menu of its own get the same four entries, with no
        // edit and nothing that changes the status.
        QTest::newRow("none") << "" << "duplicate email share download";
        QTest::newRow("expired") << "expired" << "duplicate email share download";
    }
    void menuFollowsTheStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, values);
        QCOMPARE(menuValues(status), values);
        // Each value must lead back to the action it came from. A value missing from the reverse
        // lookup gives an empty result, which is unequal to any action and fails here too.
        for (const sales::QuotationMenuEntry &entry : sales::listMenu(status))
            QVERIFY(sales::actionFromValue(sales::actionValue(entry.action)) == entry.action);
    }

    void labelsAndTheEditorsBar()
    {
        // front, [1] and back lean on the order checked above: edit, confirm and, last, reject for
        // sent or delete for draft.
        const auto sent = sales::listMenu(QStringLiteral("sent"));
        QCOMPARE(sent.front().label, QStringLiteral("View Quote"));
        QCOMPARE(sent[1].label, QStringLiteral("Mark as Accepted"));
        QCOMPARE(sent.back().label, QStringLiteral("Mark as Rejected"));
        const auto draft = sales::listMenu(QStringLiteral("draft"));
        QVERIFY(draft.back().destructive);
        QCOMPARE(draft.back().label, QStringLiteral("Delete Draft"));
        // The lookup also knows whatsapp, which no menu in the table above holds. A word it does
        // not know gives an empty result, not some default action.
        QVERIFY(sales::actionFromValue(u"whatsapp") == sales::QuotationAction::WhatsApp);
        QVERIFY(!sales::actionFromValue(u"pdf"));

        // Joins with a bare comma, since labels such as "Confirm Sale" contain blanks themselves.
        auto labels = [](const sales::EditorBar &bar) {
            QStringList out;
            for (const auto &b : bar.buttons)
                out << b.label;
            return out.join(u',');
        };
        // The bar is not the list menu under other names: for a sent quotation it offers Delete,
        // which the list menu keeps to drafts.
        QCOMPARE(labels(sales::editorBar(QStringLiteral("SENT"))), QStringLiteral("Confirm Sale,eMail,WhatsApp,Duplicate,Cancel,Delete"));
        QCOMPARE(labels(sales::editorBar(QStringLiteral("invoiced"))), QStringLiteral("View Invoice,eMail,WhatsApp,Duplicate"));
        QVERIFY(sales::editorBar(QStringLiteral("rejected")).leadingGap);
        // An unknown status leaves the bar empty, while the list menu still gives its four
        // entries.
        QVERIFY(sales::editorBar(QStringLiteral("expired")).buttons.empty());
    }

    // Each action is tried on one status that allows it and one that does not. The answers agree
    // with the list menus: delete belongs to draft, reject to sent and invoice to confirmed.
    void bulkActionsChangeOnlyWhatTheStatusAllows()
    {
        using A = sales::QuotationAction;
        QVERIFY(sales::statusAllows(A::Delete, QStringLiteral("Draft")));
        QVERIFY(!sales::statusAllows(A::Delete, QStringLiteral("confirmed")));
        QVERIFY(sales::statusAllows(A::Reject, QStringLiteral("sent")));
        QVERIFY(!sales::statusAllows(A::Reject, QStringLiteral("invoiced")));
        QVERIFY(sales::statusAllows(A::Invoice, QStringLiteral("CONFIRMED")));
        QVERIFY(!sales::statusAllows(A::Invoice, QStringLiteral("draft")));
    }

    // The sort orders every filtered quotation before the page is cut; padded numbers put 10
    // above 9, and a number with letters pads as text. Each key is made of its member alone, from
    // rows held packed as from decoded ones.
    void sortsTheWholeFilteredList()
    {
        for (const bool pack : {false, true}) {
            // Takes the rows by value, so moving them into list::Rows leaves the caller's vector
            // whole; rows[2] is still read further down.
            const auto held = [pack](std::vector<Json> rows) { return pack ? testkit::packed(rows) : list::Rows(std::move(rows)); };
            std::vector<Json> rows;
            for (const char *n : {"9", "10", "QT-12", "2"})
                rows.push_back(Json::object({{"id", n}, {"quotenumber", n}}));
            // A fresh model for each pass keeps the sort, page and filters of the decoded pass out
            // of the packed one.
            RecordTableModel model(sales::quotationListColumns());
            // Two rows a page over four rows shows whether sorting comes before cutting. Cutting
            // first would leave 9 and 10 on the first page, and QT-12 would never reach it.
            model.setPageSize(2);
            model.setRows(held(rows));
            model.sort(sales::sortColumn(sales::QuotationSort::Number), Qt::DescendingOrder);
            QCOMPARE(json::str(model.rowAt(0), "quotenumber"), QStringLiteral("QT-12"));
            QCOMPARE(json::str(model.rowAt(1), "quotenumber"), QStringLiteral("10"));
            // rowAt counts within the current page, so row 0 of the second page is the third
            // quotation overall: QT-12, 10, then 9.
            model.setPageIndex(1);
            QCOMPARE(json::str(model.rowAt(0), "quotenumber"), QStringLiteral("9"));
            // "QT-12" has five characters and gets five zeros in front, ten in all.
            QCOMPARE(sales::numberSortText(json::at(rows[2], "quotenumber")), QStringLiteral("00000QT-12"));

            // Dates that do not read sort before every date: last when descending.
            model.setRows(held({js("{'id':1,'quotedatetime':'soon'}"), js("{'id':2,'quotedatetime':'2024-03-05'}"),
                                js("{'id':3,'quotedatetime':'2025-01-01T08:00:00'}")}));
            // The index still stands on the second page from the check above, and the three new
            // rows fit on one page.
            model.setPageIndex(0);
            model.setPageSize(10);
            model.sort(sales::sortColumn(sales::QuotationSort::Datetime), Qt::DescendingOrder);
            QCOMPARE(json::str(model.rowAt(0), "id"), QStringLiteral("3"));
            QCOMPARE(json::str(model.rowAt(2), "id"), QStringLiteral("1"));
            // A page past the end shows the last one, never "3/1" over a blank list.
            model.setPageSize(1);
            model.setPageIndex(2);
            // Just id 2 passes, so one page is left and the index must drop from 2 to 0 without
            // another setPageIndex. The id is a number in the row; json::str gives it as text.
            model.setFilter(QStringLiteral("status"), [](const Json &row) { return json::str(row, "id") == u"2"; });
            QCOMPARE(model.pageIndex(), 0);
            QCOMPARE(model.rowCount(), 1);

            // Customers sort character code by character code: capitals before small letters, and
            // letters with accents after both; a display name comes before the partner's name.
            model.removeFilter(QStringLiteral("status"));
            // All four rows must fit on one page, because the loop below reads the current page
            // alone.
            model.setPageSize(10);
            model.setRows(held({js("{'id':1,'partner':{'partnername':'acme'}}"), js("{'id':2,'partner':{'partnername':'Émile'}}"),
                                js("{'id':3,'partner':{'partnername':'Zulu'}}"),
                                js("{'id':4,'partner':{'partnername':'Zed','display_name':'Bravo'}}")}));
            // The first letters have the codes B 66, Z 90, a 97 and É 201, which gives the order
            // expected below. An order by language rules would usually put acme first.
            model.sort(sales::sortColumn(sales::QuotationSort::Customer), Qt::AscendingOrder);
            QStringList customers;
            for (int r = 0; r < model.rowCount(); ++r)
                customers << sales::QuotationRecord::customerOf(model.rowAt(r));
            QCOMPARE(customers, QStringList({"Bravo", "Zulu", "acme", QStringLiteral(u"Émile")}));
        }
    }

    // The page's filters each read one member, alone; rows held packed pass as decoded ones do.
    void filtersReadTheMemberTheyTest()
    {
        // The rows mix spellings and leave gaps on purpose: id 4 has no status, id 5 has neither
        // date nor total, and totals come as numbers and as text.
        const std::vector<Json> rows{js("{'id':1,'quotestatus':'Draft','quotedatetime':'2024-03-01T00:00:00','quotetotal':150}"),
                                     js("{'id':2,'quotestatus':'sent','quotedatetime':'2024-03-31 23:59:59','quotetotal':'75.50'}"),
                                     js("{'id':3,'quotestatus':'SENT','quotedatetime':'2024-04-01','quotetotal':'2,000'}"),
                                     js("{'id':4,'quotedatetime':'31/03/2024','quotetotal':-5}"), js("{'id':5,'quotestatus':'confirmed'}")};
        // A window from 50.00 to 100.00 under a ceiling of 150.00. Of the totals 150, 75.50, 0, -5
        // and 0, just 75.50 lies inside, which is id 2.
        sales::AmountWindow narrowed;
        narrowed.setCeiling(Money::fromCents(15000));
        narrowed.low = Money::fromCents(5000);
        narrowed.high = Money::fromCents(10000);
        // Same ceiling, but low and high are left alone, so the window counts as open and even -5
        // and the missing total pass.
        sales::AmountWindow open;
        open.setCeiling(Money::fromCents(15000));
        // member is the name the filter must report as the one it reads; shown holds the ids that
        // pass, in text order.
        struct Case {
            const char *name;
            list::RowFilter filter;
            std::string member;
            QStringList shown;
        };
        const std::vector<Case> cases{
            {"a status in any case", sales::statusFilter(QStringLiteral("sent")), "quotestatus", {"2", "3"}},
            {"draft", sales::statusFilter(QStringLiteral("draft")), "quotestatus", {"1"}},
            {"a month to its last second", sales::DateRange{QDate(2024, 3, 1), QDate(2024, 3, 31)}.filter(), "quotedatetime", {"1", "2"}},
            // "2,000" and a missing total read as 0.
            {"a narrowed amount", narrowed.filter(), "quotetotal", {"2"}},
            {"an open amount window", open.filter(), "quotetotal", {"1", "2", "3", "4", "5"}},
        };
        // "All" lets every quotation through without reading one.
        QVERIFY(!sales::statusFilter(QStringLiteral("all")));
        for (const Case &c : cases) {
            QCOMPARE(c.filter.member(), c.member);
            for (const bool pack : {false, true}) {
                RecordTableModel model(sales::quotationListColumns());
                // The filter is set before the rows here, while the sort test sets it after them,
                // so both orders of calls are covered.
                model.setFilter(QStringLiteral("under test"), c.filter);
                model.setRows(pack ? testkit::packed(rows) : list::Rows(rows));
                QStringList shown;
                for (int r = 0; r < model.rowCount(); ++r)
                    shown << json::str(model.rowAt(r), "id");
                // The model has no sort set, so the ids are put in order here. Text order is
                // enough for single digits.
                shown.sort();
                // The case name goes into the failure message, as the loop would otherwise not
                // tell which filter failed.
                QVERIFY2(shown == c.shown, c.name);
            }
        }
    }

    void amountWindowKeepsNewAndNegativeTotalsInSight()
    {
        const std::vector<Json> loaded{js("{'quotetotal':150}"), js("{'quotetotal':'2,000'}"), js("{}")};
        // "2,000" and the missing total count as 0, so the highest total is 150.
        QCOMPARE(sales::summarize(loaded).amountCeiling, Money::fromCents(15000));
        // With no total above zero there is nothing to take a ceiling from, and it falls back to
        // 10,000.00.
        QCOMPARE(sales::summarize({js("{'quotetotal':-5}"), js("{'quotetotal':0}")}).amountCeiling, Money::fromCents(1000000));

        sales::AmountWindow window;
        window.setCeiling(Money::fromCents(15000));
        // The first ceiling also moves the untouched top up to itself, and a top at the ceiling
        // does not count as narrowed.
        QCOMPARE(window.high, Money::fromCents(15000));
        QVERIFY(!window.isNarrowed());
        // Open ends: negative totals and totals above the ceiling pass.
        QVERIFY(window.passes(Money::fromCents(-500)));
        QVERIFY(window.passes(Money::fromCents(900000)));
        // Narrowed, both ends hold (and are inclusive).
        window.low = window.atStep(10);
        // Steps are hundredths of the ceiling: one step of 150.00 is 1.50, so step 10 is 15.00 and
        // step 50 is 75.00.
        window.high = window.atStep(50);
        QCOMPARE(window.low, Money::fromCents(1500));
        QCOMPARE(window.high, Money::fromCents(7500));
        QVERIFY(window.passes(Money::fromCents(7500)));
        QVERIFY(!window.passes(Money::fromCents(7501)));
        // The same negative total passed while the window was open; once it is narrowed, the low
        // end applies.
        QVERIFY(!window.passes(Money::fromCents(-500)));
        // stepOf undoes atStep: 7500 cents at 150 cents a step is step 50.
        QCOMPARE(window.stepOf(Money::fromCents(7500)), 50);
        // A later, higher ceiling keeps a closed top where the user left it.
        window.setCeiling(Money::fromCents(30000));
        QCOMPARE(window.high, Money::fromCents(7500));
        // A top left open follows the new ceiling.
        sales::AmountWindow open;
        // After the first call high equals the ceiling, which marks it as open, so the second call
        // carries it from 150.00 to 300.00.
        open.setCeiling(Money::fromCents(15000));
        open.setCeiling(Money::fromCents(30000));
        QCOMPARE(open.high, Money::fromCents(30000));
    }

    void dateRangeRunsToTheEndOfItsLastDay_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("inside");
        QTest::newRow("first day at midnight") << "2024-03-01" << true;
        QTest::newRow("last day by day alone") << "2024-03-31" << true;
        // A range ending at midnight when March 31 begins would lose this row and the next.
        QTest::newRow("last day in the morning") << "2024-03-31T09:15:00" << true;
        QTest::newRow("last minute") << "2024-03-31 23:59:59" << true;
        QTest::newRow("day after") << "2024-04-01T00:00:00" << false;
        // 2024 is a leap year, so February 29 is the day just before the range.
        QTest::newRow("day before") << "2024-02-29T23:59:00" << false;
        // The range does not read dates with slashes, though looseDateTime below does. An
        // unreadable date is outside, not an error.
        QTest::newRow("unreadable") << "31/03/2024" << false;
    }
    void dateRangeRunsToTheEndOfItsLastDay()
    {
        QFETCH(QString, date);
        QFETCH(bool, inside);
        const sales::DateRange march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
        QCOMPARE(march.containsDate(json::from(date)), inside);
    }

    void looseDatesOfTheCards_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("read");
        // What looseDateTime gives for a value it cannot read: midnight of this day in local time,
        // a valid date that can still be compared.
        const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0));
        QTest::newRow("empty") << "" << epoch;
        QTest::newRow("letters") << "soon" << epoch;
        QTest::newRow("ISO with a blank") << "2024-03-05 14:30:00" << QDateTime(QDate(2024, 3, 5), QTime(14, 30));
        // The day comes first: 05/03 is March 5, not May 3.
        QTest::newRow("slashes") << "05/03/2024" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("slashes and time") << "05/03/2024 07:45" << QDateTime(QDate(2024, 3, 5), QTime(7, 45));
        QTest::newRow("slashes, no year") << "05/03" << epoch;
        // The pattern fits but the day does not exist. It must not roll over into March.
        QTest::newRow("not a day") << "31/02/2024" << epoch;
    }
    void looseDatesOfTheCards()
    {
        QFETCH(QString, value);
        QFETCH(QDateTime, read);
        QCOMPARE(sales::looseDateTime(json::from(value)), read);
        // This check and the two cardDateText checks do not use the data row; they simply repeat
        // for each one.
        QCOMPARE(sales::looseDateTime(Json()), QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
        QCOMPARE(sales::cardDateText(js("{'quotedatetime':'2024-03-05T10:00:00'}")), QStringLiteral("Mar 5, 2024"));
        // A missing date leaves the card's text empty; the fallback date of 1970 must not show.
        QCOMPARE(sales::cardDateText(js("{}")), QString());
    }

    void chipsCountTheWholeList()
    {
        const Json rows = quotes({"{'quotestatus':'Draft'}", "{'quotestatus':'draft'}", "{'quotestatus':'sent'}",
                                  "{'quotestatus':'rejected'}", "{}"});
        const std::vector<Json> list(rows.begin(), rows.end());
        // The first count is the whole list, 5. Two drafts in either spelling and one sent follow;
        // the rejected row and the one without a status count in the total alone.
        QVERIFY(sales::summarize(list).statusCounts == (std::vector<int>{5, 2, 1, 0, 0}));
        QCOMPARE(sales::QuotationRecord::customerOf(js("{'partner':{'partnername':'Bo','display_name':'Bo Ltd'}}")),
                 QStringLiteral("Bo Ltd"));
        // A null partner gives an empty name here; the shared message puts "Customer" in its
        // place.
        QCOMPARE(sales::QuotationRecord::customerOf(js("{'partner':null}")), QString());
    }

    void sharedMessageOfAQuotation()
    {
        const Json quotation = js("{'id':4,'quotenumber':'Q-004','quotetotal':'12.5','quoteexpiry':'2024-06-30',"
                                  "'share_link':'https://s.test/q4','partner':{'display_name':'Acme Ltd'}}");
        // Without an organisation the default template is used. The expiry wins over the day
        // passed in, so 2030-01-01 does not appear, and "12.5" is written with two decimals.
        QCOMPARE(invoicing::quotationShareText(quotation, std::nullopt, QString(), QDate(2030, 1, 1)),
                 QStringLiteral("Hi. Acme Ltd, your document #Q-004 for 12.50 is ready. Due date: 2024-06-30. \n https://s.test/q4"));
        // Every spelling of the link placeholder takes the link; no expiry gives today.
        const Json org = js("{'sms_template':'{{document_type}} {{reference}} {{date}} {{user_signature}} "
                            "{{link}}|{{  link }}|{{ link}}'}");
        QCOMPARE(invoicing::quotationShareText(js("{'quotetotal':'x','share_link':'L'}"), org, QStringLiteral("Sam"), QDate(2030, 1, 9)),
                 QStringLiteral("Quotation N/A 2030-01-09 Sam L|L|L"));
        // The empty signature and the null date do no harm, as this template asks for neither.
        // Missing partner and total become "Customer" and 0.00.
        QCOMPARE(invoicing::quotationShareText(js("{}"), js("{'sms_template':'{{company}} {{amount}}'}"), {}, {}),
                 QStringLiteral("Customer 0.00"));
        // The slash in the number becomes an underscore, since it would otherwise split the name
        // into a folder and a file.
        QCOMPARE(invoicing::pdfFileName(QStringLiteral("Q/17"), invoicing::DocumentKind::Quotation), QStringLiteral("quotation_Q_17.pdf"));
    }

    void chatMessageOfAQuotation()
    {
        // The chat leaves the document type and the signature as written; the rest as shared.
        const Json org = js("{'sms_template':'{{company}}: {{document_type}} {{reference}} {{amount}} {{date}} "
                            "{{user_signature}} {{ link }}'}");
        // The partner has a phone but no name, so the company reads "Customer". The amount gets
        // two decimals and no thousands separator.
        QCOMPARE(invoicing::quotationMessageText(js("{'quotenumber':'Q-9','quotetotal':1234.5,'share_link':'L',"
                                                    "'partner':{'phone':'1'}}"),
                                                 org, QDate(2030, 1, 9)),
                 QStringLiteral("Customer: {{document_type}} Q-9 1234.50 2030-01-09 {{user_signature}} L"));
        // The default template's line break is encoded with the rest of the message.
        const QString text = invoicing::quotationMessageText(js("{'quotenumber':'Q-9','quoteexpiry':'2024-06-30',"
                                                                "'share_link':'https://s.test/q?a=1&b=2'}"),
                                                             std::nullopt, QDate(2030, 1, 9));
        // toEncoded gives the form that is really sent. The & of the share link must become %26,
        // or it would end the text parameter, and a bare # would start the fragment and cut the
        // message short.
        QCOMPARE(invoicing::quotationChatLink(QStringLiteral("+27821234567"), text).toEncoded(),
                 QByteArray("https://wa.me/+27821234567?text=Hi.%20Customer%2C%20your%20document%20%23Q-9%20for%200.00%20is%20"
                            "ready.%20Due%20date%3A%202024-06-30.%20%0A%20https%3A%2F%2Fs.test%2Fq%3Fa%3D1%26b%3D2"));
    }
};
TARVEL_TEST(QuotationRulesTest)

#include "tst_quotation_rules.moc"
