/*
 * Works out the money of an invoice from its lines. lineAmounts takes price times quantity less
 * the stored discount amount and passes that net to splitTax; documentTotals adds up the results
 * and notes which lines were flagged. No state is kept between calls. lineFromProduct builds a map
 * and reads it through InvoiceLine::fromJson, so a new line follows the same reading rules as a
 * loaded one.
 */
#include "core/invoicing/InvoiceTotals.h"

#include <QDebug>

namespace invoicing {

std::optional<TaxSplit> splitTax(Money net, const Decimal &rate, bool inclusive)
{
    if (!inclusive)
        return TaxSplit{net, net.applyRate(rate)};
    const std::optional<Money> subtotal = net.withoutIncludedRate(rate);
    if (!subtotal)
        return std::nullopt;
    // The tax is the remainder, not a second rounding, so both parts add up to the net again:
    // 100.00 with 0.19 included gives 84.03 and 15.97.
    return TaxSplit{*subtotal, net - *subtotal};
}

LineAmounts lineAmounts(const InvoiceLine &line)
{
    LineAmounts amounts;
    amounts.quantityUnreadable = !line.quantity().readable;
    if (!amounts.quantityUnreadable)
        amounts.net = line.price().times(line.quantity().value) - line.discountAmount().value_or(Money());
    amounts.taxInclusive = line.taxInclusive();
    amounts.taxUnreadable = line.taxSource() == TaxSource::Unreadable;

    std::optional<TaxSplit> split;
    if (!amounts.taxUnreadable)
        split = splitTax(amounts.net, line.taxRate(), line.taxInclusive());
    // A rate of −100 % included in the price has no net amount to take out.
    if (!split)
        amounts.taxUnreadable = true;
    // Without a split the whole net still counts as subtotal with no tax, so a flagged line can
    // still add to the total.
    amounts.subtotal = split ? split->subtotal : amounts.net;
    amounts.tax = split ? split->tax : Money();
    return amounts;
}

Totals documentTotals(const std::vector<InvoiceLine> &lines)
{
    Totals totals;
    for (int i = 0; i < int(lines.size()); ++i) {
        const LineAmounts amounts = lineAmounts(lines[size_t(i)]);
        totals.subtotal += amounts.subtotal;
        totals.tax += amounts.tax;
        if (amounts.flagged()) {
            totals.flaggedLines << i;
            // The log counts lines from 1, flaggedLines from 0. A line with both problems is
            // logged for its tax only.
            qDebug().noquote() << "Invoice line" << i + 1
                               << (amounts.taxUnreadable ? "has an unreadable tax" : "has an unreadable quantity");
        }
    }
    return totals;
}

QString moneyText(Money amount, const QString &currency)
{
    return currency + u' ' + money::fixed2(amount);
}

InvoiceLine lineFromProduct(const Json &product)
{
    auto valueOf = [&product](const char *key) -> Json { return json::at(product, key); };
    Json line = Json::object();
    line["product_id"] = valueOf("id");
    line["sku"] = valueOf("sku");
    line["name"] = valueOf("name");
    line["description"] = valueOf("description");
    line["quantity"] = 1;
    const Json price = valueOf("price");
    line["price"] = price.is_null() ? Json(0.0) : price;
    const Json rate = valueOf("tax_rate");
    line["tax_rate"] = rate.is_null() ? Json(0) : rate;
    line["subtotal"] = line["price"];
    return InvoiceLine::fromJson(line);
}

} // namespace invoicing
