/*
 * Builds and runs the form shared by calendar items: a title bar with actions, the subject,
 * description, date and time fields, and a save button. The flags m_existing, m_editing and
 * m_saving, together with unresolved writes, decide what can be seen and used, and refresh()
 * applies them to the widgets. Changes go out through sendChange(), whose busy state comes back by
 * way of m_tasks. A write left without an answer holds back further changes until it is decided,
 * and can be shown again when the form is reopened.
 */
#include "screens/calendar/CalendarFormBase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include "app/Navigator.h"
#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"

namespace {
// The request kind of the form's writes; the busy handler recognises them by it.
constexpr int kChange = 1;
// The first and last day the date picker offers, also used to clamp the day it opens at.
const QDate kFirstDate(2000, 1, 1);
const QDate kLastDate(2100, 1, 1);

QToolButton *titleAction(char32_t icon, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}
} // namespace

// A new item is editable from the start, while an existing one opens for viewing. The title, the
// date and time texts and the visibility of the actions are not set here but by refresh(), which
// has to run before the form looks right.
CalendarFormBase::CalendarFormBase(Texts texts, bool existing, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts)), m_existing(existing), m_editing(!existing),
      m_tasks(new PageTasks(this)), m_writes(new CheckedWrites(m_tasks))
{
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        // Tasks of another kind must not switch the form to its saving state.
        if (kind != kChange)
            return;
        m_saving = busy;
        refresh();
    });
    // A write decided here or elsewhere gives the item's actions back.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] { refresh(); });
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 8, 4);
    auto *back = titleAction(Icons::ArrowLeft, QStringLiteral("Back"), this);
    connect(back, &QToolButton::clicked, this, [this] { BackControl::goBack(this); });
    BackControl::showWhilePageBelow(back, this);
    bar->addWidget(back);
    m_title = new QLabel(this);
    QFont big = m_title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_title->setFont(big);
    bar->addWidget(m_title, 1);
    m_actions = new QHBoxLayout;
    m_editAction = titleAction(Icons::Pen, QStringLiteral("Edit"), this);
    m_cancelAction = titleAction(Icons::Xmark, QStringLiteral("Cancel"), this);
    m_deleteAction = titleAction(Icons::TrashCan, QStringLiteral("Delete"), this);
    connect(m_editAction, &QToolButton::clicked, this, &CalendarFormBase::_toggleEdit);
    connect(m_cancelAction, &QToolButton::clicked, this, &CalendarFormBase::cancelEdit);
    connect(m_deleteAction, &QToolButton::clicked, this, [this] { deleteItem(); });
    m_actions->addWidget(m_editAction);
    m_actions->addWidget(m_cancelAction);
    m_actions->addWidget(m_deleteAction);
    bar->addLayout(m_actions);
    page->addLayout(bar);
    page->addWidget(divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    auto *form = new QVBoxLayout(m_body);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(8);

    auto *subjectLabel = plainLabel(m_texts.subjectLabel, m_body);
    m_subject = new QLineEdit(m_body);
    m_subject->setAccessibleName(m_texts.subjectLabel);
    subjectLabel->setBuddy(m_subject);
    m_subjectError = errorLabel(m_body);
    // textEdited comes only from the user's typing, so text set by code leaves the error as it is.
    connect(m_subject, &QLineEdit::textEdited, m_subjectError, &QLabel::hide);
    form->addWidget(subjectLabel);
    form->addWidget(m_subject);
    form->addWidget(m_subjectError);

    auto *descriptionLabel = plainLabel(m_texts.descriptionLabel, m_body);
    m_description = new QPlainTextEdit(m_body);
    m_description->setAccessibleName(m_texts.descriptionLabel);
    // Tab moves on to the next field instead of being typed into the text.
    m_description->setTabChangesFocus(true);
    const int line = m_description->fontMetrics().lineSpacing();
    // The box is kept between two and four text lines high plus 12 pixels: with a line spacing of
    // 16 that is 44 to 76.
    m_description->setMinimumHeight(2 * line + 12);
    m_description->setMaximumHeight(4 * line + 12);
    descriptionLabel->setBuddy(m_description);
    form->addWidget(descriptionLabel);
    form->addWidget(m_description);

    // Left empty here: a place for further widgets between the description and the date row.
    // m_afterDate is its counterpart below the row.
    m_beforeDate = new QVBoxLayout;
    m_beforeDate->setSpacing(8);
    form->addLayout(m_beforeDate);

    auto *dateRow = new QHBoxLayout;
    m_dateButton = new QPushButton(Icons::icon(Icons::CalendarDays), QString(), m_body);
    m_timeButton = new QPushButton(Icons::icon(Icons::Clock), QString(), m_body);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { chooseDate(); });
    connect(m_timeButton, &QPushButton::clicked, this, [this] { chooseTime(); });
    dateRow->addWidget(m_dateButton, 1);
    dateRow->addWidget(m_timeButton, 1);
    form->addLayout(dateRow);

    m_afterDate = new QVBoxLayout;
    m_afterDate->setSpacing(8);
    form->addLayout(m_afterDate);

    form->addSpacing(12);
    // The caption follows the constructor's argument and does not change later, unlike the title.
    m_saveButton = new QPushButton(existing ? QStringLiteral("Save Changes") : m_texts.addButton, m_body);
    m_saveButton->setAccessibleName(m_saveButton->text());
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        if (_canInteract())
            _save();
    });
    m_busy = new LoadingIndicator(Theme::color(Theme::Role::Primary), 32, m_body);
    m_busy->setAccessibleName(QStringLiteral("Saving"));
    form->addWidget(m_saveButton);
    form->addWidget(m_busy, 0, Qt::AlignHCenter);
    form->addStretch(1);

    scroll->setWidget(m_body);
    page->addWidget(scroll, 1);
}

