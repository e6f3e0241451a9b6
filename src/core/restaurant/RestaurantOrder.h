#pragma once
// A restaurant table's order as its checkout holds it: what the sales screen handed over, the
// order body posted when it completes, and the entry that keeps the table's order on this
// machine until the host has booked it ("pos_table_order_" + the table id), which marks the
// table occupied on the floor plan and brings its cart back when the table is opened again.
//
//     pos::RestaurantSale sale = ...;                 // from the tab's cart
//     pos::writeTableOrder(sale, payments.lines(), {}, QDateTime::currentDateTime());
//     Json body = pos::restaurantOrderBody(orgId, sale, payments, false);
//     ...                                             // the host booked it
//     pos::removeTableOrder(sale.tableId);
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/Money.h"
#include "core/pos/CartLine.h"
#include "core/pos/PosConfig.h"

namespace pos {

class Payments;
struct PaymentLine;

struct RestaurantSale {
    std::vector<CartLine> items;
    Money subtotal;
    Money taxTotal;
    Money total;  // subtotal + tax, without the tip
    Money tip;
    std::optional<Json> customer;
    std::optional<Json> salesperson;
    qint64 sessionId = 0;
    std::optional<qint64> tableId;
    QString tableName;
    PosDefaults defaults;

    // What the table pays: the total and the tip, which is collected with it.
    Money amountDue() const { return total + tip; }
    // "Restaurant Checkout - " and the table name, else "Order".
    QString title() const;
    // "Table: " and the table's name, else its id; empty without a table.
    QString tableLine() const;
};

// The order create body, keys in this order: "action" "order", "type" "create", "org_id" (text),
// "session_id", "table_id" (or null), "customer", "salesperson", "cashier" (each a record or
// null; the till hands no cashier), "items" (the cart lines as handed over), "payments",
// "subtotal", "tax_total", "tip_amount", "total" (the total and the tip), "total_paid",
// "change" (the cash handed back, as every checkout figures it), "pay_later", "warehouse_id",
// "location_id", "sales_journal_id", "coa_account_id" (the defaults' ids, null when missing).
Json restaurantOrderBody(const QString &orgId, const RestaurantSale &sale, const Payments &payments, bool payLater);

// One customer's share as the table's entry keeps it: {"items": its cart lines, "total", "paid"}.
Json splitGroupRecord(const QList<Json> &items, Money total, bool paid);

// The table's entry, members in this order: "cartItems" (the cart lines), "subtotal",
// "taxTotal", "total" (without the tip), "customer" (or null), "payments" (the payment lines as
// they stand), "splitGroups", "timestamp" (local time, ISO 8601 with milliseconds, no zone).
// The tip, the salesperson and the defaults are not kept.
Json tableOrderRecord(const RestaurantSale &sale, const std::vector<PaymentLine> &payments,
                      const QList<Json> &splitGroups, const QDateTime &now);

// Writes (replacing) or removes the table's entry; without a table nothing happens. False when
// the preferences could not be written.
bool writeTableOrder(const RestaurantSale &sale, const std::vector<PaymentLine> &payments,
                     const QList<Json> &splitGroups, const QDateTime &now);
bool removeTableOrder(const std::optional<qint64> &tableId);

} // namespace pos
