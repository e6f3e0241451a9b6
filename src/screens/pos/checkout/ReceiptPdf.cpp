/*
 * Lays a receipt record out as a PDF for a paper roll. The builder is filled from top to bottom,
 * so the order of the calls is the order on paper: organisation, receipt number and time, items,
 * totals, payments, footer. Totals, tax and change are printed as the record has them; only the
 * amount of an item is worked out here. Missing parts are left out or replaced by a default text.
 */
#include "screens/pos/checkout/ReceiptPdf.h"

#include "core/Decimal.h"
#include "core/Money.h"
#include "screens/partials/PdfDocumentBuilder.h"

namespace {
QString receiptRand(const Json &value) { return money::formatRand(Money::fromJson(value)); }

// Drops blank lines at the end and keeps those in between: "A\n\nB\n \n" gives "A", "", "B". An
// empty text gives an empty list, which the footer's default depends on.
QStringList receiptLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

QByteArray receiptPdf(const Json &receipt, const QImage &logo, const QDateTime &printedAt)
{
    PdfDocumentBuilder pdf(PdfDocumentBuilder::PageFormat::receiptRoll());
    const PdfTextStyle centred{.size = 10, .align = PdfAlign::Centre};
    if (!logo.isNull())
        pdf.image(logo, 60).gap(6);
    // Here "present" is any value at all: an empty one prints an empty line.
    const Json &organisation = json::at(receipt, "organisation");
    const auto present = [&organisation](const char *key) { return !json::at(organisation, key).is_null(); };
    pdf.title(present("name") ? json::str(organisation, "name") : QStringLiteral("POS RECEIPT"), 16);
    if (present("street1"))
        pdf.text(json::str(organisation, "street1"), centred);
    // The postal code shares the city's line, so without a city it is not printed.
    if (present("city"))
        pdf.text(json::str(organisation, "city") + (present("zip") ? QLatin1Char(' ') + json::str(organisation, "zip") : QString()),
                 centred);
    if (present("phone"))
        pdf.text(json::str(organisation, "phone"), centred);
    for (const QString &line : receiptLines(json::str(receipt, "config_header")))
        pdf.text(line, centred);
    pdf.gap(4);
    pdf.text(QStringLiteral("Receipt: ") + json::str(receipt, "receipt_number"), {.size = 10, .align = PdfAlign::Centre});
    pdf.text(printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), {.size = 10, .align = PdfAlign::Centre});
    pdf.divider();

    if (const Json &items = json::at(receipt, "items"); items.is_array())
        for (const Json &item : items) {
            const Money price = Money::fromJson(json::at(item, "price"));
            const Decimal quantity = Decimal::fromJson(json::at(item, "quantity"));
            // The discount is a percentage of the whole line: 3 at 50.00 with 10 makes 150.00 less
            // 15.00, so 135.00. The text beside it still shows the unit price before discount.
            const Money gross = price.times(quantity);
            const Money amount = gross - gross.percentage(Decimal::fromJson(json::at(item, "discount")));
            // Printed from the record instead of the parsed Decimal, so the quantity reads as it
            // was stored; a missing one shows as 0.
            const Json &q = json::at(item, "quantity");
            pdf.item(json::str(item, "name"), (q.is_null() ? QStringLiteral("0") : json::text(q)) + QStringLiteral(" x ") + money::formatRand(price),
                     money::formatRand(amount));
            pdf.gap(4);
        }
    pdf.divider();
    pdf.row(QStringLiteral("Subtotal:"), receiptRand(json::at(receipt, "subtotal")));
    pdf.row(QStringLiteral("Tax:"), receiptRand(json::at(receipt, "tax")));
    // The record holds the discount as a positive figure and the sign is turned for print; at zero
    // or below the row is dropped.
    if (const Money discount = Money::fromJson(json::at(receipt, "discount")); discount.isPositive())
        pdf.row(QStringLiteral("Discount:"), money::formatRand(-discount));
    pdf.divider();
    pdf.row(QStringLiteral("TOTAL:"), receiptRand(json::at(receipt, "total")), {.size = 14, .bold = true});
    pdf.divider();
    if (const Json &payments = json::at(receipt, "payments"); payments.is_array())
        for (const Json &payment : payments)
            pdf.row(json::str(payment, "method_name") + QLatin1Char(':'), receiptRand(json::at(payment, "amount")));
    // A sale paid exactly has no change row.
    if (const Money change = Money::fromJson(json::at(receipt, "change")); change.isPositive())
        pdf.row(QStringLiteral("CHANGE:"), money::formatRand(change), {.size = 12, .bold = true});
    pdf.divider();
    QStringList footer = receiptLines(json::str(receipt, "footer"));
    if (footer.isEmpty())
        footer << QStringLiteral("Thank you for your purchase!");
    // Position 1 needs at least one line already there, which the default above guarantees.
    // "Thanks" and "Open daily" print as "Thanks", "Please visit again", "Open daily".
    footer.insert(1, QStringLiteral("Please visit again"));
    for (const QString &line : footer)
        pdf.text(line, {.size = 10, .align = PdfAlign::Centre});
    return pdf.toPdf(QStringLiteral("Receipt ") + json::str(receipt, "receipt_number"));
}
