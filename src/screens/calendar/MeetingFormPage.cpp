/*
 * Builds the meeting form on top of CalendarFormBase, which supplies the shared fields, the date
 * and time and the sending of writes. The length and the attendees live in m_duration and
 * m_attendees; refresh and rebuildChips bring the widgets in line with them, so a change goes into
 * the state first and then through those two. An opened meeting is read by fillFrom. Saving
 * gathers the fields into a draft for sendChange, and the outcome either closes the form or shows
 * the refusal.
 */
#include "screens/calendar/MeetingFormPage.h"
#include "core/Id.h"

#include <algorithm>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include "core/calendar/CalendarItem.h"
#include "screens/calendar/PartnerSearchField.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

namespace {
struct DurationChoice {
    const char *label;
    qint64 minutes;
};
// The order matters: a chip's id in the button group is its index in this table, and both the
// toggle handler and refresh rely on that.
constexpr DurationChoice kDurations[] = {{"30 mins", 30}, {"1 hour", 60}, {"Whole day", 1440}};

CalendarFormBase::Texts meetingTexts()
{
    CalendarFormBase::Texts t;
    t.addTitle = QStringLiteral("Add Meeting");
    t.editTitle = QStringLiteral("Edit Meeting");
    t.viewTitle = QStringLiteral("View Meeting");
    t.subjectLabel = QStringLiteral("Subject");
    t.subjectError = QStringLiteral("Enter subject");
    t.descriptionLabel = QStringLiteral("Meeting Details");
    t.timePlaceholder = QStringLiteral("Starts At");
    t.noDate = QStringLiteral("Please pick a date");
    t.addButton = QStringLiteral("Add Meeting");
    return t;
}

// Compares whole JSON values, whereas the constructor compares preset partners through Id.
bool contains(const Json &list, const Json &entry)
{
    for (const Json &e : list)
        if (e == entry)
            return true;
    return false;
}
} // namespace

