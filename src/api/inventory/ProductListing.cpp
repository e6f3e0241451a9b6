/*
 * Decides what the product list shows and in which order, from values passed in and without
 * touching them. The menu texts become enums through stockFilterFrom and productSortFrom, and
 * productOrder filters with the same stock limits that the other callers of isLowStock and
 * isOutOfStock get. productOrder and searchByName answer with positions in the given list instead
 * of copies, so a result holds only as long as that list is unchanged.
 */
#include "api/inventory/ProductListing.h"
#include "core/Money.h"

#include <algorithm>

namespace inventory {

// The limits belong to the wider layout: 649 gives 2, 650 and 1099 give 4, 1100 gives 6.
int productGridColumns(int width)
{
    if (width < 650)
        return 2;
    return width < 1100 ? 4 : 6;
}

// The three levels cover each quantity exactly once: 10 is healthy, 9 and 1 are low, 0 and -2 are
// out. Moving one limit means moving its neighbour.
bool isHealthyStock(qint64 quantity) { return quantity >= 10; }
bool isLowStock(qint64 quantity) { return quantity > 0 && quantity < 10; }
bool isOutOfStock(qint64 quantity) { return quantity <= 0; }

namespace {
// Ids are compared by text form, so a numeric 7 matches "7". The result points into `categories`.
const Json *categoryWithId(const QString &id, const QList<Json> &categories)
{
    for (const Json &category : categories)
        if (json::text(json::at(category, "id")) == id)
            return &category;
    return nullptr;
}
} // namespace

QString categoryLine(const QString &categoryId, const QList<Json> &categories)
{
    const Json *category = categoryWithId(categoryId, categories);
    if (!category)
        return QStringLiteral("Uncategorized");
    QString line = json::str(*category, "categoryname");
    const Json &parentId = json::at(*category, "parent_id");
    // A parent that is not loaded or has no name leaves the category's name alone.
    if (!parentId.is_null())
        if (const Json *parent = categoryWithId(json::text(parentId), categories)) {
            const QString parentName = json::str(*parent, "categoryname");
            if (!parentName.isEmpty())
                line += QStringLiteral(" > ") + parentName;
        }
    return line;
}

QString productPriceText(Money price) { return money::formatCurrency(price); }

StockFilter stockFilterFrom(const QString &value)
{
    if (value == QLatin1String("low_stock"))
        return StockFilter::LowStock;
    if (value == QLatin1String("out_of_stock"))
        return StockFilter::OutOfStock;
    // Any other text, "all" included, filters nothing.
    return StockFilter::All;
}

ProductSort productSortFrom(const QString &value)
{
    if (value == QLatin1String("name"))
        return ProductSort::Name;
    if (value == QLatin1String("price"))
        return ProductSort::Price;
    if (value == QLatin1String("stock"))
        return ProductSort::Stock;
    return ProductSort::None;
}

std::vector<int> productOrder(const QList<Product> &products, StockFilter filter, ProductSort sort)
{
    std::vector<int> order;
    order.reserve(size_t(products.size()));
    for (int i = 0; i < products.size(); ++i) {
        const qint64 stock = products.at(i).stockQuantity;
        if ((filter == StockFilter::LowStock && !isLowStock(stock)) || (filter == StockFilter::OutOfStock && !isOutOfStock(stock)))
            continue;
        order.push_back(i);
    }
    switch (sort) {
    case ProductSort::None:
        break;
    case ProductSort::Name: {
        // Folded once per product rather than once per comparison.
        std::vector<QString> folded(size_t(products.size()));
        // Sized for the whole list so that positions index it directly; slots of filtered-out
        // products stay empty and are not read.
        for (int i : order)
            folded[size_t(i)] = products.at(i).productname.toCaseFolded();
        // Compares character codes, not language rules: "item 10" comes before "item 2", and
        // "éclair" after "zebra".
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return folded[size_t(a)] < folded[size_t(b)]; });
        break;
    }
    case ProductSort::Price:
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return products.at(a).sellingPrice < products.at(b).sellingPrice; });
        break;
    case ProductSort::Stock:
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return products.at(a).stockQuantity < products.at(b).stockQuantity; });
        break;
    }
    return order;
}

std::vector<int> searchByName(const QList<Product> &products, const QString &query)
{
    std::vector<int> found;
    // Scans the whole list, whatever filter is set, and takes the query untrimmed.
    for (int i = 0; i < products.size(); ++i)
        if (products.at(i).productname.contains(query, Qt::CaseInsensitive))
            found.push_back(i);
    return found;
}

} // namespace inventory
