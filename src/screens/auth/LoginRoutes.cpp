#include "app/Navigator.h"

void registerLoginRoutes(RouteTable &table)
{
    Q_UNUSED(table);
}
