#pragma once
// What a printed restaurant document reads of the checkout, taken afresh for every print: the
// bill before payment, the receipt once the order is booked, and the kitchen ticket.
#include <QList>
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

enum class RestaurantDocument { Receipt, Bill, Kitchen };

struct RestaurantTicket {
    QList<Json> lines;  // the cart lines ("product_name", else "name"; "quantity"; "price"), in cart order
    Money subtotal;
    Money tax;
    Money total;  // the order total, without the tip
    Money tip;    // collected with the order; a receipt shows it under the total
    std::optional<qint64> tableId;
    QString tableName;
    Json organisation;      // "name", "street1", "phone", "logo_url", as the checkout's load gave it
    QList<Json> payments;   // the payment lines ("method_name", "amount", "tendered")
    QString receiptNumber;  // empty until the order is booked
};

} // namespace pos
