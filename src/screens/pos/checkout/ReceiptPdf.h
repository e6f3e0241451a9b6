#pragma once
// A booked sale's receipt as a PDF on an 80 mm roll, for the print dialog when no network
// printer takes it: the shop's header, the receipt number and time, the lines with their
// amounts, subtotal, tax, total, the payments and the change, and the footer.
#include <QByteArray>
#include <QDateTime>
#include "core/Json.h"

// From the receipt record of pos::saleReceipt. The header's first line is the title ("POS
// RECEIPT" when the header is empty).
QByteArray receiptPdf(const Json &receipt, const QDateTime &printedAt = QDateTime::currentDateTime());
