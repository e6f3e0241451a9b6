#pragma once
// Moments and days the host sends, as the user reads them when choosing among records or told
// what was found: in this machine's time zone and the organisation's date pattern, never the
// host's raw text. A time without a zone is the host's UTC.
#include <QDateTime>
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

// A moment the host lists, as against the one a write sent. A time listed without a zone is
// either what was sent, echoed as written, or the host's UTC; a time sent without a zone is the
// user's local time, or the host's UTC reading of it. Equal when either reading names the same
// instant ("Z", offsets and fractions of a second are only forms of it).
bool sameMoment(const QString &sent, const QString &listed);
// The instant the listed moment names as that comparison reads it, in local time: listed as it
// was sent, the time that was typed; otherwise by its zone, or as the host's UTC.
std::optional<QDateTime> listedMoment(const QString &sent, const QString &listed);
// A day as the program writes one ("28/02/2027"); nothing for other text.
std::optional<QDate> writtenDay(const QString &text);
// The calendar day a value names in the organisation's zone: a day alone (ISO, or "28/02/2027"
// as the program writes one), a time without a zone and a zoned midnight UTC are the day
// written; any other zoned time is the day it falls on here.
std::optional<QDate> dayNamed(const QString &text);
// The same day: the same instant when both name a time (the reading that matched decides the
// day), else the day each names.
bool sameDay(const QString &sent, const QString &listed);

} // namespace dates
