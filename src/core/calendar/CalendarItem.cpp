#include "core/calendar/CalendarItem.h"
#include <algorithm>
#include "core/Dates.h"

namespace calendar {

std::optional<Kind> kindOf(const Json &item)
{
    const Json &kind = json::at(item, "event_type");
    if (!kind.is_string())
        return std::nullopt;
    const std::string &name = kind.get_ref<const std::string &>();
    if (name == "Task")
        return Kind::Task;
    if (name == "Meeting")
        return Kind::Meeting;
    if (name == "Reminder")
        return Kind::Reminder;
    return std::nullopt;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Task: return QStringLiteral("Task");
    case Kind::Meeting: return QStringLiteral("Meeting");
    case Kind::Reminder: return QStringLiteral("Reminder");
    }
    return {};
}

std::optional<QDateTime> readDateTime(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return dates::parseIso(json::text(value));
}

std::optional<QDateTime> startOf(const Json &item) { return readDateTime(json::at(item, "start_datetime")); }
std::optional<QDateTime> endOf(const Json &item) { return readDateTime(json::at(item, "end_datetime")); }

bool isOnDay(const std::optional<QDateTime> &moment, const QDate &day)
{
    return moment && moment->date() == day;
}

bool isDone(const Json &item)
{
    const Json &status = json::at(item, "meetingstatus");
    const Json &completed = json::at(item, "completed");
    return (status.is_string() && status.get_ref<const std::string &>() == "done")
        || (completed.is_boolean() && completed.get<bool>());
}

int priorityRank(const Json &priority)
{
    if (priority.is_null())
        return 2;
    const QString lower = json::text(priority).toLower();
    if (lower.contains(QLatin1String("high")))
        return 0;
    if (lower.contains(QLatin1String("medium")))
        return 1;
    return 2;
}

Items splitByKind(const QList<Json> &events)
{
    Items items;
    for (const Json &event : events) {
        switch (kindOf(event).value_or(Kind(-1))) {
        case Kind::Task: items.tasks << event; break;
        case Kind::Meeting: items.meetings << event; break;
        case Kind::Reminder: items.reminders << event; break;
        }
    }
    return items;
}

namespace {
QList<Json> keep(const QList<Json> &list, const QString &q, QLatin1String kindWord)
{
    if (QString(kindWord).contains(q))
        return list;
    QList<Json> kept;
    for (const Json &item : list) {
        if (json::str(item, "title").toLower().contains(q) || json::str(item, "description").toLower().contains(q))
            kept << item;
    }
    return kept;
}

QList<Json> onDay(const QList<Json> &list, const QDate &day)
{
    QList<Json> result;
    for (const Json &item : list)
        if (isOnDay(startOf(item), day))
            result << item;
    return result;
}
} // namespace

Items filtered(const Items &items, const QString &search)
{
    const QString q = search.toLower();
    return Items{keep(items.tasks, q, QLatin1String("task")), keep(items.meetings, q, QLatin1String("meeting")),
                 keep(items.reminders, q, QLatin1String("reminder"))};
}

QList<Json> eventsForDay(const Items &items, const QDate &day)
{
    return onDay(items.tasks, day) + onDay(items.meetings, day) + onDay(items.reminders, day);
}

QHash<QDate, QList<Kind>> markersByDay(const Items &items)
{
    QHash<QDate, QList<Kind>> markers;
    for (const QList<Json> *list : {&items.tasks, &items.meetings, &items.reminders})
        for (const Json &item : *list) {
            const std::optional<QDateTime> start = startOf(item);
            const std::optional<Kind> kind = kindOf(item);
            if (!start || !kind)
                continue;
            QList<Kind> &kinds = markers[start->date()];
            if (kinds.size() < 3 && !kinds.contains(*kind))
                kinds << *kind;
        }
    return markers;
}

QList<Json> daySheetItems(const Items &filteredItems, const QDate &day, const QDateTime &now)
{
    QList<Json> items = onDay(filteredItems.meetings, day) + onDay(filteredItems.tasks, day)
                      + onDay(filteredItems.reminders, day);
    std::stable_sort(items.begin(), items.end(), [&now](const Json &a, const Json &b) {
        return startOf(a).value_or(now) > startOf(b).value_or(now);
    });
    return items;
}

QList<Json> sortedTasksForDay(const QList<Json> &filteredTasks, const QDate &day, const QDateTime &now)
{
    QList<Json> tasks = onDay(filteredTasks, day);
    std::stable_sort(tasks.begin(), tasks.end(), [&now](const Json &a, const Json &b) {
        const bool doneA = isDone(a), doneB = isDone(b);
        if (doneA != doneB)
            return !doneA;
        const int rankA = priorityRank(json::at(a, "priority")), rankB = priorityRank(json::at(b, "priority"));
        if (rankA != rankB)
            return rankA < rankB;
        return startOf(a).value_or(now) > startOf(b).value_or(now);
    });
    return tasks;
}

QString formattedDuration(qint64 seconds)
{
    const qint64 minutes = seconds / 60;  // both cut toward zero
    const qint64 hours = seconds / 3600;
    if (hours < 1)
        return QString::number(minutes) + QLatin1Char('m');
    if (minutes == hours * 60)
        return QString::number(hours) + QLatin1Char('h');
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes - hours * 60);
}

QDateTime composeStart(const QDate &date, const std::optional<TimeOfDay> &time)
{
    const TimeOfDay t = time.value_or(TimeOfDay{9, 0});
    const qint64 total = qint64(t.hour) * 60 + t.minute;
    const qint64 dayMinutes = 24 * 60;
    return QDateTime(date.addDays(total / dayMinutes), QTime(int(total % dayMinutes / 60), int(total % 60)));
}

QString startText(const QDateTime &start)
{
    return start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace calendar
