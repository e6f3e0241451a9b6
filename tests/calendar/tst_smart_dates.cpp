// Both free-text readers against one table, at Wednesday 12 March 2025, 15:40 local time.
#include "testkit/TestRegistry.h"
#include "core/calendar/SmartDateParsing.h"

#include <QTest>

using calendar::SmartDateTime;

namespace {
// Both readers receive this fixed moment instead of the clock, so expected dates stay the same
// whenever the tests run. Moving it means working out every relative row again.
const QDateTime kNow(QDate(2025, 3, 12), QTime(15, 40));

// Joins the two optional parts into one string so that a row needs a single comparison. A missing
// date or time becomes a dash, and hour 9 with minute 0 reads 09:00. Padding only widens the
// numbers: a value is printed as stored, with no range check.
QString shown(const SmartDateTime &found)
{
    const QString date = found.date ? found.date->toString(Qt::ISODate) : QStringLiteral("-");
    const QString time = found.time ? QStringLiteral("%1:%2").arg(found.time->hour, 2, 10, QLatin1Char('0'))
                                          .arg(found.time->minute, 2, 10, QLatin1Char('0'))
                                    : QStringLiteral("-");
    return date + QLatin1Char(' ') + time;
}
} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, calling it once per row. Renaming one without the other breaks that pairing.
class SmartDatesTest : public QObject {
    Q_OBJECT
private slots:
    void bothReaders_data()
    {
        // Column names and types must match the QFETCH lines in bothReaders, which look them up by
        // name at run time.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("taskName");
        QTest::addColumn<QString>("reminderSubject");
        // From Wednesday the 12th, the coming Friday is the 14th; "next" does not skip on to the
        // 21st.
        QTest::newRow("next friday at 3pm") << "Call supplier next friday at 3pm" << "2025-03-14 15:00" << "2025-03-14 15:00";
        // A bare weekday that names today means a week ahead, 12 + 7 = 19, while "this" in the
        // following row keeps today.
        QTest::newRow("today's weekday") << "Review wednesday" << "2025-03-19 -" << "2025-03-19 -";
        QTest::newRow("this wednesday") << "this wednesday" << "2025-03-12 -" << "2025-03-12 -";
        QTest::newRow("next wednesday") << "next wednesday" << "2025-03-19 -" << "2025-03-19 -";
        QTest::newRow("mon inside month") << "Prepare month report" << "2025-03-17 -" << "- -";
        QTest::newRow("thurs") << "Team sync Thurs 10:00" << "2025-03-13 10:00" << "2025-03-13 10:00";
        // The readers differ here on purpose: the first takes the day first and gives 5 June, the
        // second takes the month first and gives 6 May.
        QTest::newRow("ambiguous slashes with time") << "Meeting 05/06/2025 at 10am" << "2025-06-05 10:00" << "2025-05-06 10:00";
        QTest::newRow("ambiguous slashes, year digits") << "Meeting 05/06/2025" << "2025-06-05 25:00" << "2025-05-06 25:00";
        // 13 cannot be a month, so both readers settle on 13 April whichever order they prefer.
        QTest::newRow("day first") << "Report 13/04/2025 9am" << "2025-04-13 09:00" << "2025-04-13 09:00";
        QTest::newRow("month first") << "Report 04/13/2025 9am" << "2025-04-13 09:00" << "2025-04-13 09:00";
        QTest::newRow("year first, hyphens") << "Dentist 2025-03-20 14:30" << "2025-03-20 14:30" << "2025-03-20 14:30";
        QTest::newRow("year first, slashes") << "Dentist 2025/03/20" << "2025-03-20 20:00" << "- 20:00";
        // On the 12-hour clock 12pm stays 12 and 12am becomes 0; the date is still tomorrow in
        // both cases.
        QTest::newRow("tomorrow noon") << "Lunch tomorrow 12pm" << "2025-03-13 12:00" << "2025-03-13 12:00";
        QTest::newRow("tomorrow midnight") << "Lunch tomorrow 12am" << "2025-03-13 00:00" << "2025-03-13 00:00";
        QTest::newRow("spaced pm") << "Call at 7 pm" << "- 19:00" << "- 19:00";
        QTest::newRow("13pm") << "Call at 13pm" << "- 13:00" << "- 13:00";
        QTest::newRow("one-digit minute") << "Standup at 9:5" << "- 05:00" << "- 05:00";
        QTest::newRow("today inside a word") << "Todays list" << "2025-03-12 -" << "- -";
        QTest::newRow("nothing") << "Pay rent" << "- -" << "- -";
        QTest::newRow("31 February") << "31/02/2025" << "2025-03-03 25:00" << "2025-03-03 25:00";
        QTest::newRow("a number in a name") << "Call 3 clients" << "- 03:00" << "- 03:00";
        QTest::newRow("mon while typing month") << "mon" << "2025-03-17 -" << "2025-03-17 -";
        QTest::newRow("upper case, @") << "SAT @ 8PM" << "2025-03-15 20:00" << "2025-03-15 20:00";
    }
    void bothReaders()
    {
        QFETCH(QString, text);
        QFETCH(QString, taskName);
        QFETCH(QString, reminderSubject);
        // QCOMPARE leaves the function on a mismatch, so the second reader is not checked for a
        // row where the first one fails.
        QCOMPARE(shown(calendar::parseSmartDateTime(text, kNow)), taskName);
        QCOMPARE(shown(calendar::parseSmartInput(text, kNow)), reminderSubject);
    }

    void numbersRollOverAsTheCalendarDoes_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("date");
        // February 2025 has 28 days, so day 31 runs 31 - 28 = 3 days into March.
        QTest::newRow("31 February") << 2025 << 2 << 31 << QDate(2025, 3, 3);
        QTest::newRow("month 13") << 2025 << 13 << 1 << QDate(2026, 1, 1);
        // Day 0 is the day before the 1st, hence the last of February; month 0 likewise is
        // December of the year before.
        QTest::newRow("day 0") << 2025 << 3 << 0 << QDate(2025, 2, 28);
        QTest::newRow("month 0") << 2025 << 0 << 10 << QDate(2024, 12, 10);
        QTest::newRow("leap day") << 2024 << 2 << 29 << QDate(2024, 2, 29);
    }
    void numbersRollOverAsTheCalendarDoes()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, date);
        // The expected date is wrapped so that two optionals are compared, and an empty result
        // fails too.
        QCOMPARE(calendar::rolledDate(year, month, day), std::optional<QDate>(date));
    }

    void weekdaysStepByCalendarDayAcrossDaylightSaving()
    {
        // A late evening before the spring change in central Europe: 24-hour steps would still
        // land on the right dates here, and calendar days always do.
        const QDateTime lateSaturday(QDate(2025, 3, 29), QTime(23, 30));
        // Saturday the 29th plus two days is Monday the 31st, stepping over the 30th, which is the
        // day of the clock change.
        QCOMPARE(calendar::parseSmartDateTime(QStringLiteral("monday"), lateSaturday).date, QDate(2025, 3, 31));
        QCOMPARE(calendar::parseSmartInput(QStringLiteral("tomorrow"), lateSaturday).date, QDate(2025, 3, 30));
    }
};
TARVEL_TEST(SmartDatesTest)

#include "tst_smart_dates.moc"