// No value clears the date, and the button shows "Date" again.
void CalendarFormBase::setDate(std::optional<QDate> date)
{
    m_date = date;
    refresh();
}

void CalendarFormBase::setTime(std::optional<calendar::TimeOfDay> time)
{
    m_time = time;
    refresh();
}

QString CalendarFormBase::timeLabel(const calendar::TimeOfDay &time)
{
    const QTime t(time.hour, time.minute);
    // A parsed time can lie outside the clock, which QTime marks as invalid. It is then shown as
    // it stands with two digits each, so 25 and 0 give "25:00".
    if (!t.isValid())
        return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
    // The day is only a carrier for the time and does not appear in the text.
    return dates::formatSkeleton(QDateTime(QDate(2000, 1, 1), t), QStringLiteral("jm"));
}

// Derives the widgets' state anew from the flags, the date, the time and the unresolved writes.
// Code that changes one of these has to call it afterwards, or the form keeps showing the old
// state.
void CalendarFormBase::refresh()
{
    m_title->setText(!m_existing ? m_texts.addTitle : m_editing ? m_texts.editTitle : m_texts.viewTitle);
    const bool unresolved = hasUnresolvedWrite();
    m_editAction->setVisible(m_existing && !m_saving && !m_editing && !unresolved);
    // Cancel does not depend on unresolved writes, unlike Edit and Delete, so the user can still
    // leave editing while one is open.
    m_cancelAction->setVisible(m_existing && !m_saving && m_editing);
    m_deleteAction->setVisible(m_existing && !m_saving && !m_editing && !unresolved);
    // The fields and the save button are children of the body and are disabled with it; the title
    // bar's actions are not.
    m_body->setEnabled(_canInteract());
    m_dateButton->setText(m_date ? m_date->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("Date"));
    m_timeButton->setText(m_time ? timeLabel(*m_time) : m_texts.timePlaceholder);
    m_dateButton->setAccessibleName(m_dateButton->text());
    m_timeButton->setAccessibleName(m_timeButton->text());
    m_saveButton->setVisible(!m_saving);
    // Saving is withheld while an earlier write is undecided, since a second one could repeat it.
    m_saveButton->setEnabled(m_editing && !unresolved);
    m_busy->setVisible(m_saving);
}

void CalendarFormBase::_toggleEdit()
{
    // The fields keep their contents here; only cancelEdit() restores them.
    m_editing = !m_editing;
    refresh();
}

void CalendarFormBase::cancelEdit()
{
    restoreFromItem();
    // The error belonged to the text just given up.
    m_subjectError->hide();
    m_editing = false;
    refresh();
}

// Checks the subject first and then the date, and reports only the first that is missing. The time
// is not checked, so a form without one can pass.
bool CalendarFormBase::readyToSave()
{
    // The check is on the text as typed: a name of blanks passes and is sent trimmed.
    if (m_subject->text().isEmpty()) {
        m_subjectError->setText(m_texts.subjectError);
        m_subjectError->show();
        m_subject->setFocus();
        return false;
    }
    m_subjectError->hide();
    if (!m_date) {
        showMessage(m_texts.noDate);
        return false;
    }
    return true;
}

// The refusal text and the host's message are joined without a separator, so the caller's text
// must end with its own: "Not saved: " and "No access" give "Not saved: No access". Other failures
// get the "Error: " prefix and ignore the caller's text.
QString calendarFailureText(const QString &refused, const std::exception &e)
{
    if (const auto *apiError = dynamic_cast<const api::ApiError *>(&e); apiError && apiError->kind() == api::Failure::Refused)
        return refused + apiError->message();
    return QStringLiteral("Error: ") + errorText(e);
}

// Sends one write under kChange. Neither done nor the failure message runs once the form is gone,
// so done may use the form without a guard of its own.
void CalendarFormBase::sendChange(api::Write<api::crm::Outcome> write, std::function<void(const api::crm::Outcome &)> done,
                                  const QString &refused)
{
    QPointer<CalendarFormBase> self(this);
    // This has to come before the write is moved into send() below. A form with no opened item
    // skips it.
    if (write.decl().kind == outcome::Kind::Set && openedItem())
        write.judgedAgainst(*openedItem());
    m_writes->send<api::crm::Outcome>(
        kChange, std::move(write),
        [self, done](api::crm::Outcome outcome) {
            if (self)
                done(outcome);
        },
        [self, refused](const std::exception &e) {
            if (self)
                self->showFailure(calendarFailureText(refused, e));
        });
}

