#include "app/Navigator.h"
#include "screens/pos/admin/PosConfigEntries.h"
#include "screens/printing/PrinterManagerScreen.h"

// The printer screens have no route of their own: the point of sale's configuration opens the
// printer manager, which opens the others.
void registerPrintingRoutes(RouteTable &)
{
    PosConfigEntries::printerManagerFactory() = [] { return new PrinterManagerScreen; };
}
