/*
 * Loads the calendar's events and builds the writes that create, change, finish or delete its
 * tasks, meetings and reminders. A body builder fills the request, and itemWrite joins it to a
 * sender and to the look used when no answer came. The sender decodes the reply, an outcome test
 * reads it, and calendarAnswer returns the outcome or raises. The looks read the calendar afresh
 * through calendarReply. calendarPartners stands apart, with an address of its own.
 */
#include "api/crm/Calendar.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"
#include "api/crm/Partners.h"
#include "core/calendar/CalendarItem.h"
#include "core/Id.h"

namespace api::crm {

namespace {
const QString kPath = QStringLiteral("/crm/calendar/");

// The keys set here are also named in itemContent, which leaves them out when a sent body is
// compared with a listed item. A key added here that the calendar does not list needs its place
// there too.
Json begin(const char *action, const Session &session)
{
    Json body = Json::object();
    body["action"] = action;
    body["org_id"] = session.orgId;
    body["myuser"] = session.userId;
    return body;
}

// Tasks share one "action", and the real operation is in "task_action". listedAsTask relies on
// that shared action to know that a sent body was a task's.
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
    // The type is tested first because get_ref raises on anything but a string; a numeric "status"
    // simply does not count as success.
    const Json &status = json::at(reply, "status");
    return status.is_string() && status.get_ref<const std::string &>() == "success";
}

Outcome outcome(const CalendarReply &reply, bool done)
{
    return Outcome{done, false, reply.status, json::messageText(reply.body)};
}

// The HTTP status is kept and not judged here, so an error reply with a JSON body still reaches
// the outcome tests with the host's words.
CalendarReply decoded(const HttpReply &reply)
{
    std::optional<Json> body = reply.json();
    if (!body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    return CalendarReply{reply.status, std::move(*body)};
}

} // namespace

Json loadBody(const Session &session, const std::optional<Json> &partnerId)
{
    Json body = begin("get_calendar_details", session);
    // Three cases: no partner given leaves the key out, a partner whose id is null sends a single
    // blank, and any other id goes as it is.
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
    // A new task has no id yet, so the caller's `id` is ignored for Create.
    if (action != TaskAction::Create)
        body["id"] = id;
    body["title"] = trimmed(draft.title);
    body["description"] = trimmed(draft.description);
    body["start_datetime"] = calendar::startText(draft.start).toStdString();
    body["priority"] = draft.priority.toStdString();
    body["reminder"] = draft.reminder;
    // The key is sent even without a partner, as an empty list, and never holds more than one.
    body["partners"] = draft.partnerId ? Json::array({*draft.partnerId}) : Json::array();
    return body;
}

Json taskDoneBody(const Session &session, const Json &id)
{
    Json body = beginTask("done", session);
    body["id"] = id;
    return body;
}

// Moves a task by its id and start alone. taskBody with the reschedule action uses the same
// "task_action" but sends the whole draft.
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
    // A new meeting sends its location even when empty. An edit sends it only when text is left
    // after trimming, so "  " leaves the key out.
    if (!editing || !location.empty())
        body["location"] = location;
    // Anything but an array, null included, becomes an empty list, so the host gets a list in
    // either case.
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

// The completed message counts as done under whatever status: a 500 carrying it gives done and
// quiet, a 200 carrying it gives done and not quiet. A 200 with neither the message nor a
// "success" status is not done.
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
    // Only null is ruled out, so a 200 whose "updated" is 0 or false counts as done too.
    const Json &updated = json::at(reply.body, "updated");
    return outcome(reply, reply.status == 200 && (!updated.is_null() || statusIsSuccess(reply.body)));
}

Outcome taskRescheduleOutcome(const CalendarReply &reply)
{
    const Json &rescheduled = json::at(reply.body, "rescheduled");
    return outcome(reply, reply.status == 200 && (!rescheduled.is_null() || statusIsSuccess(reply.body)));
}

