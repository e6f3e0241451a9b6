#include "app/RouteRegistration.h"
#include "screens/accounting/BankingPage.h"

void registerAccountingRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::BankingPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new BankingPage; });
}
