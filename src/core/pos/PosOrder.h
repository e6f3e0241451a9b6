#pragma once
// An order of the point of sale as the order list reads it: its status, date, figures and lines.
// The cash-up and the orders screen read these; the checkout creates them.
#include <QList>
#include <QString>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

struct PosOrderLine {
    QString description;  // "description"; "" when absent
    Json quantity;        // "quantity" as the host sent it (shown as received)
    Money price;          // "price", the unit price
    Money total;          // "total", the line total
};

struct PosOrder {
    Id id;
    QString status;       // "pos_status"; "unknown" when absent
    QString createdAt;    // "created_at", ISO 8601 as sent; "" when absent
    Money total;
    Money subtotal;
    Money taxTotal;       // "tax_total"
    Money discountTotal;  // "discount_total"
    QList<PosOrderLine> lines;  // "line_items"; entries that are not maps are left out
    QString paymentMethod;      // "payment_method"; "" when absent
    Json raw = Json::object();

    static PosOrder fromJson(const Json &order);
    // The same, keeping the given object as `raw` without a copy.
    static PosOrder fromJson(Json &&order);
    bool isDraft() const { return status == QLatin1String("draft"); }
    bool isCompleted() const { return status == QLatin1String("completed"); }
};

} // namespace pos
