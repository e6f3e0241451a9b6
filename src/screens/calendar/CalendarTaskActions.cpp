// What the calendar page does to a task from its lists: mark it done (with a celebration when it
// is due today) and move it, or a reminder, to a new start.
#include "screens/calendar/CalendarManagementPage.h"

#include <QPointer>
#include <QTimer>
#include "api/crm/Calendar.h"
#include "core/AppError.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/calendar/CalendarFormBase.h"
#include "screens/calendar/CongratsOverlay.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"

namespace {
// One of each out at a time: a second press while one is out sends nothing.
constexpr int kMarkDone = 100;
constexpr int kReschedule = 101;
} // namespace

void CalendarManagementPage::_markTaskDone(const Json &task)
{
    const std::optional<QDateTime> start = calendar::startOf(task);
    const Json id = json::at(task, "id");
    // A task whose mark is not known yet is looked for by the routine, never marked twice.
    m_writes->send<api::crm::Outcome>(
        kMarkDone, api::crm::taskDoneWrite(id),
        [this, start](api::crm::Outcome o) {
            if (!o.done) {
                MessageBar::showError(this, QStringLiteral("Error: ") + o.refusal());
                rebuild();  // a card swiped away comes back
                return;
            }
            if (calendar::isOnDay(start, QDate::currentDate()))
                _showCongratsAnimation();
            else if (!o.quiet)
                MessageBar::show(this, QStringLiteral("Marked as done"));
            _loadTasksAndEventsForDay();
        },
        [this](const std::exception &e) {
            MessageBar::showError(this, calendarFailureText(QStringLiteral("Error: "), e));
            rebuild();
        });
}

QCoro::Task<void> CalendarManagementPage::_rescheduleTask(Json item)
{
    QPointer<CalendarManagementPage> self(this);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime initial = calendar::startOf(item).value_or(now);
    const std::optional<QDate> day =
        co_await pickDate(this, initial.date(), now.addSecs(-365LL * 86400).date(), now.addSecs(1825LL * 86400).date());
    if (!self || !day)
        co_return;
    const std::optional<QTime> time = co_await pickTime(this, QTime(initial.time().hour(), initial.time().minute()));
    if (!self || !time)
        co_return;
    const QDateTime start(*day, QTime(time->hour(), time->minute()));
    const Json id = json::at(item, "id");
    m_writes->send<api::crm::Outcome>(
        kReschedule, api::crm::taskRescheduleWrite(id, start).judgedAgainst(item),
        [this](api::crm::Outcome o) {
            if (!o.done) {
                MessageBar::showError(this, QStringLiteral("Error: ") + o.refusal());
                return;
            }
            if (!o.quiet)
                MessageBar::show(this, QStringLiteral("Task rescheduled"));
            _loadTasksAndEventsForDay();
        },
        [this](const std::exception &e) { MessageBar::showError(this, calendarFailureText(QStringLiteral("Error: "), e)); });
}

void CalendarManagementPage::_showCongratsAnimation()
{
    auto *overlay = new _CongratsOverlay(window());
    m_overlay = overlay;
    QPointer<CalendarManagementPage> self(this);
    QPointer<_CongratsOverlay> guard(overlay);
    // Its own timer: the overlay goes after 1.2 s even when the page has closed meanwhile.
    QTimer::singleShot(1200, overlay, [self, guard] {
        if (guard)
            guard->deleteLater();
        if (self)
            MessageBar::show(self, QStringLiteral("Nice! Task completed"));
    });
}
