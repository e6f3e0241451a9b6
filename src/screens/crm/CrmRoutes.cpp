/*
 * Registers the partner form and partner list pages under the routes that RouteRules assigns to
 * them, with a factory that builds a new page per call.
 */
#include "app/RouteRegistration.h"
#include "models/Partner.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/crm/PartnersPage.h"

void registerCrmRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::PartnerFormPage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * {
            // Stays empty when the call carries no partner; a missing "editing" value reads as
            // false.
            std::optional<Partner> partner;
            if (c.has(QStringLiteral("partner")))
                partner = c.values.value(QStringLiteral("partner")).value<Partner>();
            return new PartnerFormPage(partner, c.values.value(QStringLiteral("editing")).toBool());
        });
    for (const QString &route : RouteRules::routesOpening(PageKind::PartnersPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new PartnersPage; });
}
