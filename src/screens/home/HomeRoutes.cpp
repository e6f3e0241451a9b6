#include "app/Navigator.h"

void registerHomeRoutes(RouteTable &table)
{
    Q_UNUSED(table);
}
