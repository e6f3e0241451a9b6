// The calendar's writes as a user sends them from its forms.
#include "pages/WriteModes.h"
#include "testkit/JsonText.h"

#include "api/WriteCatalog.h"
#include "screens/calendar/TaskFormPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

// The calendar lists an item with what was sent of it and its kind.
Json calendarItem(const Json &sent, qint64 id, const char *kind)
{
    Json item = Json{{"id", id}, {"event_type", kind}};
    for (const char *key : {"title", "description", "start_datetime", "priority"})
        if (sent.contains(key))
            item[key] = sent.at(key);
    return item;
}
} // namespace

// A new task typed in the task form and saved: the calendar lists it among its items.
WRITE_DRIVER(calendarTaskCreate)
{
    Driver d(api::declared::createTask, QStringLiteral("the new task form"), kCalendar, kCalendar, "events");
    d.isRead = isCalendarRead;
    d.recordOf = [](const Json &sent, qint64 id) { return calendarItem(sent, id, "Task"); };
    d.otherContent = [](const Json &sent) {
        Json other = sent;
        other["title"] = "Call the bank";
        return other;
    };
    d.setUp = calendarAnswers;
    d.open = [](Scene &s) -> QWidget * {
        auto *form = new TaskFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), std::nullopt);
        s.harness().push(form);
        s.harness().settle();
        return form;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *form = qobject_cast<TaskFormPage *>(page);
        QVERIFY(form);
        if (form->subjectField()->text().isEmpty())
            QTest::keyClicks(form->subjectField(), QStringLiteral("Order  paper and toner"));
        QPushButton *save = form->saveButton();
        QVERIFY2(save->isVisible() && save->isEnabled(), "Save is offered");
        QTest::mouseClick(save, Qt::LeftButton);
    };
    // The form is open and offers Save: a task not made yet, nothing of it unresolved.
    d.offered = [](Scene &s, QWidget *page) {
        auto *form = qobject_cast<TaskFormPage *>(page);
        return form && s.harness().currentPage() == form && form->saveButton()->isVisible() && form->saveButton()->isEnabled();
    };
    return d;
}
