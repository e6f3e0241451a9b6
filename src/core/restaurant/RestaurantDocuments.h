#pragma once
// What the restaurant's three documents say, for each way they can be printed: the texts and
// records the receipt printers are sent, the content of the PDF, and the on-screen bill preview.
// The rules hold on every road: a bill carries no payment line (it asks for payment); a receipt
// lists every payment; the kitchen ticket has names and quantities only, never a price, a total
// or a payment. No total includes the tip: a tipped receipt shows it on a line of its own between
// the total and the payments. A line with a discount shows it and comes to its discounted amount
// everywhere a price shows. The moment of printing is passed in.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include "core/Json.h"
#include "core/restaurant/RestaurantTicket.h"

namespace pos {

// " (-10%)" for a line's discount in percent; empty without one.
QString discountSuffix(const Decimal &percent);
// A cart line's amount as the documents show it: price × quantity less its discount, rounded
// once (as the cart's own line amount).
Money documentLineAmount(const Json &line);

// "receipt", "bill", "kitchen": the word messages and print job names use.
QString documentWord(RestaurantDocument type);
// The same word capitalised, for the confirmations: "Receipt", "Bill", "Kitchen".
QString documentCapitalised(RestaurantDocument type);

// The table as the documents name it: its name, else its id; empty without a table.
QString tableLabel(const RestaurantTicket &ticket);
// The organisation's name ("Restaurant" without one), then the street and "Tel: " and the phone
// on their own lines when the organisation has them.
QString restaurantHeader(const Json &organisation);
// "Table: <table>" and "Thank you for dining with us!" on the next line; the thanks alone
// without a table.
QString restaurantFooter(const RestaurantTicket &ticket);
// The ticket's receipt number once the order is booked; before that "REST-" and the moment in
// milliseconds since the epoch, so each print carries its own.
QString restaurantReceiptNumber(const RestaurantTicket &ticket, qint64 nowMs);
// The print dialog's job name: the word, the table and the moment, joined by "_".
QString restaurantPrintJobName(RestaurantDocument type, const RestaurantTicket &ticket, qint64 nowMs);

// The record the selected network printer prints (core/printing/NetworkReceipt.h): "header",
// "footer", "receipt_number", "items" ("name", "quantity", "price", and "discount" when the line
// has one), "total", "tip" (a tipped receipt only), "payments". The kitchen's record has items
// of "name" and "quantity" only, no total and no payments.
Json networkPrintRecord(RestaurantDocument type, const RestaurantTicket &ticket, const QString &receiptNumber);

// The arguments of a print on the host's printer channel (core/printing/ChannelReceipt.h),
// the printer id aside.
struct ChannelPrintJob {
    Json config;
    QString footer;
    QString header;
    QList<Json> items;  // "name", "qty", "price", "discount" when the line has one
    // "subtotal", "tax", "total", "tip" (a tipped receipt only), "receipt_no", "cashier",
    // "payment_method", "tendered", "payments"
    Json data;
};
ChannelPrintJob channelPrintJob(RestaurantDocument type, const RestaurantTicket &ticket, const QString &receiptNumber);

// A label at the left and a value at the right.
struct DocumentRow {
    QString label;
    QString value;
};
// One cart line on paper: the name with the quantity, unit price and discount under it and the
// line's amount at the right; on the kitchen ticket only the name and "QTY: n".
struct DocumentLine {
    QString name;
    QString detail;
    QString amount;
};

// The PDF of a document: on an 80 mm roll for the receipt and the bill, on A4 with the quantity
// in a box for the kitchen.
struct RestaurantPdfContent {
    bool kitchen = false;
    QString logoAddress;    // the organisation's "logo_url", possibly empty
    QString organisation;   // "Restaurant" without a name
    QStringList contact;    // the street and "Tel: ..." lines the organisation has
    QString title;          // "KITCHEN ORDER", "RECEIPT", "BILL"
    QString table;          // "Table: ..." or empty
    QString printedAt;      // yyyy-MM-dd HH:mm
    QList<DocumentLine> lines;
    QList<DocumentRow> totals;    // "Subtotal:", "Tax:"; none on the kitchen ticket
    DocumentRow total;            // "TOTAL:"; empty on the kitchen ticket
    DocumentRow tip;              // "Tip:" on a tipped receipt, under the total; empty otherwise
    QList<DocumentRow> payments;  // the receipt's payments
    QString closing;
};
RestaurantPdfContent restaurantPdfContent(RestaurantDocument type, const RestaurantTicket &ticket,
                                          const QDateTime &printedAt);

// The bill as the "Print Bill" tab previews it.
struct BillPreview {
    QString organisation;  // "Restaurant Name" without a name
    QString table;         // "Table: ..." or empty
    QString date;          // "Date: yyyy-MM-dd HH:mm", only with a table
    QList<DocumentRow> lines;  // "2x Burger", " (-10%)" with a discount, and its amount
    QString total;
};
BillPreview billPreview(const RestaurantTicket &ticket, const QDateTime &now);

// The kitchen list's rows: "name" and "quantity" (the quantity as text) of each cart line.
std::vector<Json> kitchenItems(const RestaurantTicket &ticket);

} // namespace pos
