#include "app/Navigator.h"
#include "screens/home/HomePage.h"
#include "screens/organisation/NewOrganisationPage.h"

void registerOrganisationRoutes(RouteTable &)
{
    // The wizard has no route name: the dashboard makes it directly.
    HomePage::newOrganisationPageFactory() = [](const std::optional<Json> &organisation) -> QWidget * {
        return new NewOrganisationPage(organisation);
    };
}
