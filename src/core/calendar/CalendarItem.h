#pragma once
// A task, meeting or reminder as the API host sends it in the calendar's "events", and the
// rules every calendar screen reads it by: its kind, its start and end, whether it is done, how
// tasks are ordered, which items a search keeps and which belong to a day.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>
#include "core/Json.h"
#include "core/calendar/SmartDateParsing.h"
#include "core/list/Rows.h"

namespace calendar {

enum class Kind { Task, Meeting, Reminder };

// "Task", "Meeting" or "Reminder", compared exactly; any other kind is not shown anywhere.
std::optional<Kind> kindOf(const Json &item);
QString kindName(Kind kind);

// ISO 8601 text read leniently. A time with a zone designator keeps its UTC fields as they stand
// (2025-03-14T09:30:00Z is 14 March 09:30); one without is local. Anything else gives nothing.
std::optional<QDateTime> readDateTime(const Json &value);
std::optional<QDateTime> startOf(const Json &item);
std::optional<QDateTime> endOf(const Json &item);

// Same year, month and day, each moment read in its own fields.
bool isOnDay(const std::optional<QDateTime> &moment, const QDate &day);

// Done when "meetingstatus" is exactly "done" or "completed" is JSON true.
bool isDone(const Json &item);
// 0 for a priority containing "high", 1 for "medium", 2 otherwise (also when there is none).
int priorityRank(const Json &priority);

// The items split by kind, in reply order; items of other kinds are dropped. Each kind is the
// events' rows at their places (list::Rows::subset): packed records are shared, never copied.
struct Items {
    list::Rows tasks;
    list::Rows meetings;
    list::Rows reminders;
};
Items splitByKind(const list::Rows &events);

// A search keeps an item whose title or description holds the text, letter case aside, or whose
// kind word ("task", "meeting", "reminder") holds it; an empty search keeps everything. A kind
// kept whole is its rows as they are; otherwise the rows kept, by their places.
Items filtered(const Items &items, const QString &search);

// Each item's start day, an invalid date where its start does not read. A business's calendar holds
// tens of thousands of items and each start is a date to parse: the page reads them once per reply
// and every day lookup below shares them.
QList<QDate> startDays(const list::Rows &items);
struct Days {
    QList<QDate> tasks;
    QList<QDate> meetings;
    QList<QDate> reminders;
};
Days startDays(const Items &items);
// The events split by kind (as splitByKind) with each one's start day (as startDays), its kind
// and its start found in one walk over its members.
std::pair<Items, Days> splitWithDays(const list::Rows &events);

// The lists of one day below are copies of its items (a handful), for the cards that show them.
// The items starting on the day: tasks, then meetings, then reminders, each in reply order.
std::vector<Json> eventsForDay(const Items &items, const QDate &day);
std::vector<Json> eventsForDay(const Items &items, const Days &days, const QDate &day);
// Each day's marker: the kinds of its items (tasks, then meetings, then reminders) in order of first
// appearance, without repeats; made in one pass over the items, as the month grid asks for every
// day it draws. From the days, each item is of its list's kind.
QHash<QDate, QList<Kind>> markersByDay(const Items &items);
QHash<QDate, QList<Kind>> markersByDay(const Days &days);
// The day sheet: meetings, tasks and reminders of the day, latest start first; a start that
// does not read counts as `now`.
std::vector<Json> daySheetItems(const Items &filteredItems, const QDate &day, const QDateTime &now);
// The Tasks tab: the day's tasks, pending before done, then by priority rank, then latest start
// first (an unreadable start counting as `now`).
std::vector<Json> sortedTasksForDay(const list::Rows &filteredTasks, const QDate &day, const QDateTime &now);
std::vector<Json> sortedTasksForDay(const list::Rows &filteredTasks, const QList<QDate> &days, const QDate &day,
                                    const QDateTime &now);

// "45m", "2h", "1h 30m"; an end before the start gives minutes with a minus sign.
QString formattedDuration(qint64 seconds);

// The start of an item a form sends: the date with the time, 09:00 without one. An hour above
// 23 or a minute above 59 rolls over into the next day or hour.
QDateTime composeStart(const QDate &date, const std::optional<TimeOfDay> &time);
// Local date-time text with milliseconds and no zone: 2025-03-14T09:30:00.000.
QString startText(const QDateTime &start);

} // namespace calendar
