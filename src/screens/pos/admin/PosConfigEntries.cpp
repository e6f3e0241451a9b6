/*
 * Keeps one screen factory per accessor in a function-local static, created empty on first call
 * and returned by reference for installing or reading.
 */
#include "screens/pos/admin/PosConfigEntries.h"

PosConfigEntries::ScreenFactory &PosConfigEntries::printerManagerFactory()
{
    static ScreenFactory factory;
    return factory;
}

PosConfigEntries::ScreenFactory &PosConfigEntries::loyaltyManagerFactory()
{
    static ScreenFactory factory;
    return factory;
}

PosConfigEntries::ScreenFactory &PosConfigEntries::voucherManagerFactory()
{
    static ScreenFactory factory;
    return factory;
}
