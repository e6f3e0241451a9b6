// The calendar writes whose answer never came: a task, a meeting or a reminder saved, a task marked
// done or deleted, an appointment deleted; each is read back from the calendar before the form
// offers it again, and a form whose change was found done closes as when the host answers.
#include "pages/OutcomeScenario.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "screens/calendar/CalendarManagementPage.h"
#include "screens/calendar/MeetingFormPage.h"
#include "screens/calendar/ReminderFormPage.h"
#include "screens/calendar/TaskFormPage.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/MessageBar.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

void registerCalendarRoutes(RouteTable &table);

using outcomes::Way;
using testkit::js;
using testkit::ScriptedReply;

namespace {
const QStringList kCalendarFailures{QStringLiteral("Error"), QStringLiteral("Delete failed")};

// The host's calendar: a task (3) and a meeting (8), and whatever the writes book.
struct CalendarBook {
    std::shared_ptr<Json> events = std::make_shared<Json>(
        js("[{'id':3,'event_type':'Task','title':'Call the bank','description':'','start_datetime':'2025-03-14T09:00:00',"
           "'priority':'normal','reminder':false,'partners':[]},"
           "{'id':8,'event_type':'Meeting','title':'Sync','description':'','start_datetime':'2025-03-14T10:00:00',"
           "'priority':'high','reminder':true,'meetingduration':30,'attendees':[]}]"));

    void install(testkit::FakeApiHost &api, Way way) const
    {
        auto events = this->events;
        api.handle(QStringLiteral("/crm/calendar/"), [events, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            const QString action = json::str(body, "action");
            const QString task = json::str(body, "task_action");
            if (action == u"get_calendar_details")
                return ScriptedReply::json(200, Json{{"events", *events}});
            const QString id = json::str(body, "id");
            auto found = std::find_if(events->begin(), events->end(), [&](const Json &e) { return json::str(e, "id") == id; });
            if (task == u"delete" || action == u"delete_appointment") {
                if (found != events->end())
                    events->erase(found);
            } else if (task == u"done") {
                if (found != events->end())
                    (*found)["completed"] = true;
            } else if (found != events->end() && body.contains("id")) {
                // The calendar keeps what the change sent of the item (the request's own keys aside).
                for (auto it = body.begin(); it != body.end(); ++it)
                    if (it.key() != "action" && it.key() != "task_action" && it.key() != "org_id" && it.key() != "myuser")
                        (*found)[it.key()] = it.value();
            } else {
                // Listed with the kind sent, as the host keeps it.
                const std::string kind = task.isEmpty() ? body.value("event_type", std::string("Meeting")) : std::string("Task");
                Json made = Json{{"id", 50 + int(events->size())}, {"event_type", kind}};
                for (const char *key : {"title", "description", "start_datetime"})
                    made[key] = json::at(body, key);
                events->push_back(made);
            }
            return outcomes::afterBooking(way, js("{'status':'success','message':'Done'}"));
        });
    }
};
} // namespace

class CalendarOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    int writes()
    {
        int n = 0;
        for (const testkit::RecordedRequest &r : api().requests(QStringLiteral("/crm/calendar/")))
            n += json::str(r.json.value_or(Json::object()), "action") != u"get_calendar_details";
        return n;
    }

    // The form over a page below it; the scenario's press, and again while the form is offered.
    void runForm(Way way, CalendarFormBase *form, const std::function<void(CalendarFormBase *)> &press)
    {
        QPointer<CalendarFormBase> open(form);
        m_harness->push(new QWidget, QStringLiteral("below"));
        m_harness->push(form);
        QVERIFY(m_harness->settle());
        const auto pressIfOpen = [&] {
            if (open && m_harness->currentPage() == open.data())
                press(open);
        };
        const auto closed = [&] { QTRY_VERIFY(m_harness->currentPage() != open.data()); };
        run(way, {.press = pressIfOpen,
                  .sent = [this] { return writes(); },
                  .pressAgain = pressIfOpen,
                  .answered = closed,
                  .reread = [&] {
                      QVERIFY(!outcomes::toldFailure(kCalendarFailures));
                      closed();
                  }});
    }

    static void save(CalendarFormBase *form) { form->saveButton()->click(); }
    static void confirmDelete(CalendarFormBase *form)
    {
        // While a change is out the form asks nothing: the press sends nothing.
        if (form->isSaving()) {
            form->deleteAction()->click();
            return;
        }
        form->deleteAction()->click();
        auto *question = testkit::openDialog<QMessageBox>();
        if (auto *yes = question ? question->findChild<QPushButton *>(QStringLiteral("confirmDelete")) : nullptr)
            yes->click();
    }

