/*
 * Turns raw event rows into per-kind lists and answers what a day holds, in which order and with
 * which markers. Rows are split by kind once, with a list of start days running parallel to each
 * kind's rows; the day lookups compare those days instead of parsing dates again. Overloads that
 * take no days compute them first and pass them on. Items are copied out only for the day asked
 * for, then sorted where the screen needs it. Unreadable starts stay in the lists as invalid
 * dates, so row and day indexes keep matching.
 */
#include "core/calendar/CalendarItem.h"
#include <algorithm>
#include <iterator>
#include <string_view>
#include "core/Dates.h"

namespace calendar {

namespace {
// The kind an "event_type" value names.
std::optional<Kind> kindNamed(const Json &kind)
{
    if (!kind.is_string())
        return std::nullopt;
    // Read by reference to spare a copy; the type check above has to come first, since get_ref
    // throws on a value of another type.
    const std::string &name = kind.get_ref<const std::string &>();
    if (name == "Task")
        return Kind::Task;
    if (name == "Meeting")
        return Kind::Meeting;
    if (name == "Reminder")
        return Kind::Reminder;
    return std::nullopt;
}
} // namespace

std::optional<Kind> kindOf(const Json &item) { return kindNamed(json::at(item, "event_type")); }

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
    return dates::parseIsoUtf8(value.get_ref<const std::string &>());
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
    // Either sign is enough: "completed": false does not undo a status of "done", and the text
    // "true" is not a JSON true.
    return (status.is_string() && status.get_ref<const std::string &>() == "done")
        || (completed.is_boolean() && completed.get<bool>());
}

int priorityRank(const Json &priority)
{
    if (priority.is_null())
        return 2;
    // "high" is tested before "medium", so a text holding both, such as "Medium-High", ranks 0.
    const QString lower = json::text(priority).toLower();
    if (lower.contains(QLatin1String("high")))
        return 0;
    if (lower.contains(QLatin1String("medium")))
        return 1;
    return 2;
}

// Also parses every start and drops the result; a caller that needs the days as well should take
// splitWithDays.
Items splitByKind(const list::Rows &events) { return splitWithDays(events).first; }

namespace {
// `q` must already be in lower case, as filtered passes it: only the item's texts are lowered
// here.
list::Rows keep(const list::Rows &rows, const QString &q, QLatin1String kindWord)
{
    // The word has to contain the search, not the reverse: "e" keeps all meetings and reminders,
    // while tasks are still searched one by one. An empty search is contained in any word, so it
    // returns here too.
    if (QString(kindWord).contains(q))
        return rows;
    std::vector<size_t> kept;
    Json scratch;
    for (size_t i = 0; i < rows.size(); ++i)
        if (json::textOrEmpty(rows.member(i, "title", scratch)).toLower().contains(q)
            || json::textOrEmpty(rows.member(i, "description", scratch)).toLower().contains(q))
            kept.push_back(i);
    return rows.subset(kept);
}

// The items of the list starting on the day, copied, in the list's order.
std::vector<Json> onDay(const list::Rows &list, const QList<QDate> &days, const QDate &day)
{
    // The two lists are matched by index, so the days must come from these very rows in this
    // order. The check runs in debug builds only.
    Q_ASSERT(list.size() == size_t(days.size()));
    std::vector<Json> result;
    // Two invalid dates compare equal, so without the validity test an invalid `day` would collect
    // every item whose start does not read.
    for (qsizetype i = 0; i < days.size(); ++i)
        if (days[i].isValid() && days[i] == day)
            result.push_back(list[size_t(i)]);
    return result;
}

std::vector<Json> onDay(const list::Rows &list, const QDate &day) { return onDay(list, startDays(list), day); }

void append(std::vector<Json> &to, std::vector<Json> &&items)
{
    to.insert(to.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}
} // namespace

QList<QDate> startDays(const list::Rows &items)
{
    QList<QDate> days;
    days.reserve(qsizetype(items.size()));
    Json scratch;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::optional<QDateTime> start = readDateTime(items.member(i, "start_datetime", scratch));
        // An unreadable start still adds an entry; skipping it would shift the day of each later
        // row.
        days << (start ? start->date() : QDate());
    }
    return days;
}

Days startDays(const Items &items)
{
    return Days{startDays(items.tasks), startDays(items.meetings), startDays(items.reminders)};
}

std::pair<Items, Days> splitWithDays(const list::Rows &events)
{
    std::vector<size_t> places[3];  // tasks, meetings, reminders
    Days days;
    // Two scratch values, because the kind and the start are both held by pointer at once and a
    // shared one could be overwritten by the second read.
    Json kindScratch, startScratch;
    for (size_t i = 0; i < events.size(); ++i) {
        const Json *kind = &events.member(i, "event_type", kindScratch);
        const Json *start = &events.member(i, "start_datetime", startScratch);
        const std::optional<Kind> named = kindNamed(*kind);
        // Left before anything is added, so an unknown kind enters neither the places nor the days
        // and the two stay in step.
        if (!named)
            continue;
        const std::optional<QDateTime> moment = readDateTime(*start);
        const QDate day = moment ? moment->date() : QDate();
        // Picks the place list and the day list of the same kind as one pair of pointers, so the
        // two additions below cannot go to different kinds.
        const auto [list, listDays] = *named == Kind::Task      ? std::pair(&places[0], &days.tasks)
                                    : *named == Kind::Meeting ? std::pair(&places[1], &days.meetings)
                                                              : std::pair(&places[2], &days.reminders);
        *listDays << day;
        list->push_back(i);
    }
    return {Items{events.subset(places[0]), events.subset(places[1]), events.subset(places[2])}, std::move(days)};
}

