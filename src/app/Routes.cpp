#include "app/Startup.h"
#include "app/Navigator.h"

// The one table of named routes. Each entry is added once its page exists; a name that is not
// here (other than a "/social_callback" link) opens nothing.
void registerRoutes()
{
    [[maybe_unused]] RouteTable &table = RouteTable::instance();
}
