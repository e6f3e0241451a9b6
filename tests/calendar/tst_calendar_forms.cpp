// The task, meeting and reminder forms against the fake host: what each sends, how each reads
// the item it edits, and the smart parsing of the name and subject.
#include "testkit/Wait.h"
#include "testkit/OpenDialog.h"
#include "testkit/JsonText.h"
#include "testkit/Await.h"
#include "testkit/PageHarness.h"
#include "testkit/ScreenReaderActions.h"
#include "testkit/TestRegistry.h"
#include "CalendarSamples.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/calendar/MeetingFormPage.h"
#include "screens/calendar/ReminderFormPage.h"
#include "screens/calendar/TaskFormPage.h"
#include "screens/partials/MessageBar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;

namespace {
// The forms send creates, edits and deletes to this one path, so the tests tell requests apart by
// the action field in the body.
const QString kPath = QStringLiteral("/crm/calendar/");

// Polls the top-level widgets for a visible message box. The result stays null if none was seen,
// so check it before use; with several visible, the last one in the widget list is returned.
QMessageBox *openQuestion()
{
    QMessageBox *found = nullptr;
    // The lambda captures found by reference, so the polling both tests for the box and hands it
    // out.
    testkit::waitFor([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                found = box;
        return found != nullptr;
    }, "the question never opened");
    return found;
}
} // namespace

