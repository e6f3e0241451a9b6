#include "app/Navigator.h"

void registerHelpRoutes(RouteTable &table)
{
    Q_UNUSED(table);
}
