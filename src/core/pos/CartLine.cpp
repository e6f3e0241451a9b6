/*
 * Builds cart lines from a product or a stored map and works out what they cost. For the amounts,
 * net() takes the discount off gross(), lineFigures splits that net into subtotal and tax, and
 * cartTotals adds up the split figures, so rounding happens line by line and not again on the
 * sums.
 */
#include "core/pos/CartLine.h"

#include <cmath>
#include "core/invoicing/InvoiceTotals.h"

#include <algorithm>

namespace pos {

Money CartLine::net() const
{
    if (discount.isZero())
        return gross();
    // What is left to pay, as an exact fraction: (100 − discount) ÷ 100.
    if (discount.scale() <= 16) {
        // Working with the share left over means only the result is rounded. For 12.5 (units 125,
        // scale 1) hundred becomes 1000 and the rate 875 at scale 3, which is 0.875; a discount
        // rounded to 11.88 first would leave 83.12 of 95.00 instead of 83.13. Scale 16 is the
        // limit because hundred then reaches 10^18, and one more digit would overflow qint64.
        qint64 hundred = 100;
        for (int i = 0; i < discount.scale(); ++i)
            hundred *= 10;
        return gross().applyRate(Decimal::fromUnits(hundred - discount.units(), discount.scale() + 2));
    }
    return gross() - gross().percentage(discount);
}

qint64 CartLine::discountShown() const { return qint64(std::floor(discount.toDouble() + 0.5)); }

std::optional<PosTax> chooseTax(const QList<PosTax> &taxes, const Id &taxId)
{
    // Handled first because taxes.first() below needs at least one entry.
    if (taxes.isEmpty())
        return std::nullopt;
    const auto first = [&taxes](auto &&match) -> std::optional<PosTax> {
        for (const PosTax &tax : taxes)
            if (match(tax))
                return tax;
        return std::nullopt;
    };
    const auto defaultSales = [](const PosTax &tax) { return tax.isSales && tax.isDefault; };
    if (!taxId.isEmpty()) {
        if (auto named = first([&taxId](const PosTax &tax) { return tax.id == taxId; }))
            return named;
        if (auto fallback = first(defaultSales))
            return fallback;
        return taxes.first();
    }
    if (auto fallback = first(defaultSales))
        return fallback;
    if (auto sales = first([](const PosTax &tax) { return tax.isSales; }))
        return sales;
    return taxes.first();
}

CartLine CartLine::fromProduct(const PosProduct &product, const std::optional<PosTax> &tax)
{
    CartLine line;
    line.productId = product.id;
    line.productName = product.name;
    line.quantity = 1;
    line.price = product.price;
    line.originalPrice = product.price;
    line.taxRate = tax ? tax->fraction() : Decimal();
    line.taxId = product.salesTaxId;
    line.taxIncluded = tax && tax->included;
    return line;
}

CartLine CartLine::fromJson(const Json &map)
{
    CartLine line;
    // Anything but an object gives a default line: quantity 1, no product and an empty raw map.
    if (!map.is_object())
        return line;
    line.raw = map;
    line.productId = Id::fromJson(json::at(map, "product_id"));
    line.productName = json::str(map, "product_name");
    line.quantity = json::toInt(json::at(map, "quantity"));
    line.price = Money::fromJson(json::at(map, "price"));
    const Json &original = json::at(map, "original_price");
    line.originalPrice = original.is_null() ? line.price : Money::fromJson(original);
    // net() counts on this range: a discount of 150 would become a rate of -0.5 and a negative
    // amount.
    line.discount = std::clamp(Decimal::fromJson(json::at(map, "discount")), Decimal(), Decimal::whole(100));
    line.taxRate = Decimal::fromJson(json::at(map, "tax_rate"));
    line.taxId = Id::fromJson(json::at(map, "tax_id"));
    line.taxIncluded = json::isTrue(json::at(map, "tax_included"));
    return line;
}

Json CartLine::toJson() const
{
    // The fields are written over a copy of raw, so an old value in it cannot win over a changed
    // field.
    Json map = raw.is_object() ? raw : Json::object();
    map["product_id"] = productId.toJson();
    map["product_name"] = productName.toStdString();
    map["quantity"] = quantity;
    map["price"] = price.toJson();
    map["original_price"] = originalPrice.toJson();
    // Reals, as the host and the receipts read them: 0.0, 12.5, 0.15.
    map["discount"] = discount.toDouble();
    map["tax_rate"] = taxRate.toDouble();
    map["tax_id"] = taxId.toJson();
    map["tax_included"] = taxIncluded;
    return map;
}

LineFigures lineFigures(const CartLine &line)
{
    const Money net = line.net();
    if (line.taxRate <= Decimal())
        return {net, Money()};
    // At 0.15 with tax included, 115.00 splits into 100.00 and 15.00; with tax on top it stays
    // 115.00 and adds 17.25. If no split comes back, the net counts as untaxed.
    const std::optional<invoicing::TaxSplit> split = invoicing::splitTax(net, line.taxRate, line.taxIncluded);
    return split ? LineFigures{split->subtotal, split->tax} : LineFigures{net, Money()};
}

CartTotals cartTotals(const std::vector<CartLine> &lines)
{
    CartTotals totals;
    for (const CartLine &line : lines) {
        const LineFigures figures = lineFigures(line);
        totals.subtotal += figures.subtotal;
        totals.tax += figures.tax;
    }
    return totals;
}

} // namespace pos
