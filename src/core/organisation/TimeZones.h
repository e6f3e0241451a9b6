#pragma once
// The time zones a user can choose for the profile, and the offset shown beside each name.
// Only the name travels to the API host; the offset is a display aid. It is the zone's real
// offset at the given moment when the system's time zone data knows the name, else a fixed
// table, else a guess from the name's region.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace timezones {

// The names offered, in their fixed order ("UTC" first, then region by region).
const QStringList &zoneList();

// The fixed offset of a name in the table, in seconds; nothing when it is not there.
std::optional<int> exactOffset(const QString &name);
// The offset guessed from the name alone, in seconds.
int heuristicOffset(const QString &name);
// The zone's offset from UTC at `at`, in seconds (0 for the empty name).
int estimateOffsetForZone(const QString &name, const QDateTime &at = QDateTime::currentDateTimeUtc());
// "UTC+05:30", "UTC-09:00", "UTC+00:00".
QString formatOffset(int seconds);
// "Asia/Kolkata (UTC+05:30)"; the empty name gives the empty text.
QString displayTimezoneLabel(const QString &name, const QDateTime &at = QDateTime::currentDateTimeUtc());
// The zones whose lower-case name contains the lower-cased text (not trimmed), in list order.
QStringList search(const QString &text);

} // namespace timezones
