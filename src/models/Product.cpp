/*
 * Converts a product between its JSON map and the Product struct. fromMap reads each key through a
 * helper that either returns a usable value or throws by way of refuse, so a caller gets a whole
 * product or none. toMap writes the same 17 keys back.
 */
#include "models/Product.h"
#include "core/AppError.h"

namespace {

// Never returns, so the helpers can use their value right after the check. A bad price reads:
// Invalid product: "costPrice" is not a number.
[[noreturn]] void refuse(const char *key, const char *why)
{
    throw AppError(QStringLiteral("Invalid product: \"%1\" %2")
                       .arg(QLatin1String(key), QLatin1String(why)));
}

// A missing key arrives as null and so fails like any other non-text value; empty text passes.
QString requiredText(const Json &map, const char *key)
{
    const Json &v = json::at(map, key);
    if (!v.is_string())
        refuse(key, "is not text");
    return json::qstr(v.get<std::string>());
}

// Missing and null both give nullopt, while "" stays a present, empty text, so toMap can write the
// two differently.
std::optional<QString> optionalText(const Json &map, const char *key)
{
    const Json &v = json::at(map, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        refuse(key, "is not text");
    return json::qstr(v.get<std::string>());
}

Money price(const Json &map, const char *key)
{
    const std::optional<Money> v = Money::read(json::at(map, key));
    if (!v)
        refuse(key, "is not a number");
    return *v;
}

} // namespace

Product Product::fromMap(const Json &map)
{
    Product p;
    // Takes the text form instead of requiring text, so a numeric id 7 is accepted and kept as
    // "7".
    p.id = json::text(json::at(map, "id"));
    p.productname = requiredText(map, "productname");
    p.imageUrl = optionalText(map, "imageUrl");
    // A decimal quantity (12.5, or 12.0 written as a real) is not a whole number: 0.
    const Json &stock = json::at(map, "stockQuantity");
    // Unlike a price, an unreadable quantity does not fail the record: it becomes 0, as null does.
    p.stockQuantity = stock.is_null() ? 0 : json::parseWholeNumber(json::text(stock)).value_or(0);
    p.costPrice = price(map, "costPrice");
    p.sellingPrice = price(map, "sellingPrice");
    p.description = optionalText(map, "description");
    p.sku = optionalText(map, "sku");
    p.barcode = optionalText(map, "barcode");
    p.defaultSalesTaxId = optionalText(map, "defaultSalesTaxId");
    p.defaultPurchaseTaxId = optionalText(map, "defaultPurchaseTaxId");
    p.defaultIncomeAccount = optionalText(map, "defaultIncomeAccount");
    p.defaultExpenseAccount = optionalText(map, "defaultExpenseAccount");
    const Json &variants = json::at(map, "hasVariants");
    if (!variants.is_null() && !variants.is_boolean())
        refuse("hasVariants", "is not a boolean");
    // Missing or null means false. The type is tested first because get<bool> throws the JSON
    // library's own error on null.
    p.hasVariants = variants.is_boolean() && variants.get<bool>();
    p.category = json::text(json::at(map, "category"));
    p.producttype = optionalText(map, "producttype");
    p.uom = optionalText(map, "uom");
    return p;
}

// id and category go out as text even when they were read as numbers: 7 comes back as "7".
Json Product::toMap() const
{
    Json m = Json::object();
    m["id"] = id.toStdString();
    m["productname"] = productname.toStdString();
    m["imageUrl"] = json::from(imageUrl);
    m["stockQuantity"] = stockQuantity;
    m["costPrice"] = costPrice.toJson();
    m["sellingPrice"] = sellingPrice.toJson();
    m["description"] = json::from(description);
    m["sku"] = json::from(sku);
    m["barcode"] = json::from(barcode);
    m["defaultSalesTaxId"] = json::from(defaultSalesTaxId);
    m["defaultPurchaseTaxId"] = json::from(defaultPurchaseTaxId);
    m["defaultIncomeAccount"] = json::from(defaultIncomeAccount);
    m["defaultExpenseAccount"] = json::from(defaultExpenseAccount);
    m["hasVariants"] = hasVariants;
    m["category"] = category.toStdString();
    m["producttype"] = json::from(producttype);
    m["uom"] = json::from(uom);
    return m;
}
