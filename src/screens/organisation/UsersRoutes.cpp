/*
 * Maps "/users" to a fresh UsersPage for each call, ignoring the call's arguments.
 */
#include "app/RouteRegistration.h"
#include "screens/organisation/UsersPage.h"

void registerUsersRoutes(RouteTable &table)
{
    registerRoutePage(table, QStringLiteral("/users"), [](const PageCall &) -> QWidget * { return new UsersPage; });
}
