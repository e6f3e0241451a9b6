#include "app/RouteRegistration.h"
#include "screens/calendar/CalendarManagementPage.h"
#include "screens/calendar/MeetingFormPage.h"
#include "screens/home/HomePage.h"

void registerCalendarRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::CalendarManagementPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new CalendarManagementPage; });
    // The home page's "new meeting" action: an empty partner list and the current moment.
    HomePage::meetingFormPageFactory() = [] {
        return new MeetingFormPage({}, QDateTime::currentDateTime(), std::nullopt);
    };
}