bool CalendarFormBase::hasUnresolvedWrite() const
{
    // A new item's create is this form's own draft's: another form's never holds this one.
    for (const api::Write<api::crm::Outcome> &write : itemWrites())
        if (m_writes->isUnresolvedHere(write.decl(), write.record()))
            return true;
    // Reached when none of the item's possible writes is unresolved, which includes an item that
    // has none.
    return false;
}

void CalendarFormBase::showUnresolvedWrite()
{
    QPointer<CalendarFormBase> self(this);
    for (api::Write<api::crm::Outcome> &write : itemWrites())
        if (m_writes->isUnresolvedHere(write.decl(), write.record())) {
            // The handler closes the form only when the outcome says the change was done;
            // otherwise the form stays open for the user.
            m_writes->showIfUnresolved<api::crm::Outcome>(kChange, std::move(write), [self](api::crm::Outcome o) {
                if (self && o.done)
                    self->closeWithSuccess();
            });
            // The write was moved away and one check at a time is shown, so the loop ends at the
            // first match.
            break;
        }
    refresh();
}

// Lets a new form take over a create that was left unresolved under an earlier draft. It does
// nothing for an existing item, for a form whose first write is not a create, or when nothing is
// pending under that draft's key.
void CalendarFormBase::takeUpDraft(const QString &draft)
{
    const std::vector<api::Write<api::crm::Outcome>> writes = itemWrites();
    if (m_existing || writes.empty() || writes.front().decl().kind != outcome::Kind::Create)
        return;
    const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(writes.front().decl(), api::draftKey(draft));
    if (!pending)
        return;
    // The draft is adopted and the fields filled before the check is shown, because
    // showUnresolvedWrite() calls itemWrites() again and should find the form in its restored
    // state.
    m_writes->adoptDraft(draft);
    fillFrom(pending->sent);
    showUnresolvedWrite();
}

// Returns at once, while the question is still open. The callback runs later, and only if the user
// chooses Delete.
void CalendarFormBase::confirmDelete(const QString &title, const QString &text, std::function<void()> confirmed)
{
    askDelete(title, text, std::move(confirmed));
}

// The arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> CalendarFormBase::askDelete(QString title, QString text, std::function<void()> confirmed)
{
    QPointer<CalendarFormBase> self(this);
    auto *box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteQuestion"));
    // An item's name may contain markup characters, which are to appear as typed.
    box->setTextFormat(Qt::PlainText);
    box->setAccessibleName(title);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    QPushButton *remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    remove->setAccessibleName(QStringLiteral("Delete"));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Enter and Escape both lead to Cancel, so deleting takes a deliberate choice.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The box is a child of the form and goes with it if the form closes during the wait.
    QPointer<QMessageBox> guard(box);
    box->open();
    co_await dialogResult(box);
    // A box that is gone counts as a no.
    const bool yes = guard && guard->clickedButton() == remove;
    if (guard)
        guard->deleteLater();
    if (self && yes)
        confirmed();
}

void CalendarFormBase::closeWithSuccess()
{
    // The true handed to popPage() is the result of this page, telling success apart from plain
    // going back.
    if (Navigator *nav = Navigator::of(this))
        nav->popPage(this, true);
}

void CalendarFormBase::showMessage(const QString &text)
{
    MessageBar::show(this, text);
}

void CalendarFormBase::showFailure(const QString &text)
{
    MessageBar::showError(this, text);
}

QCoro::Task<void> CalendarFormBase::chooseDate()
{
    if (!_canInteract())
        co_return;
    QPointer<CalendarFormBase> self(this);
    // A parsed date may lie outside the picker's range: it opens at the nearest end then.
    const QDate initial = std::clamp(m_date.value_or(QDate::currentDate()), kFirstDate, kLastDate);
    const std::optional<QDate> picked = co_await pickDate(this, initial, kFirstDate, kLastDate);
    // Closing the picker without a choice leaves the date as it was, and so does a form that has
    // gone meanwhile.
    if (self && picked)
        setDate(*picked);
}

// Opens the picker at the form's time. Minutes past 59 carry into the hour and the hour wraps at
// 24, so 9:75 opens at 10:15 and 23:60 at 0:00. The stored time changes only when a new one is
// picked.
QCoro::Task<void> CalendarFormBase::chooseTime()
{
    if (!_canInteract())
        co_return;
    QPointer<CalendarFormBase> self(this);
    // Without a time yet, the picker starts at 9:00.
    const calendar::TimeOfDay start = m_time.value_or(calendar::TimeOfDay{9, 0});
    // A parsed 25:00 opens the picker at the time it rolls over to.
    const QTime initial((start.hour + start.minute / 60) % 24, start.minute % 60);
    const std::optional<QTime> picked = co_await pickTime(this, initial);
    if (self && picked)
        setTime(calendar::TimeOfDay{picked->hour(), picked->minute()});
}
