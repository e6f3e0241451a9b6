// The calendar's writes as a user sends them from its forms.
#include "pages/WriteModes.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "api/WriteCatalog.h"
#include "screens/calendar/ReminderFormPage.h"
#include "screens/calendar/TaskFormPage.h"
#include "screens/partials/DateTimePickers.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

using testkit::js;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

namespace {
const QString kCalendar = QStringLiteral("/crm/calendar/");

// The calendar answers a change with its status and words, whatever it changed.
void calendarAnswers(Scene &s)
{
    s.book().setAnswerOf([](const Json &) { return js("{'status':'success','message':'Task operation completed'}"); });
}

bool isCalendarRead(const Json &body) { return json::str(body, "action") == QLatin1String("get_calendar_details"); }

// The calendar lists an item with what was sent of it and its kind (the request's own keys aside).
Json calendarItem(const Json &sent, qint64 id, const char *kind)
{
    Json item = Json{{"id", id}, {"event_type", kind}};
    for (auto it = sent.begin(); sent.is_object() && it != sent.end(); ++it)
        if (it.key() != "action" && it.key() != "task_action" && it.key() != "org_id" && it.key() != "myuser" && it.key() != "id")
            item[it.key()] = it.value();
    return item;
}
} // namespace

namespace {
// A new item typed in its form (made by `form`) and saved: the calendar lists it with its kind.
// A colleague's look-alike of other content is one of another subject.
Driver newItemDriver(const api::WriteDecl &decl, QString name, const char *kind, std::function<CalendarFormBase *()> form,
                     QString subject, std::string otherSubject)
{
    Driver d(decl, std::move(name), kCalendar, kCalendar, "events");
    d.isRead = isCalendarRead;
    d.recordOf = [kind](const Json &sent, qint64 id) { return calendarItem(sent, id, kind); };
    d.setUp = calendarAnswers;
    d.open = [form](Scene &s) -> QWidget * {
        CalendarFormBase *page = form();
        s.harness().push(page);
        s.harness().settle();
        return page;
    };
    d.press = [subject](Scene &, QWidget *page) {
        auto *form = qobject_cast<CalendarFormBase *>(page);
        QVERIFY(form);
        if (form->subjectField()->text().isEmpty())
            QTest::keyClicks(form->subjectField(), subject);
        QVERIFY2(form->saveButton()->isVisible() && form->saveButton()->isEnabled(), "Save is offered");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    };
    // A second new form of the kind, with another subject.
    d.pressOther = [otherSubject](Scene &, QWidget *page) {
        auto *form = qobject_cast<CalendarFormBase *>(page);
        QVERIFY(form);
        QTest::keyClicks(form->subjectField(), QString::fromStdString(otherSubject));
        QVERIFY2(form->saveButton()->isVisible() && form->saveButton()->isEnabled(), "Save is offered");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    };
    // A new item not known yet heads the calendar, whose row opens its form again.
    d.draftsRoute = QStringLiteral("/sales/calendar");
    // The form is open and offers Save: an item not made yet, nothing of it unresolved.
    d.offered = [](Scene &s, QWidget *page) {
        auto *form = qobject_cast<CalendarFormBase *>(page);
        return form && s.harness().currentPage() == form && form->saveButton()->isVisible() && form->saveButton()->isEnabled();
    };
    return d;
}

const QDateTime kFormDay(QDate(2025, 3, 14), QTime(15, 0));
} // namespace

// A new task typed in the task form and saved (inner spaces the host may collapse).
WRITE_DRIVER(calendarTaskCreate)
{
    return newItemDriver(api::declared::createTask, QStringLiteral("the new task form"), "Task",
                         [] { return new TaskFormPage({}, kFormDay, std::nullopt); }, QStringLiteral("Order  paper and toner"),
                         "Call the bank");
}

