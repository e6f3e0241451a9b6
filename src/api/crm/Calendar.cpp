#include "api/crm/Calendar.h"
#include "api/ObjectList.h"
#include "api/crm/Partners.h"
#include "core/calendar/CalendarItem.h"
#include "core/Id.h"

namespace api::crm {

namespace {
const QString kPath = QStringLiteral("/crm/calendar/");

Json begin(const char *action, const Session &session)
{
    Json body = Json::object();
    body["action"] = action;
    body["org_id"] = session.orgId;
    body["myuser"] = session.userId;
    return body;
}

Json beginTask(const char *taskAction, const Session &session)
{
    Json body = begin("manage_tasks", session);
    body["task_action"] = taskAction;
    return body;
}

std::string trimmed(const QString &text) { return text.trimmed().toStdString(); }

// A meeting or reminder: written anew without an id, edited with it.
Json beginAppointment(const Session &session, const std::optional<Json> &id, const QString &title,
                      const QString &description, const QDateTime &start)
{
    Json body = begin(id ? "edit_appointment" : "write_appointment", session);
    if (id)
        body["id"] = *id;
    body["title"] = trimmed(title);
    body["description"] = trimmed(description);
    body["start_datetime"] = calendar::startText(start).toStdString();
    return body;
}

bool statusIsSuccess(const Json &reply)
{
    const Json &status = json::at(reply, "status");
    return status.is_string() && status.get_ref<const std::string &>() == "success";
}

Outcome outcome(const CalendarReply &reply, bool done)
{
    return Outcome{done, false, reply.status, json::messageText(reply.body)};
}

QCoro::Task<CalendarReply> send(Json body, Attempts attempts = Attempts::Once)
{
    // The one read here is the calendar itself: a list.
    HttpReply reply;
    if (attempts == Repeatable)
        reply = co_await readList(kPath, std::move(body));
    else
        reply = co_await postRaw(kPath, std::move(body), attempts);
    std::optional<Json> decoded = reply.json();
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    co_return CalendarReply{reply.status, std::move(*decoded)};
}

} // namespace

Json loadBody(const Session &session, const std::optional<Json> &partnerId)
{
    Json body = begin("get_calendar_details", session);
    if (partnerId)
        body["partner_id"] = partnerId->is_null() ? Json(" ") : *partnerId;
    body["types"] = Json::array({"Meeting", "Task", "Reminder"});
    body["include_partners"] = true;
    return body;
}

Json taskBody(const Session &session, TaskAction action, const Json &id, const TaskDraft &draft)
{
    const char *name = action == TaskAction::Create ? "create" : action == TaskAction::Edit ? "edit" : "reschedule";
    Json body = beginTask(name, session);
    if (action != TaskAction::Create)
        body["id"] = id;
    body["title"] = trimmed(draft.title);
    body["description"] = trimmed(draft.description);
    body["start_datetime"] = calendar::startText(draft.start).toStdString();
    body["priority"] = draft.priority.toStdString();
    body["reminder"] = draft.reminder;
    body["partners"] = draft.partnerId ? Json::array({*draft.partnerId}) : Json::array();
    return body;
}

Json taskDoneBody(const Session &session, const Json &id)
{
    Json body = beginTask("done", session);
    body["id"] = id;
    return body;
}

Json taskRescheduleBody(const Session &session, const Json &id, const QDateTime &start)
{
    Json body = beginTask("reschedule", session);
    body["id"] = id;
    body["start_datetime"] = calendar::startText(start).toStdString();
    return body;
}

Json taskDeleteBody(const Session &session, const Json &id)
{
    Json body = beginTask("delete", session);
    body["id"] = id;
    return body;
}

Json meetingBody(const Session &session, const std::optional<Json> &id, const MeetingDraft &draft)
{
    const bool editing = id.has_value();
    Json body = beginAppointment(session, id, draft.title, draft.description, draft.start);
    body["meetingduration"] = draft.duration;
    body["priority"] = "high";
    body["event_type"] = "Meeting";
    body["reminder"] = true;
    const std::string location = trimmed(draft.location);
    if (!editing || !location.empty())
        body["location"] = location;
    body["attendees"] = draft.attendees.is_array() ? draft.attendees : Json::array();
    return body;
}

Json reminderBody(const Session &session, const std::optional<Json> &id, const ReminderDraft &draft)
{
    Json body = beginAppointment(session, id, draft.title, draft.description, draft.start);
    body["priority"] = draft.priority.toStdString();
    body["reminder"] = true;
    body["event_type"] = "Reminder";
    return body;
}

Json appointmentDeleteBody(const Session &session, const Json &id)
{
    Json body = begin("delete_appointment", session);
    body["id"] = id;
    return body;
}

Outcome taskSaveOutcome(const CalendarReply &reply)
{
    const bool completed = json::messageText(reply.body) == QLatin1String("Task operation completed");
    if (reply.status == 200 && (completed || statusIsSuccess(reply.body)))
        return outcome(reply, true);
    Outcome result = outcome(reply, completed);
    result.quiet = completed;  // the API host did the work but answered with an odd status
    return result;
}

Outcome taskDoneOutcome(const CalendarReply &reply)
{
    const Json &updated = json::at(reply.body, "updated");
    return outcome(reply, reply.status == 200 && (!updated.is_null() || statusIsSuccess(reply.body)));
}

Outcome taskRescheduleOutcome(const CalendarReply &reply)
{
    const Json &rescheduled = json::at(reply.body, "rescheduled");
    return outcome(reply, reply.status == 200 && (!rescheduled.is_null() || statusIsSuccess(reply.body)));
}

Outcome plainOutcome(const CalendarReply &reply) { return outcome(reply, reply.status == 200); }

QCoro::Task<QList<Json>> loadCalendarEvents()
{
    CalendarReply reply = co_await send(loadBody(Session::current()), Repeatable);
    if (reply.status != 200 && json::at(reply.body, "events").is_null()) {
        const QString fallback = QStringLiteral("The calendar could not be loaded (status %1)").arg(reply.status);
        throw ApiError(Failure::Refused, messageOr(reply.body, fallback));
    }
    // A reply without its events (null, a list, a message alone) is no empty calendar.
    co_return takeObjects(reply.body, "events");
}

QCoro::Task<QList<Json>> loadPartnerEvents(Json partnerId)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("The calendar could not be loaded");
    Json reply = co_await readList(kPath, loadBody(Session::current(), partnerId), rules);
    co_return takeObjects(reply, "events");
}

