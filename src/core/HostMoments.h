#pragma once
// Moments and days the host sends, as the user reads them when choosing among records or told
// what was found: in this machine's time zone and the organisation's date pattern, never the
// host's raw text. A time without a zone is the host's UTC.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace dates {

// The instant a host's text names, in this machine's zone: with "Z" or an offset as that instant,
// without one as UTC. Nothing for text that is no ISO 8601 moment.
std::optional<QDateTime> hostMoment(const QString &text);
// A moment: its day in the organisation's pattern and its local time ("Mar 5, 2024 16:07"); a date
// alone ("2024-03-05") as that day; text that is neither unchanged.
QString shownHostMoment(const QString &text);
// A day ("2024-04-01", or "2024-04-01T00:00:00" whose time names no moment of it) in the
// organisation's pattern; other text unchanged.
QString shownHostDay(const QString &text);
// A local time of day of a host's moment ("16:07"); "" when the text holds no time.
QString shownHostTime(const QString &text);

// A moment the host lists, as against the one a write sent. The moment sent is the instant its
// zone names, or without one the local time the user typed. A time listed without a zone is either
// what was sent, echoed as written, or the host's UTC; with a zone it is that instant. Equal only
// as the same instant ("Z", offsets and fractions of a second are only forms of it); a day alone
// on either side is no moment.
bool sameMoment(const QString &sent, const QString &listed);
// The instant the listed moment names as that comparison reads it, in local time: listed as it
// was sent, the time that was typed; otherwise by its zone, or as the host's UTC.
std::optional<QDateTime> listedMoment(const QString &sent, const QString &listed);
// A day as the program writes one ("28/02/2027"); nothing for other text.
std::optional<QDate> writtenDay(const QString &text);
// The calendar day a value sent names in the organisation's zone: a day alone (ISO, or
// "28/02/2027" as the program writes one), a time without a zone and a midnight are the day
// written; any other zoned time is the day it falls on here.
std::optional<QDate> dayNamed(const QString &text);
// The days a value the host lists may name in the organisation's zone: a day alone and a
// midnight the day written; a zoned time the day it falls on here; a time without a zone the day
// written, and the day its reading as the host's UTC falls on here (so local midnight kept in UTC
// without a zone, "2027-01-16 22:00:00" for the 17th in Johannesburg, names the 17th).
QList<QDate> daysListed(const QString &text);
// The day sent is among the days the listed value may name.
bool sameDay(const QString &sent, const QString &listed);
// A time of day other than midnight (which stands for its day).
bool namesTimeOfDay(const QString &text);

} // namespace dates
