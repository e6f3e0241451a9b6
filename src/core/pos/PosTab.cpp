/*
 * Writes an open sale to a JSON map for keeping and reads such a map back. PosTab::toJson works
 * the figures out from the cart lines and writes null for what the tab does not have.
 * readCachedTab takes null or an absent key as "none", but gives up the whole tab when a key it
 * checks holds the wrong kind of value. Both pass the salesperson through withoutPin, so a PIN is
 * neither written nor restored.
 */
#include "core/pos/PosTab.h"

namespace pos {

Json PosTab::toJson(const QString &orgId, const QString &user, const QDateTime &now) const
{
    // The figures are computed afresh at each writing, so they agree with the lines stored beside
    // them.
    const CartTotals totals = cartTotals(sale.lines);
    const auto objectOrNull = [](const std::optional<Json> &value) { return value ? *value : Json(nullptr); };
    Json tab = Json::object();
    tab["id"] = id;
    tab["name"] = name.toStdString();
    tab["tableId"] = tableId ? Json(*tableId) : Json(nullptr);
    Json items = Json::array();
    for (const CartLine &line : sale.lines)
        items.push_back(line.toJson());
    tab["cartItems"] = std::move(items);
    tab["subtotal"] = totals.subtotal.toJson();
    tab["taxTotal"] = totals.tax.toJson();
    tab["total"] = totals.total().toJson();
    tab["tipAmount"] = sale.tip.toJson();
    tab["selectedCustomer"] = objectOrNull(sale.customer);
    tab["selectedSalesperson"] = sale.salesperson ? withoutPin(*sale.salesperson) : Json(nullptr);
    tab["lastCheckoutState"] = objectOrNull(lastCheckoutState);
    // The pattern has no zone, so the text holds only the clock time of `now` in whatever zone the
    // caller chose.
    tab["timestamp"] = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    tab["org_id"] = orgId.toStdString();
    tab["user"] = user.toStdString();
    tab["orderAttempt"] = orderAttempt ? orderAttempt->toJson() : Json(nullptr);
    tab["refusedOrder"] = refusedOrder ? refusedOrder->toJson() : Json(nullptr);
    return tab;
}

std::optional<CachedTab> readCachedTab(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    CachedTab cached;
    PosTab &tab = cached.tab;
    const auto absent = [&object](const char *key) { return json::at(object, key).is_null(); };
    // Tells whether the key is acceptable, not whether it held something: null returns true and
    // leaves `into` unset, an object returns true and fills it, and any other kind returns false,
    // which makes the caller refuse the tab.
    const auto optionalObject = [&object](const char *key, std::optional<Json> &into) {
        const Json &value = json::at(object, key);
        if (value.is_null())
            return true;
        if (!value.is_object())
            return false;
        into = value;
        return true;
    };

    const Json &id = json::at(object, "id");
    // Only an integer passes, so the text "5" or the number 5.0 refuses the tab. The check also
    // has to precede get, while an absent id becomes 0.
    if (!absent("id") && !id.is_number_integer())
        return std::nullopt;
    tab.id = absent("id") ? 0 : id.get<qint64>();
    const Json &name = json::at(object, "name");
    if (!absent("name") && !name.is_string())
        return std::nullopt;
    if (name.is_string())
        tab.name = json::text(name);
    const Json &table = json::at(object, "tableId");
    if (!absent("tableId") && !table.is_number_integer())
        return std::nullopt;
    if (table.is_number_integer())
        tab.tableId = table.get<qint64>();
    const Json &items = json::at(object, "cartItems");
    if (!absent("cartItems") && !items.is_array())
        return std::nullopt;
    if (items.is_array())
        for (const Json &item : items) {
            // One bad entry refuses the tab, so a sale does not come back with some of its lines
            // silently gone.
            if (!item.is_object())
                return std::nullopt;
            tab.sale.lines.push_back(CartLine::fromJson(item));
        }
    // The first three figures are checked but not loaded, since toJson derives them from the
    // lines. The tip cannot be derived, so it alone is read back below.
    for (const char *figure : {"subtotal", "taxTotal", "total", "tipAmount"})
        if (!absent(figure) && !json::at(object, figure).is_number())
            return std::nullopt;
    tab.sale.tip = Money::fromJson(json::at(object, "tipAmount"));
    if (!optionalObject("selectedCustomer", tab.sale.customer) || !optionalObject("selectedSalesperson", tab.sale.salesperson)
        || !optionalObject("lastCheckoutState", tab.lastCheckoutState))
        return std::nullopt;
    // The tab holds an OrderAttempt, not JSON, so the map is checked in a temporary before it is
    // converted; "refusedOrder" goes the same way.
    std::optional<Json> attempt;
    if (!optionalObject("orderAttempt", attempt))
        return std::nullopt;
    if (attempt)
        tab.orderAttempt = OrderAttempt::fromJson(*attempt);
    std::optional<Json> refused;
    if (!optionalObject("refusedOrder", refused))
        return std::nullopt;
    if (refused)
        tab.refusedOrder = OrderAttempt::fromJson(*refused);
    // A salesperson cached before PINs were kept out never brings one back.
    if (tab.sale.salesperson)
        tab.sale.salesperson = withoutPin(*tab.sale.salesperson);
    cached.orgId = json::str(object, "org_id");
    // Unlike the keys above, a user of the wrong kind does not refuse the tab; cached.user just
    // stays as constructed.
    if (const Json &user = json::at(object, "user"); user.is_string())
        cached.user = json::text(user);
    return cached;
}

} // namespace pos