// A new reminder typed in its form and saved.
WRITE_DRIVER(calendarReminderCreate)
{
    return newItemDriver(api::declared::createAppointment, QStringLiteral("the new reminder form"), "Reminder",
                         [] { return new ReminderFormPage(kFormDay, std::nullopt); }, QStringLiteral("Pay the  rent on time"),
                         "Water the plants");
}


namespace {
// The task the calendar holds, as its form opens it.
Json storedTask()
{
    return js("{'id':3,'event_type':'Task','title':'Call the bank','description':'','priority':'normal',"
              "'start_datetime':'2025-03-14T15:00:00','reminder':false,'partners':[]}");
}

// The stored task's form, as the calendar opens it.
QWidget *openStoredTask(Scene &s)
{
    auto *form = new TaskFormPage({}, kFormDay, storedTask());
    s.harness().push(form);
    s.harness().settle();
    return form;
}

// A stored item's form offers its actions: editing, or the item's own actions shown.
bool storedTaskOffered(Scene &s, QWidget *page)
{
    auto *form = qobject_cast<CalendarFormBase *>(page);
    if (!form || s.harness().currentPage() != form || form->isSaving())
        return false;
    return form->isEditing() ? form->saveButton()->isEnabled() : form->editAction()->isVisible() && form->deleteAction()->isVisible();
}

// Delete pressed on a stored item's form, and the question answered yes.
void deleteAsked(Scene &, QWidget *page)
{
    auto *form = qobject_cast<CalendarFormBase *>(page);
    QVERIFY(form);
    QVERIFY2(form->deleteAction()->isVisible(), "Delete is offered");
    QTest::mouseClick(form->deleteAction(), Qt::LeftButton);
    auto *question = testkit::openDialog<QMessageBox>();
    QVERIFY(question);
    auto *yes = question->findChild<QPushButton *>(QStringLiteral("confirmDelete"));
    QVERIFY(yes);
    yes->click();
}

Driver storedTaskDriver(const api::WriteDecl &decl, QString name)
{
    Driver d(decl, std::move(name), kCalendar, kCalendar, "events");
    d.isRead = isCalendarRead;
    d.setUp = [](Scene &s) {
        calendarAnswers(s);
        s.book().hold(storedTask());
    };
    d.open = openStoredTask;
    d.offered = storedTaskOffered;
    return d;
}

// A stored item's form: Edit, another subject typed, Save. Not the stored subject with words
// added: a listed text cut short of the sent one counts as holding it, so such a change would read
// saved from the old subject.
template <typename Form>
void saveSubject(QWidget *page, const QString &subject)
{
    auto *form = qobject_cast<Form *>(page);
    QVERIFY(form);
    if (!form->isEditing())
        QTest::mouseClick(form->editAction(), Qt::LeftButton);
    form->subjectField()->clear();
    QTest::keyClicks(form->subjectField(), subject);
    QVERIFY2(form->saveButton()->isEnabled(), "Save is offered");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
}
} // namespace

// The stored task's subject changed and saved: the calendar lists the task holding it.
WRITE_DRIVER(calendarTaskSave)
{
    Driver d = storedTaskDriver(api::declared::saveTask, QStringLiteral("a stored task's form"));
    // The calendar keeps the task, with what the save sent.
    d.recordOf = [](const Json &sent, qint64) {
        Json saved = storedTask();
        saved.update(calendarItem(sent, json::at(sent, "id").get<qint64>(), "Task"));
        return saved;
    };
    d.press = [](Scene &, QWidget *page) { saveSubject<TaskFormPage>(page, QStringLiteral("Ring the  bank")); };
    return d;
}

