/*
 * Keeps one shared factory, created on first use, for callers to set.
 */
#include "screens/pos/PosConfigEntries.h"

PosConfigEntries::ScreenFactory &PosConfigEntries::printerManagerFactory()
{
    static ScreenFactory factory;
    return factory;
}
