// The calendar client against the fake host: bodies in order, each sender's test of success,
// and the item record's rules (start texts, days, order of tasks, search).
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/crm/Calendar.h"
#include "core/AppError.h"
#include "core/Preferences.h"
#include "core/calendar/CalendarItem.h"

#include <QTest>

using api::crm::CalendarReply;
using api::crm::Outcome;
using testkit::ScriptedReply;


namespace {
// Loads and writes all go to this one path; the host tells them apart by the "action" in the body.
// Replies are scripted and requests read back under it.
const QString kPath = QStringLiteral("/crm/calendar/");

Json item(const char *text) { return Json::parse(text); }
// The items as a list holds them: decoded, or packed as a reply's are as it is decoded.
list::Rows rowsOf(std::initializer_list<Json> items, bool packed)
{
    // Each item test runs once with plain values and once with packed rows, so a rule that reads
    // fields in only one of the two forms fails in just one of its data rows.
    if (!packed)
        return list::Rows(items);
    // Rows are added in the order given and finish() is called once, after the last add; the tests
    // below compare results by position, so that order has to hold.
    list::Rows::Packer packer;
    for (const Json &i : items)
        packer.add(i);
    return packer.finish();
}
// The item rules below hold for rows either way.
void addHoldings()
{
    QTest::addColumn<bool>("packed");
    QTest::newRow("decoded") << false;
    QTest::newRow("packed") << true;
}
// A template because both list::Rows and the std::vector<Json> that eventsForDay returns are
// passed here. Titles come out in the order of the items, so comparing the lists checks order as
// well as membership.
template <typename Items>
QStringList titles(const Items &items)
{
    QStringList result;
    for (const Json &i : items)
        result << json::str(i, "title");
    return result;
}
} // namespace

