/*
 * Registers the two report pages under each route RouteRules lists for their kind. A new page is
 * made whenever the stored function runs; only the financial one reads the call, for an optional
 * reportType.
 */
#include "app/RouteRegistration.h"
#include "screens/reports/BusinessAnalyticsPage.h"
#include "screens/reports/FinancialReportsPage.h"

void registerReportsRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::BusinessAnalyticsPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new BusinessAnalyticsPage; });
    for (const QString &route : RouteRules::routesOpening(PageKind::FinancialReportsPage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * {
            return new FinancialReportsPage(c.optionalText(QStringLiteral("reportType")));
        });
}
