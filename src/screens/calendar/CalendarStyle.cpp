/*
 * Turns a calendar item's kind into a theme role and an icon, and a priority text into a colour.
 * The solid colour and the tint share one role lookup, so both shades of a kind change together.
 */
#include "screens/calendar/CalendarStyle.h"
#include "screens/partials/Theme.h"

namespace CalendarStyle {

namespace {
Theme::Role role(calendar::Kind kind)
{
    switch (kind) {
    case calendar::Kind::Task: return Theme::Role::StatusBlue;
    case calendar::Kind::Meeting: return Theme::Role::StatusGreen;
    case calendar::Kind::Reminder: return Theme::Role::StatusOrange;
    }
    // A value that matches no case is drawn in grey.
    return Theme::Role::StatusGrey;
}
} // namespace

QColor color(calendar::Kind kind) { return Theme::color(role(kind)); }
QColor tint(calendar::Kind kind, qreal alpha) { return Theme::withAlpha(role(kind), alpha); }

char32_t icon(calendar::Kind kind)
{
    switch (kind) {
    case calendar::Kind::Task: return TaskIcon;
    case calendar::Kind::Meeting: return MeetingIcon;
    case calendar::Kind::Reminder: return ReminderIcon;
    }
    return TaskIcon;
}

QColor _priorityColor(const QString &priority)
{
    // The match is on parts of the text and "high" is tried first: "Medium-High" gives red, and an
    // empty priority ends up green.
    const QString lower = priority.toLower();
    if (lower.contains(QLatin1String("high")))
        return Theme::color(Theme::Role::StatusRed);
    if (lower.contains(QLatin1String("medium")))
        return Theme::color(Theme::Role::StatusOrange);
    return Theme::color(Theme::Role::StatusGreen);
}

} // namespace CalendarStyle
