/*
 * Builds the ESC/POS bytes of a customer receipt, a kitchen ticket and a test page for network
 * printers. The first two share a frame: opening writes the top, the builder adds its own lines,
 * and closing writes the footer, feed and cut. One reader per call goes through all three steps
 * and gathers errors, and building carries on after an error. closing therefore has to come last,
 * since it alone decides whether the bytes are handed out or dropped.
 */
#include "core/printing/NetworkReceipt.h"
#include "core/Money.h"
#include "core/printing/EscPos.h"
#include "core/printing/StrictReader.h"

namespace printing {
namespace {

using Reader = StrictReader;

QByteArray rule(char c, int width) { return QByteArray(width, c) + escpos::lineFeed(); }

QByteArray cutFor(const Json &config)
{
    // Without auto_cut the answer is empty, whatever partial_cut says, so callers can append it
    // unconditionally.
    if (!json::isTrue(json::at(config, "auto_cut")))
        return {};
    return escpos::cut(json::isTrue(json::at(config, "partial_cut")));
}

// The header, an optional title, the moment and the number, then a rule.
QByteArray opening(Reader &read, const Json &receipt, const Json &config, const QDateTime &now, int width,
                   const QString &title = {})
{
    // The error is only recorded here; closing turns it into a refusal.
    if (!receipt.is_object())
        read.error = QStringLiteral("the receipt is not a map");
    // The reset comes first so that bold or centring left over from an earlier job does not carry
    // into this one.
    QByteArray out = escpos::initialise();
    // The header is read before print_header is looked at, so its kind is checked even when it is
    // not printed. Bold and alignment are put back afterwards because the lines below rely on
    // normal, left-aligned text.
    const auto header = read.text(receipt, "header");
    if (header && json::isTrue(json::at(config, "print_header")))
        out += escpos::centre() + escpos::bold(true) + escpos::text(*header) + escpos::lineFeed() + escpos::bold(false)
            + escpos::left();
    if (!title.isEmpty())
        out += escpos::centre() + escpos::bold(true) + escpos::text(title) + escpos::lineFeed() + escpos::bold(false)
            + escpos::left();
    out += escpos::text(QStringLiteral("Date: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + escpos::lineFeed();
    // The number bypasses the strict reader, so a numeric receipt number is printed as well as a
    // text one.
    const Json &number = json::at(receipt, "receipt_number");
    out += escpos::text(QStringLiteral("Receipt: ") + (number.is_null() ? QStringLiteral("N/A") : json::text(number)))
        + escpos::lineFeed();
    out += rule('=', width);
    return out;
}

// The footer, the feed and the cut; nothing when a value was of the wrong kind.
std::optional<QByteArray> closing(Reader &read, QByteArray out, const Json &receipt, const Json &config,
                                  QString *error)
{
    // Read before the error check below, so a footer of the wrong kind also refuses the receipt,
    // even with print_footer off.
    const auto footer = read.text(receipt, "footer");
    if (footer && json::isTrue(json::at(config, "print_footer")))
        out += escpos::lineFeed() + escpos::centre() + escpos::text(*footer) + escpos::lineFeed() + escpos::left();
    // The feed moves the last printed lines past the cutter, which sits beyond the print head; it
    // is sent even when no cut follows.
    out += escpos::lineFeed() + escpos::lineFeed() + escpos::lineFeed();
    out += cutFor(config);
    if (!read.error.isEmpty()) {
        if (error)
            *error = read.error;
        return std::nullopt;
    }
    return out;
}

} // namespace

QString receiptMoney(double amount)
{
    // The R goes in front of the finished number, so the sign of a negative amount stands after
    // it.
    return QStringLiteral("R") + money::fixed2(amount);
}

QString receiptQuantity(const Json &quantity)
{
    // Goes through json::text rather than the money format, so a quantity is not forced to two
    // decimals. Null is printed as 0.
    return quantity.is_null() ? QStringLiteral("0") : json::text(quantity);
}

std::optional<QByteArray> buildReceiptData(const Json &receipt, const Json &config, const QDateTime &now,
                                           QString *error)
{
    // A fresh reader for each call keeps an error in one receipt from refusing the next.
    Reader read;
    const int width = read.width(config, "paper_width", 48);
    QByteArray out = opening(read, receipt, config, now, width);

    if (const Json *items = read.list(receipt, "items")) {
        for (const Json &item : *items) {
            if (!item.is_object()) {
                // The recorded error already dooms the receipt, so the remaining items need not be
                // looked at.
                read.fail("items", "a list of maps");
                break;
            }
            const QString name = read.text(item, "name").value_or(QString());
            // The numbers are read through the strict reader for the sum, while the printed
            // quantity and discount come from the raw values, which keeps them as they were given.
            const double quantity = read.number(item, "quantity");
            const double price = read.number(item, "price");
            const double discount = read.number(item, "discount");
            QString line = receiptQuantity(json::at(item, "quantity")) + QStringLiteral("x ") + receiptMoney(price);
            if (discount != 0)
                line += QStringLiteral(" -") + json::text(json::at(item, "discount")) + QLatin1Char('%');
            // The discount is a percentage of the line: 2 at 50 with 10 percent off gives 2 * 50 *
            // (1 - 10 / 100) = 90. With no discount the factor is 1.
            line += QStringLiteral(" = ") + receiptMoney(quantity * price * (1 - discount / 100));
            out += escpos::text(name) + escpos::lineFeed() + escpos::text(line) + escpos::lineFeed();
        }
    }
    out += rule('-', width);
    // The till's receipt says how the total came about: subtotal, tax and what a voucher or points
    // took off.
    if (!json::at(receipt, "subtotal").is_null()) {
        // The subtotal decides for all three lines: when it is null, tax and discount are neither
        // printed nor read, so their kinds go unchecked.
        out += escpos::text(QStringLiteral("Subtotal: ") + receiptMoney(read.number(receipt, "subtotal"))) + escpos::lineFeed();
        out += escpos::text(QStringLiteral("Tax: ") + receiptMoney(read.number(receipt, "tax"))) + escpos::lineFeed();
        // The discount arrives as a positive amount and is printed negated, 5 as -5; zero or less
        // prints no line.
        if (const double discount = read.number(receipt, "discount"); discount > 0)
            out += escpos::text(QStringLiteral("Discount: ") + receiptMoney(-discount)) + escpos::lineFeed();
    }
    // The total is printed as given, not added up from the items, so the caller must supply one
    // that agrees with them.
    out += escpos::bold(true) + escpos::text(QStringLiteral("TOTAL: ") + receiptMoney(read.number(receipt, "total")))
        + escpos::lineFeed() + escpos::bold(false);
    // A tip is collected with the order but is not part of its total: it shows between the
    // total and the payments it explains.
    if (const double tip = read.number(receipt, "tip"); tip != 0)
        out += escpos::text(QStringLiteral("Tip: ") + receiptMoney(tip)) + escpos::lineFeed();

    if (const Json *payments = read.list(receipt, "payments")) {
        for (const Json &payment : *payments) {
            if (!payment.is_object()) {
                read.fail("payments", "a list of maps");
                break;
            }
            // The method name is not held to being text; only null falls back to the general
            // label. The amount does go through the strict reader.
            const Json &method = json::at(payment, "method_name");
            const QString label = method.is_null() ? QStringLiteral("Payment") : json::text(method);
            out += escpos::text(label + QStringLiteral(": ") + receiptMoney(read.number(payment, "amount")))
                + escpos::lineFeed();
        }
    }
    // The change is taken from the receipt, not worked out from the payments. Zero or less prints
    // nothing.
    if (const double change = read.number(receipt, "change"); change > 0)
        out += escpos::bold(true) + escpos::text(QStringLiteral("CHANGE: ") + receiptMoney(change)) + escpos::lineFeed()
            + escpos::bold(false);
    return closing(read, std::move(out), receipt, config, error);
}

std::optional<QByteArray> buildKitchenTicketData(const Json &ticket, const Json &config, const QDateTime &now,
                                                 QString *error)
{
    // Runs through the same opening and closing as the receipt, so a header or footer of the wrong
    // kind refuses the ticket too. Item prices and discounts are never read, so a bad one cannot
    // hold up the kitchen.
    Reader read;
    const int width = read.width(config, "paper_width", 48);
    QByteArray out = opening(read, ticket, config, now, width, QStringLiteral("KITCHEN ORDER"));
    if (const Json *items = read.list(ticket, "items")) {
        for (const Json &item : *items) {
            if (!item.is_object()) {
                read.fail("items", "a list of maps");
                break;
            }
            const QString name = read.text(item, "name").value_or(QString());
            read.number(item, "quantity");  // refuses a quantity that is not a number
            out += escpos::bold(true) + escpos::text(receiptQuantity(json::at(item, "quantity")) + QStringLiteral(" x ") + name)
                + escpos::lineFeed() + escpos::bold(false);
        }
    }
    out += rule('-', width);
    return closing(read, std::move(out), ticket, config, error);
}

// Takes nothing but the cut settings from the configuration and has no strict reader, so it always
// yields bytes. The lines are fixed apart from the moment, and no rule is drawn, so the paper
// width plays no part.
QByteArray buildTestReceipt(const Json &config, const QDateTime &now)
{
    QByteArray out = escpos::initialise() + escpos::centre() + escpos::bold(true) + escpos::text(QStringLiteral("PRINTER TEST"))
        + escpos::lineFeed() + escpos::bold(false) + escpos::left();
    // QDateTime keeps milliseconds only, so the microsecond digits never apply.
    out += escpos::text(QStringLiteral("Date: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) + escpos::lineFeed();
    out += escpos::text(QStringLiteral("Status: Connected")) + escpos::lineFeed();
    out += escpos::text(QStringLiteral("Test completed successfully")) + escpos::lineFeed() + escpos::lineFeed();
    // Follows the same cut settings as a receipt, so the test page also shows whether the
    // configured cut works.
    out += cutFor(config);
    return out;
}

} // namespace printing
