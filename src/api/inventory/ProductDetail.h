#pragma once
// What the inventory endpoints answer about one product and about the organisation's stock
// locations, read once into plain records. Server values arrive loosely typed (ids as numbers or
// text, quantities as numbers or numeric text): the readers here are lenient and never throw, so
// a page only ever sees texts and numbers it can show.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include "core/Json.h"
#include "core/inventory/StockLocations.h"
#include "models/Product.h"

namespace inventory {

// The locations reply: "locations" and the organisation's "warehouse".
struct LocationsReply {
    QList<StockLocation> locations;
    Json warehouse;
};

// An attribute the organisation knows, with the values used so far (shown by their text form).
struct GlobalAttribute {
    QString id;
    QString attributeName;
    QStringList values;
};

// An attribute of one product: which global attribute it takes (parentAttr) and the values used.
struct ProductAttribute {
    QString id;
    QString attributeName;
    QStringList values;
    QString parentAttr;
};

// The global attribute a product attribute belongs to; nothing when none has its id.
const GlobalAttribute *parentOf(const QList<GlobalAttribute> &globals, const ProductAttribute &attribute);

// Stock of one bin. Quantities and values keep the server's text form for showing; the number
// readers are for arithmetic and sorting.
struct BinStock {
    QString binCode;
    QString onHand = QStringLiteral("0");
    QString forecasted = QStringLiteral("0");
    QString stockValue = QStringLiteral("0");

    double onHandNumber() const;
    double stockValueNumber() const;
    // Value per unit on hand; 0 when nothing is on hand, so sorting by it stays well defined.
    double unitValue() const;
};

struct LocationStock {
    QString name;
    QList<BinStock> bins;
};

// The "stocks" of a product: totals and the quantities per location and bin.
struct StockSummary {
    QString onHand = QStringLiteral("0");
    QString forecasted = QStringLiteral("0");
    QString stockValue = QStringLiteral("0");
    QList<LocationStock> locations;

    static StockSummary fromJson(const Json &stocks);
};

// One stock move of a product. Texts are "" when the server leaves them out; the location and
// bin ends are nothing then, so an absent end never matches a location.
struct StockMove {
    QString moveId;
    QString datetime;
    QString movedQty;
    QString initialQty;
    QString status;
    std::optional<QString> locationOrigin;
    std::optional<QString> locationDestination;
    std::optional<QString> binDestination;
    QString createdAt;

    static StockMove fromJson(const Json &move);
    bool isCompleted() const { return status == QLatin1String("completed"); }
};

// The reply of "/inventory/getproducts" with "get_more": the first product with its variants,
// stock, moves and attributes, and the organisation's attributes.
struct ProductDetail {
    Product product;
    Json productMap;  // the first product as sent
    bool isVariant = false;
    QList<Product> variants;
    QList<ProductAttribute> productAttributes;
    QList<GlobalAttribute> globalAttributes;
    StockSummary stocks;
    QList<StockMove> moves;

    // Nothing when the reply holds no product.
    static std::optional<ProductDetail> fromReply(const Json &reply);
};

// A product from a server product object, leniently: texts by their text form, a quantity that
// is not a whole number gives 0, prices that are not numbers give 0, "producttype" defaults to
// "Stockable" and "uom" to "unit"; an absent "category" is empty. Never throws.
Product productFromServer(const Json &map);

} // namespace inventory
