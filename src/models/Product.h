#pragma once
// A product as the product list, the editor and the pickers hand it to each other.
#include <QMetaType>
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"

struct Product {
    QString id;
    QString productname;
    std::optional<QString> imageUrl;  // an address or image data, as the server sends it
    qint64 stockQuantity = 0;
    Money costPrice;
    Money sellingPrice;
    std::optional<QString> description;
    std::optional<QString> sku;
    std::optional<QString> barcode;
    std::optional<QString> defaultSalesTaxId;
    std::optional<QString> defaultPurchaseTaxId;
    std::optional<QString> defaultIncomeAccount;
    std::optional<QString> defaultExpenseAccount;
    bool hasVariants = false;
    QString category;
    std::optional<QString> producttype;
    std::optional<QString> uom;

    // Builds a product from a server or route map. "id" and "category" take the value's
    // text form ("null" when absent); "stockQuantity" is a whole number or 0; the prices
    // must be numbers or numeric text. Throws AppError when "productname" is not text, a
    // price is missing or not a number, an optional text key holds another type, or
    // "hasVariants" is present and not a boolean.
    static Product fromMap(const Json &map);
    // The 17 keys in their fixed order; absent optional texts are null, the prices are
    // reals (3 → 3.0) and the quantity a whole number.
    Json toMap() const;

    bool operator==(const Product &) const = default;
};
Q_DECLARE_METATYPE(Product)
