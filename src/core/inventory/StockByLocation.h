#pragma once
// Stock by location without widgets: the warehouse overview's figures, the stock rows' unit
// values, the list's search, sort and pages, the money texts, and the product map a row opens.
// Rows are the "data" entries of the stock query, read leniently.
#include <QList>
#include <QString>
#include <optional>
#include <vector>
#include "core/inventory/StockLocations.h"
#include "core/Json.h"

namespace inventory {

inline constexpr int stockRowsPerPage = 20;

// The bins of every location together; a location without bins counts 0.
int totalBins(const QList<StockLocation> &locations);
// The locations whose warehouse ("wh") is this one, compared by text form (7 lists under "7").
QList<StockLocation> locationsOfWarehouse(const QList<StockLocation> &locations, const Json &warehouseId);
// The font code point drawn for a location type ("stock", "customer" …), any case.
char32_t locationTypeIcon(const QString &type);

// A row's figures: "quantity" {"on_hand", "forecasted"} and "stock_details" {"stock_value",
// "stock_sale_value"}; anything missing counts 0.
double onHandOf(const Json &row);
// Value per unit on hand. Nothing on hand (or a negative count) gives 0: never inf or NaN.
double costPerUnit(const Json &row);
double salePerUnit(const Json &row);

// "12 kg", or "12 units" for a row without a unit of measure; forecasted likewise.
QString onHandText(const Json &row);
QString forecastText(const Json &row);
// The sku, or "N/A".
QString skuText(const Json &row);
// "<warehouse_id> > <location_name>", and "Bin: <bin>" (empty without a bin).
QString placeText(const Json &row);
QString binText(const Json &row);

// The list's sort: "productname", "cost", "sale" or "quantity".
struct StockOrder {
    QString key = QStringLiteral("productname");
    bool ascending = true;
    // Choosing the current key reverses the direction; another key sorts ascending by it.
    void choose(const QString &newKey);
};
// Positions of the rows to show: the rows whose name or sku holds the search (ignoring case),
// sorted (stable) by the order.
std::vector<int> stockRowOrder(const std::vector<Json> &rows, const QString &search, const StockOrder &order);

// Pages of 20: 45 rows make 3; no rows make 0.
int stockPageCount(int rowCount);
// The page shown for a wanted page (from 1): kept within the pages available, 1 at least.
int clampStockPage(int page, int rowCount);

// Money as this page writes it: two decimals without grouping put in the organisation's
// "currency_format" ("{0.00}" stands for the amount), or after "R " without one. A missing value
// is 0.00; text that is not a number too.
QString stockMoney(const Json &value, const std::optional<QString> &currencyFormat);

// The product map a row opens in the product editor: the 17 keys of a product, in order.
Json stockRowProductMap(const Json &row);

} // namespace inventory
