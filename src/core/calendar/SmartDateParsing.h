#pragma once
// Dates and times typed into a task name or a reminder subject ("Call supplier next friday at
// 3pm"). Two readers with rules of their own that users already know: the task name reads
// weekday and day words anywhere (also inside longer words) and dates day first, the reminder
// subject reads whole words only and dates month first. Both take the current moment from the
// caller, so the same text always gives the same answer at the same moment.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace calendar {

// An hour and a minute as typed: no range check (25:00 stays 25:00; it rolls over only when a
// start is composed from it).
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay &) const = default;
};

// What a reader found; a part not found stays empty and leaves the form's value alone.
struct SmartDateTime {
    std::optional<QDate> date;
    std::optional<TimeOfDay> time;
};

// Reads a task name.
SmartDateTime parseSmartDateTime(const QString &text, const QDateTime &now = QDateTime::currentDateTime());
// Reads a reminder subject.
SmartDateTime parseSmartInput(const QString &text, const QDateTime &now = QDateTime::currentDateTime());

// Year, month and day as typed, rolled over as the proleptic Gregorian calendar does (day 0 is the
// last day of the month before, month 13 the January after); nothing for a year Qt cannot hold.
std::optional<QDate> rolledDate(int year, int month, int day);

} // namespace calendar