// The arguments are moved into members, so the body has to read m_partners, m_selectedDate and
// m_meeting and not the parameters they came from.
MeetingFormPage::MeetingFormPage(QList<Json> partners, QDateTime selectedDate, std::optional<Json> meeting,
                                 QStringList presetPartnerIds, QWidget *parent)
    : CalendarFormBase(meetingTexts(), meeting.has_value(), parent), m_partners(std::move(partners)),
      m_selectedDate(std::move(selectedDate)), m_meeting(std::move(meeting))
{
    setObjectName(QStringLiteral("MeetingFormPage"));
    auto *locationLabel = plainLabel(QStringLiteral("Meeting Location"), this);
    m_location = new QLineEdit(this);
    m_location->setAccessibleName(QStringLiteral("Meeting Location"));
    locationLabel->setBuddy(m_location);
    beforeDateRow()->addWidget(locationLabel);
    beforeDateRow()->addWidget(m_location);

    auto *chipRow = new QHBoxLayout;
    // One duration at a time. The choice follows the chip's state, not its click: a screen
    // reader's action on a chip changes its state without a click.
    m_durationGroup = new QButtonGroup(this);
    m_durationGroup->setExclusive(true);
    for (const DurationChoice &choice : kDurations) {
        auto *chip = new QPushButton(QString::fromLatin1(choice.label), this);
        chip->setCheckable(true);
        chip->setAutoExclusive(true);  // read as one choice of three
        chip->setAccessibleName(chip->text());
        m_durationGroup->addButton(chip, int(m_durationChips.size()));
        m_durationChips << chip;
        chipRow->addWidget(chip);
    }
    connect(m_durationGroup, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        // The chip being switched off also reports here and is skipped. The comparison with
        // m_duration stops a loop: refresh ticks chips itself, and that tick would otherwise call
        // refresh again from within.
        if (!checked || kDurations[index].minutes == m_duration)
            return;
        m_duration = kDurations[index].minutes;
        refresh();
    });
    chipRow->addStretch(1);
    afterDateRow()->addLayout(chipRow);

    auto *inviteLabel = plainLabel(QStringLiteral("Invite Attendees"), this);
    m_invite = new QLineEdit(this);
    m_invite->setPlaceholderText(QStringLiteral("Type an email or select from the list"));
    m_invite->setAccessibleName(QStringLiteral("Invite Attendees"));
    inviteLabel->setBuddy(m_invite);
    // The Add button's text and visibility follow what is typed, so each change needs a refresh.
    connect(m_invite, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_invite, &QLineEdit::returnPressed, this, [this] {
        // Return does not go through the Add button, which refresh hides when the form can't be
        // edited, so the same condition is tested here.
        if (_canInteract())
            addTypedAddress();
    });
    afterDateRow()->addWidget(inviteLabel);
    afterDateRow()->addWidget(m_invite);

    m_search = new PartnerSearchField(m_partners, QStringLiteral("Search Attendees"), this);
    decorateField(m_search, Icons::icon(Icons::UserPlus));
    connect(m_search, &PartnerSearchField::partnerChosen, this, [this](qint64 id) { addAttendee(Json(id)); });
    afterDateRow()->addWidget(m_search);

    m_addAddress = new QPushButton(this);
    m_addAddress->setFlat(true);
    connect(m_addAddress, &QPushButton::clicked, this, &MeetingFormPage::addTypedAddress);
    afterDateRow()->addWidget(m_addAddress, 0, Qt::AlignLeft);

    m_chipsHost = new QWidget(this);
    m_chipsHost->setObjectName(QStringLiteral("attendeeChips"));
    m_chips = new FlowLayout(6, 6, m_chipsHost);
    m_chips->setContentsMargins(0, 0, 0, 0);
    afterDateRow()->addWidget(m_chipsHost);

    auto *note = plainLabel(QStringLiteral("DISCLAIMER: An email invite will be sent to all attendees."), this);
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::StatusOrange)));
    afterDateRow()->addWidget(note);

    if (m_meeting) {
        // A location the API host sends along is shown, so that saving keeps it.
        m_location->setText(json::str(*m_meeting, "location"));
        // This needs the widgets built above, the chip layout among them. Being called from the
        // constructor, it runs this class's version even for a derived class.
        restoreFromItem();
    } else {
        // Only the day is taken from the given moment; its time of day is not filled in.
        setDate(m_selectedDate.date());
    }
    // The partner form's partner joins the attendees once, as the integer a pick would add.
    for (const QString &preset : presetPartnerIds) {
        if (preset.trimmed().isEmpty())
            continue;  // a partner not saved yet has no id to invite
        // A preset of "42" becomes the number 42, while a text that is no whole number stays a
        // text.
        const std::optional<qint64> id = json::parseWholeNumber(preset);
        const Json entry = id ? Json(*id) : Json(preset.toStdString());
        bool present = false;
        for (const Json &e : m_attendees)
            present = present || Id::fromJson(e) == Id::fromJson(entry);
        if (!present)
            m_attendees.push_back(entry);
    }
    // A new meeting has not been through fillFrom, and an opened one may just have gained a preset
    // partner, so the chips are built here in both cases.
    rebuildChips();
    refresh();
    showUnresolvedWrite();
}

bool MeetingFormPage::isAddress(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    return pattern.match(text).hasMatch();
}

void MeetingFormPage::restoreFromItem() { fillFrom(*m_meeting); }

