#pragma once
// One line of a till's cart: a product with its price, quantity, discount and tax. The line's
// map is what the tab cache keeps, what a restaurant table's order holds and what the checkout
// posts as the order's "items":
//   "product_id", "product_name", "quantity" (whole units), "price" and "original_price"
//   (reals), "discount" (percent, a real), "tax_rate" (a fraction, 0.15 for 15 %), "tax_id" (the
//   product's own tax id, null when it has none) and "tax_included".
// A line read from such a map keeps the keys it does not know.
#include <QList>
#include <QString>
#include <optional>
#include <vector>
#include "core/Decimal.h"
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"
#include "core/pos/PosRecords.h"

namespace pos {

// The tax a product's line takes, from the loaded taxes in their order:
// - a tax id given: the tax of that id; else the first default sales tax; else the first tax;
// - no tax id: the first default sales tax; else the first sales tax; else the first tax;
// - no taxes loaded: none.
std::optional<PosTax> chooseTax(const QList<PosTax> &taxes, const Id &taxId);

struct CartLine {
    Id productId;
    QString productName;
    qint64 quantity = 1;
    Money price;           // the unit price in effect
    Money originalPrice;   // the product's price when the line was made; never changed
    Decimal discount;      // percent, 0 to 100
    Decimal taxRate;       // a fraction: 0.15
    Id taxId;              // the product's default sales tax id, even when the rate came from another tax
    bool taxIncluded = false;

    // A new line of one unit of the product, taxed by the tax chooseTax gave (none: untaxed).
    static CartLine fromProduct(const PosProduct &product, const std::optional<PosTax> &tax);
    // A line kept in a cache or a table's order. The quantity may be any number or numeric text
    // (2.0 and "2" are 2; a fraction counts its whole units); a discount outside 0 to 100 is
    // brought within it.
    static CartLine fromJson(const Json &line);
    Json toJson() const;

    // Price × quantity, before the discount.
    Money gross() const { return price * quantity; }
    // What the customer pays for the line (the amount a line shows): price × quantity ×
    // (1 − discount ÷ 100), rounded once to the cent (12.5 % off 95.00 is 83.125, so 83.13).
    Money net() const;
    // The line's discount: what the net leaves of the gross.
    Money discountAmount() const { return gross() - net(); }
    // The discount as a line shows it: a whole percent, an exact half away from zero (12.5 → 13).
    qint64 discountShown() const;

    // The map the line was read from (an empty map for a new line).
    Json raw = Json::object();
};

// What a line adds to the sale: its net amount split into the part before tax and the tax,
// each rounded once (a rate included in the price is taken out of it; a rate of 0 or less
// adds no tax).
struct LineFigures {
    Money subtotal;
    Money tax;
};
LineFigures lineFigures(const CartLine &line);

// The sale's figures: sums of its lines' figures, so subtotal + tax = total to the cent. The tip
// is apart.
struct CartTotals {
    Money subtotal;
    Money tax;
    Money total() const { return subtotal + tax; }
};
CartTotals cartTotals(const std::vector<CartLine> &lines);

} // namespace pos