// The status alone decides; the body's own "status" is not consulted, unlike in the tests above.
Outcome plainOutcome(const CalendarReply &reply) { return outcome(reply, reply.status == 200); }

namespace {
// The events the page shows, packed as the reply is decoded. Not in the coroutine: GCC 12 fails
// on a brace-init list there.
ListRecords calendarEvents() { return ListRecords("events", {"event_type"}); }

// The calendar's reply, read whatever its status; an error status without "events" is a refusal.
// The lists given (the events' records) are read as it is decoded (the reply keeps them emptied).
QCoro::Task<Json> calendarReply(json::EachEntries lists = {})
{
    CalendarReply reply = decoded(co_await readList(kPath, loadBody(Session::current()), Limits{}, std::move(lists)));
    // An error status that still brings "events" passes, and the caller gets its list.
    if (reply.status != 200 && json::at(reply.body, "events").is_null()) {
        const QString fallback = QStringLiteral("The calendar could not be loaded (status %1)").arg(reply.status);
        throw refusalOf(reply.body, fallback);
    }
    // The body is a member of a local, which co_return would copy without the explicit move.
    co_return std::move(reply.body);
}
} // namespace

QCoro::Task<CalendarEvents> loadCalendarEvents()
{
    // The same object must serve before and after the wait: its entries collect the records while
    // the reply is decoded, and take() then fetches them, the reply's own list being emptied by
    // then.
    const ListRecords events = calendarEvents();
    Json reply = co_await calendarReply(events.entries());
    // A reply without its events (a list, a message alone) is no empty calendar.
    RecordRows taken = events.take(reply);
    co_return CalendarEvents{std::move(taken.rows), taken.unreadable};
}

// Goes through ReplyRules instead of calendarReply, so a refusal is judged by those rules and the
// events are taken from the reply itself.
QCoro::Task<QList<Json>> loadPartnerEvents(Json partnerId)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("The calendar could not be loaded");
    Json reply = co_await readList(kPath, loadBody(Session::current(), partnerId), rules);
    co_return takeObjects(reply, "events");
}

// The id 42 gives "calendar:42". Each change or deletion of one item is recorded under this key,
// whichever declaration it uses, and itemUnresolved depends on that.
QString itemKey(const Json &id) { return QStringLiteral("calendar:") + json::text(id); }

// The declarations listed are those itemWrite records under an item's key. Creates are absent
// because they have no id to be asked about; a new kind of change has to be added here or its
// pending state goes unseen.
bool itemUnresolved(const Json &id)
{
    const QString record = itemKey(id);
    for (const api::WriteDecl *decl : {&api::declared::saveTask, &api::declared::rescheduleTask, &api::declared::markTaskDone,
                                       &api::declared::deleteTask, &api::declared::saveAppointment, &api::declared::deleteAppointment})
        if (api::PendingWrites::instance().isUnresolved(*decl, record))
            return true;
    return false;
}

