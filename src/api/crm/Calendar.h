#pragma once
// "/crm/calendar/": the organisation's tasks, meetings and reminders. One endpoint; the body's
// "action" (and, for tasks, "task_action") picks the operation. Each sender has its own test of
// success, so the calls below hand back the reply's outcome and leave the wording to the page;
// only a failed request or a body that is not JSON is raised (as api::ApiError).
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/list/Rows.h"

namespace api::crm {

// What a change answered.
struct Outcome {
    bool done = false;
    bool quiet = false;  // done, but with nothing to tell the user
    int status = 0;
    QString message;     // the reply's "message", "" when it has none

    QString messageOr(const QString &fallback) const { return message.isEmpty() ? fallback : message; }
    // What a refusal shows: the reply's "message", else the HTTP status.
    QString refusal() const { return message.isEmpty() ? QString::number(status) : message; }
};

// A reply decoded, whatever its status.
struct CalendarReply {
    int status = 0;
    Json body;
};

enum class TaskAction { Create, Edit, Reschedule };

struct TaskDraft {
    QString title;        // sent trimmed
    QString description;  // sent trimmed
    QDateTime start;
    QString priority;
    bool reminder = false;
    std::optional<qint64> partnerId;
};

struct MeetingDraft {
    QString title;
    QString description;
    QDateTime start;
    qint64 duration = 30;  // minutes
    QString location;
    Json attendees = Json::array();  // partner ids and e-mail addresses, in order
};

struct ReminderDraft {
    QString title;
    QString description;
    QDateTime start;
    QString priority = QStringLiteral("normal");
};

// Bodies, keys in the order the API host expects them. `id` is sent exactly as the item held it.
Json loadBody(const Session &session, const std::optional<Json> &partnerId = std::nullopt);
Json taskBody(const Session &session, TaskAction action, const Json &id, const TaskDraft &draft);
Json taskDoneBody(const Session &session, const Json &id);
Json taskRescheduleBody(const Session &session, const Json &id, const QDateTime &start);
Json taskDeleteBody(const Session &session, const Json &id);
// No id writes a new meeting. Editing an existing one leaves an empty location out, so the
// stored location is not wiped by a form that did not show it.
Json meetingBody(const Session &session, const std::optional<Json> &id, const MeetingDraft &draft);
Json reminderBody(const Session &session, const std::optional<Json> &id, const ReminderDraft &draft);
Json appointmentDeleteBody(const Session &session, const Json &id);

// Success tests, one per sender.
Outcome taskSaveOutcome(const CalendarReply &reply);
Outcome taskDoneOutcome(const CalendarReply &reply);
Outcome taskRescheduleOutcome(const CalendarReply &reply);
Outcome plainOutcome(const CalendarReply &reply);  // status 200 only

// The calendar page's load: the reply's events that are items, in reply order, and the number of
// its entries that are none (not a record, or a record without its "event_type", which could be
// neither placed nor opened as any kind), for the page to say so. The reply is read whatever its
// status, but an error status without "events" is raised as a refusal rather than read as an
// empty calendar. "events" missing or not a list is raised as WrongShape.
struct CalendarEvents {
    list::Rows events;  // packed as the reply is decoded
    int unreadable = 0;
};
QCoro::Task<CalendarEvents> loadCalendarEvents();
// One partner's items (the partner form): status 200 required. A partner without id sends " ".
QCoro::Task<QList<Json>> loadPartnerEvents(Json partnerId);

// The calendar's writes, sent only through the write routine (api/Writes.h). An answer is the
// sender's outcome above; without one the calendar is read again: a new item is one not listed
// before with the title, description, start, priority (and a meeting's type and location) sent;
// a change is the item holding what was sent; a task is done, or an item gone, when the calendar
// says so. An item found so is told done (quiet: the routine names it).
QString itemKey(const Json &id);  // the record a change of the item is kept under
// Whether a change of the item (saved, moved, marked done, deleted) waits on an unknown outcome.
bool itemUnresolved(const Json &id);
api::Write<Outcome> taskWrite(TaskAction action, Json id, TaskDraft draft);
api::Write<Outcome> taskDoneWrite(Json id);
api::Write<Outcome> taskRescheduleWrite(Json id, QDateTime start);
api::Write<Outcome> taskDeleteWrite(Json id);
api::Write<Outcome> meetingWrite(std::optional<Json> id, MeetingDraft draft);
api::Write<Outcome> reminderWrite(std::optional<Json> id, ReminderDraft draft);
api::Write<Outcome> appointmentDeleteWrite(Json id);

} // namespace api::crm

namespace api::crm {
// The organisation's partners as "/crm/partners" lists them (every partner, no search), handed
// unchanged to the task and meeting forms. A reply without "partners" gives nothing.
QCoro::Task<std::optional<QList<Json>>> calendarPartners();
} // namespace api::crm
