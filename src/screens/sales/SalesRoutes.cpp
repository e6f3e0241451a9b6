#include "app/RouteRegistration.h"
#include "screens/sales/QuotationsPage.h"

void registerSalesRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::QuotationsPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new QuotationsPage; });
}
