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

} // namespace dates