// Reads a stored meeting as well as the body of one that was sent, which is why some values are
// looked for under two names. Where both are present, the later reading of the length wins.
void MeetingFormPage::fillFrom(const Json &item)
{
    const Json &meeting = item;
    subjectField()->setText(json::str(meeting, "title"));
    descriptionField()->setPlainText(json::str(meeting, "description"));
    const std::optional<QDateTime> start = calendar::startOf(meeting);
    const std::optional<QDateTime> end = calendar::endOf(meeting);
    // Without a start the form falls back to the day it was opened with and leaves the time unset.
    setDate(start ? start->date() : m_selectedDate.date());
    setTime(start ? std::optional(calendar::TimeOfDay{start->time().hour(), start->time().minute()}) : std::nullopt);
    // From 10:00 to 10:45 gives 45. If either end is missing the length keeps its earlier value,
    // 30 on a fresh form.
    if (start && end)
        m_duration = start->secsTo(*end) / 60;
    // A meeting's body as it was sent names its length, its place and its attendees.
    if (const std::optional<qint64> minutes = json::parseWholeNumber(json::textOrEmpty(json::at(meeting, "meetingduration"))))
        m_duration = *minutes;
    // Anything but a string leaves the location field as it is.
    if (const Json &location = json::at(meeting, "location"); location.is_string() && m_location)
        m_location->setText(json::text(location));
    const Json &partners = json::at(meeting, "partners");
    const Json &attendees = json::at(meeting, "attendees");
    // "partners" goes before "attendees", and if neither is an array the list is empty.
    // m_attendees thus stays an array, which push_back and the loops over it count on.
    m_attendees = partners.is_array() ? partners : attendees.is_array() ? attendees : Json::array();
    rebuildChips();
}

void MeetingFormPage::refresh()
{
    CalendarFormBase::refresh();
    // The button is null until the constructor has made it; a call before that ends after the base
    // class's part.
    if (!m_addAddress)
        return;
    // A duration none of the chips names (a meeting of 45 minutes) leaves them all unticked, which
    // an exclusive group allows only while it is not exclusive.
    const auto chosen = std::find_if(std::begin(kDurations), std::end(kDurations),
                                     [this](const DurationChoice &d) { return d.minutes == m_duration; });
    if (chosen == std::end(kDurations)) {
        m_durationGroup->setExclusive(false);
        for (QPushButton *chip : std::as_const(m_durationChips))
            chip->setChecked(false);
        m_durationGroup->setExclusive(true);
    } else {
        // The exclusive group unticks the other chips by itself. With a length of 60 this ticks "1
        // hour", and the toggle handler sees 60 already stored and returns.
        m_durationChips[int(chosen - std::begin(kDurations))]->setChecked(true);
    }
    const QString typed = m_invite->text();
    const bool offer = isAddress(typed) && _canInteract();
    m_addAddress->setVisible(offer);
    m_addAddress->setText(QStringLiteral("Add: ") + typed);
    m_addAddress->setToolTip(plainToolTip(QStringLiteral("Add: ") + typed));
    m_addAddress->setAccessibleName(QStringLiteral("Add: ") + typed);
    m_search->setEnabled(_canInteract());
    // The buttons are looked up afresh each time because rebuildChips replaces them, and stored
    // pointers would dangle.
    for (QToolButton *remove : m_chipsHost->findChildren<QToolButton *>())
        remove->setVisible(_canInteract());
}

// Partners arrive as numbers and typed addresses as texts, and both share one list. An entry
// already present is dropped without a word. The chips are rebuilt before the refresh, because
// refresh sets the visibility of the new remove buttons.
void MeetingFormPage::addAttendee(const Json &entry)
{
    if (contains(m_attendees, entry))
        return;
    m_attendees.push_back(entry);
    rebuildChips();
    refresh();
}

void MeetingFormPage::addTypedAddress()
{
    const QString typed = m_invite->text();
    // addAttendee does not report a duplicate, so the test is made here as well; the text then
    // stays in the field instead of being cleared.
    if (!isAddress(typed) || contains(m_attendees, Json(typed.toStdString())))
        return;
    addAttendee(Json(typed.toStdString()));
    // Clearing the field triggers its textChanged handler, and that refresh hides the Add button
    // again.
    m_invite->clear();
}

