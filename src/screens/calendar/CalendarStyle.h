#pragma once
// The colours and icons that carry a meaning on the calendar screens: one per kind of item, and
// the colour of a priority. Drawn from the theme, so both themes hold.
#include <QColor>
#include <QString>
#include "core/calendar/CalendarItem.h"

namespace CalendarStyle {

inline constexpr char32_t TaskIcon = 0xF14A;      // square-check
inline constexpr char32_t MeetingIcon = 0xF0C0;   // users
inline constexpr char32_t ReminderIcon = 0xF0F3;  // bell
inline constexpr char32_t CheckIcon = 0xF00C;
inline constexpr char32_t ScheduleIcon = 0xF017;  // clock
inline constexpr char32_t SnoozeIcon = 0xF1DA;    // clock-rotate-left
inline constexpr char32_t SearchOffIcon = 0xF010; // magnifying-glass-minus
inline constexpr char32_t CelebrationIcon = 0xF091;  // trophy

QColor color(calendar::Kind kind);
QColor tint(calendar::Kind kind, qreal alpha);
char32_t icon(calendar::Kind kind);
// Red for a priority holding "high", orange for "medium", green otherwise.
QColor _priorityColor(const QString &priority);

} // namespace CalendarStyle
