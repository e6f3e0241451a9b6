/*
 * Connects the calendar screens to the places that open them. Every route whose page kind is the
 * calendar page gets a factory in the route table, while the meeting, task and reminder forms are
 * reached through hooks on the home page and the partner form. The hooks are filled when this
 * function runs, so it has to run before either page opens a form through them.
 */
#include "app/RouteRegistration.h"
#include "screens/calendar/CalendarManagementPage.h"
#include "screens/calendar/MeetingFormPage.h"
#include "screens/calendar/ReminderFormPage.h"
#include "screens/calendar/TaskFormPage.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/home/HomePage.h"

void registerCalendarRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::CalendarManagementPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new CalendarManagementPage; });
    // The home page's "new meeting" action: an empty partner list and the current moment.
    HomePage::meetingFormPageFactory() = [] {
        // The time is read inside the lambda, so each press gets its own moment and not that of
        // the registration.
        return new MeetingFormPage({}, QDateTime::currentDateTime(), std::nullopt);
    };
    // A partner's page opens the forms with that partner chosen.
    PartnerFormPage::meetingFormFactory() = [](QList<Json> partners, QDateTime start, std::optional<Json> meeting,
                                               QStringList presetPartnerIds) {
        return new MeetingFormPage(std::move(partners), std::move(start), std::move(meeting), std::move(presetPartnerIds));
    };
    PartnerFormPage::taskFormFactory() = [](QList<Json> partners, QDateTime start, std::optional<Json> task) {
        return new TaskFormPage(std::move(partners), std::move(start), std::move(task));
    };
    PartnerFormPage::reminderFormFactory() = [](QDateTime start, std::optional<Json> reminder) {
        return new ReminderFormPage(std::move(start), std::move(reminder));
    };
}
