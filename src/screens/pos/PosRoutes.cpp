#include "app/Navigator.h"
#include "screens/pos/LoyaltyManagerScreen.h"
#include "screens/pos/PosConfigEntries.h"
#include "screens/pos/VoucherManagerScreen.h"

// The loyalty and voucher managers have no route of their own: the point of sale's
// configuration opens them.
void registerPosRoutes(RouteTable &)
{
    PosConfigEntries::loyaltyManagerFactory() = [] { return new LoyaltyManagerScreen; };
    PosConfigEntries::voucherManagerFactory() = [] { return new VoucherManagerScreen; };
}
