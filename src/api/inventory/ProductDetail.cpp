/*
 * Turns product replies into typed records. ProductDetail::fromReply takes the first product and
 * hands its parts on: productFromServer reads the product and its variants, StockSummary::fromJson
 * the stock by location and bin, and StockMove::fromJson the moves. List entries that should be
 * objects and are not get skipped, and missing values fall back to a default or to nothing, so one
 * odd entry does not cost the whole product. Bin figures stay text as sent and become numbers only
 * when the BinStock methods are asked.
 */
#include "api/inventory/ProductDetail.h"

#include <array>
#include <string_view>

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
    // The pointers refer into the list passed in, so they are good only while that list lives
    // unchanged. The callers here use them up while the reply is still held.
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
    // Unlike objects, this drops no entry: each gives one text whatever its type, so the result is
    // as long as the list.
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
    // The whole-number parse goes first because a detour through double would round large
    // integers.
    if (const std::optional<qint64> whole = json::parseWholeNumber(json::text(value)))
        return *whole;
    const std::optional<double> number = json::parseNumber(json::text(value));
    // Below 9e15 a double holds whole numbers exactly (that ends at 2^53, about 9.007e15) and the
    // cast to qint64 cannot overflow; a value such as 1e20 gives 0 instead. fabs applies the same
    // limit to negative stock.
    if (number && std::isfinite(*number) && std::trunc(*number) == *number && std::fabs(*number) < 9e15)
        return qint64(*number);
    return 0;
}

// Text that is no number counts as 0, so callers can calculate without testing first.
double lenientNumber(const QString &text) { return json::parseNumber(text).value_or(0.0); }

} // namespace

const GlobalAttribute *parentOf(const QList<GlobalAttribute> &globals, const ProductAttribute &attribute)
{
    if (attribute.parentAttr.isEmpty())
        return nullptr;
    // The first global attribute with the id wins. The pointer returned refers into the caller's
    // list and must not be used after that list is changed or destroyed.
    for (const GlobalAttribute &g : globals)
        if (g.id == attribute.parentAttr)
            return &g;
    return nullptr;
}

double BinStock::onHandNumber() const { return lenientNumber(onHand); }
double BinStock::stockValueNumber() const { return lenientNumber(stockValue); }

double BinStock::unitValue() const
{
    // A quantity of 10 with a stock value of 25 gives 2.5 a unit. With nothing on hand there is no
    // unit value, and 0 is returned before the division; a quotient too large for a double becomes
    // 0 as well.
    const double quantity = onHandNumber();
    if (quantity == 0.0)
        return 0.0;
    const double value = stockValueNumber() / quantity;
    return std::isfinite(value) ? value : 0.0;
}

StockSummary StockSummary::fromJson(const Json &stocks)
{
    StockSummary s;
    // The fallback is the field's own initial value, so a missing or null member leaves the
    // default of a new StockSummary in place. The bins below follow the same rule.
    s.onHand = textOr(stocks, "on_hand", s.onHand);
    s.forecasted = textOr(stocks, "forecasted", s.forecasted);
    s.stockValue = textOr(stocks, "stock_value", s.stockValue);
    // Bins are gathered inside their location, and a location without bins is still added, with an
    // empty list.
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
    // These three stay unset when the member is missing or null, so a place that was not given can
    // be told from an empty text.
    m.locationOrigin = optionalText(move, "location_origin");
    m.locationDestination = optionalText(move, "location_destination");
    m.binDestination = optionalText(move, "bin_destination");
    m.createdAt = json::str(move, "created_at");
    return m;
}

