/*
 * Reads the figures of an invoice line, both as a user types them and as they are stored in the
 * line's map. InvoiceLine::fromJson parses the values once into members and keeps the raw map
 * beside them, which discountText and taxRecord go back to. The shape of "tax" decides where the
 * rate comes from: the record, the line's own "tax_rate", or nowhere when it is unreadable.
 */
#include "core/invoicing/InvoiceLine.h"

#include <algorithm>
#include <cmath>

namespace invoicing {

namespace {
// Null, an empty map or list and "" all mean no record. A number or boolean does not, and ends up
// as Unreadable in fromJson.
bool isNoRecord(const Json &tax)
{
    if (tax.is_null())
        return true;
    if (tax.is_object() || tax.is_array())
        return tax.empty();
    return tax.is_string() && tax.get<std::string>().empty();
}

// A stored figure: nothing when absent, 0 when it does not read.
std::optional<Money> storedFigure(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return Money::fromJson(value);
}

Money storedPrice(const Json &value)
{
    // Text goes through the parser for typed amounts, so a stored "12,50" reads as 12.50; a minus
    // sign is kept.
    if (value.is_string())
        return parseUserAmount(json::qstr(value.get<std::string>()), true);
    return Money::fromJson(value);
}
} // namespace

// The last point or comma is the decimal separator and earlier ones are dropped: "1.234,56"
// collects 123456 with the point after four digits and gives 1234.56, while "1,234" gives 1.234. A
// minus counts only before the first digit or separator, other characters are skipped, and a text
// without digits gives the default Decimal.
Decimal parseUserDecimal(const QString &text, bool allowNegative)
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
        return Decimal();
    QString number = pointAt < 0 ? digits : digits.left(pointAt) + u'.' + digits.mid(pointAt);
    if (negative && allowNegative)
        number.prepend(u'-');
    return Decimal::parse(number).value_or(Decimal());
}

Money parseUserAmount(const QString &text, bool allowNegative)
{
    return Money::fromDecimal(parseUserDecimal(text, allowNegative));
}

QuantityReading readQuantity(const Json &value)
{
    if (value.is_null())
        return {};
    // Checked first so that only numbers and text reach Decimal::read; other JSON types are marked
    // unreadable.
    const std::optional<Decimal> number = value.is_number() || value.is_string() ? Decimal::read(value) : std::nullopt;
    if (number)
        if (const std::optional<qint64> whole = number->wholeValue())
            return {*whole, true};
    return {0, false};
}

// Differs from readQuantity in keeping fractions, so 2.5 is readable here.
LineQuantity readLineQuantity(const Json &value)
{
    if (value.is_null())
        return {};
    const std::optional<Decimal> number = value.is_number() || value.is_string() ? Decimal::read(value) : std::nullopt;
    if (number)
        return {*number, true};
    return {Decimal(), false};
}

std::optional<Decimal> parseTypedQuantity(const QString &text)
{
    // Without this test an empty field could not be told from a typed 0, since parseUserDecimal
    // gives a value for both.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return parseUserDecimal(text);
}

InvoiceLine InvoiceLine::fromJson(const Json &line)
{
    InvoiceLine l;
    if (!line.is_object())
        return l;
    l.m_raw = line;
    l.m_id = Id::fromJson(json::at(line, "id"));
    l.m_productId = Id::fromJson(json::at(line, "product_id"));
    l.m_quantity = readLineQuantity(json::at(line, "quantity"));
    l.m_price = storedPrice(json::at(line, "price"));
    l.m_discountPercent = Decimal::read(json::at(line, "discount"));
    l.m_discountAmount = storedFigure(json::at(line, "discount_amount"));
    l.m_subtotal = storedFigure(json::at(line, "subtotal"));
    l.m_taxAmount = storedFigure(json::at(line, "tax_amount"));

    l.m_taxInclusive = json::isTrue(json::at(line, "tax_inclusive"));
    const Json &tax = json::at(line, "tax");
    Id recordId;
    // Has to come before the is_object test, because an empty map would otherwise be taken for a
    // record.
    if (isNoRecord(tax)) {
        l.m_taxSource = TaxSource::Rate;
        l.m_taxRate = Decimal::fromJson(json::at(line, "tax_rate"));
    } else if (tax.is_object()) {
        l.m_taxSource = TaxSource::Record;
        // Either flag, the line's or the record's, makes the price tax-inclusive.
        l.m_taxInclusive = l.m_taxInclusive || json::isTrue(json::at(tax, "included_in_price"));
        l.m_taxRate = Decimal::fromJson(json::at(tax, "amount")).percent();
        recordId = Id::fromJson(json::at(tax, "id"));
    } else {
        l.m_taxSource = TaxSource::Unreadable;
    }
    // The record's id wins; the line's "tax_id" serves when there is no record or the record has
    // no id.
    l.m_taxId = recordId.isNull() ? Id::fromJson(json::at(line, "tax_id")) : recordId;
    return l;
}

QString InvoiceLine::discountText() const
{
    // Uses the stored value and not the parsed percentage, so a discount that does not parse still
    // shows as it was sent.
    const Json &stored = json::at(m_raw, "discount");
    return stored.is_null() ? QStringLiteral("0") : json::text(stored);
}

Json InvoiceLine::taxRecord() const
{
    // Gives an empty map for anything but a real record, so a null or unreadable "tax" does not
    // reach the caller.
    return m_taxSource == TaxSource::Record ? json::at(m_raw, "tax") : Json::object();
}

} // namespace invoicing
