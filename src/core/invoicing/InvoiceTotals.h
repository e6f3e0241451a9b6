#pragma once
// The arithmetic of invoice lines and document totals, in Money. Each line's figures are
// rounded to the cent once, where its rate applies; the document's subtotal and tax are the sums
// of its lines' and its total is their sum, so the three figures shown and sent always add up.
// The totals are computed from the lines every time they are shown or sent, so what the user
// sees is what the save sends.
#include <QList>
#include <QString>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/Money.h"
#include "core/invoicing/InvoiceLine.h"

namespace invoicing {

// A net amount split by a rate: the tax added to it, or taken out of it when the tax is included
// in the price (then subtotal + tax is the net itself). Nothing when an included rate leaves no
// net amount (−100 %).
struct TaxSplit {
    Money subtotal;
    Money tax;
};
std::optional<TaxSplit> splitTax(Money net, const Decimal &rate, bool inclusive);

// What one line adds to the document.
struct LineAmounts {
    Money subtotal;
    Money tax;
    Money net;           // price × quantity − discount amount
    bool taxInclusive = false;
    // The line's "tax" is neither a tax record nor empty (a name, a number): its tax is not
    // counted, and the line is flagged instead of silently changing the document.
    bool taxUnreadable = false;
    // The quantity is not a number: the line counts nothing.
    bool quantityUnreadable = false;
    bool flagged() const { return taxUnreadable || quantityUnreadable; }
};
LineAmounts lineAmounts(const InvoiceLine &line);

// The document's three figures.
struct Totals {
    Money subtotal;
    Money tax;
    Money total() const { return subtotal + tax; }
    // Positions (in list order) of the lines that could not be counted in full.
    QList<int> flaggedLines;
};
Totals documentTotals(const std::vector<InvoiceLine> &lines);

// The editor's money text: the currency, one blank, two decimals without grouping
// ("EUR 1234.50"; " 0.13" without a currency).
QString moneyText(Money amount, const QString &currency);

// A new line for a product map: its id, sku, name and description, quantity 1, its price
// (0.0 when absent) and tax rate as a fraction (0 when absent); the subtotal is the price.
// Keys the product lacks are present with no value. The line has no id and no tax record.
InvoiceLine lineFromProduct(const Json &product);

} // namespace invoicing
