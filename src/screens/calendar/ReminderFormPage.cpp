/*
 * The form for one reminder, built on CalendarFormBase, which supplies the fields, the date and
 * time and the sending of writes. An empty m_reminder means a new reminder on the selected day;
 * otherwise fillFrom() loads the stored one. Saving and deleting each build a write, pass it to
 * sendChange() and close the page only when the outcome is done; a refusal leaves it open with a
 * message.
 */
#include "screens/calendar/ReminderFormPage.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include "core/calendar/CalendarItem.h"

namespace {
CalendarFormBase::Texts reminderTexts()
{
    CalendarFormBase::Texts t;
    t.addTitle = QStringLiteral("Add Reminder");
    t.editTitle = QStringLiteral("Edit Reminder");
    t.viewTitle = QStringLiteral("View Reminder");
    t.subjectLabel = QStringLiteral("Subject");
    t.subjectError = QStringLiteral("Enter subject");
    t.descriptionLabel = QStringLiteral("Body");
    t.timePlaceholder = QStringLiteral("Time");
    t.noDate = QStringLiteral("Please pick a date");
    t.addButton = QStringLiteral("Add Reminder");
    return t;
}
} // namespace

ReminderFormPage::ReminderFormPage(QDateTime selectedDate, std::optional<Json> reminder, QWidget *parent)
    : CalendarFormBase(reminderTexts(), reminder.has_value(), parent), m_selectedDate(std::move(selectedDate)),
      m_reminder(std::move(reminder))
{
    setObjectName(QStringLiteral("ReminderFormPage"));
    connect(subjectField(), &QLineEdit::textChanged, this, &ReminderFormPage::_parseSmartInput);
    // Loading happens here because virtual calls made in the base constructor would not reach this
    // class's overrides.
    if (m_reminder)
        restoreFromItem();
    else
        setDate(m_selectedDate.date());
    refresh();
    showUnresolvedWrite();
}

void ReminderFormPage::_parseSmartInput(const QString &text)
{
    // Runs on each change of the subject. A part that is not found leaves the earlier value
    // standing, so deleting a typed date does not undo it.
    const calendar::SmartDateTime found = calendar::parseSmartInput(text);
    if (found.time)
        setTime(found.time);
    if (found.date)
        setDate(found.date);
}

void ReminderFormPage::restoreFromItem() { fillFrom(*m_reminder); }

void ReminderFormPage::fillFrom(const Json &item)
{
    const Json &reminder = item;
    QSignalBlocker quiet(subjectField());  // the stored subject must not be parsed again
    subjectField()->setText(json::str(reminder, "title"));
    descriptionField()->setPlainText(json::str(reminder, "description"));
    // A start that does not read falls back to the selected day with no time. Seconds are dropped:
    // 14:30:45 becomes 14:30.
    const std::optional<QDateTime> start = calendar::startOf(reminder);
    setDate(start ? start->date() : m_selectedDate.date());
    setTime(start ? std::optional(calendar::TimeOfDay{start->time().hour(), start->time().minute()}) : std::nullopt);
}

void ReminderFormPage::_save()
{
    if (!readyToSave())
        return;
    api::crm::ReminderDraft draft;
    draft.title = subjectField()->text();
    draft.description = descriptionField()->toPlainText();
    draft.start = calendar::composeStart(*date(), time());
    // Stays empty for a new reminder; reminderWrite() is given an id only for a stored one.
    std::optional<Json> id;
    if (m_reminder) {
        id = json::at(*m_reminder, "id");
        // This form has no control for the priority, so a stored one is copied into the draft;
        // otherwise the write would go out without it.
        const Json &priority = json::at(*m_reminder, "priority");
        if (!priority.is_null())
            draft.priority = json::text(priority);
    }
    sendChange(api::crm::reminderWrite(id, draft), [this](const api::crm::Outcome &o) {
        if (o.done) {
            if (!o.quiet)
                showMessage(o.messageOr(QStringLiteral("Saved")));
            closeWithSuccess();
        } else {
            showFailure(QStringLiteral("Error: ") + o.refusal());
        }
    });
}

void ReminderFormPage::_deleteReminder()
{
    // Without a stored id there is nothing to delete, and no delete is offered while another write
    // is running.
    if (!m_reminder || json::at(*m_reminder, "id").is_null() || isSaving())
        return;
    confirmDelete(QStringLiteral("Delete reminder?"), QStringLiteral("This will permanently delete the reminder. Are you sure?"),
                  [this] {
        const Json id = json::at(*m_reminder, "id");
        // Reminders are deleted through the appointment write. The last argument repeats the
        // prefix used for a refusal.
        sendChange(api::crm::appointmentDeleteWrite(id), [this](const api::crm::Outcome &o) {
            if (o.done) {
                if (!o.quiet)
                    showMessage(o.messageOr(QStringLiteral("Deleted")));
                closeWithSuccess();
            } else {
                showFailure(QStringLiteral("Delete failed: ") + o.refusal());
            }
        }, QStringLiteral("Delete failed: "));
    });
}

std::vector<api::Write<api::crm::Outcome>> ReminderFormPage::itemWrites() const
{
    // Lists the writes this form can send for its item, in step with _save() and
    // _deleteReminder(). The drafts are empty: the list tells which writes, not what the fields
    // hold.
    if (!m_reminder)
        return {api::crm::reminderWrite(std::nullopt, {})};
    const Json id = json::at(*m_reminder, "id");
    return {api::crm::reminderWrite(id, {}), api::crm::appointmentDeleteWrite(id)};
}
