/*
 * Builds the receipt object of a sale from the order body that was sent, the organisation record
 * and the till's configuration. The header and footer are joined from whichever lines have
 * content; items, payments and figures are copied over from the order without being calculated
 * again, apart from the discount, which is a sum.
 */
#include "core/pos/SaleReceipt.h"
#include "core/pos/CartLine.h"
#include "core/pos/PosConfig.h"

#include <QStringList>

namespace pos {

namespace {
// A value of the organisation that is there and not empty, by its text form.
QString present(const Json &organisation, const char *key)
{
    const Json &value = json::at(organisation, key);
    return value.is_null() ? QString() : json::text(value);
}

QString headerOf(const Json &organisation, const PosConfig &config)
{
    const QString name = present(organisation, "name");
    // The first line is there in every case; the others appear only when filled. A shop "Corner"
    // without a street, in city "Paarl" with zip 7646, gives "Corner" and "Paarl 7646".
    QStringList lines{name.isEmpty() ? QStringLiteral("Tarvel Accounting POS") : name};
    if (const QString street = present(organisation, "street1"); !street.isEmpty())
        lines << street;
    // The zip only with a city; a zip that is there but empty still leaves its space.
    if (const QString city = present(organisation, "city"); !city.isEmpty())
        lines << (json::at(organisation, "zip").is_null() ? city : city + QLatin1Char(' ') + present(organisation, "zip"));
    if (const QString phone = present(organisation, "phone"); !phone.isEmpty())
        lines << QStringLiteral("Tel: ") + phone;
    // Trimming only decides whether there is anything to print; the text goes in as configured,
    // with its own blanks and line breaks.
    if (!config.receiptHeader.trimmed().isEmpty())
        lines << config.receiptHeader;
    return lines.join(QLatin1Char('\n'));
}

QString footerOf(const Json &organisation, const PosConfig &config)
{
    QStringList lines{QStringLiteral("Thank you for your purchase!")};
    if (const QString website = present(organisation, "website"); !website.isEmpty())
        lines << website;
    if (!config.receiptFooter.trimmed().isEmpty())
        lines << config.receiptFooter;
    return lines.join(QLatin1Char('\n'));
}
} // namespace

// The configuration is held by reference in the facts, so it must live until this returns; the
// receipt itself holds copies only.
Json saleReceipt(const SaleReceiptFacts &sale, const Json &order)
{
    const auto amount = [&order](const char *key) { return Money::fromJson(json::at(order, key)); };
    // A record that is not an object becomes an empty one, so the header falls back to the default
    // name and the receipt still carries an object.
    const Json organisation = sale.organisation.is_object() ? sale.organisation : Json::object();
    Json receipt = Json::object();
    receipt["header"] = headerOf(organisation, sale.config).toStdString();
    receipt["footer"] = footerOf(organisation, sale.config).toStdString();
    receipt["receipt_number"] = sale.receiptNumber.toStdString();
    Json lines = Json::array();
    const Json &items = json::at(order, "items");
    // Items that are absent or not a list give an empty list on the receipt rather than an error;
    // payments below are treated alike.
    for (const Json &sold : items.is_array() ? items : Json::array()) {
        const CartLine line = CartLine::fromJson(sold);
        Json item = Json::object();
        item["name"] = line.productName.toStdString();
        item["quantity"] = line.quantity;
        item["price"] = line.price.toJson();
        item["discount"] = line.discount.toJson();
        lines.push_back(std::move(item));
    }
    receipt["items"] = std::move(lines);
    receipt["subtotal"] = amount("subtotal").toJson();
    receipt["tax"] = amount("tax_total").toJson();
    // Both reductions are shown as one figure: a voucher of 20.00 and points worth 5.00 print as
    // 25.00.
    receipt["discount"] = (amount("voucher_discount") + amount("loyalty_discount")).toJson();
    receipt["total"] = amount("total").toJson();
    Json paid = Json::array();
    const Json &payments = json::at(order, "payments");
    for (const Json &payment : payments.is_array() ? payments : Json::array()) {
        Json entry = Json::object();
        entry["method_name"] = json::str(payment, "method_name").toStdString();
        entry["amount"] = Money::fromJson(json::at(payment, "amount")).toJson();
        paid.push_back(std::move(entry));
    }
    receipt["payments"] = std::move(paid);
    receipt["change"] = amount("change").toJson();
    // The key is left out when there is no id, instead of being written as null.
    if (sale.orderId)
        receipt["order_id"] = *sale.orderId;
    receipt["organisation"] = organisation;
    receipt["config_header"] = sale.config.receiptHeader.toStdString();
    return receipt;
}

} // namespace pos
