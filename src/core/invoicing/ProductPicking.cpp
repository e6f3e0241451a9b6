/*
 * Supports the dialog that picks a product for an invoice line: which products can be chosen, at
 * what price, tax and unit, and which figures follow from the typed texts. The side, buying or
 * selling, comes from pickerBuys and is passed as `buys` to the price and tax functions.
 * dialogFigures computes the amounts through splitTax, and dialogLine turns them into a line map
 * or refuses the input. ProductCache keeps product lists per search text in Preferences, with a
 * shared list of keys that limits how many are held.
 */
#include "core/invoicing/ProductPicking.h"

#include <QDateTime>
#include <QRegularExpression>
#include "core/AppError.h"
#include "core/Id.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/Preferences.h"

namespace invoicing {

namespace {
const QString kCacheTimeKey = QStringLiteral("products_cache_time");
// The search texts cached, oldest first; lets the cache forget the oldest.
const QString kCacheOrderKey = QStringLiteral("cached_products_order");

bool exactlyTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }
bool falseOrAbsent(const Json &value) { return value.is_null() || (value.is_boolean() && !value.get<bool>()); }

QString sideUse(bool buys) { return buys ? QStringLiteral("Purchases") : QStringLiteral("Sales"); }
} // namespace

bool pickerBuys(const std::optional<QString> &invoiceType)
{
    // Without an invoice type the picker sells. The comparison is case-sensitive, so the type must
    // come in lower case.
    return invoiceType && (*invoiceType == QLatin1String("invoicein") || *invoiceType == QLatin1String("creditin"));
}

// "itemactive" must be present and a boolean true; the text "true" or the number 1 does not pass.
// "lockitem" and "archived" may be missing, but anything in them other than null or false shuts
// the product out.
bool isAvailable(const Json &product)
{
    return exactlyTrue(json::at(product, "itemactive")) && falseOrAbsent(json::at(product, "lockitem"))
        && falseOrAbsent(json::at(product, "archived"));
}

QList<int> matchingProducts(const QList<Product> &products, const QString &query)
{
    // The result holds positions in `products`, in list order, so it is valid only as long as that
    // list is unchanged. An empty query gives every position.
    QList<int> rows;
    for (int i = 0; i < products.size(); ++i) {
        const Product &p = products[i];
        if (query.isEmpty() || p.productname.contains(query, Qt::CaseInsensitive)
            || (p.sku && p.sku->contains(query, Qt::CaseInsensitive)))
            rows << i;
    }
    return rows;
}

Money sidePrice(const Json &productMap, bool buys)
{
    return Money::fromJson(json::at(productMap, buys ? "costPrice" : "sellingPrice"));
}

Json taxTree(const Json &taxes)
{
    if (!taxes.is_array() || taxes.empty())
        return Json::array();
    // Only the first entry's tree is read; later entries are ignored. The check above also keeps
    // front() away from an empty list.
    const Json &tree = json::at(taxes.front(), "tree");
    return tree.is_array() ? tree : Json::array();
}

QList<Json> sideTaxes(const Json &taxes, bool buys)
{
    QList<Json> records;
    for (const Json &tax : taxTree(taxes))
        if (tax.is_object() && ::inventory::sameTaxUse(json::str(tax, "type_tax_use"), sideUse(buys)))
            records << tax;
    return records;
}

// Tries three sources in turn: the product's own default tax for the side, the first record meant
// for that side, then the first map in the tree. The product's default is looked up by id in the
// whole tree, whatever use the record names. An id that is not found falls through to the next
// source.
std::optional<Json> defaultTax(const Json &taxes, const Json &productMap, bool buys)
{
    const Json tree = taxTree(taxes);
    const Json &productTax = json::at(productMap, buys ? "defaultPurchaseTaxId" : "defaultSalesTaxId");
    if (!productTax.is_null())
        for (const Json &tax : tree)
            if (tax.is_object() && Id::fromJson(json::at(tax, "id")) == Id::fromJson(productTax))
                return tax;
    if (const QList<Json> side = sideTaxes(taxes, buys); !side.isEmpty())
        return side.first();
    for (const Json &tax : tree)
        if (tax.is_object())
            return tax;
    return std::nullopt;
}

// A record named "VAT" with amount 19 reads "VAT (19%)", or "VAT (19% - Inclusive)" when the price
// includes it.
QString taxEntryText(const Json &tax)
{
    QString text = json::str(tax, "name") + QStringLiteral(" (") + json::str(tax, "amount") + u'%';
    if (json::isTrue(json::at(tax, "included_in_price")))
        text += QStringLiteral(" - Inclusive");
    return text + u')';
}

QString taxRateText(const std::optional<Json> &tax)
{
    return tax ? json::text(json::at(*tax, "amount")) : QStringLiteral("0");
}

QString cutToPricePattern(const QString &typed)
{
    // Either mark may stand for the decimal point, as the amount is read (parseUserAmount).
    static const QRegularExpression pattern(QStringLiteral("^\\d*[.,]?\\d{0,2}"));
    // Every part of the pattern may be empty, so it matches any text: "12.345" is cut to "12.34",
    // "12a" to "12" and "abc" to nothing.
    return pattern.match(typed).captured(0);
}

