/*
 * Turns the host's configuration record into typed settings and settles its four default
 * references against lists of records. PosConfig::fromJson starts from the struct's initial values
 * and keeps the configured defaults as plain JSON. resolveDefault later matches such a value
 * against a list, defaultId reduces the outcome to the id to post, and PosDefaults::missing names
 * the defaults that came out with nothing.
 */
#include "core/pos/PosConfig.h"

namespace pos {

namespace {
// A flag: true or false, or their texts; anything else (absent, null, a number) is the default.
bool flag(const Json &record, const char *key, bool fallback)
{
    const Json &value = json::at(record, key);
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_string()) {
        // Case and outer blanks do not matter: " True " gives true, while "yes" or "1" matches
        // neither text and falls through to the default.
        const QString text = json::text(value).trimmed().toLower();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return fallback;
}
} // namespace

QList<Money> PosConfig::standardDenominations()
{
    QList<Money> values;
    for (const qint64 cents : {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000})
        values << Money::fromCents(cents);
    return values;
}

PosConfig PosConfig::fromJson(const Json &record)
{
    PosConfig c;
    if (!record.is_object())
        return c;
    c.raw = record;
    // The fallbacks passed to flag repeat the struct's initial values. Keep the two equal, or a
    // record lacking a key would read differently from a non-object, which returned above.
    c.restaurantMode = flag(record, "restaurant_mode", false);
    c.allowPayLater = flag(record, "allow_pay_later", false);
    c.allowDiscount = flag(record, "allow_discount", true);
    // A threshold that does not read leaves the initial 10 percent in place instead of turning
    // into 0.
    if (const std::optional<Decimal> threshold = Decimal::read(json::at(record, "discount_auth_threshold")))
        c.discountAuthThreshold = *threshold;
    c.allowPriceChange = flag(record, "allow_price_change", false);
    c.requireAuthPriceChange = flag(record, "require_auth_price_change", true);
    c.receiptHeader = json::str(record, "receipt_header");
    c.receiptFooter = json::str(record, "receipt_footer");
    c.autoPrintReceipt = flag(record, "auto_print_receipt", false);
    // Entries without an id are dropped. If none remains, PosData::checkoutMethods falls back to
    // the methods marked allowedInPos.
    if (const Json &methods = json::at(record, "payment_methods"); methods.is_array())
        for (const Json &id : methods)
            if (const Id method = Id::fromJson(id); !method.isEmpty())
                c.paymentMethods << method;
    if (const Json &denominations = json::at(record, "cash_denominations"); denominations.is_array()) {
        // Cleared only once an array is known to be there: an absent key keeps the standard list,
        // an empty array leaves no denominations.
        c.cashDenominations.clear();
        // Each entry as written: the number 100 and the text "50" both count; "x" counts 0.
        for (const Json &value : denominations)
            c.cashDenominations << Money::fromJson(value);
    }
    c.enableDenominations = flag(record, "enable_denominations", true);
    c.defaultWarehouse = json::at(record, "default_warehouse");
    c.defaultLocation = json::at(record, "default_location");
    c.defaultSalesJournal = json::at(record, "default_sales_journal");
    c.defaultCoaAccount = json::at(record, "default_coa_account");
    return c;
}

std::optional<Json> resolveDefault(const Json &configured, const QList<Json> &records)
{
    if (configured.is_object())
        return configured;
    // Only a number or a text names a record; null, flags and lists name none.
    const Id wanted = Id::fromJson(configured);
    if (wanted.isEmpty())
        return std::nullopt;
    // This test must follow the one for an empty id: with an empty list, a configured 5 comes back
    // as 5, but null is still missing.
    if (records.isEmpty())
        return configured;
    // The first match wins if two records share an id.
    for (const Json &record : records)
        if (Id::fromJson(json::at(record, "id")) == wanted)
            return record;
    return std::nullopt;
}

Json defaultId(const std::optional<Json> &resolved)
{
    if (!resolved)
        return nullptr;
    // A bare value gets here from resolveDefault only when its list was empty; otherwise the id is
    // taken from the record found.
    return resolved->is_object() ? json::at(*resolved, "id") : *resolved;
}

QStringList PosDefaults::missing() const
{
    // complete() asks whether this list is empty, so a further default counts as required only
    // once it is checked here.
    QStringList names;
    if (!warehouse)
        names << QStringLiteral("Default Warehouse");
    if (!location)
        names << QStringLiteral("Default Location");
    if (!salesJournal)
        names << QStringLiteral("Default Sales Journal");
    if (!coaAccount)
        names << QStringLiteral("Default COA Account");
    return names;
}

} // namespace pos
