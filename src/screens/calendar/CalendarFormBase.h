#pragma once
// What the task, meeting and reminder forms share: the title bar with its view / edit / delete
// actions, the subject and description fields, the date and time buttons, the save button, and
// the saving and editing flags. A new item opens for editing; an existing one opens for viewing.
// While a request is out (or while viewing) the body takes no input; a second request never
// starts while one runs. A successful change closes the page with the result true.
#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/crm/Calendar.h"
#include "core/calendar/SmartDateParsing.h"

class CheckedWrites;
class LoadingIndicator;
class PageTasks;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// What a calendar page shows of a change that failed: `refused` and the host's own words (or the
// status it answered) for a refusal, "Error: " and the failure's text for any other.
QString calendarFailureText(const QString &refused, const std::exception &e);

class CalendarFormBase : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString addTitle, editTitle, viewTitle;  // "Add Task", "Edit Task", "View Task"
        QString subjectLabel, subjectError;      // "Task Name", "Enter task name"
        QString descriptionLabel;
        QString timePlaceholder;                 // the time button without a time
        QString noDate;                          // the message bar when no date is set
        QString addButton;                       // the save button of a new item
    };

    bool isEditing() const { return m_editing; }
    bool isSaving() const { return m_saving; }
    // Editing, nothing out, and no write of the item whose outcome is not known yet.
    bool _canInteract() const { return m_editing && !m_saving && !hasUnresolvedWrite(); }
    std::optional<QDate> date() const { return m_date; }
    std::optional<calendar::TimeOfDay> time() const { return m_time; }
    void setDate(std::optional<QDate> date);
    void setTime(std::optional<calendar::TimeOfDay> time);

    QLabel *titleLabel() const { return m_title; }
    QLineEdit *subjectField() const { return m_subject; }
    QLabel *subjectError() const { return m_subjectError; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPushButton *dateButton() const { return m_dateButton; }
    QPushButton *timeButton() const { return m_timeButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QToolButton *editAction() const { return m_editAction; }
    QToolButton *cancelAction() const { return m_cancelAction; }
    QToolButton *deleteAction() const { return m_deleteAction; }

    // A new item's form takes up a draft left unresolved (opened again from the calendar's head
    // row): it holds what was sent and shows the create's outcome as it was left.
    void takeUpDraft(const QString &draft);
    void _toggleEdit();
    // Leaves editing with the item's values back in place.
    void cancelEdit();
    virtual void _save() = 0;
    virtual void deleteItem() = 0;

    // The label the time button shows for a time ("9:30 AM"; a time past 23:59 as typed, "25:00").
    static QString timeLabel(const calendar::TimeOfDay &time);

protected:
    CalendarFormBase(Texts texts, bool existing, QWidget *parent);

    // Fields the subclass adds, before and after the date and time row.
    QVBoxLayout *beforeDateRow() const { return m_beforeDate; }
    QVBoxLayout *afterDateRow() const { return m_afterDate; }
    QHBoxLayout *titleActions() const { return m_actions; }
    PageTasks *tasks() const { return m_tasks; }

    virtual void restoreFromItem() = 0;
    // Fills the fields from an item as the calendar lists it, or a new item's body as it was sent
    // (the same keys).
    virtual void fillFrom(const Json &item) = 0;
    // Shows the state in the controls; subclasses extend it for their own controls.
    virtual void refresh();

    // The subject is filled and a date is set; shows what is missing otherwise.
    bool readyToSave();
    // Sends a change through the write routine with the saving flag set; `done` sees an answer,
    // or the change found done after none, while the page lives. Nothing goes while another
    // change runs; a change whose outcome is not known yet is shown on the page, and its actions
    // are withheld (hasUnresolvedWrite) until it is decided.
    // A refusal is told as `refused` followed by the host's words (or its status).
    void sendChange(api::Write<api::crm::Outcome> write, std::function<void(const api::crm::Outcome &)> done,
                    const QString &refused = QStringLiteral("Error: "));
    // The item's writes whose outcome may be unknown (a new item's create; an item's changes).
    virtual std::vector<api::Write<api::crm::Outcome>> itemWrites() const = 0;
    // The item as read when the form opened (nothing for a new one): a change is judged against it.
    virtual const std::optional<Json> &openedItem() const = 0;
    bool hasUnresolvedWrite() const;
    // Shows a write of the item left unresolved (the page opened again): found done later, the
    // page closes as after an answer.
    void showUnresolvedWrite();
    // Asks before deleting; the answer comes to `confirmed` while the page lives.
    void confirmDelete(const QString &title, const QString &text, std::function<void()> confirmed);
    void closeWithSuccess();
    void showMessage(const QString &text);
    // A refusal or a failure: on the error bar, never the neutral one.
    void showFailure(const QString &text);

private:
    QCoro::Task<void> chooseDate();
    QCoro::Task<void> chooseTime();
    QCoro::Task<void> askDelete(QString title, QString text, std::function<void()> confirmed);

    Texts m_texts;
    bool m_existing;
    bool m_editing;
    bool m_saving = false;
    std::optional<QDate> m_date;
    std::optional<calendar::TimeOfDay> m_time;

    PageTasks *m_tasks;
    CheckedWrites *m_writes;
    QLabel *m_title;
    QHBoxLayout *m_actions;
    QToolButton *m_editAction;
    QToolButton *m_cancelAction;
    QToolButton *m_deleteAction;
    QWidget *m_body;
    QLineEdit *m_subject;
    QLabel *m_subjectError;
    QPlainTextEdit *m_description;
    QVBoxLayout *m_beforeDate;
    QVBoxLayout *m_afterDate;
    QPushButton *m_dateButton;
    QPushButton *m_timeButton;
    QPushButton *m_saveButton;
    LoadingIndicator *m_busy;
};