DialogFigures dialogFigures(const QString &quantityText, const QString &priceText, const std::optional<Json> &tax)
{
    DialogFigures f;
    // Text that does not parse as a whole number counts as 0, which dialogLine then refuses.
    f.quantity = json::parseWholeNumber(quantityText).value_or(0);
    f.price = parseUserAmount(priceText);
    f.subtotal = f.price * f.quantity;
    // The record's amount is a percentage but splitTax takes a fraction, so 19 becomes 0.19.
    // Without a tax the rate is 0.
    const Decimal rate = tax ? Decimal::fromJson(json::at(*tax, "amount")).percent() : Decimal();
    const bool inclusive = tax && json::isTrue(json::at(*tax, "included_in_price"));
    if (const std::optional<TaxSplit> split = splitTax(f.subtotal, rate, inclusive)) {
        f.taxAmount = split->tax;
        // For 2 × 50.00 at 19 %, a tax on top gives 100.00 + 19.00 = 119.00, while an included one
        // gives 84.03 + 15.97 = 100.00.
        f.total = split->subtotal + split->tax;
    } else {
        f.total = f.subtotal;
    }
    return f;
}

std::optional<Json> dialogLine(const QString &quantityText, const QString &priceText, const std::optional<Json> &tax,
                               const QString &uom, const QString &description)
{
    const DialogFigures f = dialogFigures(quantityText, priceText, tax);
    // Both must be above zero, so a line that costs nothing cannot be made here.
    if (f.quantity <= 0 || !f.price.isPositive())
        return std::nullopt;
    Json line = Json::object();
    line["quantity"] = f.quantity;
    line["price"] = f.price.toJson();
    // Without any tax configured the line carries an empty record: no tax, nothing to look up.
    line["tax"] = tax.value_or(Json::object());
    line["subtotal"] = f.subtotal.toJson();
    line["tax_amount"] = f.taxAmount.toJson();
    line["quotetotal"] = f.total.toJson();
    line["uom"] = uom.toStdString();
    line["description"] = description.toStdString();
    return line;
}

// The unit list comes from the group that holds `code`; the first such group wins. An unknown code
// gets the first group in the file. The flag is true only when the file gave no groups, because it
// did not parse or its "uom" is not a filled list, and the built-in units stand in.
UnitChoice unitGroupFor(const QByteArray &fileText, const QString &code)
{
    const std::optional<Json> file = json::parse(fileText);
    const Json &groups = file ? json::at(*file, "uom") : Json();
    if (!groups.is_array() || groups.empty())
        return {::inventory::fallbackUnits(), true};
    auto unitsOf = [](const Json &group) {
        QList<::inventory::Unit> units;
        if (const Json &list = json::at(group, "units"); list.is_array())
            for (const Json &u : list)
                if (u.is_object())
                    units << ::inventory::Unit{json::str(u, "code"), json::str(u, "name"), json::str(u, "symbol"),
                                               json::toNumber(json::at(u, "conversion_factor")), json::str(u, "type")};
        return units;
    };
    for (const Json &group : groups)
        for (const ::inventory::Unit &unit : unitsOf(group))
            if (unit.code == code)
                return {unitsOf(group), false};
    return {unitsOf(groups.front()), false};
}

QString ProductCache::keyFor(const QString &searchText)
{
    return QStringLiteral("cached_products_") + (searchText.isEmpty() ? QStringLiteral("all") : searchText);
}

void ProductCache::store(const QString &searchText, const Json &products)
{
    Preferences &store = Preferences::instance();
    const QString key = keyFor(searchText);
    QStringList order = store.getStringList(kCacheOrderKey).value_or(QStringList());
    // Taking the key out before appending it moves a repeated search to the newest end and keeps
    // it from being listed twice. load does not touch this order, so age counts from the last
    // store.
    order.removeAll(key);
    order << key;
    // Forgetting a search removes its product list as well as its place in the order; a key
    // dropped from the order alone would leave its list in Preferences.
    while (order.size() > maxSearches)
        store.remove(order.takeFirst());
    store.setString(key, QString::fromUtf8(json::dump(products)));
    store.setStringList(kCacheOrderKey, order);
    // One time serves the whole cache: storing any search renews it for all of them.
    store.setInt(kCacheTimeKey, QDateTime::currentMSecsSinceEpoch());
}

// Nothing means the search was never stored or has been forgotten; stored text that is not a JSON
// list throws instead, so callers must expect both. The age of the entry is not checked here.
std::optional<Json> ProductCache::load(const QString &searchText)
{
    const std::optional<QString> stored = Preferences::instance().getString(keyFor(searchText));
    if (!stored)
        return std::nullopt;
    const std::optional<Json> list = json::parse(stored->toUtf8());
    if (!list || !list->is_array())
        throw AppError(QStringLiteral("The cached product list is not a list"));
    return *list;
}

} // namespace invoicing
