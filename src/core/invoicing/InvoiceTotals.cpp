#include "core/invoicing/InvoiceTotals.h"

#include <QDebug>
#include <cmath>
#include "core/Money.h"

namespace invoicing {

double parseUserDecimal(const QString &text, bool allowNegative)
{
    QString digits;
    int pointAt = -1;  // where the last separator fell among the kept digits
    bool negative = false;
    for (const QChar c : text) {
        if (c.unicode() >= '0' && c.unicode() <= '9')
            digits += c;
        else if (c == u'.' || c == u',')
            pointAt = int(digits.size());
        else if (c == u'-' && digits.isEmpty() && pointAt < 0)
            negative = true;
    }
    if (digits.isEmpty())
        return 0.0;
    const QString number = pointAt < 0 ? digits : digits.left(pointAt) + u'.' + digits.mid(pointAt);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0.0;
    return negative && allowNegative ? -value : value;
}

namespace {
// A line value as the arithmetic reads it: JSON numbers as they are, texts read by the caller.
std::optional<double> wholeValued(double d)
{
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return d;
}

// A line's price: a number as it is; a text as a typed amount, keeping its sign (a discount line
// from the host may be negative).
double readPrice(const Json &value)
{
    if (value.is_number())
        return std::isfinite(value.get<double>()) ? value.get<double>() : 0.0;
    if (value.is_string())
        return parseUserDecimal(json::qstr(value.get<std::string>()), true);
    return 0.0;
}

bool isEmptyTax(const Json &tax)
{
    if (tax.is_null())
        return true;
    if (tax.is_object() || tax.is_array())
        return tax.empty();
    return tax.is_string() && tax.get<std::string>().empty();
}
} // namespace

QuantityReading readQuantity(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_number_integer())
        return {value.get<qint64>(), true};
    if (value.is_number()) {
        if (const auto d = wholeValued(value.get<double>()))
            return {qint64(*d), true};
        return {0, false};
    }
    if (value.is_string()) {
        const QString text = json::qstr(value.get<std::string>());
        if (const auto whole = json::parseWholeNumber(text))
            return {*whole, true};
        if (const auto number = json::parseNumber(text))
            if (const auto d = wholeValued(*number))
                return {qint64(*d), true};
    }
    return {0, false};
}

double readPlainDecimal(const Json &value)
{
    if (value.is_number())
        return std::isfinite(value.get<double>()) ? value.get<double>() : 0.0;
    if (value.is_string())
        return json::parseNumber(json::qstr(value.get<std::string>())).value_or(0.0);
    return 0.0;
}

LineAmounts lineAmounts(const Json &line)
{
    LineAmounts amounts;
    const double price = readPrice(json::at(line, "price"));
    const QuantityReading quantity = readQuantity(json::at(line, "quantity"));
    amounts.quantityUnreadable = !quantity.readable;
    const double discount = readPlainDecimal(json::at(line, "discount_amount"));
    amounts.net = (price * double(quantity.value)) - discount;
    if (amounts.quantityUnreadable)
        amounts.net = 0.0;

    bool inclusive = json::isTrue(json::at(line, "tax_inclusive"));
    double rate = 0.0;
    const Json &tax = json::at(line, "tax");
    if (!isEmptyTax(tax)) {
        if (tax.is_object()) {
            inclusive = inclusive || json::isTrue(json::at(tax, "included_in_price"));
            rate = readPlainDecimal(json::at(tax, "amount")) / 100.0;
        } else {
            amounts.taxUnreadable = true;
        }
    } else {
        rate = readPlainDecimal(json::at(line, "tax_rate"));
    }
    // A rate of −100 % included in the price has no net amount to take out.
    if (inclusive && 1.0 + rate == 0.0)
        amounts.taxUnreadable = true;
    amounts.taxInclusive = inclusive;

    if (amounts.taxUnreadable) {
        amounts.subtotal = amounts.net;
        amounts.tax = 0.0;
    } else if (inclusive) {
        amounts.subtotal = amounts.net / (1.0 + rate);
        amounts.tax = amounts.net - amounts.net / (1.0 + rate);
    } else {
        amounts.subtotal = amounts.net;
        amounts.tax = amounts.net * rate;
    }
    return amounts;
}

Totals documentTotals(const std::vector<Json> &lines)
{
    Totals totals;
    for (int i = 0; i < int(lines.size()); ++i) {
        const LineAmounts amounts = lineAmounts(lines[size_t(i)]);
        totals.subtotal += amounts.subtotal;
        totals.tax += amounts.tax;
        if (amounts.flagged()) {
            totals.flaggedLines << i;
            qDebug().noquote() << "Invoice line" << i + 1
                               << (amounts.taxUnreadable ? "has an unreadable tax" : "has an unreadable quantity");
        }
    }
    return totals;
}

QString moneyText(double amount, const QString &currency)
{
    return currency + u' ' + money::fixed2(amount);
}

Json lineFromProduct(const Json &product)
{
    auto valueOf = [&product](const char *key) -> Json { return json::at(product, key); };
    Json line = Json::object();
    line["product_id"] = valueOf("id");
    line["sku"] = valueOf("sku");
    line["name"] = valueOf("name");
    line["description"] = valueOf("description");
    line["quantity"] = 1;
    const Json price = valueOf("price");
    line["price"] = price.is_null() ? Json(0.0) : price;
    const Json rate = valueOf("tax_rate");
    line["tax_rate"] = rate.is_null() ? Json(0) : rate;
    line["subtotal"] = line["price"];
    return line;
}

} // namespace invoicing
