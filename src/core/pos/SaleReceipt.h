#pragma once
// The receipt of a booked sale, as the receipt output prints or sends it: "header", "footer",
// "receipt_number", "items" ({"name", "quantity", "price"}), "total", "payments"
// ({"method_name", "amount"}) and "change", the cash handed back.
#include <QString>
#include <vector>
#include "core/Json.h"

namespace pos {

struct CartLine;
struct PosConfig;
class Payments;

Json saleReceipt(const PosConfig &config, const QString &receiptNumber, const std::vector<CartLine> &items,
                 const Payments &payments);

} // namespace pos