// Each test pushes a form with push(), works its widgets, then compares m_closed, m_result,
// lastBody() and the MessageBar texts with what should have happened. Replies are scripted through
// m_reply, which may be changed between two saves of the same form.
class CalendarFormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Taken from m_harness in init() for each test; not to be used once cleanup() has reset the
    // harness.
    Navigator *m_nav = nullptr;
    QVariant m_result;
    bool m_closed = false;
    // Number of the latest push(); a coroutine that holds an older number drops its result.
    int m_generation = 0;
    ScriptedReply m_reply;  // what the calendar endpoint answers next

    // Pushes the form above a plain page, as an opener would, and records what it closes with.
    template <typename Form>
    Form *push(Form *form)
    {
        // Cleared before the push, so that a wait for m_closed cannot be satisfied by a form that
        // closed earlier.
        m_closed = false;
        m_result = {};
        const int generation = ++m_generation;
        m_nav->push(new QWidget, QStringLiteral("below"));
        // A form of an earlier test may answer late, when its navigator goes: only this one counts.
        // The test object may be gone too when the navigator goes last: the guard sees it.
        [](Navigator *nav, Form *f, QPointer<CalendarFormsTest> self, int generation) -> QCoro::Task<void> {
            // The lambda takes what it needs as parameters, not captures: a coroutine copies its
            // parameters into its frame, while captures would go with the temporary lambda at the
            // end of the statement, before this await may resume.
            const QVariant result = co_await nav->pushForResult(f);
            // With two forms pushed in one test, say as numbers 1 and 2, the first one closing
            // late finds m_generation at 2 and leaves m_result and m_closed to the second.
            if (!self || generation != self->m_generation)
                co_return;
            self->m_result = result;
            self->m_closed = true;
        }(m_nav, form, this, generation);
        // QCoro::Task starts at once and goes on when the returned task is dropped, so
        // pushForResult() has already been called here and the caller can work the form's widgets
        // right away.
        return form;
    }

    // The last change sent (a look after it reads the calendar on the same path).
    Json lastBody()
    {
        const auto requests = m_harness->api().requests(kPath);
        // Goes from the newest request back and passes over bodies that are not JSON as well as
        // reads, so a look sent after a save does not hide the save.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->json && json::str(*it->json, "action") != QLatin1String("get_calendar_details"))
                return *it->json;
        // Nothing but reads was sent: a null Json, which makes a comparison with an expected body
        // fail in the ordinary way.
        return Json();
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>();
        QVERIFY(m_harness->started());
        // These two values come back as org_id and myuser in the bodies, which lets the tests
        // compare a whole dump byte for byte, key order included.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        // The history is reached through static functions and outlives a harness, so a text left
        // by the test before could satisfy a check on lastText().
        MessageBar::clearHistory();
        m_nav = &m_harness->navigator();
        m_reply = ScriptedReply::json(200, Json::object());
        // m_reply is read when a request arrives, not when the handler is set, so a test only
        // assigns it anew to change the next answer.
        m_harness->api().handle(kPath, [this](const testkit::RecordedRequest &) { return m_reply; });
    }

    void cleanup() { m_harness.reset(); }

    // Fixes the defaults of a new task: the day comes from the date and time passed in, but its
    // 15:00 gives way to 09:00; priority is Normal, the reminder is off and the partner list is
    // empty.
    void newTaskStartsAtNineWithoutPartner()
    {
        m_reply = ScriptedReply::json(200, samples::message("Task operation completed"));
        auto *form = push(new TaskFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), std::nullopt));
        QCOMPARE(form->titleLabel()->text(), QStringLiteral("Add Task"));
        form->saveButton()->click();
        QCOMPARE(form->subjectError()->text(), QStringLiteral("Enter task name"));
        // The empty name is caught in the form itself, before anything goes to the host.
        QVERIFY(m_harness->api().requests(kPath).isEmpty());

        form->subjectField()->setText(QStringLiteral("   "));  // blanks pass, sent trimmed
        form->saveButton()->click();
        QTRY_VERIFY(m_closed);
        // A successful save closes the form with true, which reaches the opener through
        // pushForResult().
        QCOMPARE(m_result, QVariant(true));
        QCOMPARE(json::dump(lastBody()),
                 QByteArray("{\"action\":\"manage_tasks\",\"org_id\":\"9\",\"myuser\":\"4\",\"task_action\":\"create\","
                            "\"title\":\"\",\"description\":\"\",\"start_datetime\":\"2025-03-14T09:00:00.000\","
                            "\"priority\":\"Normal\",\"reminder\":false,\"partners\":[]}"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Task operation completed"));
    }

    // Saves one item twice: first with a new description, which goes out as edit, then with a
    // moved time, which goes out as reschedule.
    void existingTaskSendsEditOrReschedule()
    {
        Json task = samples::item(17, "Task", "Call", QStringLiteral("2025-03-14T09:00:00Z"), "old");
        // The partner id arrives as the text "12" and has to go back as the number 12. The form is
        // given no partner list, so it has no name for that id and the chip reads "Unknown".
        task["partners"] = Json::array({"12"});
        task["priority"] = "medium";
        m_reply = ScriptedReply::json(400, samples::message("Name taken"));
        auto *form = push(new TaskFormPage({}, QDateTime::currentDateTime(), task));
        QCOMPARE(form->titleLabel()->text(), QStringLiteral("View Task"));
        QVERIFY(form->markDoneButton()->isVisibleTo(form));
        QCOMPARE(form->partnerChip()->text(), QStringLiteral("Unknown"));
        QCOMPARE(form->partnerIdValue(), std::optional<qint64>(12));
        // An existing item opens as a view titled "View Task"; this action switches it to editing
        // before the fields are changed.
        form->editAction()->click();
        form->descriptionField()->setPlainText(QStringLiteral("new"));
        form->saveButton()->click();
        // The host's refusal is told in its words: the form stays.
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error: Name taken"));
        Json body = lastBody();
        QCOMPARE(json::str(body, "task_action"), QStringLiteral("edit"));
        QCOMPARE(json::at(body, "id"), Json(17));
        // The priority was not touched, so its lower-case spelling goes back as it came and is not
        // turned into the "Normal" a new task gets.
        QCOMPARE(json::at(body, "priority"), Json("medium"));
        QCOMPARE(json::dump(json::at(body, "partners")), QByteArray("[12]"));
        QVERIFY(!m_closed);
        QVERIFY(form->saveButton()->isVisible());

        // Moves the start from 09:00 to 09:30. The description field still holds "new", so with
        // both changed the action sent is reschedule.
        form->setTime(calendar::TimeOfDay{9, 30});
        // The status is 400 as before, but the message is the one for a completed task operation.
        // The form takes that as success and closes, so here the words decide and not the status.
        m_reply = ScriptedReply::json(400, samples::message("Task operation completed"));
        // The refusal of the first save is still in the history, and the last check needs it
        // empty.
        MessageBar::clearHistory();
        form->saveButton()->click();
        QTRY_VERIFY(m_closed);
        QCOMPARE(json::str(lastBody(), "task_action"), QStringLiteral("reschedule"));
        QVERIFY(MessageBar::history().isEmpty());  // done, but nothing to say
    }

    void taskNameIsParsedAndCancelRestores()
    {
        auto *form = push(new TaskFormPage({}, QDateTime::currentDateTime(), std::nullopt));
        // Typed key by key, so the parser runs on each partial text as it does for a user. The
        // finished line gives today plus one day and 16:00 (4 pm is 4 + 12).
        QTest::keyClicks(form->subjectField(), QStringLiteral("Call the bank tomorrow 4pm"));
        QCOMPARE(form->date(), std::optional(QDate::currentDate().addDays(1)));
        QCOMPARE(form->time(), std::optional(calendar::TimeOfDay{16, 0}));
        // A text without date or time words leaves the values alone: the 16:00 taken from the
        // longer name stays.
        form->subjectField()->setText(QStringLiteral("Call the bank"));
        QCOMPARE(form->time(), std::optional(calendar::TimeOfDay{16, 0}));

        // An empty start makes samples::item() leave start_datetime out altogether, so the form
        // has to take its date from elsewhere.
        Json task = samples::item(3, "Task", "Report", QString());
        auto *existing = push(new TaskFormPage({}, QDateTime(QDate(2025, 3, 2), QTime(8, 0)), task));
        QCOMPARE(existing->date(), std::optional(QDate(2025, 3, 2)));  // no start: the selected day
        existing->editAction()->click();
        existing->subjectField()->setText(QStringLiteral("Report friday 5pm"));
        // "5pm" has filled a time that was empty, so the later check for no time shows that
        // cancelling restores it and not just the text.
        QVERIFY(existing->time());
        existing->cancelAction()->click();
        QCOMPARE(existing->subjectField()->text(), QStringLiteral("Report"));
        QCOMPARE(existing->date(), std::optional(QDate(2025, 3, 2)));
        // The selected day lends the item its date only; its 08:00 is not taken over as a time.
        QVERIFY(!existing->time());
        QVERIFY(!existing->isEditing());
    }

    // Cancelling the question sends nothing, confirming sends the delete, and a failed delete
    // leaves the form open. The 404 carries no message, so the status is what the user is told.
    void deletingAsksFirst()
    {
        m_reply = ScriptedReply::json(404, Json::object());
        auto *form = push(new MeetingFormPage({}, QDateTime::currentDateTime(), samples::item(8, "Meeting", "Sync", QString())));
        form->deleteAction()->click();
        QMessageBox *question = openQuestion();
        QVERIFY(question);
        QCOMPARE(question->text(), QStringLiteral("This will permanently delete the appointment. Are you sure?"));
        QVERIFY(testkit::pressButton(question, QStringLiteral("Cancel")));
        // Lets work under way finish first; otherwise a request still to come would be missed by
        // the check for an empty log.
        QVERIFY(m_harness->settle());
        QVERIFY(m_harness->api().requests(kPath).isEmpty());

        form->deleteAction()->click();
        // openQuestion() counts visible boxes only, so the one just cancelled is not mistaken for
        // this second one.
        question = openQuestion();
        // Found by object name, so the check does not hang on the button's label.
        question->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Delete failed: 404"));
        QCOMPARE(json::dump(lastBody()),
                 QByteArray("{\"action\":\"delete_appointment\",\"org_id\":\"9\",\"myuser\":\"4\",\"id\":8}"));
        QVERIFY(!m_closed);
    }

    // A new meeting starts at 09:00 for 30 minutes with high priority and a reminder. Attendees go
    // out in the order they were added: the preset partner as the number 12, then the typed
    // addresses as text.
    void newMeetingDefaultsAndAttendeesInOrder()
    {
        m_reply = ScriptedReply::json(200, Json::object());
        auto *form = push(new MeetingFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), std::nullopt,
                                              {QStringLiteral("12")}));
        QCOMPARE(form->durationChips().at(0)->isChecked(), true);
        form->subjectField()->setText(QStringLiteral("Kick-off"));
        QTest::keyClicks(form->inviteField(), QStringLiteral("anna@example"));
        QVERIFY(!form->addAddressButton()->isVisibleTo(form));  // no domain ending yet
        QTest::keyClicks(form->inviteField(), QStringLiteral(".com"));
        QVERIFY(form->addAddressButton()->isVisibleTo(form));
        QCOMPARE(form->addAddressButton()->text(), QStringLiteral("Add: anna@example.com"));
        form->addAddressButton()->click();
        QTest::keyClicks(form->inviteField(), QStringLiteral("anna@example.com"));
        QTest::keyClick(form->inviteField(), Qt::Key_Return);  // already there: nothing added
        QCOMPARE(form->inviteField()->text(), QStringLiteral("anna@example.com"));
        // The refused duplicate stays in the field, and typed keys would be added to its end, so
        // it has to be emptied before the next address.
        form->inviteField()->clear();
        QTest::keyClicks(form->inviteField(), QStringLiteral("b@c.de"));
        // Return adds a complete address just as the button does.
        QTest::keyClick(form->inviteField(), Qt::Key_Return);
        form->saveButton()->click();
        QTRY_VERIFY(m_closed);
        QCOMPARE(json::dump(lastBody()),
                 QByteArray("{\"action\":\"write_appointment\",\"org_id\":\"9\",\"myuser\":\"4\",\"title\":\"Kick-off\","
                            "\"description\":\"\",\"start_datetime\":\"2025-03-14T09:00:00.000\",\"meetingduration\":30,"
                            "\"priority\":\"high\",\"event_type\":\"Meeting\",\"reminder\":true,\"location\":\"\","
                            "\"attendees\":[12,\"anna@example.com\",\"b@c.de\"]}"));
        // The reply holds no message, so the form uses its own word; a reply with a message has
        // that shown instead, as for a new task.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Saved"));
    }

    // A screen reader's "Toggle" on a duration chip chooses that duration alone, as a click does:
    // "Whole day" toggled leaves "30 mins" unticked and books the whole day; toggled again it
    // stays chosen (one duration is always chosen).
    void aScreenReadersToggleOnAChipChoosesThatDurationAlone()
    {
        m_reply = ScriptedReply::json(200, Json::object());
        auto *form = push(new MeetingFormPage({}, QDateTime(QDate(2025, 3, 14), QTime(15, 0)), std::nullopt));
        // Index 0 is the 30 minutes a new meeting starts with, index 2 the whole day.
        const QList<QPushButton *> chips = form->durationChips();
        QCOMPARE(chips.at(2)->text(), QStringLiteral("Whole day"));
        QVERIFY(testkit::toggleAccessibly(chips.at(2)));
        // The whole day is counted in minutes: 24 * 60 = 1440.
        QCOMPARE(form->duration(), qint64(1440));
        QVERIFY(!chips.at(0)->isChecked() && !chips.at(1)->isChecked() && chips.at(2)->isChecked());
        QVERIFY(testkit::toggleAccessibly(chips.at(2)));
        QVERIFY(chips.at(2)->isChecked());
        QCOMPARE(form->duration(), qint64(1440));
        form->subjectField()->setText(QStringLiteral("Stocktake"));
        form->saveButton()->click();
        QTRY_VERIFY(m_closed);
        QCOMPARE(json::at(lastBody(), "meetingduration"), Json(1440));
    }

    // A partner's page opens a meeting with that partner: named on its chip when saved, and no
    // attendee at all for a partner that has no id yet.
    void presetPartnerJoinsByName()
    {
        const Json partner = js("{'id':'41','partnername':'Acme','email':'a@acme.test'}");
        auto *saved = push(new MeetingFormPage(QList<Json>{partner}, QDateTime::currentDateTime(), std::nullopt,
                                               QStringList{QStringLiteral("41")}));
        // The id is text in both the partner and the preset list, yet it is held as a number, the
        // form in which attendees are sent.
        QCOMPARE(json::dump(saved->attendees()), QByteArray("[41]"));
        QCOMPARE(saved->attendeeChips()->findChildren<QLabel *>().first()->text(), QStringLiteral("Acme"));
        // An empty id stands for the partner that is not saved yet. It is left out instead of
        // becoming an empty attendee, and the row of chips stays hidden.
        auto *unsaved = push(new MeetingFormPage({}, QDateTime::currentDateTime(), std::nullopt, QStringList{QString()}));
        QCOMPARE(json::dump(unsaved->attendees()), QByteArray("[]"));
        QVERIFY(!unsaved->attendeeChips()->isVisibleTo(unsaved));
    }

    void existingMeetingKeepsItsLengthAndLocation()
    {
        Json meeting = samples::week()["events"][1];
        meeting["location"] = "Room 2";
        m_reply = ScriptedReply::json(200, Json::object());
        auto *form = push(new MeetingFormPage(QList<Json>{samples::partners()["partners"][0]}, QDateTime::currentDateTime(), meeting));
        // Worked out from the item's start and end, 10:00 to 10:45. None of the chips stands for
        // 45 minutes, so all of them must be unticked.
        QCOMPARE(form->duration(), qint64(45));
        for (QPushButton *chip : form->durationChips())
            QVERIFY(!chip->isChecked());
        QCOMPARE(form->locationField()->text(), QStringLiteral("Room 2"));
        QCOMPARE(form->attendeeChips()->findChildren<QLabel *>().first()->text(), QStringLiteral("Nordwind"));
        form->editAction()->click();
        // Saved without touching a field: the 45 minutes, the location and the mixed list of id
        // and address must go back as they came, not as the defaults of a new meeting.
        form->saveButton()->click();
        QTRY_VERIFY(m_closed);
        const Json body = lastBody();
        QCOMPARE(json::str(body, "action"), QStringLiteral("edit_appointment"));
        QCOMPARE(json::at(body, "meetingduration"), Json(45));
        QCOMPARE(json::str(body, "location"), QStringLiteral("Room 2"));
        QCOMPARE(json::dump(json::at(body, "attendees")), QByteArray("[12,\"anna@example.com\"]"));
    }

    void reminderSubjectSetsDateAndTime()
    {
        m_reply = ScriptedReply::json(200, samples::message("Reminder saved"));
        auto *form = push(new ReminderFormPage(QDateTime::currentDateTime(), std::nullopt));
        QTest::keyClicks(form->subjectField(), QStringLiteral("Lunch tomorrow 12am"));
        const QDate tomorrow = QDate::currentDate().addDays(1);
        QCOMPARE(form->date(), std::optional(tomorrow));
        // 12am is midnight, so the hour is 0 and not 12.
        QCOMPARE(form->time(), std::optional(calendar::TimeOfDay{0, 0}));
        form->saveButton()->click();
        QTRY_VERIFY(m_closed);
        // The words that gave the date and time are not cut from the title; the subject is sent
        // whole.
        QCOMPARE(json::dump(lastBody()),
                 QByteArray("{\"action\":\"write_appointment\",\"org_id\":\"9\",\"myuser\":\"4\",\"title\":\"Lunch tomorrow 12am\","
                            "\"description\":\"\",\"start_datetime\":\"")
                     + tomorrow.toString(Qt::ISODate).toLatin1()
                     + QByteArray("T00:00:00.000\",\"priority\":\"normal\",\"reminder\":true,\"event_type\":\"Reminder\"}"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Reminder saved"));
    }

    void editedReminderKeepsItsPriorityAndFailuresKeepTheForm()
    {
        // "soon" cannot be read as a date, so the form falls back on the selected day, 2 March
        // 2025, at 09:00; the 08:00 passed with that day is not used.
        Json reminder = samples::item(21, "Reminder", "Pay", QStringLiteral("soon"));
        reminder["priority"] = "urgent";
        m_reply = ScriptedReply::raw(200, "<html/>");
        auto *form = push(new ReminderFormPage(QDateTime(QDate(2025, 3, 2), QTime(8, 0)), reminder));
        form->editAction()->click();
        form->saveButton()->click();
        // A 200 that is not JSON says nothing of the save: it is looked for, and the form stays.
        QTRY_VERIFY(MessageBar::lastText().startsWith(QLatin1String("The server did not answer")));
        const Json body = lastBody();
        QCOMPARE(json::str(body, "priority"), QStringLiteral("urgent"));
        QCOMPARE(json::str(body, "start_datetime"), QStringLiteral("2025-03-02T09:00:00.000"));
        QVERIFY(form->isEditing());
        // The save has ended although the form is still in editing, so it is not stuck waiting for
        // an answer.
        QVERIFY(!form->isSaving());
        QCOMPARE(form->subjectField()->text(), QStringLiteral("Pay"));
    }
};
TARVEL_TEST(CalendarFormsTest)

#include "tst_calendar_forms.moc"