QCoro::Task<Outcome> saveTask(TaskAction action, Json id, TaskDraft draft)
{
    co_return taskSaveOutcome(co_await send(taskBody(Session::current(), action, id, draft)));
}

QCoro::Task<Outcome> markTaskDone(Json id)
{
    co_return taskDoneOutcome(co_await send(taskDoneBody(Session::current(), id)));
}

QCoro::Task<Outcome> rescheduleTask(Json id, QDateTime start)
{
    co_return taskRescheduleOutcome(co_await send(taskRescheduleBody(Session::current(), id, start)));
}

QCoro::Task<Outcome> deleteTask(Json id)
{
    co_return plainOutcome(co_await send(taskDeleteBody(Session::current(), id)));
}

QCoro::Task<Outcome> saveMeeting(std::optional<Json> id, MeetingDraft draft)
{
    co_return plainOutcome(co_await send(meetingBody(Session::current(), id, draft)));
}

QCoro::Task<Outcome> saveReminder(std::optional<Json> id, ReminderDraft draft)
{
    co_return plainOutcome(co_await send(reminderBody(Session::current(), id, draft)));
}

QCoro::Task<Outcome> deleteAppointment(Json id)
{
    co_return plainOutcome(co_await send(appointmentDeleteBody(Session::current(), id)));
}

namespace {
// The calendar's items; nothing when they cannot be read.
QCoro::Task<std::optional<QList<Json>>> eventsNow()
{
    std::optional<QList<Json>> events;
    try {
        events = co_await loadCalendarEvents();
    } catch (const std::exception &) {
        // Unknown: nothing can be told.
    }
    co_return events;
}

bool sameMinute(const std::optional<QDateTime> &held, const QDateTime &sent)
{
    return held && held->date() == sent.date() && held->time().hour() == sent.time().hour()
        && held->time().minute() == sent.time().minute();
}
} // namespace

ReadBack newItemTitled(QString title)
{
    return {true, [title](const QList<Json> &before, const QList<Json> &now) {
                return recordMadeWith(before, now, "title", title).has_value();
            }};
}

ReadBack itemHolds(Json id, QString title, QString description, QDateTime start)
{
    Json sent = Json::object();
    sent["title"] = trimmed(title);
    sent["description"] = trimmed(description);
    return {false, [id, sent, start](const QList<Json> &, const QList<Json> &now) {
                const std::optional<Json> item = recordWithId(now, Id::fromJson(id));
                return item && recordHolds(*item, sent, {"title", "description"}) && sameMinute(calendar::startOf(*item), start);
            }};
}

ReadBack itemStartsAt(Json id, QDateTime start)
{
    return {false, [id, start](const QList<Json> &, const QList<Json> &now) {
                const std::optional<Json> item = recordWithId(now, Id::fromJson(id));
                return item && sameMinute(calendar::startOf(*item), start);
            }};
}

ReadBack itemDone(Json id)
{
    return {false, [id](const QList<Json> &, const QList<Json> &now) {
                const std::optional<Json> item = recordWithId(now, Id::fromJson(id));
                return item && calendar::isDone(*item);
            }};
}

ReadBack itemGone(Json id)
{
    return {false, [id](const QList<Json> &, const QList<Json> &now) { return !recordWithId(now, Id::fromJson(id)); }};
}

QCoro::Task<Outcome> readBackChange(std::function<QCoro::Task<Outcome>()> change, ReadBack readBack)
{
    std::optional<QList<Json>> before;
    if (readBack.readsBefore)
        before = co_await eventsNow();
    std::exception_ptr failure;
    try {
        Outcome answered = co_await change();
        co_return answered;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isNoAnswer(failure) || (readBack.readsBefore && !before))
        std::rethrow_exception(failure);
    const std::optional<QList<Json>> now = co_await eventsNow();
    if (!now)
        std::rethrow_exception(failure);
    Outcome outcome;
    outcome.unanswered = true;
    outcome.done = readBack.done(before.value_or(QList<Json>()), *now);
    if (!outcome.done)
        outcome.message = QStringLiteral("The change was not saved: it can be made again");
    co_return outcome;
}

} // namespace api::crm

namespace api::crm {

QCoro::Task<std::optional<QList<Json>>> calendarPartners()
{
    const HttpReply reply = co_await readList(QStringLiteral("/crm/partners"), allPartnersBody(Session::current()));
    const std::optional<Json> decoded = reply.json();
    const Json &partners = decoded ? json::at(*decoded, "partners") : Json();
    if (!partners.is_array())
        co_return std::nullopt;
    QList<Json> result;
    for (const Json &partner : partners)
        result << partner;
    co_return result;
}

} // namespace api::crm
