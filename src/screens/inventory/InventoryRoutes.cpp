#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/inventory/ProductEditPage.h"
#include "screens/inventory/ProductsPage.h"
#include "screens/inventory/StockTransferPage.h"

#include <QDebug>

void registerInventoryRoutes(RouteTable &table)
{
    table.add(QStringLiteral("/inventory/products"), [](const RouteSettings &) -> QWidget * { return new ProductsPage; });
    table.add(QStringLiteral("/inventory/transfers"), [](const RouteSettings &) -> QWidget * { return new StockTransferPage; });
    // A product map opens that product; no argument opens a new one. A map that is not a product
    // opens nothing.
    table.add(QStringLiteral("/inventory/products/new"), [](const RouteSettings &settings) -> QWidget * {
        const QVariant &argument = settings.argument;
        if (!argument.isValid() || argument.isNull())
            return new ProductEditPage;
        if (argument.metaType() != QMetaType::fromType<Json>())
            return nullptr;
        try {
            return new ProductEditPage(Product::fromMap(argument.value<Json>()));
        } catch (const std::exception &e) {
            qDebug().noquote() << "The product editor refused its argument:" << errorText(e);
            return nullptr;
        }
    });
}
