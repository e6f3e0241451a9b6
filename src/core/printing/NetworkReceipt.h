#pragma once
// The byte streams sent to network receipt printers: the receipt, the test page and the drawer
// pulse. Pure functions of their arguments (the clock is passed in).
//
// Receipt record, the one input of a receipt (other keys are ignored):
//   "header", "footer"   text, possibly several lines
//   "receipt_number"     any value, printed by its text form ("N/A" when missing)
//   "items"              maps of "name" (text), "quantity" and "price" (numbers) and an optional
//                        line "discount" in percent, printed when it is not zero
//   "subtotal", "tax"    numbers, printed above the total when "subtotal" is there, with
//   "discount"           a number, when above 0
//   "total"              number
//   "tip"                an optional number, printed under the total when it is not zero
//   "payments"           maps of "method_name" (any value, "Payment" when missing) and "amount"
//   "change"             number: the cash handed back, printed when above 0
// Missing or null values take their fallbacks; a value of the wrong kind (a number where text
// belongs, text where a number belongs) makes the record unprintable.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include "core/Json.h"

namespace printing {

// "R" directly followed by two decimals: R1.50, R-5.00.
QString receiptMoney(double amount);
// A quantity as written: 2 → "2", 2.0 → "2.0", 1.5 → "1.5".
QString receiptQuantity(const Json &quantity);

// The receipt's bytes under the configuration's "paper_width" (rule lines; 48 when absent),
// "print_header", "print_footer", "auto_cut" and "partial_cut" (each on only when true).
// Nothing, with the reason in *error, when the record cannot be printed.
std::optional<QByteArray> buildReceiptData(const Json &receipt, const Json &config, const QDateTime &now,
                                           QString *error = nullptr);

// The kitchen's copy of an order: the receipt record's header, footer, number and items, with
// the title "KITCHEN ORDER" and each item as its quantity and name. Prices, totals and payments
// are never printed on it, whatever the record holds.
std::optional<QByteArray> buildKitchenTicketData(const Json &ticket, const Json &config, const QDateTime &now,
                                                 QString *error = nullptr);

// The test page: a bold centred title, the moment with milliseconds, two status lines and the
// configured cut.
QByteArray buildTestReceipt(const Json &config, const QDateTime &now);

} // namespace printing
