#pragma once
// Dates: display with ICU date patterns, lenient ISO 8601 reading, and day arithmetic by
// calendar day. Every page formats and reads dates through these functions.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>
#include <string_view>

namespace dates {

// Writes a moment with an ICU date pattern ("MMM d, y", "dd/MM/yyyy", "h:mm a",
// "EEE, MMM d • h:mm a" …) in the given locale (the default locale when omitted). The
// fields shown are the moment's own: a UTC moment shows its UTC time, a local one its local
// time; nothing is converted. A bare "y" is the full year. An invalid moment gives "".
QString formatDate(const QDateTime &moment, const QString &icuPattern, const QLocale &locale = {});
QString formatDate(const QDate &date, const QString &icuPattern, const QLocale &locale = {});

// Writes a moment with the locale's best pattern for an ICU skeleton ("yMMMd", "jm" …):
// "yMMMd" gives "Mar 5, 2024" in en_US and "5 mars 2024" in fr.
QString formatSkeleton(const QDateTime &moment, const QString &skeleton, const QLocale &locale = {});

// Reads an ISO 8601 date or date and time, leniently:
//   "2024-03-05", "20240305", "2024-03-05T14:30", "2024-03-05 14:30:15",
//   "2024-03-05T14:30:15.123456", "…Z", "…+02:00", "…+0200", "…+02", blanks around.
// Without a zone the result is local time, read as written. With "Z" or an offset the
// result is the same moment in UTC, so it shows in UTC and never in the machine's zone.
// Fractions beyond milliseconds are cut off. Anything else, including impossible dates
// such as "2024-02-30" or "25:00", gives nothing.
std::optional<QDateTime> parseIso(const QString &text);
std::optional<QDateTime> parseIso(QStringView text);
// The same for UTF-8 text (a JSON string), read without making a QString of it first.
std::optional<QDateTime> parseIsoUtf8(std::string_view text);

// The calendar date an ISO 8601 text names, for text parseIso reads: a date-only value is read
// without the machine's zone (it names a day, not a moment, so a zone that skips its midnight
// cannot move it); a time or an offset after the date is read and left aside.
std::optional<QDate> parseIsoDate(const QString &text);

// An ISO 8601 text as written: its day, its time of day (when it has one) and its zone (when it
// names one: "Z" is an offset of 0).
struct IsoWritten {
    QDate date;
    QTime time;
    bool hasTime = false;
    bool zoned = false;
    int offsetSeconds = 0;
};
std::optional<IsoWritten> readIsoWritten(QStringView text);

// Reads the machine's time zone once for the whole run (see Dates.cpp); the program calls it at
// start, before any date is read.
void settleLocalZone();

// Adds whole calendar days: the date moves by n days and the wall-clock time stays, even
// when a daylight-saving change lies in between (adding 24 hours would not).
QDate addCalendarDays(const QDate &date, int days);
QDateTime addCalendarDays(const QDateTime &moment, int days);

// The organisation's date pattern: the preference "dateformat", else "MMM d, yyyy".
QString organisationPattern();

// Server date text for display: an empty text gives ""; text that reads as ISO 8601 is
// written with the pattern (a date-only value as that day, without the machine's zone); other
// text comes back unchanged.
QString formatIsoText(const QString &text, const QString &icuPattern, const QLocale &locale = {});

} // namespace dates
