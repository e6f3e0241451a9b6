/*
 * Builds the ESC/POS bytes of a sales receipt, a kitchen ticket and a printer test page; sending
 * them is left to the caller. The receipt and the ticket share one path: opening() writes the
 * header block, the builder adds its lines, and closing() adds the footer and the cut. One
 * StrictReader passes through all three steps and gathers errors on the way. They are looked at
 * only in closing(), so a builder must end there, or a half-read receipt would be returned as a
 * good one.
 */
#include "core/printing/ChannelReceipt.h"
#include "core/Money.h"
#include "core/printing/EscPos.h"
#include "core/printing/NetworkReceipt.h"
#include "core/printing/StrictReader.h"
#include <cmath>

namespace printing {
namespace {

constexpr unsigned char kDoubleSize = 17;
constexpr unsigned char kNormalSize = 0;

// Counts code points of the text as it will be printed, not of the text passed in. QString::size()
// would count a surrogate pair as two and make the padding too short.
int characters(const QString &text) { return int(printing::printedText(text).toUcs4().size()); }

QByteArray channelLine(const QString &text) { return escpos::text(text) + escpos::lineFeed(); }

// Left and right texts with spaces between them up to the width, never fewer than one.
QByteArray paddedLine(const QString &left, const QString &right, int width)
{
    // At width 48, a 6-character label and an 8-character amount get 34 spaces. Texts too long for
    // the width are not cut: they keep one space and the line runs over.
    const int spaces = std::max(1, width - characters(left) - characters(right));
    return channelLine(left + QString(spaces, QLatin1Char(' ')) + right);
}

// The header (its first line in double size, then the whole header in normal size, first line
// included), an optional title, the moment, the number and the cashier, then a rule.
QByteArray opening(StrictReader &read, const QString &header, const Json &totals, const QDateTime &now, int width,
                   const QString &title = {})
{
    QByteArray out = escpos::initialise();
    out += escpos::centre() + escpos::bold(true) + escpos::characterSize(kDoubleSize);
    out += channelLine(header.section(QLatin1Char('\n'), 0, 0));
    out += escpos::characterSize(kNormalSize) + escpos::bold(false);
    out += channelLine(header);
    if (!title.isEmpty())
        out += escpos::bold(true) + channelLine(title) + escpos::bold(false);
    out += escpos::left();

    out += channelLine(QStringLiteral("Date: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    out += channelLine(QStringLiteral("Receipt: ") + read.text(totals, "receipt_no").value_or(QStringLiteral("N/A")));
    // The cashier is optional and does not go through `read`, so the kind of its value is not
    // recorded as an error, unlike that of the receipt number.
    if (const Json &cashier = json::at(totals, "cashier"); !cashier.is_null())
        out += channelLine(QStringLiteral("Cashier: ") + json::text(cashier));
    out += channelLine(QString(width, QLatin1Char('=')));
    return out;
}

// A blank line, the footer and the configured cut; nothing when a value was of the wrong kind.
std::optional<QByteArray> closing(StrictReader &read, QByteArray out, const Json &config, const QString &footer,
                                  QString *error)
{
    out += escpos::lineFeed();
    out += escpos::centre() + escpos::text(footer) + escpos::lineFeed() + escpos::lineFeed() + escpos::lineFeed();
    // partial_cut matters only when auto_cut is on; it then picks the kind of cut.
    if (isExactlyTrue(json::at(config, "auto_cut")))
        out += escpos::cut(isExactlyTrue(json::at(config, "partial_cut")));
    // The bytes are complete by now but are dropped if any read failed. `error` may be null, and
    // is left untouched on success.
    if (!read.error.isEmpty()) {
        if (error)
            *error = read.error;
        return std::nullopt;
    }
    return out;
}

} // namespace

// Of these keys the builders here read only paper_width, auto_cut and partial_cut. The width
// matches the fallback of 48 they use when a configuration has none.
Json defaultChannelConfig()
{
    Json config = Json::object();
    config["paper_width"] = 48;
    config["paper_size"] = "80mm";
    config["auto_cut"] = true;
    config["partial_cut"] = false;
    config["cash_drawer_kick"] = true;
    config["print_logo"] = false;
    config["print_qr_code"] = false;
    config["character_encoding"] = "utf8";
    return config;
}

QString channelQuantity(double quantity)
{
    // Whole quantities print without decimals (2.0 as "2"), others through fixed2. The finite
    // check and the bound keep the cast within qint64, as converting a double outside its range is
    // undefined.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(qint64(quantity));
    return money::fixed2(quantity);
}

QByteArray totalLine(const QString &label, double amount, int width)
{
    return paddedLine(label, receiptMoney(amount), width);
}

std::optional<QByteArray> buildChannelReceipt(const Json &config, const QString &footer, const QString &header,
                                              const QList<Json> &items, const Json &totals, const QDateTime &now,
                                              QString *error)
{
    StrictReader read;
    const int width = read.width(config, "paper_width", 48);
    QByteArray out = opening(read, header, totals, now, width);

    for (const Json &item : items) {
        // The failure is noted in `read` and the loop stops. The code below still runs, but
        // closing() then returns nothing.
        if (!item.is_object()) {
            read.fail("items", "a list of maps");
            break;
        }
        const QString name = read.text(item, "name").value_or(QString());
        const double quantity = read.number(item, "qty");
        const double price = read.number(item, "price");
        const double discount = read.number(item, "discount");
        out += channelLine(name);
        // Only the printed texts are rounded, never the quantity or price before multiplying.
        QString detail = channelQuantity(quantity) + QStringLiteral(" x ") + receiptMoney(price);
        // An item's discount is a percentage: 3 at 10.00 with a discount of 10 comes to 3 * 10 *
        // (1 - 0.1) = 27.00. The percentage is printed from the received value, not from the
        // number read.
        if (discount != 0)
            detail += QStringLiteral(" -") + json::text(json::at(item, "discount")) + QLatin1Char('%');
        out += paddedLine(detail, receiptMoney(quantity * price * (1 - discount / 100)), width);
    }
    out += channelLine(QString(width, QLatin1Char('-')));

    // All four are read before any is printed, so a subtotal of the wrong kind fails the receipt
    // even when no discount would show it.
    const double subtotal = read.number(totals, "subtotal");
    const double tax = read.number(totals, "tax");
    const double discount = read.number(totals, "discount");
    const double total = read.number(totals, "total");
    // Here the discount is an amount of money, not a percentage, and is negated for printing. The
    // subtotal appears only together with it, so a receipt with tax but no discount goes straight
    // to the tax line.
    if (discount > 0) {
        out += totalLine(QStringLiteral("Subtotal:"), subtotal, width);
        out += totalLine(QStringLiteral("Discount:"), -discount, width);
    }
    if (tax > 0)
        out += totalLine(QStringLiteral("Tax:"), tax, width);
    // The total is printed as received; it is not added up again from the item lines.
    out += escpos::bold(true) + totalLine(QStringLiteral("TOTAL:"), total, width) + escpos::bold(false);
    // A tip is apart from the total: it shows between the total and the payments.
    if (const double tip = read.number(totals, "tip"); tip != 0)
        out += totalLine(QStringLiteral("Tip:"), tip, width);
    out += escpos::lineFeed();

    // A payments list takes precedence; payment_method and the tendered value in the totals are
    // used only without one.
    if (const Json *payments = read.list(totals, "payments")) {
        // Every payment of the sale, each with what was tendered beyond it; the change is what
        // was tendered beyond the payments in all.
        double change = 0;
        for (const Json &payment : *payments) {
            if (!payment.is_object()) {
                read.fail("payments", "a list of maps");
                break;
            }
            const double amount = read.number(payment, "amount");
            // Without a tendered value the amount stands in, so the difference is 0 and no
            // Tendered line appears. A payment of 50 with 60 tendered and another of 45 with none
            // print one Tendered line of 60 and, after the loop, a Change of 10.
            const double tendered = read.number(payment, "tendered", amount);
            out += paddedLine(QStringLiteral("Payment: ") + read.text(payment, "method_name").value_or(QStringLiteral("Payment")),
                              receiptMoney(amount), width);
            if (tendered - amount > 0) {
                out += totalLine(QStringLiteral("Tendered:"), tendered, width);
                change += tendered - amount;
            }
        }
        if (change > 0)
            out += totalLine(QStringLiteral("Change:"), change, width);
    } else {
        // A missing method counts as cash, compared without regard to case. For other methods a
        // tendered value is neither read nor printed.
        const QString method = read.text(totals, "payment_method").value_or(QStringLiteral("Cash"));
        out += channelLine(QStringLiteral("Payment: ") + method);
        if (method.toLower() == QLatin1String("cash")) {
            const double tendered = read.number(totals, "tendered", total);
            if (tendered - total > 0) {
                out += totalLine(QStringLiteral("Tendered:"), tendered, width);
                out += totalLine(QStringLiteral("Change:"), tendered - total, width);
            }
        }
    }
    return closing(read, std::move(out), config, footer, error);
}

// Takes the same arguments as the receipt, but prints only quantities and names. From the totals
// it uses just the receipt number and cashier, through opening(), so wrong amounts or prices
// cannot stop a kitchen ticket.
std::optional<QByteArray> buildChannelKitchenTicket(const Json &config, const QString &footer, const QString &header,
                                                    const QList<Json> &items, const Json &totals, const QDateTime &now,
                                                    QString *error)
{
    StrictReader read;
    const int width = read.width(config, "paper_width", 48);
    QByteArray out = opening(read, header, totals, now, width, QStringLiteral("KITCHEN ORDER"));
    for (const Json &item : items) {
        if (!item.is_object()) {
            read.fail("items", "a list of maps");
            break;
        }
        const QString name = read.text(item, "name").value_or(QString());
        out += escpos::bold(true) + channelLine(channelQuantity(read.number(item, "qty")) + QStringLiteral(" x ") + name)
            + escpos::bold(false);
    }
    out += channelLine(QString(width, QLatin1Char('-')));
    return closing(read, std::move(out), config, footer, error);
}

// Needs no configuration and reads no JSON, so unlike the two builders above it has no failure to
// report and returns the bytes directly.
QByteArray buildChannelTestPage(const QString &printerId, const QDateTime &now)
{
    QByteArray out = escpos::initialise();
    out += escpos::centre() + escpos::bold(true) + channelLine(QStringLiteral("PRINTER TEST"));
    out += escpos::bold(false) + escpos::lineFeed();
    out += escpos::left();
    // QDateTime keeps milliseconds only, so the microsecond digits never apply.
    out += channelLine(QStringLiteral("Date: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    out += channelLine(QStringLiteral("Printer: ") + printerId);
    out += channelLine(QStringLiteral("Status: Connected")) + escpos::lineFeed();
    out += escpos::centre() + channelLine(QStringLiteral("Test completed successfully")) + escpos::lineFeed()
        + escpos::lineFeed();
    // The default configuration cuts fully.
    out += escpos::cut(false);
    return out;
}

} // namespace printing