namespace {
// What a change's answer tells, once its sender's test has read it: done, or refused in the host's
// own words (a status other than 200), which the routine tells as not done and looks for first at
// the next press; a 200 that does not say it was done says nothing of it, and the change is looked
// for (WrongShape).
Outcome calendarAnswer(const CalendarReply &reply, Outcome outcome)
{
    // Tested before the status, so a task save the host reports as completed under an odd status
    // is not raised as a refusal.
    if (outcome.done)
        return outcome;
    if (reply.status != 200)
        throw refusalOf(reply.body, QString::number(reply.status));
    throw ApiError(Failure::WrongShape, unexpectedReplyText());
}

// Serves creating, editing and rescheduling with a full draft. As in the other senders, decoding
// comes first, so a reply that is not JSON fails as NotJson whatever its status.
QCoro::Task<Outcome> sendTaskSave(WriteKey key, Json body)
{
    const CalendarReply reply = decoded(co_await postRaw(key, kPath, std::move(body)));
    co_return calendarAnswer(reply, taskSaveOutcome(reply));
}

QCoro::Task<Outcome> sendTaskDone(WriteKey key, Json body)
{
    const CalendarReply reply = decoded(co_await postRaw(key, kPath, std::move(body)));
    co_return calendarAnswer(reply, taskDoneOutcome(reply));
}

QCoro::Task<Outcome> sendReschedule(WriteKey key, Json body)
{
    const CalendarReply reply = decoded(co_await postRaw(key, kPath, std::move(body)));
    co_return calendarAnswer(reply, taskRescheduleOutcome(reply));
}

// Serves meetings, reminders and both deletions, whose answers are judged by status alone.
QCoro::Task<Outcome> sendPlain(WriteKey key, Json body)
{
    const CalendarReply reply = decoded(co_await postRaw(key, kPath, std::move(body)));
    co_return calendarAnswer(reply, plainOutcome(reply));
}

// Every record the calendar lists now, those the page could not show included (one listed
// without its id may be the write's).
QCoro::Task<std::vector<Json>> listedItems(Json)
{
    // Called without record lists, so the events stay in the reply for takeObjectList to find.
    Json reply = co_await calendarReply();
    co_return takeObjectList(reply, "events");
}

// The item the write was for, as the calendar lists it now; nothing when it is not listed.
QCoro::Task<std::optional<Json>> itemAsListed(Json sent)
{
    Json reply = co_await calendarReply();
    const QList<Json> events = takeObjects(reply, "events");
    co_return recordWithId(events, Id::fromJson(json::at(sent, "id")));
}

// A task that is no longer listed counts as not done, since its absence does not show that it was
// finished.
QCoro::Task<bool> itemDoneNow(Json sent)
{
    const std::optional<Json> item = co_await itemAsListed(std::move(sent));
    co_return item && calendar::isDone(*item);
}

QCoro::Task<bool> itemGoneNow(Json sent)
{
    // An error status without events raises inside this call, so such a reply is not mistaken for
    // a deleted item.
    const std::optional<Json> item = co_await itemAsListed(std::move(sent));
    co_return !item.has_value();
}

// A task's own type: a new task is listed as one, whatever else the calendar holds.
std::optional<bool> listedAsTask(const Json &sent, const Json &item)
{
    // No opinion when the write was not a task's or the listed item has no type. Otherwise the
    // types are compared without regard to case, so "task" matches "Task".
    if (json::str(sent, "action") != QLatin1String("manage_tasks") || json::at(item, "event_type").is_null())
        return std::nullopt;
    return json::str(item, "event_type").compare(QLatin1String("Task"), Qt::CaseInsensitive) == 0;
}

// What an item's create or change sent that the calendar lists of it.
outcome::Content itemContent()
{
    outcome::Content content;
    content.leave({"action", "task_action"}, outcome::reason::verb).leave({"org_id", "myuser"}, outcome::reason::session);
    content.leave({"id"}, outcome::reason::ownId);
    // A task's body carries no "event_type", while meetings and reminders send theirs. This check
    // fills the gap, so that a meeting with the same title and start is not taken for the new
    // task.
    content.checks = {listedAsTask};
    return content;
}

QString itemText(const Json &item)
{
    QStringList parts{json::str(item, "title")};
    if (const std::optional<QDateTime> start = calendar::startOf(item))
        parts << start->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    parts << json::str(item, "event_type");
    // Missing parts are dropped before joining: title "Call", no start and type "Task" give "Call,
    // Task".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

QString itemName(const Json &item) { return json::str(item, "title"); }

// An item found done after no answer: the routine tells it, so the page adds nothing.
Outcome foundDone(const Json &) { return Outcome{true, true, 200, QString()}; }

// The declaration's kind picks the look: a create searches the whole list, since its id is not
// known, a set reads its own item again, and a transition asks a yes-or-no question of the
// calendar.
api::Write<Outcome> itemWrite(const api::WriteDecl &decl, const Json &id, Json body, api::Write<Outcome>::Send send)
{
    api::Look look;
    look.content = itemContent();
    switch (decl.kind) {
    case outcome::Kind::Create:
        look.list = listedItems;
        break;
    case outcome::Kind::Set:
        look.record = itemAsListed;
        break;
    case outcome::Kind::Transition:
        // Compared by address, so `decl` must be the declared object itself and not a copy. Any
        // transition other than marking done is looked for as a deletion; a new one needs its own
        // test here.
        look.done = &decl == &api::declared::markTaskDone ? itemDoneNow : itemGoneNow;
        break;
    }
    // A create has no id to build a key from, so its record is empty.
    const QString record = decl.kind == outcome::Kind::Create ? QString() : itemKey(id);
    api::Write<Outcome> write(decl, record, std::move(body), std::move(send), std::move(look), foundDone);
    write.describedBy(itemText, itemName);
    return write;
}
} // namespace

// `id` matters only for an edit or a reschedule; for Create neither the body nor the record uses
// it.
api::Write<Outcome> taskWrite(TaskAction action, Json id, TaskDraft draft)
{
    const api::WriteDecl &decl = action == TaskAction::Create ? api::declared::createTask
        : action == TaskAction::Edit                          ? api::declared::saveTask
                                                              : api::declared::rescheduleTask;
    return itemWrite(decl, id, taskBody(Session::current(), action, id, draft), sendTaskSave);
}

api::Write<Outcome> taskDoneWrite(Json id)
{
    // An answer is judged by taskDoneOutcome; without one, itemDoneNow reads the task's state from
    // the calendar.
    return itemWrite(api::declared::markTaskDone, id, taskDoneBody(Session::current(), id), sendTaskDone);
}

api::Write<Outcome> taskRescheduleWrite(Json id, QDateTime start)
{
    // Uses the same declaration and record as a reschedule made through taskWrite, so the two
    // count as one pending change of the task. Only the body and the answer's test differ.
    return itemWrite(api::declared::rescheduleTask, id, taskRescheduleBody(Session::current(), id, start), sendReschedule);
}

api::Write<Outcome> taskDeleteWrite(Json id)
{
    return itemWrite(api::declared::deleteTask, id, taskDeleteBody(Session::current(), id), sendPlain);
}

api::Write<Outcome> meetingWrite(std::optional<Json> id, MeetingDraft draft)
{
    // Meetings and reminders share these declarations and are told apart by the "event_type" in
    // the body.
    const api::WriteDecl &decl = id ? api::declared::saveAppointment : api::declared::createAppointment;
    return itemWrite(decl, id.value_or(Json()), meetingBody(Session::current(), id, draft), sendPlain);
}

api::Write<Outcome> reminderWrite(std::optional<Json> id, ReminderDraft draft)
{
    const api::WriteDecl &decl = id ? api::declared::saveAppointment : api::declared::createAppointment;
    // Without an id a null one is passed on, which itemWrite does not read for a create.
    return itemWrite(decl, id.value_or(Json()), reminderBody(Session::current(), id, draft), sendPlain);
}

api::Write<Outcome> appointmentDeleteWrite(Json id)
{
    // One deletion serves meetings and reminders alike, as the id is all the host is told of the
    // item.
    return itemWrite(api::declared::deleteAppointment, id, appointmentDeleteBody(Session::current(), id), sendPlain);
}

} // namespace api::crm

namespace api::crm {

// Nothing means the reply was not JSON or had no "partners" array; an empty list means the host
// has none. The status is not looked at, and a request that raises is not caught here.
QCoro::Task<std::optional<QList<Json>>> calendarPartners()
{
    const HttpReply reply = co_await readList(QStringLiteral("/crm/partners"), allPartnersBody(Session::current()));
    const std::optional<Json> decoded = reply.json();
    // Because one arm is a fresh Json(), the conditional yields a temporary, and binding it to the
    // reference keeps it alive until the function ends.
    const Json &partners = decoded ? json::at(*decoded, "partners") : Json();
    if (!partners.is_array())
        co_return std::nullopt;
    QList<Json> result;
    for (const Json &partner : partners)
        result << partner;
    co_return result;
}

} // namespace api::crm