private slots:
    void cleanup() { m_harness.reset(); }

    // A new task is the one listed since with the title sent; a stored one holds what was sent.
    void saveTask_data() { outcomes::addWays({QStringLiteral("new"), QStringLiteral("stored")}); }
    void saveTask()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        start();
        CalendarBook book;
        book.install(api(), way);
        const bool isNew = scenario == u"new";
        auto *form = new TaskFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)),
                                      isNew ? std::nullopt : std::optional<Json>((*book.events)[0]));
        if (!isNew)
            form->editAction()->click();
        form->subjectField()->setText(isNew ? QStringLiteral("Order paper") : QStringLiteral("Call the bank again"));
        runForm(way, form, save);
    }

    void markTaskDone_data() { outcomes::addWays(); }
    void markTaskDone()
    {
        QFETCH(Way, way);
        start();
        CalendarBook book;
        book.install(api(), way);
        runForm(way, new TaskFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), (*book.events)[0]),
                [](CalendarFormBase *form) { static_cast<TaskFormPage *>(form)->markDoneButton()->click(); });
    }

    // A save or Mark Done the host refuses was not done: said on the error bar, never the neutral
    // one, and the form stays with what it holds.
    void aRefusalIsToldOnTheErrorBar_data()
    {
        QTest::addColumn<bool>("markDone");
        QTest::newRow("save") << false;
        QTest::newRow("mark done") << true;
    }
    void aRefusalIsToldOnTheErrorBar()
    {
        QFETCH(bool, markDone);
        start();
        CalendarBook book;
        api().handle(QStringLiteral("/crm/calendar/"), [events = book.events](const testkit::RecordedRequest &r) {
            if (json::str(r.json.value_or(Json::object()), "action") == u"get_calendar_details")
                return ScriptedReply::json(200, Json{{"events", *events}});
            return ScriptedReply::json(400, js("{'message':'Refused'}"));
        });
        auto *form = new TaskFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), (*book.events)[0]);
        m_harness->push(new QWidget, QStringLiteral("below"));
        m_harness->push(form);
        QVERIFY(m_harness->settle());
        if (markDone) {
            form->markDoneButton()->click();
        } else {
            form->editAction()->click();
            form->subjectField()->setText(QStringLiteral("Call the bank again"));
            form->saveButton()->click();
        }
        QTRY_COMPARE(writes(), 1);
        QVERIFY(m_harness->settle());
        QVERIFY2(MessageBar::history().contains(QStringLiteral("Error: Refused")), qPrintable(MessageBar::history().join(u'|')));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(m_harness->currentPage(), form);
    }

    void deleteTask_data() { outcomes::addWays(); }
    void deleteTask()
    {
        QFETCH(Way, way);
        start();
        CalendarBook book;
        book.install(api(), way);
        runForm(way, new TaskFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), (*book.events)[0]), confirmDelete);
    }

    void saveMeeting_data() { outcomes::addWays(); }
    void saveMeeting()
    {
        QFETCH(Way, way);
        start();
        CalendarBook book;
        book.install(api(), way);
        auto *form = new MeetingFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), std::nullopt);
        form->subjectField()->setText(QStringLiteral("Budget review"));
        runForm(way, form, save);
    }

    void saveReminder_data() { outcomes::addWays(); }
    void saveReminder()
    {
        QFETCH(Way, way);
        start();
        CalendarBook book;
        book.install(api(), way);
        auto *form = new ReminderFormPage(QDateTime(QDate(2025, 3, 14), QTime(15, 0)), std::nullopt);
        form->subjectField()->setText(QStringLiteral("Pay rent"));
        runForm(way, form, save);
    }

    // From the calendar's lists: read again, the task starts at the time chosen, so it is told
    // rescheduled. Choosing a time again is a new choice, not a second press of this one.
    void rescheduleTask_data() { outcomes::addWays(); }
    void rescheduleTask()
    {
        QFETCH(Way, way);
        start({registerCalendarRoutes});
        CalendarBook book;
        book.install(api(), way);
        auto *page = qobject_cast<CalendarManagementPage *>(m_harness->open(QStringLiteral("/sales/calendar")));
        QVERIFY(page && QTest::qWaitFor([page] { return !page->isLoading(); }) && m_harness->settle());
        QVERIFY(!page->items().tasks.empty());
        const auto press = [page] {
            page->_rescheduleTask(page->items().tasks.front());
            testkit::openDialog<DatePickerDialog>()->accept();
            auto *picker = testkit::openDialog<TimePickerDialog>();
            picker->editor()->setTime(QTime(14, 30));
            picker->accept();
        };
        run(way, {.press = press,
                  .sent = [this] { return writes(); },
                  .answered = [] { QTRY_VERIFY(outcomes::told(QStringLiteral("Task rescheduled"))); },
                  .reread = [] {
                      // The routine's words for a change found saved.
                      QTRY_VERIFY(outcomes::told(api::WriteRoutine::text(api::Told::Saved)));
                      QVERIFY(!outcomes::toldFailure(kCalendarFailures));
                  }});
    }

    void deleteAppointment_data() { outcomes::addWays(); }
    void deleteAppointment()
    {
        QFETCH(Way, way);
        start();
        CalendarBook book;
        book.install(api(), way);
        runForm(way, new MeetingFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), (*book.events)[1]), confirmDelete);
    }
};

TARVEL_SCENARIOS(CalendarOutcomesTest)
#include "tst_calendar_outcomes.moc"
