#include "api/inventory/ProductDetail.h"

#include <cmath>

namespace inventory {

namespace {

// The text form of a member, or the fallback when it is missing or null.
QString textOr(const Json &object, const char *key, const QString &fallback)
{
    const Json &v = json::at(object, key);
    return v.is_null() ? fallback : json::text(v);
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json &v = json::at(object, key);
    if (v.is_null())
        return std::nullopt;
    return json::text(v);
}

// The members of a list that are objects; anything else gives none.
QList<const Json *> objects(const Json &list)
{
    QList<const Json *> result;
    if (!list.is_array())
        return result;
    for (const Json &item : list)
        if (item.is_object())
            result << &item;
    return result;
}

QStringList texts(const Json &list)
{
    QStringList result;
    if (!list.is_array())
        return result;
    for (const Json &item : list)
        result << json::text(item);
    return result;
}

// A whole number from a number or numeric text: 17, 17.0 and "17" give 17; 12.5, letters and
// nothing give 0. A server that writes its quantities as reals still shows the right stock.
qint64 wholeNumber(const Json &value)
{
    if (value.is_null())
        return 0;
    if (const std::optional<qint64> whole = json::parseWholeNumber(json::text(value)))
        return *whole;
    const std::optional<double> number = json::parseNumber(json::text(value));
    if (number && std::isfinite(*number) && std::trunc(*number) == *number && std::fabs(*number) < 9e15)
        return qint64(*number);
    return 0;
}

double lenientNumber(const QString &text) { return json::parseNumber(text).value_or(0.0); }

} // namespace

const GlobalAttribute *parentOf(const QList<GlobalAttribute> &globals, const ProductAttribute &attribute)
{
    if (attribute.parentAttr.isEmpty())
        return nullptr;
    for (const GlobalAttribute &g : globals)
        if (g.id == attribute.parentAttr)
            return &g;
    return nullptr;
}

double BinStock::onHandNumber() const { return lenientNumber(onHand); }
double BinStock::stockValueNumber() const { return lenientNumber(stockValue); }

double BinStock::unitValue() const
{
    const double quantity = onHandNumber();
    if (quantity == 0.0)
        return 0.0;
    const double value = stockValueNumber() / quantity;
    return std::isfinite(value) ? value : 0.0;
}

StockSummary StockSummary::fromJson(const Json &stocks)
{
    StockSummary s;
    s.onHand = textOr(stocks, "on_hand", s.onHand);
    s.forecasted = textOr(stocks, "forecasted", s.forecasted);
    s.stockValue = textOr(stocks, "stock_value", s.stockValue);
    for (const Json *location : objects(json::at(stocks, "stockloc"))) {
        LocationStock l;
        l.name = json::str(*location, "loc_name");
        for (const Json *bin : objects(json::at(*location, "bins"))) {
            BinStock b;
            b.binCode = json::str(*bin, "bin_code");
            b.onHand = textOr(*bin, "on_hand", b.onHand);
            b.forecasted = textOr(*bin, "forecasted", b.forecasted);
            b.stockValue = textOr(*bin, "stock_value", b.stockValue);
            l.bins << b;
        }
        s.locations << l;
    }
    return s;
}

StockMove StockMove::fromJson(const Json &move)
{
    StockMove m;
    m.moveId = json::str(move, "move_id");
    m.datetime = json::str(move, "datetime");
    m.movedQty = json::str(move, "moved_qty");
    m.initialQty = json::str(move, "initial_qty");
    m.status = json::str(move, "status");
    m.locationOrigin = optionalText(move, "location_origin");
    m.locationDestination = optionalText(move, "location_destination");
    m.binDestination = optionalText(move, "bin_destination");
    m.createdAt = json::str(move, "created_at");
    return m;
}

Product productFromServer(const Json &map)
{
    Product p;
    p.id = json::str(map, "id");
    p.productname = json::str(map, "productname");
    p.imageUrl = json::str(map, "imageUrl");
    p.stockQuantity = wholeNumber(json::at(map, "stockQuantity"));
    p.costPrice = Money::fromJson(json::at(map, "costPrice"));
    p.sellingPrice = Money::fromJson(json::at(map, "sellingPrice"));
    p.description = json::str(map, "description");
    p.sku = json::str(map, "sku");
    p.barcode = json::str(map, "barcode");
    p.defaultSalesTaxId = optionalText(map, "defaultSalesTaxId");
    p.defaultPurchaseTaxId = optionalText(map, "defaultPurchaseTaxId");
    p.defaultIncomeAccount = optionalText(map, "defaultIncomeAccount");
    p.defaultExpenseAccount = optionalText(map, "defaultExpenseAccount");
    p.hasVariants = json::isTrue(json::at(map, "hasVariants"));
    p.category = json::str(map, "category");
    p.producttype = textOr(map, "producttype", QStringLiteral("Stockable"));
    p.uom = textOr(map, "uom", QStringLiteral("unit"));
    return p;
}

std::optional<ProductDetail> ProductDetail::fromReply(const Json &reply)
{
    const Json &products = json::at(reply, "products");
    if (!products.is_array() || products.empty() || !products.front().is_object())
        return std::nullopt;
    const Json &first = products.front();
    ProductDetail d;
    d.productMap = first;
    d.product = productFromServer(first);
    d.isVariant = json::isTrue(json::at(first, "is_variant"));
    for (const Json *variant : objects(json::at(first, "variants")))
        d.variants << productFromServer(*variant);
    for (const Json *a : objects(json::at(first, "product_attributes")))
        d.productAttributes << ProductAttribute{json::str(*a, "id"), json::str(*a, "attribute_name"),
                                                texts(json::at(*a, "attribute_values")), json::str(*a, "parent_attr")};
    for (const Json *g : objects(json::at(reply, "global_attributes")))
        d.globalAttributes << GlobalAttribute{json::str(*g, "id"), json::str(*g, "attribute_name"),
                                              texts(json::at(*g, "attribute_values"))};
    d.stocks = StockSummary::fromJson(json::at(first, "stocks"));
    for (const Json *m : objects(json::at(first, "moves")))
        d.moves << StockMove::fromJson(*m);
    return d;
}

} // namespace inventory
