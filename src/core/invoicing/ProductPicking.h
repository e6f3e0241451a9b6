#pragma once
// The product picker's and quantity dialog's rules, without widgets: which side a document is on,
// which products can be sold, the taxes and the default tax of a side, the units offered, the
// unit price as typed, the line's figures and the line the dialog hands back, and the cache of
// earlier product lists.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include "core/DropdownEntries.h"
#include "core/Json.h"
#include "core/Money.h"
#include "core/inventory/Units.h"
#include "models/Product.h"

namespace invoicing {

// Supplier bills and supplier credit notes buy; every other type, and no type, sells.
bool pickerBuys(const std::optional<QString> &invoiceType);

// A product can be put on a document when "itemactive" is exactly true and neither "lockitem"
// nor "archived" is set (false or absent).
bool isAvailable(const Json &product);

// The products whose name or SKU holds the query, ignoring case; every product for "".
QList<int> matchingProducts(const QList<Product> &products, const QString &query);

// The side's price of a product map: "costPrice" when buying, "sellingPrice" when selling.
Money sidePrice(const Json &productMap, bool buys);

// The tax records of the taxes list: the "tree" of its first element (empty when there is none).
Json taxTree(const Json &taxes);
// The records of the side's use ("Purchases" or "Sales"), in tree order.
QList<Json> sideTaxes(const Json &taxes, bool buys);
// The tax a new line starts with: the product's default tax of the side, else the first of the
// side's use, else the first record; nothing when there are no taxes at all.
std::optional<Json> defaultTax(const Json &taxes, const Json &productMap, bool buys);
// "VAT (15% - Inclusive)" for the tax drop-down.
QString taxEntryText(const Json &tax);
// The rate of the tax as the record writes it ("15", "7.5"); "0" without a tax.
QString taxRateText(const std::optional<Json> &tax);

// The leading part of a typed unit price that reads as digits with at most one decimal mark (a
// point or a comma) and two decimals: "12.345" → "12.34", "12,50" → "12,50", "1a2" → "1".
QString cutToPricePattern(const QString &typed);

// A line's figures as the dialog shows them, and as the line it hands back carries them.
// Quantity and price are read from the fields' texts (0 when unreadable); a missing tax counts 0 %.
struct DialogFigures {
    qint64 quantity = 0;
    Money price;
    Money subtotal;
    Money taxAmount;
    Money total;
};
DialogFigures dialogFigures(const QString &quantityText, const QString &priceText, const std::optional<Json> &tax);

// The line the dialog hands back ("quantity", "price", "tax", "subtotal", "tax_amount",
// "quotetotal", "uom", "description"); nothing while the quantity or the price is not positive.
std::optional<Json> dialogLine(const QString &quantityText, const QString &priceText, const std::optional<Json> &tax,
                               const QString &uom, const QString &description);

// The units of the group that holds `code` (of the first group when none does), from the text of
// the units file; the single "unit" when the file cannot be read or has no groups.
struct UnitChoice {
    QList<::inventory::Unit> units;
    bool fellBack = false;  // the file was unusable: the dialog then selects "unit"
};
UnitChoice unitGroupFor(const QByteArray &fileText, const QString &code);

// The product lists of earlier searches, kept in the preferences as the host sent them under
// "cached_products_" + the search text ("all" for an empty one). Only the most recent
// `maxSearches` search texts are kept, so free-text searches cannot grow the store without end.
class ProductCache {
public:
    static constexpr int maxSearches = 20;
    static QString keyFor(const QString &searchText);
    // Stores the list and the time of the fetch ("products_cache_time").
    static void store(const QString &searchText, const Json &products);
    // The stored list, or nothing; throws AppError when what is stored is not a list.
    static std::optional<Json> load(const QString &searchText);
};

} // namespace invoicing
