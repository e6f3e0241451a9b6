#pragma once
// The receipt of a booked sale, as the receipt output prints or sends it: "header", "footer",
// "receipt_number", "items" ({"name", "quantity", "price"}), "total", "payments"
// ({"method_name", "amount"}) and "change", the cash handed back; for the printed and sent copies
// also "order_id" (the host's id, absent without one), "subtotal", "tax" and each item's
// "discount" in percent.
#include <QString>
#include <optional>
#include "core/Money.h"
#include <vector>
#include "core/Json.h"

namespace pos {

struct CartLine;
struct PosConfig;
class Payments;

Json saleReceipt(const PosConfig &config, const QString &receiptNumber, const std::vector<CartLine> &items,
                 const Payments &payments, std::optional<qint64> orderId = std::nullopt, Money subtotal = {},
                 Money tax = {});

} // namespace pos
