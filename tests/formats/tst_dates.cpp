/*
 * Pins down how dates are formatted, parsed and moved by whole calendar days, calling the
 * functions in dates directly with fixed moments and a fixed locale. The data slots feed one row
 * at a time to the slot they are named after, while the other tests hold their cases inline. Tests
 * whose result depends on daylight saving set the process's time zone through a scope object,
 * which puts the old zone back when the test ends. That zone is shared by the whole process, so it
 * has to be set before a local time is built.
 */
#include "testkit/TestRegistry.h"
#include "core/Dates.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <ctime>

namespace {
// Fixed so that month names, day names and AM/PM do not vary with the locale of the machine
// running the tests.
const QLocale enUS(QLocale::English, QLocale::UnitedStates);

// Runs the test in a zone with daylight saving, whatever the machine's own zone is.
class ZoneScope {
public:
    // No zone: the machine's own, as the program starts.
    explicit ZoneScope(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        // The old value is already saved by the initializer list, so TZ can be overwritten here. A
        // null zone removes the variable instead of setting it empty, which would be a different
        // state.
        if (zone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        // The C library keeps the zone it has worked out; without this call local times could go
        // on using the previous one.
        tzset();
    }
    // Runs on an early return too, as when a QCOMPARE fails, so a failing test does not pass its
    // zone on to the next. Nested scopes undo themselves in reverse order, each restoring what it
    // found.
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
private:
    QByteArray m_old;
    // Tells a TZ that was set but empty from one that was not set, which the saved bytes alone do
    // not make plain.
    bool m_had;
};
} // namespace

class DatesTest : public QObject {
    Q_OBJECT
private slots:
    // The column names must match the QFETCH names in patterns(), which runs once for each row.
    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("MMM d, y") << "MMM d, y" << "Mar 5, 2024";
        QTest::newRow("MMM d, yyyy") << "MMM d, yyyy" << "Mar 5, 2024";
        QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy" << "05/03/2024";
        QTest::newRow("d/MM/yyyy") << "d/MM/yyyy" << "5/03/2024";
        QTest::newRow("h:mm a") << "h:mm a" << "2:07 PM";
        QTest::newRow("EEE, MMM d") << "EEE, MMM d" << "Tue, Mar 5";
        QTest::newRow("bullet and time") << "EEE, MMM d • h:mm a" << "Tue, Mar 5 • 2:07 PM";
        QTest::newRow("date and time") << "MMM d, y h:mm a" << "Mar 5, 2024 2:07 PM";
        // The number of letters is no minimum width here: one y gives all four digits, yy cuts to
        // two.
        QTest::newRow("bare y is the full year") << "y" << "2024";
        QTest::newRow("yy is two digits") << "yy" << "24";
        QTest::newRow("24-hour") << "MMM d, yyyy HH:mm" << "Mar 5, 2024 14:07";
        QTest::newRow("full names") << "EEEE, MMMM d, yyyy" << "Tuesday, March 5, 2024";
    }
    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // Single-digit day and minute show whether padding is right (5 against 05, 7 as 07), and
        // an hour past noon separates 2 PM from 14.
        const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
        QCOMPARE(dates::formatDate(moment, pattern, enUS), expected);
    }

    void skeletonFollowsTheLocale()
    {
        const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC);
        // A skeleton only names the wanted fields; the locale picks their order and punctuation,
        // so French puts the day first.
        QCOMPARE(dates::formatSkeleton(moment, QStringLiteral("yMMMd"), enUS), QStringLiteral("Mar 5, 2024"));
        QCOMPARE(dates::formatSkeleton(moment, QStringLiteral("yMMMd"), QLocale(QLocale::French, QLocale::France)),
                 QStringLiteral("5 mars 2024"));
        // With a pattern the order is fixed and only the names are translated, hence the month
        // still leads in French.
        QCOMPARE(dates::formatDate(moment, QStringLiteral("MMM d, y"), QLocale(QLocale::French, QLocale::France)),
                 QStringLiteral("mars 5, 2024"));
    }

    void showsTheMomentsOwnFieldsNotTheMachinesZone()
    {
        ZoneScope zone("Europe/Berlin");
        // 23:30 UTC is already the next day in Berlin; a UTC moment still shows its own day.
        const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
        QCOMPARE(dates::formatDate(utc, QStringLiteral("MMM d, y h:mm a"), enUS), QStringLiteral("Mar 5, 2024 11:30 PM"));
        // 00:15 in Berlin's summer is 22:15 UTC on 30 June, so a conversion to UTC would show the
        // wrong day.
        const QDateTime local(QDate(2024, 7, 1), QTime(0, 15), Qt::LocalTime);
        QCOMPARE(dates::formatDate(local, QStringLiteral("MMM d, y HH:mm"), enUS), QStringLiteral("Jul 1, 2024 00:15"));
        // This moment is 07:15 in Berlin and 05:15 UTC; neither may appear in place of its own
        // 00:15.
        const QDateTime offset(QDate(2024, 7, 1), QTime(0, 15), Qt::OffsetFromUTC, -5 * 3600);
        QCOMPARE(dates::formatDate(offset, QStringLiteral("MMM d, y HH:mm"), enUS), QStringLiteral("Jul 1, 2024 00:15"));
        const QDateTime zoned(QDate(2024, 12, 31), QTime(23, 59), QTimeZone("Asia/Tokyo"));
        QCOMPARE(dates::formatDate(zoned, QStringLiteral("MMM d, y HH:mm"), enUS), QStringLiteral("Dec 31, 2024 23:59"));
        QCOMPARE(dates::formatDate(QDate(2024, 3, 5), QStringLiteral("dd/MM/yyyy"), enUS), QStringLiteral("05/03/2024"));
    }

    void oldDatesStayGregorianAndInvalidIsEmpty()
    {
        // A calendar that turns Julian before 1582 would show this day as 20 February 1500.
        QCOMPARE(dates::formatDate(QDate(1500, 3, 1), QStringLiteral("yyyy-MM-dd"), enUS), QStringLiteral("1500-03-01"));
        QCOMPARE(dates::formatDate(QDateTime(), QStringLiteral("MMM d, y"), enUS), QString());
        QCOMPARE(dates::formatDate(QDate(), QStringLiteral("MMM d, y"), enUS), QString());
    }

    void parseIso_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");  // invalid: nothing
        const QDate d(2024, 3, 5);
        // Text without an offset is expected as local time. Both sides of the comparison use the
        // machine's zone, so no particular zone has to be set.
        auto local = [&](QTime t) { return QDateTime(d, t, Qt::LocalTime); };
        // Text with Z or an offset is expected converted to UTC; the offset itself is not kept.
        auto utc = [](QDate date, QTime t) { return QDateTime(date, t, Qt::UTC); };
        QTest::newRow("date only") << "2024-03-05" << local(QTime(0, 0));
        QTest::newRow("basic date") << "20240305" << local(QTime(0, 0));
        QTest::newRow("T, minutes") << "2024-03-05T14:30" << local(QTime(14, 30));
        QTest::newRow("blank separator") << "2024-03-05 14:30:15" << local(QTime(14, 30, 15));
        QTest::newRow("micro seconds cut") << "2024-03-05T14:30:15.123456" << local(QTime(14, 30, 15, 123));
        // The digits after the comma are a decimal fraction: 5 means half a second, 500 ms, not 5
        // ms.
        QTest::newRow("comma fraction") << "2024-03-05T14:30:15,5" << local(QTime(14, 30, 15, 500));
        QTest::newRow("Z") << "2024-03-05T14:30:15Z" << utc(d, QTime(14, 30, 15));
        QTest::newRow("Z with fraction") << "2024-03-05T14:30:15.250Z" << utc(d, QTime(14, 30, 15, 250));
        QTest::newRow("offset") << "2024-03-05T14:30:15+02:00" << utc(d, QTime(12, 30, 15));
        // A negative offset is added to reach UTC: 14:30:15 plus 5:30 is 20:00:15.
        QTest::newRow("basic negative offset") << "2024-03-05T14:30:15-0530" << utc(d, QTime(20, 0, 15));
        QTest::newRow("offset crosses the day") << "2024-03-05T01:00:00+02" << utc(QDate(2024, 3, 4), QTime(23, 0));
        QTest::newRow("blanks around") << "  2024-03-05T14:30Z " << utc(d, QTime(14, 30));
        QTest::newRow("leap day") << "2024-02-29" << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("words") << "yesterday" << QDateTime();
        QTest::newRow("html") << "<html>2024-03-05</html>" << QDateTime();
        QTest::newRow("slashes") << "2024/03/05" << QDateTime();
        // 2023 is no leap year; the day is refused rather than rolled over to 1 March.
        QTest::newRow("no such day") << "2023-02-29" << QDateTime();
        QTest::newRow("month 13") << "2024-13-01" << QDateTime();
        QTest::newRow("hour 25") << "2024-03-05T25:00" << QDateTime();
        QTest::newRow("minute 60") << "2024-03-05T14:60" << QDateTime();
        QTest::newRow("dangling T") << "2024-03-05T" << QDateTime();
        QTest::newRow("zone without time") << "2024-03-05Z" << QDateTime();
        QTest::newRow("offset out of range") << "2024-03-05T14:30+25:00" << QDateTime();
        QTest::newRow("too many digits") << "2024030512" << QDateTime();
        // The date's separators come both or not at all.
        QTest::newRow("half extended") << "2024-0305" << QDateTime();
        QTest::newRow("hour only") << "2024-03-05T14" << local(QTime(14, 0));
        QTest::newRow("basic time") << "20240305T143015" << local(QTime(14, 30, 15));
        // A leading sign is accepted with the dashed date but refused with the basic one, as the
        // last row shows.
        QTest::newRow("signed year") << "+2024-03-05" << local(QTime(0, 0));
        QTest::newRow("blank before zone") << "2024-03-05T14:30 Z" << utc(d, QTime(14, 30));
        QTest::newRow("date, trailing blank") << "2024-03-05 " << local(QTime(0, 0));
        QTest::newRow("cut minutes") << "2024-03-05T14:3" << QDateTime();
        QTest::newRow("fraction without seconds") << "2024-03-05T14:30.5" << QDateTime();
        QTest::newRow("signed basic date") << "+20240305" << QDateTime();
    }
    void parseIso()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> got = dates::parseIso(text);
        // An invalid expected value stands for "nothing", so this one line covers the rows that
        // must be refused.
        QCOMPARE(got.has_value(), expected.isValid());
        if (got) {
            QCOMPARE(*got, expected);
            // Comparing two QDateTimes compares only the instant, so on a machine running in UTC a
            // local result would pass for a UTC one without this check.
            QCOMPARE(got->timeSpec(), expected.timeSpec());
        }
    }

    void isoTextForDisplay()
    {
        const QString pattern = QStringLiteral("MMM d, y");
        QCOMPARE(dates::formatIsoText(QStringLiteral("2024-03-05T10:00:00Z"), pattern, enUS), QStringLiteral("Mar 5, 2024"));
        // Text that cannot be read as a date is handed back unchanged, so the user still sees what
        // was stored.
        QCOMPARE(dates::formatIsoText(QStringLiteral("soon"), pattern, enUS), QStringLiteral("soon"));
        QCOMPARE(dates::formatIsoText(QString(), pattern, enUS), QString());
    }

    // A date-only value names a day, read without the machine's zone: in a zone whose clocks skip
    // from midnight to one o'clock it stays that day at midnight; a value with a time still reads
    // in the zone (a skipped time moves on by the jump), and one with an offset shows in UTC.
    void dateOnlyValuesReadWithoutTheZone()
    {
        ZoneScope zone("America/Santiago");  // 2024-09-08 00:00 does not exist there
        // A skipped time is built without passing an offset to a local time (Qt warns of that).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ignoring offset")));
        // An invalid day means that parseIsoDate must give nothing; the text is then shown as it
        // was written.
        struct Case { const char *text; QDate day; const char *shown; };
        // The offset row separates the two functions: 23:30 at -04:00 is 03:30 UTC on the 8th,
        // which is what is shown, while parseIsoDate keeps the 7th as written.
        const Case cases[] = {
            {"2024-09-08", QDate(2024, 9, 8), "2024-09-08 00:00"},
            {"20240908", QDate(2024, 9, 8), "2024-09-08 00:00"},
            {" 2024-09-08 ", QDate(2024, 9, 8), "2024-09-08 00:00"},
            {"2024-09-08T00:30:00", QDate(2024, 9, 8), "2024-09-08 01:30"},
            {"2024-09-07T23:30:00-04:00", QDate(2024, 9, 7), "2024-09-08 03:30"},
            {"2024-09-31", QDate(), "2024-09-31"},
            {"soon", QDate(), "soon"},
        };
        for (const Case &c : cases) {
            const QString text = QString::fromLatin1(c.text);
            // An empty result becomes an invalid QDate, so it compares equal to the cases that
            // expect no day.
            QCOMPARE(dates::parseIsoDate(text).value_or(QDate()), c.day);
            QCOMPARE(dates::formatIsoText(text, QStringLiteral("yyyy-MM-dd HH:mm"), enUS), QString::fromLatin1(c.shown));
        }
        // parseIso still gives local moments, the skipped midnight moved on to the first hour.
        const std::optional<QDateTime> midnight = dates::parseIso(QStringLiteral("2024-09-08"));
        QVERIFY(midnight);
        QCOMPARE(midnight->timeSpec(), Qt::LocalTime);
        QCOMPARE(midnight->date(), QDate(2024, 9, 8));
        QCOMPARE(midnight->time(), QTime(1, 0));
    }

    // The program reads the machine's zone once at start: local times read as they did before.
    void theMachinesZoneSettledOnceReadsTheSame()
    {
        ZoneScope machine(nullptr);
        // One date in July and one in January, so that both offsets are compared if the machine's
        // zone has daylight saving.
        const qint64 summer = dates::parseIso(QStringLiteral("2024-07-01T10:00"))->toMSecsSinceEpoch();
        const qint64 winter = dates::parseIso(QStringLiteral("2024-01-15"))->toMSecsSinceEpoch();
        dates::settleLocalZone();
        // With TZ unset, settling names the system's zone file in the variable; the readings below
        // must match those taken before.
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(dates::parseIso(QStringLiteral("2024-07-01T10:00"))->toMSecsSinceEpoch(), summer);
        QCOMPARE(dates::parseIso(QStringLiteral("2024-01-15"))->toMSecsSinceEpoch(), winter);
        // A zone given to the program is kept.
        ZoneScope given("Europe/Berlin");
        dates::settleLocalZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    }

    void calendarDaysAcrossDaylightSaving()
    {
        ZoneScope zone("Europe/Berlin");
        struct Case { QDate from; QTime at; int days; QDate to; };
        // Adding 24 hours would fail here: 30 March 23:30 would become 1 April 00:30, and 1 April
        // 00:30 less a day would be 30 March 23:30.
        const Case cases[] = {
            {QDate(2024, 3, 30), QTime(12, 0), 1, QDate(2024, 3, 31)},    // 23-hour day
            {QDate(2024, 3, 30), QTime(23, 30), 1, QDate(2024, 3, 31)},
            {QDate(2024, 10, 27), QTime(0, 0), 1, QDate(2024, 10, 28)},   // 25-hour day
            {QDate(2024, 10, 26), QTime(23, 30), 1, QDate(2024, 10, 27)},
            {QDate(2024, 4, 1), QTime(0, 30), -1, QDate(2024, 3, 31)},
            {QDate(2024, 10, 20), QTime(0, 0), 14, QDate(2024, 11, 3)},
        };
        for (const Case &c : cases) {
            const QDateTime local(c.from, c.at, Qt::LocalTime);
            const QDateTime moved = dates::addCalendarDays(local, c.days);
            QCOMPARE(moved.date(), c.to);
            QCOMPARE(moved.time(), c.at);
            QCOMPARE(moved.timeSpec(), Qt::LocalTime);

            // The same steps in a zone other than the process's: the days must be counted on the
            // moment's own calendar, not on Berlin's.
            const QDateTime zoned(c.from, c.at, QTimeZone("America/New_York"));
            QCOMPARE(dates::addCalendarDays(zoned, c.days).date(), c.to);
            QCOMPARE(dates::addCalendarDays(zoned, c.days).time(), c.at);
        }
        // The zone is in force: adding 24 hours on the long day would stay on the 27th.
        const QDateTime longDay(QDate(2024, 10, 27), QTime(0, 0), Qt::LocalTime);
        // Midnight on 27 October is still summer time, two hours ahead of UTC. Another offset
        // would mean that Berlin is not in force and the cases above prove nothing.
        QCOMPARE(longDay.offsetFromUtc(), 2 * 3600);
        // The day has 25 hours, so 24 hours after midnight it is 23:00 on the same date.
        QCOMPARE(longDay.addSecs(24 * 3600).date(), QDate(2024, 10, 27));
        // A wall-clock time that the target day skips still lands on that day.
        const QDateTime inGap = dates::addCalendarDays(QDateTime(QDate(2024, 3, 30), QTime(2, 30), Qt::LocalTime), 1);
        // Clocks go from 02:00 to 03:00 that night, so 02:30 moves on by the skipped hour to
        // 03:30.
        QCOMPARE(inGap, QDateTime(QDate(2024, 3, 31), QTime(3, 30), Qt::LocalTime));
        // Parsing follows the same rule as adding days, so a skipped time is moved on, not
        // refused.
        const std::optional<QDateTime> readInGap = dates::parseIso(QStringLiteral("2024-03-31T02:30:00"));
        QVERIFY(readInGap);
        QCOMPARE(*readInGap, QDateTime(QDate(2024, 3, 31), QTime(3, 30), Qt::LocalTime));
        // New York skips this time on 10 March 2024. Only the day and validity are checked,
        // leaving the resulting hour open.
        const QDateTime zonedGap(QDate(2024, 3, 9), QTime(2, 30), QTimeZone("America/New_York"));
        QCOMPARE(dates::addCalendarDays(zonedGap, 1).date(), QDate(2024, 3, 10));
        QVERIFY(dates::addCalendarDays(zonedGap, 1).isValid());
        // The overload for plain dates crosses the leap day: 28 February plus two is 1 March, by
        // way of the 29th.
        QCOMPARE(dates::addCalendarDays(QDate(2024, 2, 28), 2), QDate(2024, 3, 1));
    }
};
TARVEL_TEST(DatesTest)
#include "tst_dates.moc"
