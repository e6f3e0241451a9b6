// The financial report form's rules: what a report type or period change drops, how picked
// dates keep their order, the checks run on "Download Report", and the partner search.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/reports/ReportForm.h"

#include <QTest>

using testkit::js;
using reports::ReportForm;

// Drives the report form without any widget and checks the state each change leaves behind. The
// first tests go through the setters and pick calls, where order matters because a later choice
// clears or moves an earlier one. The date check writes the form's fields directly instead, so
// that it can reach states the pick calls would correct. The partner search works on plain JSON
// records and needs no form.
class ReportFormTest : public QObject {
    Q_OBJECT
private slots:
    void choicesDropWhatNoLongerApplies()
    {
        ReportForm form;
        QCOMPARE(form.reportType, QStringLiteral("general_ledger"));
        form.setReportType(QStringLiteral("partner_ledger"));
        QVERIFY(reports::isPartnerReport(form.reportType));
        // The partner is dropped by the detour through the balance sheet; returning to the partner
        // ledger shows that it was cleared and not just ignored meanwhile.
        form.partnerId = Json(7);
        form.setReportType(QStringLiteral("balance_sheet"));
        form.setReportType(QStringLiteral("partner_ledger"));
        QVERIFY(!form.partnerId);

        form.setPeriod(QStringLiteral("custom"));
        form.pickStart(QDate(2024, 3, 1));
        form.pickEnd(QDate(2024, 3, 31));
        form.setPeriod(QStringLiteral("this_month"));
        QVERIFY(!form.start && !form.end);
        // Choosing custom again must start empty, or the March dates picked earlier would come
        // back.
        form.setPeriod(QStringLiteral("custom"));
        QVERIFY(!form.start && !form.end);
    }

    void pickedDatesNeverCross()
    {
        ReportForm form;
        form.setPeriod(QStringLiteral("custom"));
        // The end is picked while there is no start yet. The later pick always wins: 20 March
        // moves the end from the 10th to the 20th, then 5 March pulls the start back from the 20th
        // to the 5th.
        form.pickEnd(QDate(2024, 3, 10));
        form.pickStart(QDate(2024, 3, 20));  // after the end: the end follows
        QCOMPARE(form.end, std::optional(QDate(2024, 3, 20)));
        form.pickEnd(QDate(2024, 3, 5));  // before the start: the start follows
        QCOMPARE(form.start, std::optional(QDate(2024, 3, 5)));
        QCOMPARE(reports::dateText(form.start), QStringLiteral("2024-03-05"));
        QCOMPARE(reports::dateText(std::nullopt), QString());
    }

    void datesAreCheckedOnlyForCustom_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("startError");
        QTest::addColumn<QString>("endError");
        QTest::newRow("not custom") << "this_year" << QDate() << QDate() << "" << "";
        // An invalid QDate stands for a date not picked, and each missing date has its own
        // message.
        QTest::newRow("no dates") << "custom" << QDate() << QDate() << "Select start date" << "Select end date";
        QTest::newRow("equal dates pass") << "custom" << QDate(2024, 3, 5) << QDate(2024, 3, 5) << "" << "";
        // Only the end carries the error when the dates cross; the start stays without one.
        QTest::newRow("end before start") << "custom" << QDate(2024, 3, 5) << QDate(2024, 3, 4) << ""
                                          << "End date must be after start date";
    }
    void datesAreCheckedOnlyForCustom()
    {
        QFETCH(QString, period);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        ReportForm form;
        // Set as fields, because pickEnd would move the start and the crossed dates of the last
        // row could not arise.
        form.period = period;
        if (start.isValid())
            form.start = start;
        if (end.isValid())
            form.end = end;
        QTEST(form.startError(), "startError");
        QTEST(form.endError(), "endError");
    }

    void partnerSearch_data()
    {
        QTest::addColumn<QString>("partner");  // JSON
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QString>("name");
        QTest::newRow("capitals find mixed case") << "{'name': 'Harbour Cafe'}" << "HARBOUR" << true << "Harbour Cafe";
        QTest::newRow("by partnername") << "{'partnername': 'Blue Crane'}" << "crane" << true << "Blue Crane";
        QTest::newRow("no match") << "{'name': 'Blue Crane'}" << "harbour" << false << "Blue Crane";
        // "Partner" is only the name displayed for a record without one, so typing "part" must not
        // find it.
        QTest::newRow("nameless matches only nothing") << "{'id': 3}" << "part" << false << "Partner";
        QTest::newRow("nameless and empty text") << "{'id': 3}" << "" << true << "Partner";
    }
    void partnerSearch()
    {
        QFETCH(QString, partner);
        QFETCH(QString, typed);
        const Json p = js(qPrintable(partner));
        QTEST(reports::partnerMatches(p, typed), "matches");
        QTEST(reports::partnerName(p), "name");
    }
};
TARVEL_TEST(ReportFormTest)

#include "tst_report_form.moc"
