#include "app/Navigator.h"
#include "app/RouteRegistration.h"
#include "screens/pos/LoyaltyManagerScreen.h"
#include "screens/pos/PosConfigEntries.h"
#include "screens/pos/PosSalesScreen.h"
#include "screens/pos/PosSessionScreen.h"
#include "screens/pos/VoucherManagerScreen.h"

// The till's routes, registered here once: the route table keeps only the last entry of a name.
void registerPosRoutes(RouteTable &table)
{
    // No argument lists the sessions; a session id opens selling in that session.
    registerRoutePage(table, QStringLiteral("/pos/session"), [](const PageCall &c) -> QWidget * {
        if (c.kind == PageKind::PosSessionScreen)
            return new PosSessionScreen;
        return new PosSalesScreen(c.values.value(QStringLiteral("sessionId")).toLongLong());
    });
    // The loyalty and voucher managers have no route of their own: the point of sale's
    // configuration opens them.
    PosConfigEntries::loyaltyManagerFactory() = [] { return new LoyaltyManagerScreen; };
    PosConfigEntries::voucherManagerFactory() = [] { return new VoucherManagerScreen; };
}
