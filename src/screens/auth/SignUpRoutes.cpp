#include "app/Navigator.h"

void registerSignUpRoutes(RouteTable &table)
{
    Q_UNUSED(table);
}
