/*
 * The form for one task, adding a priority, a reminder flag and a single partner to the fields of
 * CalendarFormBase. Those three values live in m_priority, m_reminder and m_partnerId: the
 * widgets' handlers change them, refresh() copies them to the widgets, and _save() sends the
 * members rather than reading the widgets. m_task decides between creating and changing, and for a
 * stored task the start decides which kind of change is sent. Each write goes through sendChange()
 * and closes the page only when it is done.
 */
#include "screens/calendar/TaskFormPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include "core/calendar/CalendarItem.h"
#include "screens/calendar/PartnerSearchField.h"
#include "screens/partials/MarkAfterText.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

namespace {
// The order is shared with the priority box: a chosen index is looked up here, and refresh() turns
// the text back into an index. The match is exact, so "high" would not select "High".
const QStringList kPriorities{QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")};
constexpr char32_t kCheck = 0xF00C;

CalendarFormBase::Texts taskTexts()
{
    CalendarFormBase::Texts t;
    t.addTitle = QStringLiteral("Add Task");
    t.editTitle = QStringLiteral("Edit Task");
    t.viewTitle = QStringLiteral("View Task");
    t.subjectLabel = QStringLiteral("Task Name");
    t.subjectError = QStringLiteral("Enter task name");
    t.descriptionLabel = QStringLiteral("Description");
    t.timePlaceholder = QStringLiteral("Time");
    t.noDate = QStringLiteral("Please choose a date");
    t.addButton = QStringLiteral("Add Task");
    return t;
}
} // namespace

TaskFormPage::TaskFormPage(QList<Json> partners, QDateTime selectedDate, std::optional<Json> task, QWidget *parent)
    : CalendarFormBase(taskTexts(), task.has_value(), parent), m_partners(std::move(partners)),
      m_selectedDate(std::move(selectedDate)), m_task(std::move(task))
{
    setObjectName(QStringLiteral("TaskFormPage"));
    m_markDone = new QPushButton(Icons::icon(kCheck, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                                 QStringLiteral("Mark as Done"), this);
    m_markDone->setAccessibleName(QStringLiteral("Mark as Done"));
    m_markDone->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 4px 10px; border-radius: 4px; }")
                                  .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    connect(m_markDone, &QPushButton::clicked, this, &TaskFormPage::_markDone);
    titleActions()->addWidget(m_markDone);

    auto *row = new QHBoxLayout;
    auto *priorityLabel = plainLabel(QStringLiteral("Priority:"), this);
    m_priorityBox = new ChoiceBox(this);
    m_priorityBox->addItems(kPriorities);
    m_priorityBox->setAccessibleName(QStringLiteral("Priority:"));
    priorityLabel->setBuddy(m_priorityBox);
    // activated fires only for a choice made by the user, so refresh() can set the index without
    // coming back here.
    connect(m_priorityBox, &QComboBox::activated, this, [this](int index) {
        m_priority = kPriorities.value(index);
        refresh();
    });
    m_reminderSwitch = new QCheckBox(QStringLiteral("Reminder:"), this);
    markAfterText(m_reminderSwitch);
    m_reminderSwitch->setAccessibleName(QStringLiteral("Reminder:"));
    connect(m_reminderSwitch, &QCheckBox::toggled, this, [this](bool on) { m_reminder = on; });
    row->addWidget(priorityLabel);
    row->addWidget(m_priorityBox);
    row->addStretch(1);
    row->addWidget(m_reminderSwitch);
    afterDateRow()->addLayout(row);

    auto *heading = plainLabel(QStringLiteral("Partner"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    afterDateRow()->addWidget(heading);
    m_partnerSearch = new PartnerSearchField(m_partners, QStringLiteral("Search partner"), this);
    decorateField(m_partnerSearch, Icons::icon(Icons::MagnifyingGlass));
    // Only the id is kept; refresh() looks the name up in m_partners for the chip.
    connect(m_partnerSearch, &PartnerSearchField::partnerChosen, this, [this](qint64 id) {
        m_partnerId = id;
        refresh();
    });
    afterDateRow()->addWidget(m_partnerSearch);

    m_chip = new QFrame(this);
    // The stylesheet selects by this name, which keeps the background and rounding off the label
    // and button inside the chip.
    m_chip->setObjectName(QStringLiteral("partnerChip"));
    m_chip->setStyleSheet(QStringLiteral("#partnerChip { background: %1; border-radius: 12px; }")
                              .arg(Theme::css(Theme::Role::InfoSurface)));
    auto *chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(10, 2, 4, 2);
    m_chipLabel = plainLabel(QString(), m_chip);
    m_chipRemove = new QToolButton(m_chip);
    m_chipRemove->setIcon(Icons::icon(Icons::Xmark));
    m_chipRemove->setAutoRaise(true);
    m_chipRemove->setAccessibleName(QStringLiteral("Remove partner"));
    m_chipRemove->setToolTip(QStringLiteral("Remove partner"));
    connect(m_chipRemove, &QToolButton::clicked, this, [this] {
        m_partnerId.reset();
        refresh();
    });
    chipRow->addWidget(m_chipLabel);
    chipRow->addWidget(m_chipRemove);
    afterDateRow()->addWidget(m_chip, 0, Qt::AlignLeft);

    connect(subjectField(), &QLineEdit::textChanged, this, &TaskFormPage::onNameChanged);

    if (m_task) {
        restoreFromItem();
    } else {
        setDate(m_selectedDate.date());
    }
    // fillFrom() sets only members for priority, reminder and partner, so a refresh has to follow
    // before the widgets show them.
    refresh();
    showUnresolvedWrite();
}

void TaskFormPage::restoreFromItem() { fillFrom(*m_task); }

void TaskFormPage::fillFrom(const Json &item)
{
    const Json &task = item;
    QSignalBlocker quiet(subjectField());  // the stored name must not be parsed again
    subjectField()->setText(json::str(task, "title"));
    descriptionField()->setPlainText(json::str(task, "description"));
    // An unreadable start also clears the time, so no time from an earlier fill is left beside the
    // fallback day.
    const std::optional<QDateTime> start = calendar::startOf(task);
    setDate(start ? start->date() : m_selectedDate.date());
    setTime(start ? std::optional(calendar::TimeOfDay{start->time().hour(), start->time().minute()}) : std::nullopt);
    const Json &priority = json::at(task, "priority");
    // A missing priority becomes "Normal". Any other text is kept as it is, even outside the three
    // choices, and is saved again unless the user picks another.
    m_priority = priority.is_null() ? QStringLiteral("Normal") : json::text(priority);
    const Json &reminder = json::at(task, "reminder");
    // Only a JSON true switches the reminder on; a number, a text or a missing value counts as
    // off.
    m_reminder = reminder.is_boolean() && reminder.get<bool>();
    const Json &partners = json::at(task, "partners");
    // The form holds one partner, so the first entry is taken: [12, 15] gives 12. A missing, empty
    // or non-array value gives none.
    m_partnerId = partners.is_array() && !partners.empty() ? PartnerSearchField::partnerId(partners.front()) : std::nullopt;
}

void TaskFormPage::refresh()
{
    CalendarFormBase::refresh();
    // The override may be reached before the widgets exist. Only the priority box is tested, so
    // nothing in the constructor between creating it and creating m_chipRemove may trigger a
    // refresh.
    if (!m_priorityBox)
        return;
    const bool existing = m_task.has_value();
    // existing is tested first, so m_task is not dereferenced for a new task. The button shows
    // only while a stored, unfinished task is being viewed with no write running or unresolved.
    m_markDone->setVisible(existing && !isSaving() && !isEditing() && !hasUnresolvedWrite() && json::str(*m_task, "status") != QLatin1String("done"));
    // A stored priority outside the three choices shows no choice.
    m_priorityBox->setCurrentIndex(kPriorities.indexOf(m_priority));
    // Unlike activated, toggled also fires for changes made by code; the blocker keeps this one
    // out of the handler.
    QSignalBlocker quiet(m_reminderSwitch);
    m_reminderSwitch->setChecked(m_reminder);
    m_chip->setVisible(m_partnerId.has_value());
    // The id goes back to JSON because partnerName() compares text forms. A partner that is not in
    // m_partners shows as "Unknown", but its id is kept and saved.
    if (m_partnerId)
        m_chipLabel->setText(PartnerSearchField::partnerName(m_partners, Json(*m_partnerId)));
    m_chipRemove->setVisible(_canInteract());
    m_partnerSearch->setEnabled(_canInteract());
}

void TaskFormPage::onNameChanged(const QString &text)
{
    // Each part is applied only when found, so typing more of the name does not clear a date or
    // time set earlier.
    const calendar::SmartDateTime found = calendar::parseSmartDateTime(text);
    if (found.date)
        setDate(found.date);
    if (found.time)
        setTime(found.time);
}

void TaskFormPage::_save()
{
    // date() is dereferenced below without a check, so this has to refuse a form that has no date.
    if (!readyToSave())
        return;
    api::crm::TaskDraft draft;
    draft.title = subjectField()->text();
    draft.description = descriptionField()->toPlainText();
    draft.start = calendar::composeStart(*date(), time());
    draft.priority = m_priority;
    draft.reminder = m_reminder;
    draft.partnerId = m_partnerId;

    // A new task keeps Create and a null id; both are replaced only for a stored task.
    api::crm::TaskAction action = api::crm::TaskAction::Create;
    Json id;
    if (m_task) {
        id = json::at(*m_task, "id");
        // Field by field as read, so an untouched start with a zone designator still counts as unchanged.
        const std::optional<QDateTime> old = calendar::startOf(*m_task);
        // Only the day, hour and minute are compared, as the form keeps no seconds. A stored
        // 14:30:45 left at 14:30 is an Edit; moved to 15:00 it is a Reschedule. A stored start
        // that does not read also counts as a Reschedule.
        const bool same = old && old->date() == draft.start.date() && old->time().hour() == draft.start.time().hour()
                       && old->time().minute() == draft.start.time().minute();
        action = same ? api::crm::TaskAction::Edit : api::crm::TaskAction::Reschedule;
    }
    sendChange(api::crm::taskWrite(action, id, draft), [this](const api::crm::Outcome &o) {
        if (o.done) {
            if (!o.quiet)
                showMessage(o.messageOr(QStringLiteral("Saved")));
            closeWithSuccess();
        } else {
            showFailure(QStringLiteral("Error: ") + o.refusal());
        }
    });
}

void TaskFormPage::_markDone()
{
    // A task without a stored id cannot be marked, and a click during a running write is ignored.
    if (!m_task || json::at(*m_task, "id").is_null() || isSaving())
        return;
    const Json id = json::at(*m_task, "id");
    sendChange(api::crm::taskDoneWrite(id), [this](const api::crm::Outcome &o) {
        if (o.done) {
            // The text is fixed here, while saving and deleting prefer the message that came with
            // the outcome.
            if (!o.quiet)
                showMessage(QStringLiteral("Task marked as done"));
            closeWithSuccess();
        } else {
            showFailure(QStringLiteral("Error: ") + o.refusal());
        }
    });
}

void TaskFormPage::_deleteTask()
{
    if (!m_task || json::at(*m_task, "id").is_null() || isSaving())
        return;
    confirmDelete(QStringLiteral("Delete task?"), QStringLiteral("This will permanently delete the task. Are you sure?"), [this] {
        const Json id = json::at(*m_task, "id");
        // The refusal is shown without a prefix, and the empty last argument matches that.
        sendChange(api::crm::taskDeleteWrite(id), [this](const api::crm::Outcome &o) {
            if (o.done) {
                if (!o.quiet)
                    showMessage(o.messageOr(QStringLiteral("Deleted")));
                closeWithSuccess();
            } else {
                showFailure(o.refusal());
            }
        }, QString());
    });
}

std::vector<api::Write<api::crm::Outcome>> TaskFormPage::itemWrites() const
{
    // Edit and Reschedule are both listed for a stored task, since _save() picks between them only
    // once it has compared the starts. The empty drafts identify the writes without their content.
    // A new kind of write added to this form belongs in this list too.
    if (!m_task)
        return {api::crm::taskWrite(api::crm::TaskAction::Create, Json(), {})};
    const Json id = json::at(*m_task, "id");
    return {api::crm::taskWrite(api::crm::TaskAction::Edit, id, {}), api::crm::taskWrite(api::crm::TaskAction::Reschedule, id, {}),
            api::crm::taskDoneWrite(id), api::crm::taskDeleteWrite(id)};
}
