#pragma once
// The byte streams the program hands to the host's printer channel: the receipt (with the
// padded label-and-amount lines) and the test page. Pure functions of their arguments; the
// moment of printing is passed in. Not the layout of the network printers' receipts.
//
// Receipt configuration (only these keys are read):
//   "paper_width"  characters per line, 48 when absent or null
//   "auto_cut"     a cut ends the receipt only when exactly true
//   "partial_cut"  when cutting, a partial cut when exactly true, else a full one
// Items: maps of "name" (text), "qty" and "price" (numbers; unit price) and an optional line
//   "discount" in percent, printed when it is not zero.
// Totals: "receipt_no" (text, "N/A"), "cashier" (any value; no line when absent or null),
//   "subtotal", "tax", "discount", "total" (numbers, 0), "tip" (number, printed under the total
//   when it is not zero), "payment_method" (text, "Cash"),
//   "tendered" (number, the total); or, in place of the last two, "payments": every payment as
//   a map of "method_name" (text), "amount" and "tendered" (numbers), one line each (none for an
//   empty list), then the change when cash was tendered beyond its payment.
// A value of the wrong kind (a number where text belongs, text where a number belongs, a width
// that is not a whole number) makes the receipt unprintable: nothing is built.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include "core/Json.h"

namespace printing {

// A new default configuration, keys in order: paper_width 48, paper_size "80mm", auto_cut true,
// partial_cut false, cash_drawer_kick true, print_logo false, print_qr_code false,
// character_encoding "utf8". Only the first three change what is printed.
Json defaultChannelConfig();

// A quantity as the channel's receipt writes it: whole numbers without decimals (2), any other
// with two (1.50).
QString channelQuantity(double quantity);

// Label, then spaces up to the width, then "R" and the amount, then LF; at least one space.
// Lengths count characters, not bytes.
QByteArray totalLine(const QString &label, double amount, int width);

std::optional<QByteArray> buildChannelReceipt(const Json &config, const QString &footer, const QString &header,
                                              const QList<Json> &items, const Json &totals, const QDateTime &now,
                                              QString *error = nullptr);

// The kitchen's copy of an order: the receipt's header, moment, number and cashier, the title
// "KITCHEN ORDER" and each item as its quantity and name, then the footer. No prices, totals or
// payments, whatever the items and totals hold.
std::optional<QByteArray> buildChannelKitchenTicket(const Json &config, const QString &footer, const QString &header,
                                                    const QList<Json> &items, const Json &totals, const QDateTime &now,
                                                    QString *error = nullptr);

// The channel's test page for one printer id, ending with a full cut.
QByteArray buildChannelTestPage(const QString &printerId, const QDateTime &now);

} // namespace printing
