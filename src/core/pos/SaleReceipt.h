#pragma once
// The receipt of a booked sale at the till, as the receipt output prints or sends it:
// "header" (the organisation's name, else "Tarvel Accounting POS"; its street; its city with the
// zip; "Tel: " and its phone; then the configuration's receipt header), "footer" ("Thank you for
// your purchase!", the organisation's website, then the configuration's receipt footer),
// "receipt_number", "items" ({"name", "quantity", "price", "discount"}), "subtotal", "tax",
// "discount" (the voucher and the points), "total" (after the discount), "payments"
// ({"method_name", "amount"}), "change" (the cash handed back), "order_id" (the host's id,
// absent without one), "organisation" (the record as the load brought it) and "config_header"
// (the configuration's receipt header), from which the PDF makes its own header and logo. Its
// lines and figures are those of the order as it was sent, never of a sale changed since.
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

struct PosConfig;

struct SaleReceiptFacts {
    Json organisation;
    const PosConfig &config;
    QString receiptNumber;
    std::optional<qint64> orderId;
};

// `order` is the order create body as sent: its "items", "subtotal", "tax_total",
// "voucher_discount", "loyalty_discount", "total", "payments" and "change".
Json saleReceipt(const SaleReceiptFacts &sale, const Json &order);

} // namespace pos
