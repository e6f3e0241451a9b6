/*
 * Registers the two help routes, each with a factory that ignores its settings and returns a new
 * page per call.
 */
#include "app/Navigator.h"
#include "screens/help/HelpPage.h"
#include "screens/help/TicketsPage.h"

void registerHelpRoutes(RouteTable &table)
{
    table.add(QStringLiteral("/help"), [](const RouteSettings &) -> QWidget * { return new HelpPage; });
    table.add(QStringLiteral("/support-tickets"), [](const RouteSettings &) -> QWidget * { return new TicketsPage; });
}
