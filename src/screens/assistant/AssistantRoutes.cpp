#include "app/Navigator.h"

void registerAssistantRoutes(RouteTable &table)
{
    Q_UNUSED(table);
}
