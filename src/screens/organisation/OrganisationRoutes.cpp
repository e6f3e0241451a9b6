/*
 * Fills the route table with the organisations and templates pages and hands the home page its
 * factory for the organisation wizard, which is in place once registerOrganisationRoutes has run.
 */
#include "app/RouteRegistration.h"
#include "screens/home/HomePage.h"
#include "screens/organisation/NewOrganisationPage.h"
#include "screens/organisation/OrganisationsPage.h"
#include "screens/organisation/TemplatesPage.h"

void registerOrganisationRoutes(RouteTable &table)
{
    // The wizard has no route name: the dashboard makes it directly.
    HomePage::newOrganisationPageFactory() = [](const std::optional<Json> &organisation) -> QWidget * {
        return new NewOrganisationPage(organisation);
    };
    // Both page factories ignore their PageCall, so arguments given with the route do not reach
    // these pages.
    registerRoutePage(table, QStringLiteral("/organisations"),
                      [](const PageCall &) -> QWidget * { return new OrganisationsPage; });
    registerRoutePage(table, QStringLiteral("/templates"), [](const PageCall &) -> QWidget * { return new TemplatesPage; });
}
