#include "app/Startup.h"
#include "app/Navigator.h"

// Each area registers the routes of its own pages; an entry exists once its page exists.
void registerLoginRoutes(RouteTable &table);
void registerSignUpRoutes(RouteTable &table);
void registerHomeRoutes(RouteTable &table);
void registerMenuRoutes(RouteTable &table);
void registerAssistantRoutes(RouteTable &table);
void registerHelpRoutes(RouteTable &table);
void registerCalendarRoutes(RouteTable &table);
void registerInventoryRoutes(RouteTable &table);
void registerCrmRoutes(RouteTable &table);
void registerUsersRoutes(RouteTable &table);
void registerMessagingRoutes(RouteTable &table);
void registerOrganisationRoutes(RouteTable &table);
void registerInvoicingRoutes(RouteTable &table);
void registerSalesRoutes(RouteTable &table);
void registerReportsRoutes(RouteTable &table);
void registerPrintingRoutes(RouteTable &table);
void registerAccountingRoutes(RouteTable &table);
void registerPosRoutes(RouteTable &table);

// The one table of named routes. A name that is not here (other than a "/social_callback"
// link) opens nothing and the current page stays.
void registerRoutes()
{
    RouteTable &table = RouteTable::instance();
    registerLoginRoutes(table);
    registerSignUpRoutes(table);
    registerHomeRoutes(table);
    registerMenuRoutes(table);
    registerAssistantRoutes(table);
    registerHelpRoutes(table);
    registerCalendarRoutes(table);
    registerInventoryRoutes(table);
    registerCrmRoutes(table);
    registerUsersRoutes(table);
    registerMessagingRoutes(table);
    registerOrganisationRoutes(table);
    registerInvoicingRoutes(table);
    registerSalesRoutes(table);
    registerReportsRoutes(table);
    registerPrintingRoutes(table);
    registerAccountingRoutes(table);
    registerPosRoutes(table);
}
