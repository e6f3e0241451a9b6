/*
 * Stands between the server's loosely typed JSON and the product form's text, in both directions.
 * Tax, account, category and unit lists become drop-down entries. A product is filled into
 * ProductForm with its gaps taken from OrgDefaults, and productMap turns that text back into the
 * JSON of a save; prices pass through decimalText on the way in and parseDecimalInput on the way
 * out. For stock adjustments, adjustmentQuantities and stockAsAdjusted key their quantities alike,
 * by bin id, or by location id when there are no bins, so the two can be compared.
 */
#include "api/inventory/ProductEditing.h"
#include "core/Id.h"
#include "core/AppError.h"

#include <QDebug>
#include <QFile>
#include <cmath>
#include <functional>

namespace inventory {

namespace {

bool isBlankId(const QString &id) { return id.isEmpty() || id == QLatin1String("null"); }

// Unlike in isBlankId, an empty id passes through as a value. In fill this keeps a product's "" as
// it is, while an absent id or the text "null" gives way to the organisation's default.
std::optional<QString> idOrNone(const std::optional<QString> &id)
{
    if (!id || *id == QLatin1String("null"))
        return std::nullopt;
    return id;
}

// The entries of a chart-of-accounts or taxes list whose own type passes `keep`. The reply holds
// one element whose "tree" lists every entry, each with its own type under `typeKey`; replies that
// group the entries per type instead (one element per type, the type on the element) are read by
// the group's type.
std::vector<const Json *> entriesOfType(const Json &list, const char *typeKey, const std::function<bool(const QString &)> &keep)
{
    // The pointers lead into `list`, so it must outlive the result; the callers here use them up
    // within one loop.
    std::vector<const Json *> entries;
    if (!list.is_array() || list.empty())
        return entries;
    const Json &tree = json::at(list.front(), "tree");
    bool typedEntries = false;
    if (tree.is_array())
        for (const Json &entry : tree)
            if (entry.is_object() && json::at(entry, typeKey).is_string()) {
                // Set before `keep` is asked: a typed tree without a match must end in an empty
                // result, not fall through to the reading by groups.
                typedEntries = true;
                if (keep(json::str(entry, typeKey)))
                    entries.push_back(&entry);
            }
    if (typedEntries)
        return entries;
    for (const Json &group : list)
        if (group.is_object() && json::at(group, "tree").is_array() && keep(json::str(group, typeKey))) {
            for (const Json &entry : json::at(group, "tree"))
                entries.push_back(&entry);
            // The first matching group that has a tree settles it; later groups of the same type
            // add nothing.
            break;
        }
    return entries;
}

} // namespace


QString normalizeDecimalInput(const QString &text)
{
    QString normalized = text;
    normalized.replace(u',', u'.');
    normalized = normalized.trimmed();
    if (normalized.isEmpty())
        return normalized;
    // "12,50" arrives here as "12.50", splits into "12" and "50" and is joined again unchanged. A
    // point at either end survives, so ".5" and "5." stay as typed. Blanks inside the text stay
    // too, and parseDecimalInput then reads "1 234" as 0.
    const QStringList parts = normalized.split(u'.');
    if (parts.size() == 1)
        return parts.first();
    return parts.first() + u'.' + parts.mid(1).join(QString());
}

double parseDecimalInput(const QString &text)
{
    const QString normalized = normalizeDecimalInput(text);
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString decimalText(double value) { return json::text(Json(value)); }

QString decimalText(Money value) { return decimalText(value.toDouble()); }

OrgDefaults OrgDefaults::fromOrganisation(const Json &organisation)
{
    OrgDefaults d;
    d.currency = json::str(organisation, "currency");
    d.salesTax = json::str(organisation, "sales_tax");
    d.purchasesTax = json::str(organisation, "purchases_tax");
    d.productCostOfGoods = json::str(organisation, "product_cost_of_goods");
    d.productSales = json::str(organisation, "product_sales");
    d.financialYearEnd = json::str(organisation, "financial_year_end");
    return d;
}




QList<DropdownEntry> taxEntries(const Json &taxes, const QString &use)
{
    // The empty value stands for no choice; applyDefaults puts the same empty text into a
    // selection when the organisation has no default.
    QList<DropdownEntry> entries{{QString(), SelectAnOption}};
    for (const Json *entry : entriesOfType(taxes, "type_tax_use", [&use](const QString &t) { return sameTaxUse(t, use); })) {
        const Json &tax = *entry;
        // A tax named "VAT" with the amount "15" reads "VAT at 15%", and "VAT at 15% - Inclusive"
        // when the price already includes it.
        QString text = json::str(tax, "name") + QStringLiteral(" at ") + json::str(tax, "amount") + u'%';
        if (json::isTrue(json::at(tax, "included_in_price")))
            text += QStringLiteral(" - Inclusive");
        entries << DropdownEntry{json::str(tax, "id"), text};
    }
    return entries;
}

QList<DropdownEntry> accountEntries(const Json &coa, const QString &userType)
{
    QList<DropdownEntry> entries{{QString(), SelectAnOption}};
    // The type must match exactly, case included, unlike the use of a tax. Code "4000" with the
    // name "Sales" reads "4000 - Sales".
    for (const Json *account : entriesOfType(coa, "user_type_id", [&userType](const QString &t) { return t == userType; }))
        entries << DropdownEntry{json::str(*account, "id"), json::str(*account, "code") + QStringLiteral(" - ") + json::str(*account, "name")};
    return entries;
}

QList<DropdownEntry> categoryEntries(const QList<Json> &categories)
{
    QList<DropdownEntry> entries{{QString(), QStringLiteral("Type to select or create a category")}};
    for (const Json &category : categories) {
        QString text = json::str(category, "categoryname");
        const Json &parentId = json::at(category, "parent_id");
        // Only one level is shown: Tools under Hardware reads "Hardware > Tools", and a parent of
        // Hardware is not looked up. Both ids go through Id::fromJson because, as raw JSON, the
        // number 7 and the text "7" would differ.
        if (!parentId.is_null()) {
            // A parent that is not loaded leaves the category under its own name.
            for (const Json &parent : categories)
                if (Id::fromJson(json::at(parent, "id")) == Id::fromJson(parentId)) {
                    text = json::str(parent, "categoryname") + QStringLiteral(" > ") + text;
                    break;
                }
        }
        entries << DropdownEntry{json::str(category, "id"), text};
    }
    return entries;
}

QList<DropdownEntry> unitEntries(const QList<Unit> &units)
{
    // No prompt entry leads this list, so it is empty when no unit has the type "units".
    QList<DropdownEntry> entries;
    for (const Unit &u : units)
        if (u.type == QLatin1String("units"))
            entries << DropdownEntry{u.code, u.symbol};
    return entries;
}

QStringList productTypes()
{
    return {QStringLiteral("Stockable"), QStringLiteral("Consumable"), QStringLiteral("Service")};
}

void ProductForm::applyDefaults(const Json &organisation)
{
    if (!organisation.is_object() || organisation.empty())
        return;
    // The four selections below are overwritten whatever they held. A default the organisation
    // lacks arrives as "", so its selection then holds an empty text rather than nothing.
    const OrgDefaults d = OrgDefaults::fromOrganisation(organisation);
    salesTax = d.salesTax;
    purchaseTax = d.purchasesTax;
    incomeAccount = d.productSales;
    expenseAccount = d.productCostOfGoods;
}

void ProductForm::fill(const Product &p, const OrgDefaults &defaults)
{
    name = p.productname;
    sku = p.sku.value_or(QString());
    barcode = p.barcode.value_or(QString());
    description = p.description.value_or(QString());
    stockQuantity = QString::number(p.stockQuantity);
    sellingPrice = decimalText(p.sellingPrice);
    costPrice = decimalText(p.costPrice);
    imageUrl = p.imageUrl.value_or(QString());
    hasVariants = p.hasVariants;
    // Here an empty id does mean none, hence isBlankId and not idOrNone.
    category = isBlankId(p.category) ? std::nullopt : std::optional<QString>(p.category);
    productType = p.producttype.value_or(QStringLiteral("Stockable"));
    uom = p.uom.value_or(QStringLiteral("unit"));
    // An id of "null" becomes nothing in idOrNone and then the organisation's default, so after a
    // fill these four selections hold a text, if only an empty one.
    salesTax = idOrNone(p.defaultSalesTaxId).value_or(defaults.salesTax);
    purchaseTax = idOrNone(p.defaultPurchaseTaxId).value_or(defaults.purchasesTax);
    incomeAccount = idOrNone(p.defaultIncomeAccount).value_or(defaults.productSales);
    expenseAccount = idOrNone(p.defaultExpenseAccount).value_or(defaults.productCostOfGoods);
}

Json ProductForm::productMap(const QString &id, const QString &imageBase64) const
{
    Json m = Json::object();
    m["id"] = id.toStdString();
    m["productname"] = name.toStdString();
    m["sku"] = sku.toStdString();
    m["barcode"] = barcode.toStdString();
    // Text that is no whole number falls back to 0 here, whereas adjustmentQuantities throws on
    // it.
    m["stockQuantity"] = json::parseWholeNumber(stockQuantity).value_or(0);
    m["costPrice"] = parseDecimalInput(costPrice);
    m["sellingPrice"] = parseDecimalInput(sellingPrice);
    m["description"] = description.toStdString();
    // The form's own imageUrl is not sent; this key carries just the newly picked picture.
    m["imageUrl"] = imageBase64.toStdString();
    m["hasVariants"] = hasVariants;
    m["category"] = json::from(category);
    m["producttype"] = productType.toStdString();
    m["defaultSalesTaxId"] = json::from(salesTax);
    m["defaultPurchaseTaxId"] = json::from(purchaseTax);
    m["defaultIncomeAccount"] = json::from(incomeAccount);
    m["defaultExpenseAccount"] = json::from(expenseAccount);
    m["uom"] = uom.toStdString();
    return m;
}

QList<QPair<QString, qint64>> adjustmentQuantities(const StockLocation *location,
                                                   const QList<QPair<QString, QString>> &fields)
{
    if (!location)
        throw AppError(QStringLiteral("Please select a location"));
    auto textOf = [&fields](const QString &key) {
        for (const auto &[k, text] : fields)
            if (k == key)
                return text;
        // A key without a field reads like a field left empty.
        return QString();
    };
    // The exception leaves the whole function, so one bad field yields no quantities at all rather
    // than part of them.
    auto whole = [](const QString &text) {
        const std::optional<qint64> n = json::parseWholeNumber(text);
        if (!n)
            throw AppError(QStringLiteral("Invalid whole number: \"%1\"").arg(text));
        return *n;
    };
    QList<QPair<QString, qint64>> quantities;
    if (location->bins.isEmpty()) {
        // The main field is parsed even when it is empty; only bin fields may be skipped.
        quantities << qMakePair(location->id.text(), whole(textOf(MainQuantityKey)));
        return quantities;
    }
    for (const StockBin &bin : location->bins) {
        // Empty means the bin is left alone, while a typed "0" is a real quantity: fields "5", ""
        // and "0" for bins A, B and C give A 5 and C 0.
        const QString text = textOf(bin.id);
        if (!text.isEmpty())
            quantities << qMakePair(bin.id, whole(text));
    }
    return quantities;
}

std::optional<Json> stockAsAdjusted(const StockSummary &stock, const StockLocation &location)
{
    const LocationStock *held = nullptr;
    // Matched by name, since LocationStock carries no id.
    for (const LocationStock &l : stock.locations)
        if (l.name == location.name)
            held = &l;
    if (!held)
        return std::nullopt;
    // A whole quantity as a whole number, as the adjustment sends it; any other by its value.
    const auto quantity = [](double onHand) {
        // The cast drops the fraction: 5.0 equals 5 and goes out as 5, while 2.5 differs from 2
        // and stays 2.5.
        return onHand == double(qint64(onHand)) ? Json(qint64(onHand)) : Json(onHand);
    };
    Json quantities = Json::object();
    if (location.bins.isEmpty()) {
        // Without bins of its own the location takes the sum of what the stock lists: 3 and 4.5
        // give 7.5. The loop over location.bins below then has nothing to do.
        double onHand = 0;
        for (const BinStock &bin : held->bins)
            onHand += bin.onHandNumber();
        quantities[location.id.text().toStdString()] = quantity(onHand);
    }
    for (const StockBin &bin : location.bins) {
        // A bin without a code is never matched, or it would pair with any stock entry whose code
        // is empty too.
        const auto found = std::find_if(held->bins.begin(), held->bins.end(),
                                        [&bin](const BinStock &b) { return !bin.code.isEmpty() && b.binCode == bin.code; });
        if (found != held->bins.end())
            quantities[bin.id.toStdString()] = quantity(found->onHandNumber());
    }
    Json qty = Json::object();
    qty["locations"] = std::move(quantities);
    Json record = Json::object();
    record["qty"] = std::move(qty);
    return record;
}

} // namespace inventory
