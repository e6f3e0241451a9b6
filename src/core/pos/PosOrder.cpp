/*
 * Reads an order map into typed fields, from a JSON value that is either copied or given up by the
 * caller. Both fromJson overloads turn away non-objects and share readOrderFields, so they cannot
 * read an order differently. They part only in how they fill `raw`.
 */
#include "core/pos/PosOrder.h"

namespace pos {

namespace {
// Every field but `raw`.
void readOrderFields(PosOrder &o, const Json &order)
{
    o.id = Id::fromJson(json::at(order, "id"));
    // An absent or empty status must not overwrite the "unknown" that both callers set beforehand.
    if (const QString status = json::str(order, "pos_status"); !status.isEmpty())
        o.status = status;
    o.createdAt = json::str(order, "created_at");
    o.total = Money::fromJson(json::at(order, "total"));
    o.subtotal = Money::fromJson(json::at(order, "subtotal"));
    o.taxTotal = Money::fromJson(json::at(order, "tax_total"));
    o.discountTotal = Money::fromJson(json::at(order, "discount_total"));
    o.paymentMethod = json::str(order, "payment_method");
    if (const Json &lines = json::at(order, "line_items"); lines.is_array())
        for (const Json &line : lines)
            if (line.is_object())
                o.lines << PosOrderLine{json::str(line, "description"), json::at(line, "quantity"),
                                        Money::fromJson(json::at(line, "price")), Money::fromJson(json::at(line, "total"))};
}
} // namespace

PosOrder PosOrder::fromJson(const Json &order)
{
    PosOrder o;
    o.status = QStringLiteral("unknown");
    if (!order.is_object())
        return o;
    readOrderFields(o, order);
    o.raw = order;
    return o;
}

PosOrder PosOrder::fromJson(Json &&order)
{
    PosOrder o;
    o.status = QStringLiteral("unknown");
    if (!order.is_object())
        return o;
    readOrderFields(o, order);
    // The move comes last because readOrderFields still needs the map's contents; moved earlier,
    // the fields would be read from an emptied value.
    o.raw = std::move(order);
    return o;
}

} // namespace pos
