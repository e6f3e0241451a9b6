/*
 * Registers a page factory for each route that RouteRules assigns to the quotation list or the
 * quotation editor; the editor's factory reads quotation, customer, product and draft from the
 * call, a missing draft becoming an empty string.
 */
#include "app/RouteRegistration.h"
#include "screens/sales/NewQuotationPage.h"
#include "screens/sales/QuotationsPage.h"

void registerSalesRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::QuotationsPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new QuotationsPage; });
    for (const QString &route : RouteRules::routesOpening(PageKind::NewQuotationPage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * {
            return new NewQuotationPage(c.map(QStringLiteral("quotation")), c.map(QStringLiteral("customer")),
                                        c.map(QStringLiteral("product")), c.optionalText(QStringLiteral("draft")).value_or(QString()));
        });
}
