#include "core/pos/SaleReceipt.h"
#include "core/pos/CartLine.h"
#include "core/pos/Payments.h"
#include "core/pos/PosConfig.h"

namespace pos {

Json saleReceipt(const PosConfig &config, const QString &receiptNumber, const std::vector<CartLine> &items,
                 const Payments &payments, std::optional<qint64> orderId, Money subtotal, Money tax)
{
    Json receipt = Json::object();
    receipt["header"] = config.receiptHeader.toStdString();
    receipt["footer"] = config.receiptFooter.toStdString();
    receipt["receipt_number"] = receiptNumber.toStdString();
    Json lines = Json::array();
    for (const CartLine &line : items) {
        Json item = Json::object();
        item["name"] = line.productName.toStdString();
        item["quantity"] = line.quantity;
        item["price"] = line.price.toJson();
        item["discount"] = line.discount.toJson();
        lines.push_back(std::move(item));
    }
    receipt["items"] = std::move(lines);
    receipt["total"] = payments.finalTotal().toJson();
    Json paid = Json::array();
    for (const PaymentLine &payment : payments.lines()) {
        Json entry = Json::object();
        entry["method_name"] = payment.methodName.toStdString();
        entry["amount"] = payment.amount.toJson();
        paid.push_back(std::move(entry));
    }
    receipt["payments"] = std::move(paid);
    // What the cash handed over came to beyond its share: never 0 just because a payment was added.
    receipt["change"] = payments.cashChange().toJson();
    if (orderId)
        receipt["order_id"] = *orderId;
    receipt["subtotal"] = subtotal.toJson();
    receipt["tax"] = tax.toJson();
    return receipt;
}

} // namespace pos
