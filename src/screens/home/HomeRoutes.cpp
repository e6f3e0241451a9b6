/*
 * Maps "/" and "/home" to the same builder, which creates a parentless HomePage per call.
 */
#include "app/Navigator.h"
#include "screens/home/HomePage.h"

void registerHomeRoutes(RouteTable &table)
{
    const PageBuilder home = [](const RouteSettings &) -> QWidget * { return new HomePage; };
    table.add(QStringLiteral("/"), home);
    table.add(QStringLiteral("/home"), home);
}
