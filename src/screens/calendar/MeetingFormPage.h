#pragma once
// Plans a meeting: subject, details, location, date, start, length and attendees (partners
// picked from the list or e-mail addresses typed in), or shows one with Edit and Delete.
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <optional>
#include "core/Json.h"
#include "screens/calendar/CalendarFormBase.h"

class FlowLayout;
class QButtonGroup;
class PartnerSearchField;
class QLineEdit;
class QPushButton;
class QWidget;

class MeetingFormPage : public CalendarFormBase {
    Q_OBJECT
public:
    // `presetPartnerIds` (the partner form's partner) join the attendees, of a new meeting too.
    MeetingFormPage(QList<Json> partners, QDateTime selectedDate, std::optional<Json> meeting,
                    QStringList presetPartnerIds = {}, QWidget *parent = nullptr);

    qint64 duration() const { return m_duration; }
    const Json &attendees() const { return m_attendees; }
    QLineEdit *locationField() const { return m_location; }
    QLineEdit *inviteField() const { return m_invite; }
    PartnerSearchField *attendeeSearch() const { return m_search; }
    QPushButton *addAddressButton() const { return m_addAddress; }
    QList<QPushButton *> durationChips() const { return m_durationChips; }
    QWidget *attendeeChips() const { return m_chipsHost; }

    // The whole text is an e-mail address.
    static bool isAddress(const QString &text);

    void _save() override;
    void deleteItem() override { _deleteAppointment(); }
    void _deleteAppointment();

protected:
    void restoreFromItem() override;
    void fillFrom(const Json &item) override;
    std::vector<api::Write<api::crm::Outcome>> itemWrites() const override;
    const std::optional<Json> &openedItem() const override { return m_meeting; }
    void refresh() override;

private:
    void addAttendee(const Json &entry);
    void addTypedAddress();
    void rebuildChips();

    QList<Json> m_partners;
    QDateTime m_selectedDate;
    std::optional<Json> m_meeting;
    qint64 m_duration = 30;
    Json m_attendees = Json::array();

    QLineEdit *m_location = nullptr;
    QList<QPushButton *> m_durationChips;
    QButtonGroup *m_durationGroup = nullptr;
    QLineEdit *m_invite = nullptr;
    PartnerSearchField *m_search = nullptr;
    QPushButton *m_addAddress = nullptr;
    QWidget *m_chipsHost = nullptr;
    FlowLayout *m_chips = nullptr;
};