// The stored task marked done from its form: the calendar lists it completed.
WRITE_DRIVER(calendarTaskDone)
{
    Driver d = storedTaskDriver(api::declared::markTaskDone, QStringLiteral("a stored task's form"));
    d.recordOf = [](const Json &sent, qint64) {
        Json done = storedTask();
        done["id"] = json::at(sent, "id");
        done["completed"] = true;
        return done;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *form = qobject_cast<TaskFormPage *>(page);
        QVERIFY(form);
        QVERIFY2(form->markDoneButton()->isVisible(), "Mark as done is offered");
        QTest::mouseClick(form->markDoneButton(), Qt::LeftButton);
    };
    d.offered = [](Scene &s, QWidget *page) {
        auto *form = qobject_cast<TaskFormPage *>(page);
        return storedTaskOffered(s, page) && form->markDoneButton()->isVisible();
    };
    return d;
}

// The stored task deleted from its form, asked first: the calendar no longer lists it.
WRITE_DRIVER(calendarTaskDelete)
{
    Driver d = storedTaskDriver(api::declared::deleteTask, QStringLiteral("a stored task's form"));
    d.removes = [](const Json &sent) { return json::text(json::at(sent, "id")); };
    d.press = deleteAsked;
    return d;
}

namespace {
Json storedReminder()
{
    return js("{'id':8,'event_type':'Reminder','title':'Pay rent','description':'','priority':'normal',"
              "'start_datetime':'2025-03-14T15:00:00','reminder':true}");
}

// A write from the stored reminder's own form.
Driver storedReminderDriver(const api::WriteDecl &decl)
{
    Driver d(decl, QStringLiteral("a stored reminder's form"), kCalendar, kCalendar, "events");
    d.isRead = isCalendarRead;
    d.setUp = [](Scene &s) {
        calendarAnswers(s);
        s.book().hold(storedReminder());
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *form = new ReminderFormPage(kFormDay, storedReminder());
        s.harness().push(form);
        s.harness().settle();
        return form;
    };
    d.offered = storedTaskOffered;
    return d;
}
} // namespace

// A stored reminder deleted from its form, asked first: the calendar no longer lists it.
WRITE_DRIVER(calendarAppointmentDelete)
{
    Driver d = storedReminderDriver(api::declared::deleteAppointment);
    d.removes = [](const Json &sent) { return json::text(json::at(sent, "id")); };
    d.press = deleteAsked;
    return d;
}

// The stored task moved to another time in its form and saved: the calendar lists it starting then.
WRITE_DRIVER(calendarTaskReschedule)
{
    Driver d = storedTaskDriver(api::declared::rescheduleTask, QStringLiteral("a stored task's form"));
    d.recordOf = [](const Json &sent, qint64) {
        Json moved = storedTask();
        moved.update(calendarItem(sent, 3, "Task"));
        return moved;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *form = qobject_cast<TaskFormPage *>(page);
        QVERIFY(form);
        if (!form->isEditing())
            QTest::mouseClick(form->editAction(), Qt::LeftButton);
        // Only the start moves: the form sends it as a reschedule, not as an edit.
        QTest::mouseClick(form->timeButton(), Qt::LeftButton);
        auto *picker = testkit::openDialog<TimePickerDialog>();
        QVERIFY(picker);
        picker->editor()->setTime(QTime(16, 30));
        picker->accept();
        QTRY_VERIFY(form->time().has_value() && form->time()->hour == 16);
        QVERIFY2(form->saveButton()->isEnabled(), "Save is offered");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    };
    return d;
}

// The stored reminder's subject changed in its form and saved: the calendar lists it holding it.
WRITE_DRIVER(calendarAppointmentSave)
{
    Driver d = storedReminderDriver(api::declared::saveAppointment);
    // The calendar keeps the reminder, with what the save sent.
    d.recordOf = [](const Json &sent, qint64) {
        Json saved = storedReminder();
        saved.update(calendarItem(sent, json::at(sent, "id").get<qint64>(), "Reminder"));
        return saved;
    };
    d.press = [](Scene &, QWidget *page) { saveSubject<ReminderFormPage>(page, QStringLiteral("Renew the  lease")); };
    return d;
}
