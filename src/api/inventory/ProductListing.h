#pragma once
// How the product list shows its products, without widgets: the grid's columns for a width, the
// stock levels behind the card colour and the summary figures, the category line, the price text,
// the filter and sort menus, and the name search.
#include <QList>
#include <QString>
#include <vector>
#include "core/Json.h"
#include "models/Product.h"

namespace inventory {

// 2 columns below 650 px, 4 below 1100 px, 6 from there.
int productGridColumns(int width);

// The card shows stock of 10 or more as healthy, anything less (negative included) as a warning.
bool isHealthyStock(qint64 quantity);
// What the summary counts and the filter menu keeps.
bool isLowStock(qint64 quantity);     // 0 < quantity < 10
bool isOutOfStock(qint64 quantity);   // quantity <= 0

// "Category" or "Category > Parent"; "Uncategorized" when no category has the product's id.
QString categoryLine(const QString &categoryId, const QList<Json> &categories);

// The organisation's currency pattern around the price with grouped digits: "R {0.00}" and
// 1234.5 → "R 1,234.50".
QString productPriceText(Money price);

// The filter menu's values.
enum class StockFilter { All, LowStock, OutOfStock };
StockFilter stockFilterFrom(const QString &value);  // "all", "low_stock", "out_of_stock"
// The sort menu's values; None keeps the server's order.
enum class ProductSort { None, Name, Price, Stock };
ProductSort productSortFrom(const QString &value);  // "name", "price", "stock"

// The positions of the products to show, filtered and then sorted (stable, so equal keys keep
// the server's order): names A to Z ignoring case, prices and stock from low to high.
std::vector<int> productOrder(const QList<Product> &products, StockFilter filter, ProductSort sort);

// The name search: positions of the products whose name holds the query, ignoring case, in the
// loaded order; every product for an empty query.
std::vector<int> searchByName(const QList<Product> &products, const QString &query);

} // namespace inventory
