#include "app/Navigator.h"
#include "screens/assistant/AiRequests.h"

void registerAssistantRoutes(RouteTable &table)
{
    // The route opens the topic grid; openers with a topic construct the page themselves.
    table.add(QStringLiteral("/ai_chat"), [](const RouteSettings &) -> QWidget * { return new AiRequests; });
}
