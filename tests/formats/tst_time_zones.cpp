// The zone list, the offsets shown beside zone names and the search of the time zone dialog.
// Offsets are the zone's real ones at a given moment, so the cases pin the moment.
#include "testkit/TestRegistry.h"
#include "core/organisation/TimeZones.h"

#include <QTest>

namespace {
// Two moments half a year apart catch both sides of daylight saving. January is winter in the
// north and summer in the south, which is why Chatham is at +13:45 in January and Anchorage at
// -08:00 in July.
const QDateTime kJanuary(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
const QDateTime kJuly(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC);
} // namespace

// Covers the two sources of an offset, the real one from the system and the guess from the name,
// as well as the label that picks between them. The fixed zone list is what search() filters, so
// both are held to the same size.
class TimeZonesTest : public QObject {
    Q_OBJECT
private slots:
    void theListIsFixed()
    {
        const QStringList &zones = timezones::zoneList();
        // Adding or removing a zone changes this count and the one in search().
        QCOMPARE(zones.size(), 382);
        QCOMPARE(zones.first(), QStringLiteral("UTC"));
        QCOMPARE(zones.at(1), QStringLiteral("Africa/Abidjan"));
        QCOMPARE(zones.last(), QStringLiteral("Pacific/Wallis"));
        // The Argentina places keep their own order.
        const int buenosAires = zones.indexOf(QStringLiteral("America/Argentina/Buenos_Aires"));
        // Sorting the list by name would put Catamarca ahead of Cordoba and break this. If
        // Buenos_Aires were gone, indexOf() would give -1 and the comparison would fail on "UTC"
        // at index 0.
        QCOMPARE(zones.at(buenosAires + 1), QStringLiteral("America/Argentina/Cordoba"));
        QCOMPARE(zones.at(buenosAires + 2), QStringLiteral("America/Argentina/Salta"));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("label");
        QTest::newRow("utc") << "UTC" << kJanuary << "UTC (UTC+00:00)";
        QTest::newRow("empty") << "" << kJanuary << "";
        QTest::newRow("half hour") << "Asia/Kolkata" << kJanuary << "Asia/Kolkata (UTC+05:30)";
        QTest::newRow("quarter hour") << "Asia/Kathmandu" << kJuly << "Asia/Kathmandu (UTC+05:45)";
        // In July Chatham is on standard time; the next row has the same zone an hour ahead in
        // January.
        QTest::newRow("chatham winter") << "Pacific/Chatham" << kJuly << "Pacific/Chatham (UTC+12:45)";
        QTest::newRow("chatham summer") << "Pacific/Chatham" << kJanuary << "Pacific/Chatham (UTC+13:45)";
        QTest::newRow("anchorage winter") << "America/Anchorage" << kJanuary << "America/Anchorage (UTC-09:00)";
        QTest::newRow("anchorage summer") << "America/Anchorage" << kJuly << "America/Anchorage (UTC-08:00)";
        QTest::newRow("london summer") << "Europe/London" << kJuly << "Europe/London (UTC+01:00)";
        // Real offsets, where a guess from the region would be hours off.
        QTest::newRow("abidjan") << "Africa/Abidjan" << kJanuary << "Africa/Abidjan (UTC+00:00)";
        QTest::newRow("tehran") << "Asia/Tehran" << kJanuary << "Asia/Tehran (UTC+03:30)";
        // The minus sign covers hours and minutes together: -12600 seconds is -(3 h 30 min).
        QTest::newRow("st johns") << "America/St_Johns" << kJanuary << "America/St_Johns (UTC-03:30)";
        // Regina keeps the same offset all year, so July shows no extra hour.
        QTest::newRow("regina") << "America/Regina" << kJuly << "America/Regina (UTC-06:00)";
        QTest::newRow("maldives") << "Indian/Maldives" << kJanuary << "Indian/Maldives (UTC+05:00)";
        QTest::newRow("etc utc") << "Etc/UTC" << kJuly << "Etc/UTC (UTC+00:00)";
        // Names the system does not know: the region's first and last parts, then the guess.
        QTest::newRow("three parts") << "Europe/Any/Paris" << kJanuary << "Europe/Any/Paris (UTC+01:00)";
        QTest::newRow("unknown america") << "America/Nowhere" << kJanuary << "America/Nowhere (UTC-05:00)";
        // A place known to the guess is found inside a longer name: Goose_Bay gives -04:00 instead
        // of the -05:00 that the previous row gets for an unknown place in America.
        QTest::newRow("unknown goose") << "America/Old_Goose_Bay" << kJanuary << "America/Old_Goose_Bay (UTC-04:00)";
        QTest::newRow("unknown asia") << "Asia/Atlantis" << kJanuary << "Asia/Atlantis (UTC+08:00)";
        // With neither region nor place known, the guess falls back to zero.
        QTest::newRow("unknown region") << "Moon/Base" << kJanuary << "Moon/Base (UTC+00:00)";
    }
    void labels()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, at);
        QFETCH(QString, label);
        QCOMPARE(timezones::displayTimezoneLabel(zone, at), label);
    }

    void offsetsAndGuesses()
    {
        // -34200 seconds is nine and a half hours, so the sign has to be split off first; flooring
        // the division would give -10 hours.
        QCOMPARE(timezones::formatOffset(-34200), QStringLiteral("UTC-09:30"));
        QCOMPARE(timezones::formatOffset(0), QStringLiteral("UTC+00:00"));
        // 36000 is Sydney's standard +10:00; under daylight time it would be 39600. The optional
        // leaves room for names without a real offset.
        QCOMPARE(timezones::exactOffset(QStringLiteral("Australia/Sydney")), std::optional<int>(36000));
        // The region is matched whatever its case.
        QCOMPARE(timezones::heuristicOffset(QStringLiteral("ANTARCTICA/McMurdo")), 36000);
        // -25200 is -07:00, so Edmonton has a guess of its own apart from the -05:00 for America.
        QCOMPARE(timezones::heuristicOffset(QStringLiteral("America/Edmonton")), -25200);
        QCOMPARE(timezones::heuristicOffset(QStringLiteral("Pacific/Fiji")), 43200);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("york") << "york" << QStringList{QStringLiteral("America/New_York")};
        QTest::newRow("upper case") << "TOKYO" << QStringList{QStringLiteral("Asia/Tokyo")};
        // The text is matched as typed, apart from case, against the stored name with its
        // underscore.
        QTest::newRow("a blank is not an underscore") << "new york" << QStringList{};
        // The offset is part of the label, not of the name that is searched.
        QTest::newRow("offsets are not searched") << "+05" << QStringList{};
        QTest::newRow("not trimmed") << " tokyo" << QStringList{};
        // Results follow the list, not the alphabet, so Cordoba comes before Catamarca.
        QTest::newRow("list order") << "argentina/c" << QStringList{QStringLiteral("America/Argentina/Cordoba"),
                                                                  QStringLiteral("America/Argentina/Catamarca")};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QCOMPARE(timezones::search(text), found);
        // Without a search text nothing is filtered out, and the full list comes back.
        QCOMPARE(timezones::search(QString()).size(), 382);
    }
};
TARVEL_TEST(TimeZonesTest)

#include "tst_time_zones.moc"
