/*
 * Opens "/crm/messaging" with a NotificationsPage built anew for each call; the PageCall is not
 * read.
 */
#include "app/RouteRegistration.h"
#include "screens/crm/NotificationsPage.h"

void registerMessagingRoutes(RouteTable &table)
{
    registerRoutePage(table, QStringLiteral("/crm/messaging"),
                      [](const PageCall &) -> QWidget * { return new NotificationsPage; });
}
