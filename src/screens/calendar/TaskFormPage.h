#pragma once
// Creates a task, or shows one with Edit, Delete and Mark as Done. A date and a time typed into
// the name are taken over as they are recognised.
#include <QList>
#include <optional>
#include "core/Json.h"
#include "screens/calendar/CalendarFormBase.h"

class ChoiceBox;
class PartnerSearchField;
class QCheckBox;
class QFrame;
class QLabel;

class TaskFormPage : public CalendarFormBase {
    Q_OBJECT
public:
    // `selectedDate` is the day of a new task and the fallback day of a task whose start does not read.
    TaskFormPage(QList<Json> partners, QDateTime selectedDate, std::optional<Json> task, QWidget *parent = nullptr);

    QString priority() const { return m_priority; }
    bool reminder() const { return m_reminder; }
    std::optional<qint64> partnerIdValue() const { return m_partnerId; }
    ChoiceBox *priorityBox() const { return m_priorityBox; }
    QCheckBox *reminderSwitch() const { return m_reminderSwitch; }
    PartnerSearchField *partnerSearch() const { return m_partnerSearch; }
    QLabel *partnerChip() const { return m_chipLabel; }
    QPushButton *markDoneButton() const { return m_markDone; }

    void _save() override;
    void _markDone();
    void deleteItem() override { _deleteTask(); }
    void _deleteTask();

protected:
    void restoreFromItem() override;
    void fillFrom(const Json &item) override;
    std::vector<api::Write<api::crm::Outcome>> itemWrites() const override;
    const std::optional<Json> &openedItem() const override { return m_task; }
    void refresh() override;

private:
    void onNameChanged(const QString &text);

    QList<Json> m_partners;
    QDateTime m_selectedDate;
    std::optional<Json> m_task;
    QString m_priority = QStringLiteral("Normal");
    bool m_reminder = false;
    std::optional<qint64> m_partnerId;

    ChoiceBox *m_priorityBox = nullptr;
    QCheckBox *m_reminderSwitch = nullptr;
    PartnerSearchField *m_partnerSearch = nullptr;
    QFrame *m_chip = nullptr;
    QLabel *m_chipLabel = nullptr;
    QToolButton *m_chipRemove = nullptr;
    QPushButton *m_markDone = nullptr;
};
