/*
 * Turns stock rows, held as loosely shaped JSON, into the figures, texts, order and pages of a
 * stock list. The unit values start from onHandOf, and stockRowOrder compares them through
 * sortValueOf when the list is not sorted by name. That function returns positions into the
 * caller's vector, so they hold only while the vector keeps its order, while the page helpers need
 * nothing but a row count. StockOrder is the one piece of state, and the other functions work from
 * their arguments alone.
 */
#include "core/inventory/StockByLocation.h"
#include "core/Id.h"
#include "core/Money.h"

#include <algorithm>
#include <cmath>

namespace inventory {

namespace {
double stockFigure(const Json &row, const char *group, const char *key)
{
    return json::toNumber(json::at(json::at(row, group), key));
}

QString unitOf(const Json &row)
{
    const Json &uom = json::at(row, "uom");
    return uom.is_null() ? QStringLiteral("units") : json::text(uom);
}

// A missing quantity shows as 0 rather than "null".
QString figureText(const Json &value) { return value.is_null() ? QStringLiteral("0") : json::text(value); }

double perUnit(const Json &row, const char *valueKey)
{
    const double onHand = onHandOf(row);
    // Written as a negated test so that a NaN count also returns here; "onHand <= 0" would let it
    // through to the division.
    if (!(onHand > 0))
        return 0;
    // A stock value of 150 with 12 on hand gives 12.5 per unit.
    const double value = stockFigure(row, "stock_details", valueKey) / onHand;
    // The quotient can still leave the range of a double when the count on hand is tiny, and 0
    // then stands in for it.
    return std::isfinite(value) ? value : 0;
}

double sortValueOf(const Json &row, const QString &key)
{
    if (key == QLatin1String("cost"))
        return costPerUnit(row);
    if (key == QLatin1String("sale"))
        return salePerUnit(row);
    // Every key but "cost" and "sale" ends up here; stockRowOrder compares "productname" itself
    // and never asks for it.
    return onHandOf(row);
}
} // namespace

int totalBins(const QList<StockLocation> &locations)
{
    int total = 0;
    for (const StockLocation &location : locations)
        total += int(location.bins.size());
    return total;
}

QList<StockLocation> locationsOfWarehouse(const QList<StockLocation> &locations, const Json &warehouseId)
{
    QList<StockLocation> out;
    for (const StockLocation &location : locations)
        if (Id::fromJson(location.warehouse) == Id::fromJson(warehouseId))
            out << location;
    return out;
}

char32_t locationTypeIcon(const QString &type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("stock"))
        return 0xF49E;
    if (t == QLatin1String("customer"))
        return 0xF0C0;
    if (t == QLatin1String("supplier"))
        return 0xF0D1;
    if (t == QLatin1String("internal"))
        return 0xF494;
    if (t == QLatin1String("transit"))
        return 0xF4DE;
    if (t == QLatin1String("virtual"))
        return 0xF46D;
    // Unknown and empty types share this code point.
    return 0xF466;
}

double onHandOf(const Json &row) { return stockFigure(row, "quantity", "on_hand"); }
double costPerUnit(const Json &row) { return perUnit(row, "stock_value"); }
double salePerUnit(const Json &row) { return perUnit(row, "stock_sale_value"); }

QString onHandText(const Json &row)
{
    // The count is taken as text, not through onHandOf, so it doesn't pass through a double. A row
    // with neither figure nor unit reads "0 units".
    return figureText(json::at(json::at(row, "quantity"), "on_hand")) + QLatin1Char(' ') + unitOf(row);
}

QString forecastText(const Json &row)
{
    return figureText(json::at(json::at(row, "quantity"), "forecasted")) + QLatin1Char(' ') + unitOf(row);
}

QString skuText(const Json &row)
{
    const Json &sku = json::at(row, "sku");
    return sku.is_null() ? QStringLiteral("N/A") : json::text(sku);
}

QString placeText(const Json &row)
{
    return json::str(row, "warehouse_id") + QStringLiteral(" > ") + json::str(row, "location_name");
}

