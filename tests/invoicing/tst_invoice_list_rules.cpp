// The invoice list's widget-free rules: the filters, sorting over every filtered row, the page
// indicator, and the numbers behind the analytics card and page.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/invoicing/AnalyticsData.h"
#include "core/invoicing/InvoiceListRules.h"
#include "core/list/RecordTableModel.h"

#include <QTest>

using testkit::js;
namespace inv = invoicing;
namespace an = invoicing::analytics;

namespace {
// Copies each element of the parsed array into a vector, keeping the order of the text, because
// the rules under test take rows as a std::vector.
std::vector<Json> rowsOf(const char *text)
{
    std::vector<Json> rows;
    for (const Json &row : js(text))
        rows.push_back(row);
    return rows;
}

// Reads through rowCount() and rowAt(), so the list holds just the rows left after the search and
// the paging, in sorted order.
QStringList numbersShown(const RecordTableModel &model)
{
    QStringList numbers;
    for (int r = 0; r < model.rowCount(); ++r)
        numbers << json::str(model.rowAt(r), "invoicenumber");
    return numbers;
}

// Joins label and value so that one comparison checks the points, their values and their order.
// QString::number writes a double with six significant digits, so 150.5 stays "150.5" and a whole
// 20 is "20".
QStringList pointTexts(const std::vector<an::Point> &points)
{
    QStringList texts;
    for (const an::Point &p : points)
        texts << p.label + u'=' + QString::number(p.value);
    return texts;
}

// Turns the choice's key into a column and its flag into a Qt order. The choice itself changes
// nothing in the model, so each choose() must be followed by this call.
void sortModel(RecordTableModel &model, const inv::SortChoice &choice)
{
    model.sort(inv::sortColumn(choice.key), choice.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
} // namespace

class InvoiceListRulesTest : public QObject {
    Q_OBJECT
private slots:
    void filtersByStatusTypeAndShownName()
    {
        // The rows differ in the case of status and type, and each of partner, status and type is
        // missing or null somewhere. A2 has just the fallback name.
        const std::vector<Json> rows = rowsOf(
            "[{'invoicenumber':'A1','invoicestatus':'Paid','invoicetype':'InvoiceOut','partner':{'display_name':'Acme','partnername':'Zed'}},"
            " {'invoicenumber':'A2','invoicestatus':'draft','invoicetype':'invoiceout','partner':{'partnername':'Bolt'}},"
            " {'invoicenumber':'B3','invoicestatus':'paid'},"
            " {'invoicenumber':'A4','invoicetype':'invoicein','partner':null}]");
        // display_name wins over partnername, which serves when there is none. A null partner
        // gives an empty name and not an error.
        QCOMPARE(inv::partnerShownName(rows[0]), QStringLiteral("Acme"));
        QCOMPARE(inv::partnerShownName(rows[1]), QStringLiteral("Bolt"));
        QCOMPARE(inv::partnerShownName(rows[3]), QString());
        // "Paid" passes the filter "paid", so case is ignored. A row without a status fails a
        // named status and passes "all".
        QVERIFY(inv::passesStatusFilter(rows[0], QStringLiteral("paid")));
        QVERIFY(!inv::passesStatusFilter(rows[3], QStringLiteral("paid")));
        QVERIFY(inv::passesStatusFilter(rows[3], QStringLiteral("all")));
        QVERIFY(inv::passesTypeFilter(rows[0], QStringLiteral("invoiceout")));
        // A row without a type never shows in a typed list, but does in "all".
        QVERIFY(!inv::passesTypeFilter(rows[2], QStringLiteral("invoiceout")));
        QVERIFY(inv::passesTypeFilter(rows[2], QStringLiteral("all")));

        RecordTableModel model(inv::invoiceListColumns());
        // With page size 0 the search results are not cut into pages, so the three matches further
        // down can all be seen at once.
        model.setPageSize(0);
        model.setRows(rows);
        // Only the shown name and the number are searched: "zed" is the partnername behind "Acme".
        model.setSearchText(QStringLiteral("zed"));
        QCOMPARE(numbersShown(model), QStringList());
        // The search ignores case and matches a part of the text: "BOL" finds "Bolt".
        model.setSearchText(QStringLiteral("BOL"));
        QCOMPARE(numbersShown(model), QStringList{"A2"});
        // A1, A2 and A4 match by their numbers, A4 despite its null partner. B3 has no partner,
        // and its number holds no "a".
        model.setSearchText(QStringLiteral("a"));
        QCOMPARE(numbersShown(model), (QStringList{"A1", "A2", "A4"}));
    }

    void sortsEveryFilteredRowBeforePaging()
    {
        RecordTableModel model(inv::invoiceListColumns());
        // Three rows on pages of two leave one row hidden, so the two visible numbers reveal
        // whether sorting came before the cut.
        model.setPageSize(2);
        // A list sorted before its first rows arrive (as the page opens) sorts nothing and holds.
        model.sort(inv::sortColumn(inv::InvoiceSort::Number), Qt::DescendingOrder);
        QCOMPARE(model.rowCount(), 0);
        // Totals come both as text and as number. They must be ordered by value: 5, 12.5, 40,
        // whereas as texts "12.5" would come first and "5" last.
        model.setRows(rowsOf("[{'invoicenumber':'INV-10','invoicetotal':'5','invoicedatetime':'2024-03-01'},"
                             " {'invoicenumber':'INV-9','invoicetotal':40,'invoicedatetime':'junk'},"
                             " {'invoicenumber':'INV-11','invoicetotal':'12.5','invoicedatetime':'2024-01-01'}]"));
        // A fresh choice sorts by number, descending, so the newest numbers lead until the user
        // picks something else.
        inv::SortChoice choice;
        QCOMPARE(inv::sortKeyName(choice.key), QStringLiteral("number"));
        QVERIFY(!choice.ascending);
        choice.choose(inv::InvoiceSort::Number);  // the same key flips the direction
        QVERIFY(choice.ascending);
        sortModel(model, choice);
        // INV-9 fills to 00000INV-9, which comes before 0000INV-10.
        QCOMPARE(numbersShown(model), (QStringList{"INV-9", "INV-10"}));

        choice.choose(inv::InvoiceSort::Amount);  // a new key sorts ascending
        QVERIFY(choice.ascending);
        sortModel(model, choice);
        QCOMPARE(numbersShown(model), (QStringList{"INV-10", "INV-11"}));
        choice.choose(inv::InvoiceSort::Amount);
        sortModel(model, choice);
        // The largest total of all rows leads page 1, not the largest of the rows loaded first.
        QCOMPARE(numbersShown(model), (QStringList{"INV-9", "INV-11"}));

        // The amount was sorted descending just before, so this also relies on a new key starting
        // ascending again. The full order is INV-9 (junk), INV-11 (January), INV-10 (March), and
        // the page cuts off the last.
        choice.choose(inv::InvoiceSort::Datetime);
        sortModel(model, choice);
        // An unreadable date sorts before every date.
        QCOMPARE(numbersShown(model), (QStringList{"INV-9", "INV-11"}));
    }

    // The page is counted from zero and shown from one, and the number of pages is rounded up: 23
    // rows by 10 make 3 pages, 20 make exactly 2. An empty list still shows page 1, of 0.
    void pageIndicator_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("23 by 10") << 0 << 23 << 10 << "1/3";
        QTest::newRow("last page") << 2 << 23 << 10 << "3/3";
        QTest::newRow("exact") << 0 << 20 << 10 << "1/2";
        QTest::newRow("none") << 0 << 0 << 10 << "1/0";
        QTest::newRow("one") << 0 << 1 << 100 << "1/1";
    }
    // Qt Test runs this once for each row of pageIndicator_data(). The names in QFETCH must match
    // the column names there.
    void pageIndicator()
    {
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(int, size);
        QFETCH(QString, text);
        QCOMPARE(inv::pageIndicator(page, count, size), text);
    }

    void cardMonthsIgnoreTheYearAndStatusesTheirCase()
    {
        // January adds 100 from 2024 and 50.5 from 2025. In March the unreadable total "abc" adds
        // nothing, so the quote's 20 is the whole sum. The row with no readable date belongs to no
        // month.
        const std::vector<Json> invoices = rowsOf(
            "[{'invoicedatetime':'2024-01-15','invoicetotal':'100','invoicestatus':'Paid'},"
            " {'invoicedatetime':'2025-01-03T10:00:00Z','invoicetotal':50.5,'invoicestatus':'paid'},"
            " {'invoicedatetime':'2024-03-02','invoicetotal':'abc'},"
            " {'invoicedatetime':'not a date','invoicetotal':7,'invoicestatus':'open'}]");
        const std::vector<Json> quotes = rowsOf("[{'quotedatetime':'2024-03-09','quotetotal':'20','quotestatus':'sent'}]");
        const std::vector<an::Point> months = an::monthlyTotals(invoices, quotes);
        QCOMPARE(pointTexts(months), (QStringList{"January=150.5", "March=20"}));
        // The axis leaves a fifth of headroom above the highest month: 150.5 * 1.2 = 180.6.
        QCOMPARE(an::monthlyAxisMax(months), 180.6);
        // The unreadable date still counts in the ring; a missing status counts as draft.
        QCOMPARE(pointTexts(an::statusCounts(invoices, quotes)), (QStringList{"paid=2", "draft=1", "open=1", "sent=1"}));
        QCOMPARE(an::shareText(1, 3), QStringLiteral("33.3%"));
        QCOMPARE(an::statusTone(QStringLiteral("PAID")), an::StatusTone::Green);
        QCOMPARE(an::statusTone(QStringLiteral("proforma")), an::StatusTone::BlueGrey);
    }

    void noRowsGiveAnEmptyCardAndZeroSummary()
    {
        QVERIFY(an::monthlyTotals({}, {}).empty());
        // With no months there is no highest value to scale, so the axis falls back to 100 and
        // keeps a usable height.
        QCOMPARE(an::monthlyAxisMax({}), 100.0);
        QVERIFY(an::statusCounts({}, {}).empty());
        const an::Summary summary = an::summarise({});
        QCOMPARE(summary.total, Money());
        QCOMPARE(summary.count, 0);
        // The average of no rows is zero, so callers need not check the count before asking.
        // Below, 1000 cents over 3 rows give 333, rounded to a whole cent.
        QCOMPARE(summary.average(), Money());
        QCOMPARE((an::Summary{Money::fromCents(1000), 3}).average(), Money::fromCents(333));
    }

    void pageScopeFollowsTheTimeFrame()
    {
        // A fixed clock is passed in, so the windows do not move with the day the test runs.
        const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
        // The totals are the powers of two 1, 2, 4, 8 and 16, with 32 for the quote. Each sum
        // therefore names exactly one set of rows: 38 can only be 2 + 4 + 32. Keep this when
        // adding a row. The undated 8 is part of none of the sums.
        const std::vector<Json> invoices = rowsOf(
            "[{'invoicenumber':'old','invoicedatetime':'2024-01-10','invoicetotal':1},"
            " {'invoicenumber':'recent','invoicedatetime':'2024-06-10','invoicetotal':2},"
            " {'invoicenumber':'future','invoicedatetime':'2024-07-01','invoicetotal':4},"
            " {'invoicenumber':'undated','invoicetotal':8},"
            " {'invoicenumber':'lastyear','invoicedatetime':'2023-12-31T23:00:00','invoicetotal':16}]");
        const std::vector<Json> quotes = rowsOf("[{'quotedatetime':'2024-06-01','quotetotal':'32'}]");
        auto scopedTotal = [&](const an::Settings &s) { return an::summarise(an::rowsInScope(invoices, quotes, s, now)).total.toDouble(); };
        an::Settings s;
        QCOMPARE(scopedTotal(s), 38.0);  // the last 90 days, both sources, the future included
        s.timeFrame = an::TimeFrame::Day;
        // 6 is 2 + 4: June 10 is still inside the window for Day, while the quote of June 1 is
        // already outside.
        QCOMPARE(scopedTotal(s), 6.0);
        s.timeFrame = an::TimeFrame::Year;
        // 39 is 1 + 2 + 4 + 32. January 10 is in and the last evening of 2023 is out, so the year
        // starts on January 1 and does not reach back 365 days.
        QCOMPARE(scopedTotal(s), 39.0);
        s.source = an::Source::Quotations;
        QCOMPARE(scopedTotal(s), 32.0);
        s.source = an::Source::Invoices;
        // A custom range without both ends is the last 90 days; one day counts up to the next midnight.
        s.timeFrame = an::TimeFrame::Custom;
        s.rangeStart = QDate(2024, 6, 10);
        QCOMPARE(scopedTotal(s), 6.0);
        s.rangeEnd = QDate(2024, 6, 10);
        // Just the 2 of June 10 remains. The end day is included as a whole, and the invoice of
        // July 1 now falls outside.
        QCOMPARE(scopedTotal(s), 2.0);
    }

    void chartGroupsRunInTime()
    {
        // Invoices and quotes share one list here, so each row's date, total and status is read
        // from the keys of its own kind. The second March row has no total.
        const std::vector<Json> rows = rowsOf(
            "[{'invoicedatetime':'2024-03-20','invoicetotal':5,'invoicestatus':'Paid'},"
            " {'invoicedatetime':'2023-11-02','invoicetotal':'1','invoicestatus':'paid'},"
            " {'invoicedatetime':'2024-03-01','invoicestatus':''},"
            " {'quotedatetime':'2024-01-09','quotetotal':'2','quotestatus':'sent'}]");
        an::Settings s;
        // Months keep their year and run by date, while sorted labels would put "Jan 2024" before
        // "Nov 2023". The November row appears although the default time frame is 90 days:
        // chartPoints() does not filter, that is left to rowsInScope().
        QCOMPARE(pointTexts(an::chartPoints(rows, s)), (QStringList{"Nov 2023=1", "Jan 2024=2", "Mar 2024=5"}));
        s.measure = an::Measure::Count;
        s.grouping = an::Grouping::Status;
        // "Paid" and "paid" share one group. An empty status is "Unknown" here, whereas the card
        // counts a missing one as draft.
        QCOMPARE(pointTexts(an::chartPoints(rows, s)), (QStringList{"paid=2", "Unknown=1", "sent=1"}));
        s.grouping = an::Grouping::Date;
        s.timeFrame = an::TimeFrame::Week;
        // Week 9 before week 10, not as texts.
        QCOMPARE(pointTexts(an::chartPoints(rowsOf("[{'invoicedatetime':'2024-03-05'},{'invoicedatetime':'2024-03-01'}]"), s)),
                 (QStringList{"Week 9=1", "Week 10=1"}));
        // The week is the number of days since January 1 divided by seven, rounded up: January 1
        // gives 0, January 2 to 8 give 1, January 9 gives 2. March 1, 2024 is 60 days on, hence
        // week 9 above.
        QCOMPARE(an::weekOfYear(QDate(2024, 1, 1)), 0);
        QCOMPARE(an::weekOfYear(QDate(2024, 1, 2)), 1);
        QCOMPARE(an::weekOfYear(QDate(2024, 1, 8)), 1);
        QCOMPARE(an::weekOfYear(QDate(2024, 1, 9)), 2);
        s.timeFrame = an::TimeFrame::Day;
        QCOMPARE(pointTexts(an::chartPoints(rowsOf("[{'invoicedatetime':'2024-03-01'},{'invoicedatetime':'2024-02-28'}]"), s)),
                 (QStringList{"Feb 28=1", "Mar 1=1"}));
    }
};
TARVEL_TEST(InvoiceListRulesTest)

#include "tst_invoice_list_rules.moc"
