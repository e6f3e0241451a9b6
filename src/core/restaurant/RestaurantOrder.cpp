/*
 * Builds two Json forms of a restaurant sale, the body that creates the order and the entry kept
 * in the local preferences, and writes or removes that entry. Both forms use the same helpers for
 * cart lines and payments, so these look alike in each, but "total" includes the tip only in the
 * body. The entry is stored under the table's id, so a later write for the same table replaces the
 * earlier one.
 */
#include "core/restaurant/RestaurantOrder.h"
#include "core/pos/Payments.h"
#include "core/pos/PosPreferences.h"

namespace pos {

namespace {
Json cartItems(const std::vector<CartLine> &items)
{
    // Starting from an array makes an empty cart come out as [] and not as null.
    Json lines = Json::array();
    for (const CartLine &line : items)
        lines.push_back(line.toJson());
    return lines;
}

Json paymentList(const std::vector<PaymentLine> &payments)
{
    Json list = Json::array();
    for (const PaymentLine &payment : payments)
        list.push_back(payment.toJson());
    return list;
}
} // namespace

QString RestaurantSale::title() const
{
    return QStringLiteral("Restaurant Checkout - ") + (tableName.isEmpty() ? QStringLiteral("Order") : tableName);
}

QString RestaurantSale::tableLine() const
{
    if (!tableId)
        return {};
    return QStringLiteral("Table: ") + (tableName.isEmpty() ? QString::number(*tableId) : tableName);
}

Json restaurantOrderBody(const QString &orgId, const RestaurantSale &sale, const Payments &payments, bool payLater)
{
    // With a total of 100.00 and a tip of 10.00, "total" is 110.00 while "subtotal" and
    // "tax_total" still add up to 100.00; "tip_amount" accounts for the difference.
    const Money total = sale.amountDue();
    Json body = Json::object();
    body["action"] = "order";
    body["type"] = "create";
    body["org_id"] = orgId.toStdString();
    body["session_id"] = sale.sessionId;
    // A missing table is sent as null and the key stays; customer and salesperson follow the same
    // rule.
    body["table_id"] = sale.tableId ? Json(*sale.tableId) : Json();
    body["customer"] = sale.customer.value_or(Json());
    body["salesperson"] = sale.salesperson.value_or(Json());
    body["cashier"] = Json();
    body["items"] = cartItems(sale.items);
    body["payments"] = paymentList(payments.lines());
    body["subtotal"] = sale.subtotal.toJson();
    body["tax_total"] = sale.taxTotal.toJson();
    body["tip_amount"] = sale.tip.toJson();
    body["total"] = total.toJson();
    body["total_paid"] = payments.totalPaid().toJson();
    body["change"] = payments.change().toJson();
    body["pay_later"] = payLater;
    body["warehouse_id"] = defaultId(sale.defaults.warehouse);
    body["location_id"] = defaultId(sale.defaults.location);
    body["sales_journal_id"] = defaultId(sale.defaults.salesJournal);
    body["coa_account_id"] = defaultId(sale.defaults.coaAccount);
    return body;
}

Json splitGroupRecord(const QList<Json> &items, Money total, bool paid)
{
    Json group = Json::object();
    // Set before the loop so that a group without items still holds an empty list.
    group["items"] = Json::array();
    for (const Json &item : items)
        group["items"].push_back(item);
    group["total"] = total.toJson();
    group["paid"] = paid;
    return group;
}

Json tableOrderRecord(const RestaurantSale &sale, const std::vector<PaymentLine> &payments,
                      const QList<Json> &splitGroups, const QDateTime &now)
{
    Json record = Json::object();
    record["cartItems"] = cartItems(sale.items);
    record["subtotal"] = sale.subtotal.toJson();
    record["taxTotal"] = sale.taxTotal.toJson();
    record["total"] = sale.total.toJson();
    record["customer"] = sale.customer.value_or(Json());
    record["payments"] = paymentList(payments);
    record["splitGroups"] = Json::array();
    for (const Json &group : splitGroups)
        record["splitGroups"].push_back(group);
    // Converting to local time first matters: Qt adds a "Z" to a UTC time in this format, but no
    // zone to a local one.
    record["timestamp"] = now.toLocalTime().toString(Qt::ISODateWithMs).toStdString();
    return record;
}

bool writeTableOrder(const RestaurantSale &sale, const std::vector<PaymentLine> &payments,
                     const QList<Json> &splitGroups, const QDateTime &now)
{
    // Having no table counts as success, so false always means that the preferences failed.
    if (!sale.tableId)
        return true;
    const Json record = tableOrderRecord(sale, payments, splitGroups, now);
    return prefs::posTableOrder.set(QString::number(*sale.tableId), QString::fromUtf8(json::dump(record)));
}

bool removeTableOrder(const std::optional<qint64> &tableId)
{
    if (!tableId)
        return true;
    const QString id = QString::number(*tableId);
    // An entry that is already gone counts as removed, so calling this twice does no harm;
    // remove() runs only when there is something to delete.
    return !prefs::posTableOrder.isSet(id) || prefs::posTableOrder.remove(id);
}

} // namespace pos