QString binText(const Json &row)
{
    const Json &bin = json::at(row, "bin");
    return bin.is_null() ? QString() : QStringLiteral("Bin: ") + json::text(bin);
}

void StockOrder::choose(const QString &newKey)
{
    // From the default order, choosing "cost" sorts by cost ascending, and choosing "cost" again
    // turns it descending.
    if (newKey == key) {
        ascending = !ascending;
        return;
    }
    key = newKey;
    ascending = true;
}

std::vector<int> stockRowOrder(const std::vector<Json> &rows, const QString &search, const StockOrder &order)
{
    const QString needle = search.toLower();
    std::vector<int> positions;
    for (int i = 0; i < int(rows.size()); ++i) {
        const Json &row = rows[size_t(i)];
        // An empty search is tested first, so it keeps every row, even one with no name or sku.
        if (needle.isEmpty() || json::str(row, "product_name").toLower().contains(needle)
            || json::str(row, "sku").toLower().contains(needle))
            positions.push_back(i);
    }
    const bool byName = order.key == QLatin1String("productname");
    // Descending order swaps the two rows instead of negating the result. Negation would turn "<"
    // into ">=", which is true for equal rows and breaks the strict ordering std::stable_sort
    // requires. The swap also leaves equal rows in their original order in both directions.
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        const Json &left = rows[size_t(order.ascending ? a : b)];
        const Json &right = rows[size_t(order.ascending ? b : a)];
        // Unlike the search, this comparison heeds case: "Zinc" sorts before "apple".
        if (byName)
            return json::str(left, "product_name").compare(json::str(right, "product_name")) < 0;
        return sortValueOf(left, order.key) < sortValueOf(right, order.key);
    });
    return positions;
}

// Division rounded up: 45 rows give 64 / 20 = 3, 40 rows give 59 / 20 = 2, and no rows give 19 /
// 20 = 0.
int stockPageCount(int rowCount) { return (rowCount + stockRowsPerPage - 1) / stockRowsPerPage; }

// std::clamp needs its upper bound to be no lower than its lower one, so the 0 pages of an empty
// list are raised to 1 first. With 45 rows, page 5 becomes 3 and page 0 becomes 1.
int clampStockPage(int page, int rowCount) { return std::clamp(page, 1, std::max(1, stockPageCount(rowCount))); }

QString stockMoney(const Json &value, const std::optional<QString> &currencyFormat)
{
    const QString amount = money::fixed2(value.is_null() ? 0.0 : json::toNumber(value));
    if (!currencyFormat || currencyFormat->isEmpty())
        return QStringLiteral("R ") + amount;
    // replace changes the string it is called on, so it works on a copy of the const format.
    return QString(*currencyFormat).replace(QStringLiteral("{0.00}"), amount);
}

Json stockRowProductMap(const Json &row)
{
    Json m = Json::object();
    m["id"] = json::str(row, "product_id").toStdString();
    m["productname"] = json::at(row, "product_name");
    m["imageUrl"] = nullptr;
    // The editor takes whole units; a fraction on hand is dropped.
    const double onHand = onHandOf(row);
    // Converting a double outside the range of qint64 is undefined, so the size is checked before
    // the cast. Below 9e15 a double also holds each whole number exactly. 2.7 becomes 2 and -2.7
    // becomes -2; an infinite, NaN or larger count becomes 0.
    m["stockQuantity"] = std::isfinite(onHand) && std::abs(onHand) < 9e15 ? qint64(std::trunc(onHand)) : 0;
    m["costPrice"] = costPerUnit(row);
    m["sellingPrice"] = salePerUnit(row);
    m["description"] = nullptr;
    m["sku"] = json::at(row, "sku");
    m["barcode"] = json::at(row, "barcode");
    m["defaultSalesTaxId"] = nullptr;
    m["defaultPurchaseTaxId"] = nullptr;
    m["defaultIncomeAccount"] = nullptr;
    m["defaultExpenseAccount"] = nullptr;
    m["hasVariants"] = false;
    m["category"] = nullptr;
    m["producttype"] = nullptr;
    m["uom"] = json::at(row, "uom");
    return m;
}

} // namespace inventory
