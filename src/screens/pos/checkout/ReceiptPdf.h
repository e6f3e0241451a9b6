#pragma once
// A booked sale's receipt as a PDF on an 80 mm roll, for the print dialog when no network
// printer takes it: the logo and the shop's own lines, the receipt number and time, the lines
// with their amounts, subtotal, tax, the discount, total, the payments and the change, and the
// footer.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include "core/Json.h"

// From the receipt record of pos::saleReceipt: its "organisation" gives the header (the name,
// else "POS RECEIPT"; the street; the city with the zip; the phone), then the configuration's
// receipt header ("config_header").
QByteArray receiptPdf(const Json &receipt, const QImage &logo = {},
                      const QDateTime &printedAt = QDateTime::currentDateTime());
