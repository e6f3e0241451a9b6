#pragma once
// The product editor's rules without its widgets: the organisation's defaults, the units of
// measure, the choices the form offers, the values the form holds and the product it sends, and
// the quantities of a stock adjustment.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include "api/inventory/ProductDetail.h"
#include "core/DropdownEntries.h"
#include "core/Json.h"
#include "core/inventory/Units.h"
#include "models/Product.h"

namespace inventory {

// A typed price made ready for parsing: commas read as points, blanks trimmed, and only the
// first point kept as the decimal point ("1,234.5" → "1.2345", "1.2.3" → "1.23").
QString normalizeDecimalInput(const QString &text);
// The normalised text as a number; 0 when it does not read as one (".", "").
double parseDecimalInput(const QString &text);
// A price as the form shows it: the shortest decimal form, whole values with ".0" (12 → "12.0").
QString decimalText(double value);
QString decimalText(Money value);

// The organisation's defaults a new product starts with, each "" when the organisation has none.
struct OrgDefaults {
    QString currency;
    QString salesTax;
    QString purchasesTax;
    QString productCostOfGoods;
    QString productSales;
    QString financialYearEnd;
    static OrgDefaults fromOrganisation(const Json &organisation);
};

// The choices of the form's drop-downs, each as value and shown text.
inline const QString SelectAnOption = QStringLiteral("Select an option");
// "Select an option", then the taxes of the first tax tree whose use is `use` ("Sales" or
// "Purchases"; compared ignoring case, singular or plural).
QList<DropdownEntry> taxEntries(const Json &taxes, const QString &use);
// "Select an option", then the accounts of the first chart whose "user_type_id" is `userType`.
QList<DropdownEntry> accountEntries(const Json &coa, const QString &userType);
// "Type to select or create a category", then each category, under its parent's name when it has one.
QList<DropdownEntry> categoryEntries(const QList<Json> &categories);
// The units of type "units", shown by their symbol.
QList<DropdownEntry> unitEntries(const QList<Unit> &units);
// The product types a product can have.
QStringList productTypes();

// What the product form holds, as text the way the user sees it.
struct ProductForm {
    QString name;
    QString sku;
    QString barcode;
    QString stockQuantity = QStringLiteral("0");  // never shown; carried from the load to the save
    QString sellingPrice;
    QString description;
    QString costPrice;
    QString imageUrl;
    bool hasVariants = false;
    std::optional<QString> category;
    QString productType = QStringLiteral("Stockable");
    QString uom = QStringLiteral("unit");
    std::optional<QString> salesTax;
    std::optional<QString> purchaseTax;
    std::optional<QString> incomeAccount;
    std::optional<QString> expenseAccount;

    // The organisation's taxes and accounts as the selections (an empty organisation changes nothing).
    void applyDefaults(const Json &organisation);
    // Every value from the product; its missing taxes and accounts from the organisation's defaults.
    void fill(const Product &product, const OrgDefaults &defaults);
    // The product map a save sends, its 17 keys in order. `id` is "" for a new product;
    // `imageBase64` is "" when no new picture was picked.
    Json productMap(const QString &id, const QString &imageBase64) const;
};

// The quantities of a stock adjustment from the typed fields (key → text): for a location with
// bins each filled bin field, in bin order; for one without bins its own id with the "main" field.
// Throws AppError when a quantity is not a whole number, or when no location is chosen.
inline const QString MainQuantityKey = QStringLiteral("main");
QList<QPair<QString, qint64>> adjustmentQuantities(const StockLocation *location,
                                                   const QList<QPair<QString, QString>> &fields);
// What the product's stock as read holds at the location, in the form an adjustment sends its
// quantities, so that each quantity sent is compared with the one the host lists for it:
// {"qty": {"locations": {bin id: on hand}}} for a location with bins (a bin told by its code; one
// the stock does not list is left out, and proves nothing), {"qty": {"locations": {location id:
// on hand}}} for one without (the location's total). Nothing when the stock does not list the
// location.
std::optional<Json> stockAsAdjusted(const StockSummary &stock, const StockLocation &location);

} // namespace inventory