Product productFromServer(const Json &map)
{
    // One pass over the members: a list reads thousands of products, and looking each field up
    // by name searches the object's members once per field. The first member of a name counts.
    enum Field { Id, Name, Image, Stock, Cost, Selling, Description, Sku, Barcode, SalesTax, PurchaseTax, Income,
                 Expense, Variants, Category, Type, Uom, FieldCount };
    // A name's position is the index of its slot in f, so this list must keep the order of Field.
    // A new field goes into both at the same place, before FieldCount.
    static const std::array<std::string_view, FieldCount> names{
        "id", "productname", "imageUrl", "stockQuantity", "costPrice", "sellingPrice", "description", "sku", "barcode",
        "defaultSalesTaxId", "defaultPurchaseTaxId", "defaultIncomeAccount", "defaultExpenseAccount", "hasVariants",
        "category", "producttype", "uom"};
    // Slots start out pointing at this shared null, so an absent member reads like a null one and
    // no slot needs a pointer test below.
    static const Json none;
    std::array<const Json *, FieldCount> f;
    f.fill(&none);
    if (map.is_object()) {
        std::array<bool, FieldCount> seen{};
        for (auto it = map.begin(); it != map.end(); ++it) {
            const std::string &key = it.key();
            // A slot already filled is passed over before its name is compared, which keeps the
            // first value and saves comparisons as the pass goes on.
            for (int i = 0; i < FieldCount; ++i)
                if (!seen[size_t(i)] && key == names[size_t(i)]) {
                    seen[size_t(i)] = true;
                    f[size_t(i)] = &it.value();
                    break;
                }
        }
    }
    // Tax ids and accounts go through this, so that "not set" stays distinct from an empty text;
    // the plain text fields do not keep that difference.
    auto optional = [](const Json &v) { return v.is_null() ? std::nullopt : std::optional<QString>(json::text(v)); };
    auto textOrDefault = [](const Json &v, const QString &fallback) { return v.is_null() ? fallback : json::text(v); };
    Product p;
    p.id = json::textOrEmpty(*f[Id]);
    p.productname = json::textOrEmpty(*f[Name]);
    p.imageUrl = json::textOrEmpty(*f[Image]);
    p.stockQuantity = wholeNumber(*f[Stock]);
    p.costPrice = Money::fromJson(*f[Cost]);
    p.sellingPrice = Money::fromJson(*f[Selling]);
    p.description = json::textOrEmpty(*f[Description]);
    p.sku = json::textOrEmpty(*f[Sku]);
    p.barcode = json::textOrEmpty(*f[Barcode]);
    p.defaultSalesTaxId = optional(*f[SalesTax]);
    p.defaultPurchaseTaxId = optional(*f[PurchaseTax]);
    p.defaultIncomeAccount = optional(*f[Income]);
    p.defaultExpenseAccount = optional(*f[Expense]);
    p.hasVariants = json::isTrue(*f[Variants]);
    p.category = json::textOrEmpty(*f[Category]);
    // The defaults replace only a missing or null member; an empty text from the server is kept as
    // sent.
    p.producttype = textOrDefault(*f[Type], QStringLiteral("Stockable"));
    p.uom = textOrDefault(*f[Uom], QStringLiteral("unit"));
    return p;
}

std::optional<ProductDetail> ProductDetail::fromReply(const Json &reply)
{
    const Json &products = json::at(reply, "products");
    // Later products are not looked at: when the first entry is not an object there is no result,
    // even if the second one is.
    if (!products.is_array() || products.empty() || !products.front().is_object())
        return std::nullopt;
    const Json &first = products.front();
    ProductDetail d;
    // The whole record is kept beside the typed product, including members for which Product has
    // no field.
    d.productMap = first;
    d.product = productFromServer(first);
    d.isVariant = json::isTrue(json::at(first, "is_variant"));
    // Variants take the same path as the product and inherit nothing from it: one without a
    // "producttype" becomes "Stockable" whatever the type of its parent.
    for (const Json *variant : objects(json::at(first, "variants")))
        d.variants << productFromServer(*variant);
    for (const Json *a : objects(json::at(first, "product_attributes")))
        d.productAttributes << ProductAttribute{json::str(*a, "id"), json::str(*a, "attribute_name"),
                                                texts(json::at(*a, "attribute_values")), json::str(*a, "parent_attr")};
    // This list stands beside "products" in the reply, not inside the product. parentOf later
    // matches its ids with the "parent_attr" of the product's own attributes.
    for (const Json *g : objects(json::at(reply, "global_attributes")))
        d.globalAttributes << GlobalAttribute{json::str(*g, "id"), json::str(*g, "attribute_name"),
                                              texts(json::at(*g, "attribute_values"))};
    d.stocks = StockSummary::fromJson(json::at(first, "stocks"));
    for (const Json *m : objects(json::at(first, "moves")))
        d.moves << StockMove::fromJson(*m);
    return d;
}

} // namespace inventory
