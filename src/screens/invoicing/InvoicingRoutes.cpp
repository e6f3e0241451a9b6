#include "app/RouteRegistration.h"
#include "screens/invoicing/NewInvoicePage.h"

void registerInvoicingRoutes(RouteTable &table)
{
    NewInvoicePage::installOutputActions();
    for (const QString &route : RouteRules::routesOpening(PageKind::NewInvoicePage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * {
            return new NewInvoicePage(c.text(QStringLiteral("documentType")), c.map(QStringLiteral("invoice")),
                                      c.map(QStringLiteral("partner")), c.map(QStringLiteral("product")));
        });
}
