#include "app/Navigator.h"
#include "api/inventory/ProductDetail.h"
#include "screens/inventory/ProductEditPage.h"
#include "screens/inventory/ProductsPage.h"
#include "screens/inventory/StockCountsPage.h"
#include "screens/inventory/StockManagementPage.h"
#include "screens/inventory/StockTransferPage.h"

void registerInventoryRoutes(RouteTable &table)
{
    table.add(QStringLiteral("/inventory/products"), [](const RouteSettings &) -> QWidget * { return new ProductsPage; });
    table.add(QStringLiteral("/inventory/transfers"), [](const RouteSettings &) -> QWidget * { return new StockTransferPage; });
    table.add(QStringLiteral("/inventory/stock"), [](const RouteSettings &) -> QWidget * { return new StockManagementPage; });
    table.add(QStringLiteral("/inventory/count"), [](const RouteSettings &) -> QWidget * { return new StockCountsPage; });
    // A product map opens that product; no argument opens a new one; anything else opens nothing.
    // The map is usually a row of the API host's product list, read as leniently as its replies.
    table.add(QStringLiteral("/inventory/products/new"), [](const RouteSettings &settings) -> QWidget * {
        const QVariant &argument = settings.argument;
        if (!argument.isValid() || argument.isNull())
            return new ProductEditPage;
        if (argument.metaType() != QMetaType::fromType<Json>())
            return nullptr;
        const Json map = argument.value<Json>();
        if (!map.is_object())
            return nullptr;
        return new ProductEditPage(inventory::productFromServer(map));
    });
}
