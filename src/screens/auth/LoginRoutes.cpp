/*
 * Maps the "/login" route to a builder that makes a new, parentless LoginPage on each call.
 */
#include "app/Navigator.h"
#include "screens/auth/LoginPage.h"

void registerLoginRoutes(RouteTable &table)
{
    table.add(QStringLiteral("/login"), [](const RouteSettings &) -> QWidget * { return new LoginPage; });
}
