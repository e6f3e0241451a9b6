/*
 * Turns one restaurant ticket into the content of each printed or shown form: the network
 * printer's record, the channel printer's arguments, the PDF's rows, the bill preview and the
 * kitchen list. Small readers at the top take the name, quantity, price and discount out of a cart
 * line, and the builders below share them, so a line reads alike in each form. No state is kept
 * between calls. Subtotal, tax and total are copied from the ticket and never summed from the
 * lines, so they must already be right when a builder is called.
 */
#include "core/restaurant/RestaurantDocuments.h"
#include "core/Decimal.h"
#include "core/Money.h"
#include "core/printing/ChannelReceipt.h"

#include <algorithm>

namespace pos {
namespace {

const QString kThanks = QStringLiteral("Thank you for dining with us!");

// A text the organisation has: present and not empty.
QString organisationText(const Json &organisation, const char *key)
{
    // Null is caught before the conversion to text. Trimming turns a value of spaces only into an
    // empty one, so callers need just one isEmpty() test before they fall back or leave the line
    // out.
    const Json &value = json::at(organisation, key);
    return value.is_null() ? QString() : json::text(value).trimmed();
}

// "product_name" wins whenever it is not null, even if its text is empty; only a null makes "name"
// count.
QString lineName(const Json &line)
{
    const Json &name = json::at(line, "product_name");
    return name.is_null() ? json::str(line, "name") : json::text(name);
}

Decimal lineQuantity(const Json &line) { return Decimal::fromJson(json::at(line, "quantity")); }
Money linePrice(const Json &line) { return Money::fromJson(json::at(line, "price")); }

// The line's discount in percent, within 0 to 100 as the cart keeps it.
Decimal lineDiscount(const Json &line)
{
    // The clamp keeps a discount from raising a price or turning it negative: -5 counts as 0 and
    // 120 as 100, which brings the line to nothing.
    const Decimal percent = Decimal::fromJson(json::at(line, "discount"));
    return std::clamp(percent, Decimal(), Decimal::whole(100));
}

// The discount as the printers read it, on lines that have one.
void addDiscount(Json &item, const Json &line)
{
    // The test comes after the clamp, so a negative discount also leaves the key out instead of
    // sending a zero.
    if (const Decimal percent = lineDiscount(line); !percent.isZero())
        item["discount"] = percent.toJson();
}

// Shared by the builders that print a tip, so a bill leaves it out even when the ticket already
// holds one.
bool tipped(RestaurantDocument type, const RestaurantTicket &ticket)
{
    return type == RestaurantDocument::Receipt && !ticket.tip.isZero();
}

// The quantity as the printers read it: a number, 0 when missing or unreadable.
Json quantityValue(const Json &line)
{
    const Json &quantity = json::at(line, "quantity");
    // A number goes through untouched, in the form the cart gave it. Only other values, such as
    // the text "2", are parsed.
    if (quantity.is_number())
        return quantity;
    const std::optional<Decimal> read = Decimal::read(quantity);
    return read ? read->toJson() : Json(0);
}

Json priceValue(const Json &line)
{
    // Same rule as for the quantity: a number is handed on as it is, anything else is read as
    // money first.
    const Json &price = json::at(line, "price");
    if (price.is_number())
        return price;
    return Money::fromJson(price).toJson();
}

QString tableLine(const RestaurantTicket &ticket)
{
    // The id decides, not the name: a ticket with a table name but no id prints no table line.
    return ticket.tableId ? QStringLiteral("Table: ") + tableLabel(ticket) : QString();
}

QString documentTitle(RestaurantDocument type)
{
    return type == RestaurantDocument::Kitchen ? QStringLiteral("KITCHEN ORDER") : documentWord(type).toUpper();
}

} // namespace

QString discountSuffix(const Decimal &percent)
{
    // No digit follows the last percent sign, so arg() leaves it as plain text.
    return percent.isZero() ? QString() : QStringLiteral(" (-%1%)").arg(percent.toText());
}

Money documentLineAmount(const Json &line)
{
    // The discount comes off the whole line, not off the unit price: 3 at 50.00 with 10% is 150.00
    // less 15.00, so 135.00.
    const Money gross = linePrice(line).times(lineQuantity(line));
    return gross - gross.percentage(lineDiscount(line));
}

QString documentWord(RestaurantDocument type)
{
    // There is no default, so a compiler that checks enum switches can point out a newly added
    // document type. The kitchen leaves the switch for the final return, which also gives every
    // path a value.
    switch (type) {
    case RestaurantDocument::Receipt: return QStringLiteral("receipt");
    case RestaurantDocument::Bill: return QStringLiteral("bill");
    case RestaurantDocument::Kitchen: break;
    }
    return QStringLiteral("kitchen");
}

QString documentCapitalised(RestaurantDocument type)
{
    QString word = documentWord(type);
    // Indexing the first letter relies on documentWord() never answering an empty text.
    word[0] = word[0].toUpper();
    return word;
}

QString tableLabel(const RestaurantTicket &ticket)
{
    // Tests whether an id is present, not its value, so a table with id 0 still counts as a table.
    if (!ticket.tableId)
        return {};
    return ticket.tableName.isEmpty() ? QString::number(*ticket.tableId) : ticket.tableName;
}

QString restaurantHeader(const Json &organisation)
{
    // The name must stay the first line: restaurantPdfContent() splits this text at the line
    // breaks and takes the first piece as the organisation.
    QString header = organisationText(organisation, "name");
    if (header.isEmpty())
        header = QStringLiteral("Restaurant");
    if (const QString street = organisationText(organisation, "street1"); !street.isEmpty())
        header += QLatin1Char('\n') + street;
    if (const QString phone = organisationText(organisation, "phone"); !phone.isEmpty())
        header += QStringLiteral("\nTel: ") + phone;
    return header;
}

QString restaurantFooter(const RestaurantTicket &ticket)
{
    return ticket.tableId ? tableLine(ticket) + QLatin1Char('\n') + kThanks : kThanks;
}

QString restaurantReceiptNumber(const RestaurantTicket &ticket, qint64 nowMs)
{
    return ticket.receiptNumber.isEmpty() ? QStringLiteral("REST-") + QString::number(nowMs) : ticket.receiptNumber;
}

QString restaurantPrintJobName(RestaurantDocument type, const RestaurantTicket &ticket, qint64 nowMs)
{
    // Without a table the label is empty and the two separators meet, as in "bill__1700000000000".
    return documentWord(type) + QLatin1Char('_') + tableLabel(ticket) + QLatin1Char('_') + QString::number(nowMs);
}

Json networkPrintRecord(RestaurantDocument type, const RestaurantTicket &ticket, const QString &receiptNumber)
{
    const bool kitchen = type == RestaurantDocument::Kitchen;
    Json record = Json::object();
    record["header"] = json::from(restaurantHeader(ticket.organisation));
    record["footer"] = json::from(restaurantFooter(ticket));
    record["receipt_number"] = json::from(receiptNumber);
    Json items = Json::array();
    for (const Json &line : ticket.lines) {
        Json item = Json::object();
        item["name"] = json::from(lineName(line));
        item["quantity"] = quantityValue(line);
        // The kitchen's items end here with name and quantity, so no price or discount reaches
        // that record.
        if (!kitchen) {
            item["price"] = priceValue(line);
            addDiscount(item, line);
        }
        items.push_back(std::move(item));
    }
    record["items"] = std::move(items);
    // Returning here leaves "total", "tip" and "payments" out of the kitchen's record altogether,
    // while a bill still gets "payments" as an empty list.
    if (kitchen)
        return record;
    record["total"] = ticket.total.toJson();
    if (tipped(type, ticket))
        record["tip"] = ticket.tip.toJson();
    Json payments = Json::array();
    if (type == RestaurantDocument::Receipt)
        for (const Json &payment : ticket.payments)
            payments.push_back(payment);
    record["payments"] = std::move(payments);
    return record;
}

ChannelPrintJob channelPrintJob(RestaurantDocument type, const RestaurantTicket &ticket, const QString &receiptNumber)
{
    ChannelPrintJob job;
    job.config = printing::defaultChannelConfig();
    job.footer = restaurantFooter(ticket);
    job.header = restaurantHeader(ticket.organisation);
    for (const Json &line : ticket.lines) {
        Json item = Json::object();
        item["name"] = json::from(lineName(line));
        item["qty"] = quantityValue(line);
        item["price"] = priceValue(line);
        addDiscount(item, line);
        job.items << item;
    }
    Json data = Json::object();
    data["subtotal"] = ticket.subtotal.toJson();
    data["tax"] = ticket.tax.toJson();
    data["total"] = ticket.total.toJson();
    if (tipped(type, ticket))
        data["tip"] = ticket.tip.toJson();
    data["receipt_no"] = json::from(receiptNumber);
    data["cashier"] = "Restaurant POS";
    // These two keys describe a single payment, so only the first one is used here. With no
    // payments, cash for the exact total stands in; the test is also needed because first() must
    // not be called on an empty list.
    if (ticket.payments.isEmpty()) {
        data["payment_method"] = "Cash";
        data["tendered"] = ticket.total.toJson();
    } else {
        data["payment_method"] = json::at(ticket.payments.first(), "method_name");
        data["tendered"] = json::at(ticket.payments.first(), "tendered");
    }
    Json payments = Json::array();
    // For a bill the list stays empty even when the ticket holds payments, though the two keys
    // above are still filled.
    if (type == RestaurantDocument::Receipt)
        for (const Json &payment : ticket.payments)
            payments.push_back(payment);
    data["payments"] = std::move(payments);
    job.data = std::move(data);
    return job;
}

RestaurantPdfContent restaurantPdfContent(RestaurantDocument type, const RestaurantTicket &ticket,
                                          const QDateTime &printedAt)
{
    RestaurantPdfContent pdf;
    pdf.kitchen = type == RestaurantDocument::Kitchen;
    pdf.logoAddress = organisationText(ticket.organisation, "logo_url");
    // The printers' header is reused so that the fallback name and the "Tel: " line are the same
    // on paper. It always has a first line, so takeFirst() is valid, and what remains is just the
    // street and phone.
    pdf.contact = restaurantHeader(ticket.organisation).split(QLatin1Char('\n'));
    pdf.organisation = pdf.contact.takeFirst();
    pdf.title = documentTitle(type);
    pdf.table = tableLine(ticket);
    pdf.printedAt = printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const Json &line : ticket.lines) {
        const Decimal quantity = lineQuantity(line);
        if (pdf.kitchen) {
            // The quantity takes the place of the amount and the detail stays empty; skipping the
            // rest of the loop keeps prices off the ticket.
            pdf.lines << DocumentLine{lineName(line), {}, QStringLiteral("QTY: ") + quantity.toText()};
            continue;
        }
        // With 2 at 50.00 and 10% off, the detail shows the undiscounted unit price and " (-10%)",
        // while the amount comes to 90.00.
        pdf.lines << DocumentLine{lineName(line),
                                  quantity.toText() + QStringLiteral(" x ") + money::formatRand(linePrice(line))
                                      + discountSuffix(lineDiscount(line)),
                                  money::formatRand(documentLineAmount(line))};
    }
    // The kitchen leaves before any money is set, so its totals, total, tip and payments keep
    // their empty defaults.
    if (pdf.kitchen) {
        pdf.closing = QStringLiteral("Prepare with care!");
        return pdf;
    }
    pdf.totals << DocumentRow{QStringLiteral("Subtotal:"), money::formatRand(ticket.subtotal)}
               << DocumentRow{QStringLiteral("Tax:"), money::formatRand(ticket.tax)};
    pdf.total = {QStringLiteral("TOTAL:"), money::formatRand(ticket.total)};
    if (tipped(type, ticket))
        pdf.tip = {QStringLiteral("Tip:"), money::formatRand(ticket.tip)};
    if (type == RestaurantDocument::Receipt)
        for (const Json &payment : ticket.payments)
            pdf.payments << DocumentRow{json::str(payment, "method_name") + QLatin1Char(':'),
                                        money::formatRand(Money::fromJson(json::at(payment, "amount")))};
    pdf.closing = kThanks;
    return pdf;
}