// Qt Test runs the private slots on one object. A slot named with _data fills the table for the
// slot of the same name, which then runs once per row. The first tests go through the fake host;
// the item record tests call the calendar functions directly.
class CalendarClientTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no test sees
    // replies or requests left by the one before.
    void init()
    {
        // The token and the two preferences are what the requests are expected to carry: "Bearer
        // tok-7" in the header, "9" as org_id and "4" as myuser. Changing one here means changing
        // the expected bodies too.
        testkit::freshSignedInSession(QStringLiteral("tok-7"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        QVERIFY(m_host.start());
        // The host is a member and outlives a single test, so its queued replies and recorded
        // requests have to be cleared here.
        m_host.reset();
    }

    // Items are kept as the host sends them, of any kind; an entry without its kind (which could
    // be neither placed nor opened) is counted, never shown blank nor dropped unsaid.
    void loadSendsItsBodyAndKeepsObjects()
    {
        // Of five entries three are kept. The fourth has no id but does have a kind, so it stays;
        // the one with id 3 lacks a kind and the bare 7 is no object, which makes two unreadable.
        m_host.reply(kPath, ScriptedReply::json(200, item("{\"events\":[{\"id\":1,\"event_type\":\"Task\",\"title\":\"A\"},"
                                                          "{\"id\":2,\"event_type\":\"Holiday\",\"title\":\"B\"},"
                                                          "{\"id\":3,\"title\":\"C\"},{\"event_type\":\"Task\",\"title\":\"D\"},7]}")));
        const api::crm::CalendarEvents loaded = testkit::await(api::crm::loadCalendarEvents());
        QCOMPARE(titles(loaded.events), QStringList({"A", "B", "D"}));
        QCOMPARE(loaded.unreadable, 2);
        QVERIFY(loaded.events.packed());  // read as the reply was decoded, never held whole as values
        // Bodies are compared as bytes, so the order of the keys and the type of each value count:
        // "9" and "4" must go out as strings.
        QCOMPARE(m_host.requests(kPath).first().body,
                 QByteArray("{\"action\":\"get_calendar_details\",\"org_id\":\"9\",\"myuser\":\"4\","
                            "\"types\":[\"Meeting\",\"Task\",\"Reminder\"],\"include_partners\":true}"));
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-7"));
    }

    // The count is the number of events expected and the error the text of the exception. An empty
    // error means the load has to return; rows that expect an error leave the count at 0, where it
    // is not looked at.
    void loadReplies_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        // A calendar without its events is no empty calendar.
        QTest::newRow("no events") << ScriptedReply::json(200, Json::object()) << 0 << "Exception: Unexpected reply from the server";
        // A null "events" loads as an empty calendar, unlike the row above, where the key is
        // absent and the load fails.
        QTest::newRow("null events") << ScriptedReply::json(200, item("{\"events\":null}")) << 0 << "";
        // Readable events win over the status: this 500 still gives its one event. Only when there
        // are none does the error status matter, first through the host's message, then through
        // the status number.
        QTest::newRow("error status with events")
            << ScriptedReply::json(500, item("{\"events\":[{\"id\":1,\"event_type\":\"Task\"}]}")) << 1 << "";
        QTest::newRow("error status, message") << ScriptedReply::json(403, item("{\"message\":\"No access\"}")) << 0
                                               << "Exception: No access";
        QTest::newRow("error status, nothing")
            << ScriptedReply::json(502, Json::object()) << 0 << "Exception: The calendar could not be loaded (status 502)";
        // The 3 is dropped from the list without failing the load; the event beside it is still
        // returned.
        QTest::newRow("an event that is no record")
            << ScriptedReply::json(200, item("{\"events\":[{\"id\":1,\"event_type\":\"Task\"},3]}")) << 1 << "";
        QTest::newRow("events not a list") << ScriptedReply::json(200, item("{\"events\":\"x\"}")) << 0
                                           << "Exception: Unexpected reply from the server";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << 0 << "Exception: The reply is not JSON";
        // A 200 that is no object at all is no calendar, not an empty one.
        QTest::newRow("null body") << ScriptedReply::raw(200, "null", "application/json") << 0
                                   << "Exception: Unexpected reply from the server";
        // An object with "events" inside a list is not unwrapped; the reply itself has to be the
        // object.
        QTest::newRow("list body") << ScriptedReply::json(200, item("[{\"events\":[]}]")) << 0
                                   << "Exception: Unexpected reply from the server";
    }
    void loadReplies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(int, count);
        QFETCH(QString, error);
        m_host.reply(kPath, reply);
        try {
            QCOMPARE(int(testkit::await(api::crm::loadCalendarEvents()).events.size()), count);
            // Reached only when the load returned. A row that expects an error then fails here,
            // because its text differs from the empty string; when the load throws, the comparison
            // in the catch decides instead.
            QCOMPARE(QString(), error);
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), error);
        }
    }

    void partnerLoadSendsThePartnerOrABlank()
    {
        const api::Session s{"9", "4"};
        // The partner id sits between "myuser" and "types" and keeps its JSON type: the number 12
        // goes out without quotes.
        QCOMPARE(json::dump(api::crm::loadBody(s, Json(12))),
                 QByteArray("{\"action\":\"get_calendar_details\",\"org_id\":\"9\",\"myuser\":\"4\",\"partner_id\":12,"
                            "\"types\":[\"Meeting\",\"Task\",\"Reminder\"],\"include_partners\":true}"));
        // With a null partner the key is still sent, holding a single space rather than null or an
        // empty string.
        QCOMPARE(json::dump(json::at(api::crm::loadBody(s, Json()), "partner_id")), QByteArray("\" \""));
        // The partner load is stricter than the plain one: a 500 that carries an events list, here
        // an empty one, still ends in an ApiError.
        m_host.reply(kPath, ScriptedReply::json(500, item("{\"events\":[]}")));
        QVERIFY_THROWS_EXCEPTION(api::ApiError, testkit::await(api::crm::loadPartnerEvents(Json("12"))));
    }

    void taskBodies()
    {
        const api::Session s{"9", "4"};
        // The spaces around the title and after the description are there to show trimming: the
        // bodies below hold "Call" and "d".
        api::crm::TaskDraft draft{QStringLiteral("  Call  "), QStringLiteral("d "), QDateTime(QDate(2025, 3, 14), QTime(9, 0)),
                                  QStringLiteral("High"), true, std::nullopt};
        // A create has no id, so the null passed for it leaves the key out of the body. No partner
        // gives an empty list, not a missing key.
        QCOMPARE(json::dump(api::crm::taskBody(s, api::crm::TaskAction::Create, Json(), draft)),
                 QByteArray("{\"action\":\"manage_tasks\",\"org_id\":\"9\",\"myuser\":\"4\",\"task_action\":\"create\",\"title\":\"Call\","
                            "\"description\":\"d\",\"start_datetime\":\"2025-03-14T09:00:00.000\",\"priority\":\"High\","
                            "\"reminder\":true,\"partners\":[]}"));
        // The same draft with a partner sends a list of one. The id is passed on in the type it
        // came in, so the string "17" stays a string, while the number 17 below stays a number.
        draft.partnerId = 42;
        QCOMPARE(json::dump(api::crm::taskBody(s, api::crm::TaskAction::Reschedule, Json("17"), draft)),
                 QByteArray("{\"action\":\"manage_tasks\",\"org_id\":\"9\",\"myuser\":\"4\",\"task_action\":\"reschedule\",\"id\":\"17\","
                            "\"title\":\"Call\",\"description\":\"d\",\"start_datetime\":\"2025-03-14T09:00:00.000\",\"priority\":\"High\","
                            "\"reminder\":true,\"partners\":[42]}"));
        QCOMPARE(json::dump(api::crm::taskDoneBody(s, Json(17))),
                 QByteArray("{\"action\":\"manage_tasks\",\"org_id\":\"9\",\"myuser\":\"4\",\"task_action\":\"done\",\"id\":17}"));
        // This shorter reschedule sends only the id and the new start, without title, priority or
        // partners. The start is written with milliseconds and no zone.
        QCOMPARE(json::dump(api::crm::taskRescheduleBody(s, Json(17), QDateTime(QDate(2025, 3, 1), QTime(14, 30)))),
                 QByteArray("{\"action\":\"manage_tasks\",\"org_id\":\"9\",\"myuser\":\"4\",\"task_action\":\"reschedule\",\"id\":17,"
                            "\"start_datetime\":\"2025-03-01T14:30:00.000\"}"));
    }

    void appointmentBodies()
    {
        const api::Session s{"9", "4"};
        api::crm::MeetingDraft meeting{QStringLiteral("Sync"), QString(), QDateTime(QDate(2025, 3, 14), QTime(16, 5)), 45,
                                       QString(), Json::array({5, "a@b.co"})};
        // Without an id the action is write_appointment, with one it becomes edit_appointment.
        // Attendees may mix numbers and addresses, and each goes out as it is. The empty location
        // is sent here, since a new appointment has no stored one to lose.
        QCOMPARE(json::dump(api::crm::meetingBody(s, std::nullopt, meeting)),
                 QByteArray("{\"action\":\"write_appointment\",\"org_id\":\"9\",\"myuser\":\"4\",\"title\":\"Sync\",\"description\":\"\","
                            "\"start_datetime\":\"2025-03-14T16:05:00.000\",\"meetingduration\":45,\"priority\":\"high\","
                            "\"event_type\":\"Meeting\",\"reminder\":true,\"location\":\"\",\"attendees\":[5,\"a@b.co\"]}"));
        // Editing never sends an empty location that would wipe the stored one.
        QCOMPARE(json::dump(api::crm::meetingBody(s, Json(3), meeting)),
                 QByteArray("{\"action\":\"edit_appointment\",\"org_id\":\"9\",\"myuser\":\"4\",\"id\":3,\"title\":\"Sync\",\"description\":\"\","
                            "\"start_datetime\":\"2025-03-14T16:05:00.000\",\"meetingduration\":45,\"priority\":\"high\","
                            "\"event_type\":\"Meeting\",\"reminder\":true,\"attendees\":[5,\"a@b.co\"]}"));
        // A location with text in it is sent on an edit as well, trimmed first.
        meeting.location = QStringLiteral(" Room 2 ");
        QCOMPARE(json::str(api::crm::meetingBody(s, Json(3), meeting), "location"), QStringLiteral("Room 2"));

        api::crm::ReminderDraft reminder{QStringLiteral("Pay"), QStringLiteral("rent"), QDateTime(QDate(2025, 3, 14), QTime(9, 0)),
                                         QStringLiteral("urgent")};
        // A reminder shares the edit_appointment action with meetings and is told apart by its
        // event_type. Its priority comes from the draft, where the meeting above was sent as
        // "high" with none given.
        QCOMPARE(json::dump(api::crm::reminderBody(s, Json("8"), reminder)),
                 QByteArray("{\"action\":\"edit_appointment\",\"org_id\":\"9\",\"myuser\":\"4\",\"id\":\"8\",\"title\":\"Pay\",\"description\":\"rent\","
                            "\"start_datetime\":\"2025-03-14T09:00:00.000\",\"priority\":\"urgent\",\"reminder\":true,\"event_type\":\"Reminder\"}"));
        QCOMPARE(json::dump(api::crm::appointmentDeleteBody(s, Json(8))),
                 QByteArray("{\"action\":\"delete_appointment\",\"org_id\":\"9\",\"myuser\":\"4\",\"id\":8}"));
    }

    // Each sender has its own test of success over the same kind of reply. The refusal is the
    // reply's message or, without one, the status as text; it is compared in the successful rows
    // too.
    void successTests_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("save: completed") << "save" << 200 << "{\"message\":\"Task operation completed\"}" << true << false << "Task operation completed";
        QTest::newRow("save: status success") << "save" << 200 << "{\"status\":\"success\"}" << true << false << "200";
        // A 200 is not enough for a save: the message has to be the completed one, or the status
        // field "success".
        QTest::newRow("save: other message") << "save" << 200 << "{\"message\":\"Saved successfully\"}" << false << false << "Saved successfully";
        // The completed message counts even under a 400, and this is the one row where the outcome
        // is also quiet.
        QTest::newRow("save: completed with 400") << "save" << 400 << "{\"message\":\"Task operation completed\"}" << true << true << "Task operation completed";
        // For done the presence of "updated" decides, not its value: false still counts as
        // success. Two rows down the key is there as well, but the 500 makes it a failure.
        QTest::newRow("done: updated false") << "done" << 200 << "{\"updated\":false}" << true << false << "200";
        QTest::newRow("done: other status") << "done" << 200 << "{\"status\":\"failed\"}" << false << false << "200";
        QTest::newRow("done: 500 message") << "done" << 500 << "{\"updated\":1,\"message\":\"Boom\"}" << false << false << "Boom";
        QTest::newRow("reschedule: rescheduled") << "reschedule" << 200 << "{\"rescheduled\":\"x\"}" << true << false << "200";
        // A null "rescheduled" counts as absent, while any text such as the "x" above is enough.
        QTest::newRow("reschedule: null") << "reschedule" << 200 << "{\"rescheduled\":null}" << false << false << "200";
        QTest::newRow("plain: 404") << "plain" << 404 << "{}" << false << false << "404";
        // The plain test goes by the status alone, so a body that is not even an object passes
        // with a 200.
        QTest::newRow("plain: 200 array") << "plain" << 200 << "[]" << true << false << "200";
    }
    void successTests()
    {
        QFETCH(QString, sender);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, done);
        QFETCH(bool, quiet);
        QFETCH(QString, refusal);
        const CalendarReply reply{status, Json::parse(body.toStdString())};
        // A sender name that matches none of the three falls through to plainOutcome, so a
        // misspelt name in a new row would quietly test the wrong function.
        const Outcome o = sender == "save" ? api::crm::taskSaveOutcome(reply)
                        : sender == "done" ? api::crm::taskDoneOutcome(reply)
                        : sender == "reschedule" ? api::crm::taskRescheduleOutcome(reply)
                                                 : api::crm::plainOutcome(reply);
        QCOMPARE(o.done, done);
        QCOMPARE(o.quiet, quiet);
        QCOMPARE(o.refusal(), refusal);
    }

    void changesReachTheHostAndNotJsonFails()
    {
        m_host.reply(kPath, ScriptedReply::json(200, item("{\"updated\":true,\"message\":\"ok\"}")));
        // This goes through the host rather than a hand-made reply, so it also shows that the id
        // arrives as the string it was given and that the host's message reaches the outcome.
        const Outcome done = testkit::sent(api::crm::taskDoneWrite(Json("17")));
        QVERIFY(done.done);
        QCOMPARE(done.messageOr(QStringLiteral("x")), QStringLiteral("ok"));
        QCOMPARE(json::at(*m_host.requests(kPath).first().json, "id"), Json("17"));
        m_host.reset();  // a lone queued reply repeats: start the next answer afresh
        m_host.reply(kPath, ScriptedReply::raw(200, "<html/>"));
        // A reply that is not JSON says nothing of what the host did: the look decides.
        QCOMPARE(testkit::sendWrite(api::crm::appointmentDeleteWrite(Json(1))), QStringLiteral("unknown"));
    }

    // --- the item record

    void startsAreReadInTheirOwnFields()
    {
        // A start with an offset is read in UTC: 23:30 at +02:00 becomes 21:30 on the same day.
        // Its date and time are then the UTC ones, whatever zone the machine is in.
        const auto zoned = calendar::readDateTime(Json("2025-03-14T23:30:00+02:00"));
        QVERIFY(zoned);
        QCOMPARE(zoned->date(), QDate(2025, 3, 14));
        QCOMPARE(zoned->time(), QTime(21, 30));
        QVERIFY(calendar::isOnDay(calendar::readDateTime(Json("2025-03-01T23:30:00Z")), QDate(2025, 3, 1)));
        // A start without a zone keeps its clock time as local time, and a space may stand in
        // place of the T.
        const auto local = calendar::readDateTime(Json("2025-03-14 23:30"));
        QCOMPARE(local->time(), QTime(23, 30));
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QVERIFY(!calendar::readDateTime(Json("soon")));
        // A number is refused even when its digits look like a date; only text is read.
        QVERIFY(!calendar::readDateTime(Json(20250314)));
        // Text past the short ASCII form is read all the same, and refused when it is no date.
        QCOMPARE(calendar::readDateTime(Json("  2025-03-14T23:30:00.123456789Z" + std::string(40, ' ')))->time(),
                 QTime(23, 30, 0, 123));
        // One stray letter after a valid start makes the whole text unreadable, both when short
        // and when padded with 70 spaces, so the long form is no more lenient than the short one.
        QVERIFY(!calendar::readDateTime(Json("2025-03-14T23:30\u00e9")));
        QVERIFY(!calendar::readDateTime(Json("2025-03-14T23:30\u00e9" + std::string(70, ' '))));
    }

    void daysReadOnceServeEveryLookup_data() { addHoldings(); }
    void daysReadOnceServeEveryLookup()
    {
        QFETCH(bool, packed);
        const QDate day(2025, 3, 14);
        calendar::Items items;
        // The first task, 23:30 at -02:00, is 01:30 UTC on the 15th, so it belongs to the next
        // day. The second has no start at all, and the third has only a date.
        items.tasks = rowsOf({item("{\"title\":\"late\",\"start_datetime\":\"2025-03-14T23:30:00-02:00\"}"),
                              item("{\"title\":\"undated\"}"), item("{\"title\":\"on\",\"start_datetime\":\"2025-03-14\"}")},
                             packed);
        items.reminders = rowsOf({item("{\"title\":\"r\",\"start_datetime\":\"2025-03-14T08:00\"}")}, packed);
        const calendar::Days days = calendar::startDays(items);
        // Days run parallel to the rows: the undated task keeps its place with an invalid QDate.
        // Leaving it out would shift the days of the tasks after it.
        QCOMPARE(days.tasks, QList<QDate>({day.addDays(1), QDate(), day}));
        QCOMPARE(titles(calendar::eventsForDay(items, days, day)), QStringList({"on", "r"}));
        // Asking for an invalid date finds nothing, although the undated task has just such a day
        // in the list.
        QCOMPARE(titles(calendar::eventsForDay(items, days, QDate())), QStringList());
        const auto markers = calendar::markersByDay(days);
        QCOMPARE(markers.value(day), QList<calendar::Kind>({calendar::Kind::Task, calendar::Kind::Reminder}));
        QCOMPARE(markers.value(day.addDays(1)), QList<calendar::Kind>({calendar::Kind::Task}));
        // Only the 14th and the 15th are marked; the undated task adds no entry under an invalid
        // date.
        QCOMPARE(markers.size(), 2);

        // Split from the reply, each list comes with its days.
        const auto [split, splitDays] = calendar::splitWithDays(
            rowsOf({item("{\"start_datetime\":\"2025-03-14T10:00\",\"event_type\":\"Meeting\",\"title\":\"m\"}"),
                    item("{\"event_type\":\"Task\",\"title\":\"undated\"}"), item("[1]"),
                    item("{\"event_type\":\"meeting\",\"start_datetime\":\"2025-03-14\"}"),
                    item("{\"event_type\":\"Task\",\"start_datetime\":\"2025-03-15T23:00:00Z\",\"title\":\"t\"}")},
                   packed));
        QCOMPARE(titles(split.tasks), QStringList({"undated", "t"}));
        QCOMPARE(titles(split.meetings), QStringList{"m"});
        QVERIFY(split.reminders.empty());
        QCOMPARE(splitDays.tasks, QList<QDate>({QDate(), day.addDays(1)}));
        QCOMPARE(splitDays.meetings, QList<QDate>{day});
        // A search among the split rows keeps them by their places in the reply's.
        const calendar::Items found = calendar::filtered(split, QStringLiteral("UND"));
        QCOMPARE(titles(found.tasks), QStringList{"undated"});
        QVERIFY(found.meetings.empty());
        // The undated task is first among the tasks but second in the reply. Reading its day by
        // the wrong place would give the meeting's 14 March instead of an invalid date.
        QCOMPARE(calendar::startDays(found.tasks), QList<QDate>{QDate()});
        QCOMPARE(titles(calendar::filtered(split, QStringLiteral("t")).tasks), QStringList({"undated", "t"}));
    }

    void composedStarts_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("text");
        // An hour of -1 stands for no time chosen, which the test turns into nullopt; the start
        // then falls at 09:00.
        QTest::newRow("no time") << -1 << 0 << "2025-03-14T09:00:00.000";
        QTest::newRow("16:05") << 16 << 5 << "2025-03-14T16:05:00.000";
        // Times past the end of the day or hour carry over instead of being refused: hour 25 is
        // 01:00 the next day, and 10:75 below is 11:15.
        QTest::newRow("hour 25") << 25 << 0 << "2025-03-15T01:00:00.000";
        QTest::newRow("minute 75") << 10 << 75 << "2025-03-14T11:15:00.000";
    }
    void composedStarts()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, text);
        const std::optional<calendar::TimeOfDay> time =
            hour < 0 ? std::nullopt : std::optional<calendar::TimeOfDay>(calendar::TimeOfDay{hour, minute});
        QCOMPARE(calendar::startText(calendar::composeStart(QDate(2025, 3, 14), time)), text);
    }

    void durations_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        // The first entry names std::pair so that the type of the list can be deduced; the bare
        // braces after it could not supply one. Whole hours drop the minutes, hours do not roll
        // into days (1505 minutes is "25h 5m"), and negative values stay in minutes.
        for (auto [m, t] : {std::pair{0, "0m"}, {59, "59m"}, {60, "1h"}, {61, "1h 1m"}, {90, "1h 30m"}, {120, "2h"},
                            {25 * 60 + 5, "25h 5m"}, {-30, "-30m"}, {-90, "-90m"}})
            QTest::addRow("%d", m) << m << QString::fromLatin1(t);
    }
    void durations()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        // The function takes seconds, hence the factor of 60.
        QCOMPARE(calendar::formattedDuration(qint64(minutes) * 60), text);
    }

    void kindsDoneAndPriorities_data() { addHoldings(); }
    void kindsDoneAndPriorities()
    {
        QFETCH(bool, packed);
        // Kinds are matched by exact case, so "task" lands in no list, and neither does the item
        // without a kind.
        const auto items = calendar::splitByKind(rowsOf({item("{\"event_type\":\"task\",\"title\":\"lower\"}"),
                                                         item("{\"event_type\":\"Task\",\"title\":\"t\"}"),
                                                         item("{\"title\":\"none\"}"),
                                                         item("{\"event_type\":\"Reminder\",\"title\":\"r\"}")},
                                                        packed));
        QCOMPARE(titles(items.tasks), QStringList{"t"});
        QCOMPARE(titles(items.reminders), QStringList{"r"});
        // Done means the exact text "done" in meetingstatus or a real JSON true in completed. The
        // string "true", the number 1 and "Done" with a capital do not count.
        QVERIFY(calendar::isDone(item("{\"meetingstatus\":\"done\"}")));
        QVERIFY(calendar::isDone(item("{\"completed\":true}")));
        QVERIFY(!calendar::isDone(item("{\"completed\":\"true\",\"meetingstatus\":\"Done\"}")));
        QVERIFY(!calendar::isDone(item("{\"completed\":1}")));
        // A lower rank is more urgent. Text containing "high" in any case ranks 0, so
        // "medium-high" does not fall to 1; a null priority ranks with low at 2.
        QCOMPARE(calendar::priorityRank(Json("medium-high")), 0);
        QCOMPARE(calendar::priorityRank(Json("HIGHEST")), 0);
        QCOMPARE(calendar::priorityRank(Json("Medium")), 1);
        QCOMPARE(calendar::priorityRank(Json("low")), 2);
        QCOMPARE(calendar::priorityRank(Json()), 2);
    }

    void tasksOfADayInTheirOrder_data() { addHoldings(); }
    void tasksOfADayInTheirOrder()
    {
        QFETCH(bool, packed);
        const QDate day(2025, 3, 12);
        const list::Rows tasks = rowsOf({
            item("{\"title\":\"done high\",\"priority\":\"high\",\"meetingstatus\":\"done\",\"start_datetime\":\"2025-03-12T18:00:00\"}"),
            item("{\"title\":\"low\",\"priority\":\"low\",\"start_datetime\":\"2025-03-12\"}"),
            item("{\"title\":\"High 10\",\"priority\":\"High\",\"start_datetime\":\"2025-03-12T10:00:00\"}"),
            item("{\"title\":\"High 15\",\"priority\":\"High\",\"start_datetime\":\"2025-03-12T15:00:00\"}"),
            item("{\"title\":\"other day\",\"priority\":\"High\",\"start_datetime\":\"2025-03-13T15:00:00\"}"),
            item("{\"title\":\"no start\",\"priority\":\"High\"}"),
        }, packed);
        // Open tasks come before done ones, so "done high" is last despite its priority and late
        // start; then priority decides. Of the two High tasks the 15:00 one, 40 minutes from the
        // given time, precedes the 10:00 one. The task of the 13th and the one without a start are
        // left out.
        QCOMPARE(titles(calendar::sortedTasksForDay(tasks, day, QDateTime(day, QTime(15, 40)))),
                 QStringList({"High 15", "High 10", "low", "done high"}));
    }

    void searchAndDays_data() { addHoldings(); }
    void searchAndDays()
    {
        QFETCH(bool, packed);
        calendar::Items items;
        items.tasks = rowsOf({item("{\"event_type\":\"Task\",\"title\":\"Meet bank\",\"start_datetime\":\"2025-03-12T09:00:00\"}"),
                              item("{\"event_type\":\"Task\",\"title\":\"Call\",\"start_datetime\":\"2025-03-12T10:00:00\"}")},
                             packed);
        items.meetings = rowsOf({item("{\"event_type\":\"Meeting\",\"title\":\"Lunch\",\"start_datetime\":\"2025-03-12T12:00:00\"}")}, packed);
        items.reminders = rowsOf({item("{\"event_type\":\"Reminder\",\"title\":\"Pay\",\"description\":\"MEETING fee\",\"start_datetime\":\"2025-03-12T08:00:00\"}"),
                                  item("{\"event_type\":\"Reminder\",\"title\":\"Rent\",\"start_datetime\":\"2025-03-12T07:00:00\"}")},
                                 packed);
        // The search ignores case and covers the title, the description and the kind: "Lunch" is
        // found only through its event_type "Meeting", and "Pay" through "MEETING fee".
        const auto meet = calendar::filtered(items, QStringLiteral("meet"));
        QCOMPARE(titles(meet.tasks), QStringList{"Meet bank"});
        QCOMPARE(titles(meet.meetings), QStringList{"Lunch"});
        QCOMPARE(titles(meet.reminders), QStringList{"Pay"});
        // Only values are searched, not keys: "Call" of kind "Task" has no e in its title or kind
        // and is dropped, although its key "event_type" has one. Both reminders match through
        // their kind.
        const auto e = calendar::filtered(items, QStringLiteral("e"));
        QCOMPARE(titles(e.tasks), QStringList{"Meet bank"});
        QCOMPARE(e.meetings.size(), size_t(1));
        QCOMPARE(e.reminders.size(), size_t(2));
        QCOMPARE(calendar::filtered(items, QString()).tasks.size(), size_t(2));

        const QDate day(2025, 3, 12);
        const std::vector<Json> dayItems = calendar::eventsForDay(items, day);
        // Tasks, then meetings, then reminders, each in list order and not by time: "Pay" at 08:00
        // comes after "Lunch" at 12:00.
        QCOMPARE(titles(dayItems), QStringList({"Meet bank", "Call", "Lunch", "Pay", "Rent"}));
        const QHash<QDate, QList<calendar::Kind>> markers = calendar::markersByDay(items);
        // A kind is listed once per day, however many items it has: two tasks and two reminders
        // still give one marker each.
        QCOMPARE(markers.value(day), QList<calendar::Kind>({calendar::Kind::Task, calendar::Kind::Meeting, calendar::Kind::Reminder}));
        QCOMPARE(markers.size(), 1);
        // The day sheet is built from the search result, so "Call" and "Rent" are absent. Its
        // order differs from eventsForDay: the meeting comes ahead of the task.
        QCOMPARE(titles(calendar::daySheetItems(meet, day, QDateTime(day, QTime(15, 0)))),
                 QStringList({"Lunch", "Meet bank", "Pay"}));
    }

private:
    testkit::FakeApiHost m_host;
};
// The class has Q_OBJECT inside a .cpp file, so its moc output must be included below, after the
// class is defined; without it the build lacks the meta-object that Qt Test uses to find the
// slots.
TARVEL_TEST(CalendarClientTest)

#include "tst_calendar_client.moc"