Items filtered(const Items &items, const QString &search)
{
    const QString q = search.toLower();
    return Items{keep(items.tasks, q, QLatin1String("task")), keep(items.meetings, q, QLatin1String("meeting")),
                 keep(items.reminders, q, QLatin1String("reminder"))};
}

std::vector<Json> eventsForDay(const Items &items, const QDate &day) { return eventsForDay(items, startDays(items), day); }

std::vector<Json> eventsForDay(const Items &items, const Days &days, const QDate &day)
{
    std::vector<Json> result = onDay(items.tasks, days.tasks, day);
    append(result, onDay(items.meetings, days.meetings, day));
    append(result, onDay(items.reminders, days.reminders, day));
    return result;
}

QHash<QDate, QList<Kind>> markersByDay(const Items &items) { return markersByDay(startDays(items)); }

QHash<QDate, QList<Kind>> markersByDay(const Days &days)
{
    QHash<QDate, QList<Kind>> markers;
    const std::pair<const QList<QDate> *, Kind> lists[] = {
        {&days.tasks, Kind::Task}, {&days.meetings, Kind::Meeting}, {&days.reminders, Kind::Reminder}};
    for (const auto &[list, kind] : lists) {
        // Items of one day tend to come together: the day's entry is looked up once for a run.
        QDate runDay;
        // Points into the hash, where adding a key may move entries. It is replaced at each lookup
        // and not used across one, so it does not go stale.
        QList<Kind> *kinds = nullptr;
        for (const QDate &day : *list) {
            if (!day.isValid())
                continue;
            if (!kinds || day != runDay) {
                runDay = day;
                kinds = &markers[day];
                // A day can come back after another one: tasks on the 3rd, 4th and 3rd again look
                // the 3rd up twice, and the second time Task is already there.
                if (kinds->contains(kind))
                    continue;
                *kinds << kind;
            }
        }
    }
    return markers;
}

std::vector<Json> daySheetItems(const Items &filteredItems, const QDate &day, const QDateTime &now)
{
    // The order of these three calls matters: the sort below is stable, so at equal starts
    // meetings come before tasks and tasks before reminders.
    std::vector<Json> items = onDay(filteredItems.meetings, day);
    append(items, onDay(filteredItems.tasks, day));
    append(items, onDay(filteredItems.reminders, day));
    std::stable_sort(items.begin(), items.end(), [&now](const Json &a, const Json &b) {
        // `now` is one fixed value for the whole sort; reading the clock in here could give the
        // same pair different answers.
        return startOf(a).value_or(now) > startOf(b).value_or(now);
    });
    return items;
}

std::vector<Json> sortedTasksForDay(const list::Rows &filteredTasks, const QDate &day, const QDateTime &now)
{
    return sortedTasksForDay(filteredTasks, startDays(filteredTasks), day, now);
}

std::vector<Json> sortedTasksForDay(const list::Rows &filteredTasks, const QList<QDate> &days, const QDate &day,
                                    const QDateTime &now)
{
    std::vector<Json> tasks = onDay(filteredTasks, days, day);
    std::stable_sort(tasks.begin(), tasks.end(), [&now](const Json &a, const Json &b) {
        const bool doneA = isDone(a), doneB = isDone(b);
        // They differ, so the first belongs in front exactly when it is the pending one.
        if (doneA != doneB)
            return !doneA;
        // Reached only when both are pending or both done, so a done task of high priority still
        // comes after a pending one without priority.
        const int rankA = priorityRank(json::at(a, "priority")), rankB = priorityRank(json::at(b, "priority"));
        if (rankA != rankB)
            return rankA < rankB;
        return startOf(a).value_or(now) > startOf(b).value_or(now);
    });
    return tasks;
}

// 5400 seconds are 90 minutes and 1 hour, giving "1h 30m"; 59 seconds give "0m". A negative length
// has fewer than 1 hour and stays in minutes: -5400 gives "-90m".
QString formattedDuration(qint64 seconds)
{
    const qint64 minutes = seconds / 60;  // both cut toward zero
    const qint64 hours = seconds / 3600;
    if (hours < 1)
        return QString::number(minutes) + QLatin1Char('m');
    // Compares whole minutes, so leftover seconds do not matter: 3659 seconds are 60 minutes and
    // read "1h".
    if (minutes == hours * 60)
        return QString::number(hours) + QLatin1Char('h');
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes - hours * 60);
}

QDateTime composeStart(const QDate &date, const std::optional<TimeOfDay> &time)
{
    const TimeOfDay t = time.value_or(TimeOfDay{9, 0});
    // Everything is counted in minutes from midnight to let both parts roll over: 25:30 is 1530
    // minutes, which is one day and 90 minutes, so 01:30 on the next day. Hour and minute must not
    // be negative, as the remainders would be too.
    const qint64 total = qint64(t.hour) * 60 + t.minute;
    const qint64 dayMinutes = 24 * 60;
    return QDateTime(date.addDays(total / dayMinutes), QTime(int(total % dayMinutes / 60), int(total % 60)));
}

QString startText(const QDateTime &start)
{
    // Prints the fields as they stand: a start that carries a zone is neither converted nor
    // marked.
    return start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace calendar
