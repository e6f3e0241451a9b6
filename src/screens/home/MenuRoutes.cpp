#include "app/Navigator.h"

void registerMenuRoutes(RouteTable &table)
{
    Q_UNUSED(table);
}