BillPreview billPreview(const RestaurantTicket &ticket, const QDateTime &now)
{
    BillPreview preview;
    // Reads the name directly instead of through restaurantHeader(), because the preview has a
    // fallback text of its own and shows neither street nor phone.
    preview.organisation = organisationText(ticket.organisation, "name");
    if (preview.organisation.isEmpty())
        preview.organisation = QStringLiteral("Restaurant Name");
    if (ticket.tableId) {
        preview.table = tableLine(ticket);
        preview.date = QStringLiteral("Date: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    for (const Json &line : ticket.lines) {
        const Decimal quantity = lineQuantity(line);
        preview.lines << DocumentRow{quantity.toText() + QStringLiteral("x ") + lineName(line) + discountSuffix(lineDiscount(line)),
                                     money::formatRand(documentLineAmount(line))};
    }
    preview.total = money::formatRand(ticket.total);
    return preview;
}

std::vector<Json> kitchenItems(const RestaurantTicket &ticket)
{
    std::vector<Json> rows;
    // Qt's list size is signed and the vector's is not, hence the cast.
    rows.reserve(size_t(ticket.lines.size()));
    for (const Json &line : ticket.lines) {
        Json row = Json::object();
        row["name"] = json::from(lineName(line));
        // Sent as text here, unlike the number that networkPrintRecord() puts under the same key.
        row["quantity"] = json::from(lineQuantity(line).toText());
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace pos
