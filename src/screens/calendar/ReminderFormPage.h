#pragma once
// Creates a reminder, or shows one with Edit and Delete. A date and a time typed into the
// subject are taken over as they are recognised (whole words, dates month first).
#include <optional>
#include "core/Json.h"
#include "screens/calendar/CalendarFormBase.h"

class ReminderFormPage : public CalendarFormBase {
    Q_OBJECT
public:
    ReminderFormPage(QDateTime selectedDate, std::optional<Json> reminder, QWidget *parent = nullptr);

    // Reads the subject and sets the time, then the date, for the parts it finds.
    void _parseSmartInput(const QString &text);
    void _save() override;
    void deleteItem() override { _deleteReminder(); }
    void _deleteReminder();

protected:
    void restoreFromItem() override;
    void fillFrom(const Json &item) override;
    std::vector<api::Write<api::crm::Outcome>> itemWrites() const override;
    const std::optional<Json> &openedItem() const override { return m_reminder; }

private:
    QDateTime m_selectedDate;
    std::optional<Json> m_reminder;
};