void MeetingFormPage::rebuildChips()
{
    if (!m_chips)
        return;
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (size_t i = 0; i < m_attendees.size(); ++i) {
        // A copy, because the remove button's lambda keeps the entry and finds it again by value,
        // not by position.
        const Json entry = m_attendees[i];
        const QString text = json::text(entry);
        // An address serves as its own label; every other entry is looked up among the partners
        // given to the form.
        const QString label = isAddress(text) ? text : PartnerSearchField::partnerName(m_partners, entry);
        auto *chip = new QFrame(m_chipsHost);
        chip->setObjectName(QStringLiteral("attendeeChip"));
        chip->setStyleSheet(QStringLiteral("#attendeeChip { background: %1; border-radius: 12px; }")
                                .arg(Theme::css(Theme::Role::InfoSurface)));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        row->addWidget(plainLabel(label, chip));
        auto *remove = new QToolButton(chip);
        remove->setIcon(Icons::icon(Icons::Xmark));
        remove->setAutoRaise(true);
        remove->setAccessibleName(QStringLiteral("Remove ") + label);
        remove->setToolTip(plainToolTip(QStringLiteral("Remove ") + label));
        connect(remove, &QToolButton::clicked, this, [this, entry] {
            for (auto it = m_attendees.begin(); it != m_attendees.end(); ++it) {
                // One equal entry is removed and the loop ends at once, since erasing makes the
                // iterator unusable.
                if (*it == entry) {
                    m_attendees.erase(it);
                    break;
                }
            }
            rebuildChips();
            refresh();
        });
        row->addWidget(remove);
        m_chips->addWidget(chip);
    }
    // An empty host would still take up room in the form, so it is hidden when nobody is invited.
    m_chipsHost->setVisible(!m_attendees.empty());
}

void MeetingFormPage::_save()
{
    // Has to come before the draft is filled: *date() below is valid only when a date is set.
    if (!readyToSave())
        return;
    api::crm::MeetingDraft draft;
    draft.title = subjectField()->text();
    draft.description = descriptionField()->toPlainText();
    draft.start = calendar::composeStart(*date(), time());
    draft.duration = m_duration;
    draft.location = m_location->text();
    draft.attendees = m_attendees;
    // A form opened on a meeting passes that meeting's id, a new one passes none.
    const std::optional<Json> id = m_meeting ? std::optional(json::at(*m_meeting, "id")) : std::nullopt;
    sendChange(api::crm::meetingWrite(id, draft), [this](const api::crm::Outcome &o) {
        if (o.done) {
            // A quiet outcome closes the form without a message.
            if (!o.quiet)
                showMessage(o.messageOr(QStringLiteral("Saved")));
            closeWithSuccess();
        } else {
            showFailure(QStringLiteral("Error: ") + o.refusal());
        }
    });
}

void MeetingFormPage::_deleteAppointment()
{
    // A meeting without an id can't be deleted, and a press during a running save is ignored. The
    // lambda below dereferences m_meeting on the strength of this test.
    if (!m_meeting || json::at(*m_meeting, "id").is_null() || isSaving())
        return;
    confirmDelete(QStringLiteral("Delete appointment?"),
                  QStringLiteral("This will permanently delete the appointment. Are you sure?"), [this] {
        const Json id = json::at(*m_meeting, "id");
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

// Names the kinds of write this form can send for its item: a meeting write, and for an opened
// meeting also the delete. The drafts are empty, so these stand for the writes and carry no
// content. A new kind of write sent from this form belongs in this list too.
std::vector<api::Write<api::crm::Outcome>> MeetingFormPage::itemWrites() const
{
    if (!m_meeting)
        return {api::crm::meetingWrite(std::nullopt, {})};
    const Json id = json::at(*m_meeting, "id");
    return {api::crm::meetingWrite(id, {}), api::crm::appointmentDeleteWrite(id)};
}
