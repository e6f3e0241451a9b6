#include "app/RouteRegistration.h"
#include "screens/pos/PosSalesScreen.h"
#include "screens/pos/PosSessionScreen.h"

// The till's routes, registered here once: the route table keeps only the last entry of a name.
void registerPosRoutes(RouteTable &table)
{
    // No argument lists the sessions; a session id opens selling in that session.
    registerRoutePage(table, QStringLiteral("/pos/session"), [](const PageCall &c) -> QWidget * {
        if (c.kind == PageKind::PosSessionScreen)
            return new PosSessionScreen;
        return new PosSalesScreen(c.values.value(QStringLiteral("sessionId")).toLongLong());
    });
}
