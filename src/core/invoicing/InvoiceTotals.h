#pragma once
// The arithmetic of invoice lines and document totals. Lines are the string-keyed maps the API
// host and the editor pass around; values may be numbers or texts, and none of the readings
// below ever fails. The totals are computed from the lines every time they are shown or sent,
// so what the user sees is what the save sends.
#include <QList>
#include <QString>
#include <vector>
#include "core/Json.h"

namespace invoicing {

// Reads an amount typed by a user. Blanks, letters and currency signs are dropped; the last "."
// or "," is the decimal point and earlier ones are grouping ("1,234.56" and "1.234,56" both read
// 1234.56, "12,50" reads 12.5). A minus before the first digit counts only when `allowNegative`.
// Nothing readable gives 0.
double parseUserDecimal(const QString &text, bool allowNegative = false);

// A line's quantity: a whole number, a whole-valued real (2.0) or the text of either counts;
// anything else (2.5, "", "two") has no quantity. A missing quantity reads 0.
struct QuantityReading {
    qint64 value = 0;
    bool readable = true;
};
QuantityReading readQuantity(const Json &value);

// A number, or text that reads as one ("15", " 0.15 "); 0 otherwise.
double readPlainDecimal(const Json &value);

// What one line adds to the document.
struct LineAmounts {
    double subtotal = 0.0;
    double tax = 0.0;
    double net = 0.0;           // price × quantity − discount amount
    bool taxInclusive = false;
    // The line's "tax" is neither a tax record nor empty (a name, a number): its tax is not
    // counted, and the line is flagged instead of silently changing the document.
    bool taxUnreadable = false;
    // The quantity is not a whole number: the line counts nothing.
    bool quantityUnreadable = false;
    bool flagged() const { return taxUnreadable || quantityUnreadable; }
};
LineAmounts lineAmounts(const Json &line);

// The document's three figures, unrounded; each is rounded only when shown or sent.
struct Totals {
    double subtotal = 0.0;
    double tax = 0.0;
    double total() const { return subtotal + tax; }
    // Positions (in list order) of the lines that could not be counted in full.
    QList<int> flaggedLines;
};
Totals documentTotals(const std::vector<Json> &lines);

// The editor's money text: the currency, one blank, two decimals without grouping
// ("EUR 1234.50"; " 0.13" without a currency).
QString moneyText(double amount, const QString &currency);

// A new line for a product map: its id, sku, name and description, quantity 1, its price
// (0.0 when absent) and tax rate as a fraction (0 when absent); the subtotal is the price.
// Keys the product lacks are present with no value. The line has no id and no tax record.
Json lineFromProduct(const Json &product);

} // namespace invoicing
