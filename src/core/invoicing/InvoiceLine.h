#pragma once
// One line of an invoice, supplier bill or credit note, read once from the map the host (or the
// quantity dialog) gave: its ids, texts, money and tax as values, beside the map itself. The map
// is kept whole, so a line handed on (to the stock movement, back to an opener) keeps the keys
// we do not read, their order and their number forms (2 stays 2, 2.0 stays 2.0); a change
// writes only the keys it changes (see LineEdits.h).
#include <QString>
#include <optional>
#include "core/Decimal.h"
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"

namespace invoicing {

// A line's quantity: a whole number, a whole-valued real (2.0) or the text of either counts;
// anything else (2.5, "", "two") has no quantity. A missing quantity reads 0.
struct QuantityReading {
    qint64 value = 0;
    bool readable = true;
};
QuantityReading readQuantity(const Json &value);

// A line's quantity, which may have decimals (2, 2.0, 2.5 kg, "1.25"): a number or its text
// counts; anything else ("", "two") has no quantity. A missing quantity reads 0.
struct LineQuantity {
    Decimal value;
    bool readable = true;
};
LineQuantity readLineQuantity(const Json &value);
// A quantity typed into a line's field: "2,5" and "2.5" read 2.5 (the last mark is the point);
// nothing when the text holds no digit.
std::optional<Decimal> parseTypedQuantity(const QString &text);

// Reads a number typed by a user (a discount in percent, a rate). Blanks, letters and currency
// signs are dropped; the last "." or "," is the decimal point and earlier ones are grouping
// ("1,234.56" and "1.234,56" both read 1234.56, "10,5" reads 10.5). A minus before the first digit
// counts only when `allowNegative`. Nothing readable gives 0.
Decimal parseUserDecimal(const QString &text, bool allowNegative = false);
// The same for an amount, rounded to the cent ("12,50" reads 12.50).
Money parseUserAmount(const QString &text, bool allowNegative = false);

// Where a line's tax rate comes from.
enum class TaxSource {
    Rate,        // no tax record (absent, null, an empty map, text or list): "tax_rate", a fraction
    Record,      // a tax record: its "amount", a percentage
    Unreadable,  // "tax" is something else (a name, a number): the line cannot be taxed
};

class InvoiceLine {
public:
    InvoiceLine() = default;
    // Anything but a map reads as an empty line.
    static InvoiceLine fromJson(const Json &line);
    // The line's map as it came, with the editor's changes written over it.
    const Json &raw() const { return m_raw; }

    const Id &id() const { return m_id; }                 // "id": the host's line id
    const Id &productId() const { return m_productId; }   // "product_id"
    QString name() const { return json::str(m_raw, "name"); }
    QString description() const { return json::str(m_raw, "description"); }
    QString uom() const { return json::str(m_raw, "uom"); }

    // The quantity and the price as stored, for showing them: "2", "12.5".
    QString quantityText() const { return json::str(m_raw, "quantity"); }
    QString priceText() const { return json::str(m_raw, "price"); }
    const LineQuantity &quantity() const { return m_quantity; }
    bool hasQuantity() const { return !json::at(m_raw, "quantity").is_null(); }
    // The unit price: numbers exactly, texts as typed amounts keeping their sign (a host's
    // discount line may be negative); 0 when unreadable.
    Money price() const { return m_price; }

    // "discount", in percent; nothing when absent or unreadable.
    const std::optional<Decimal> &discountPercent() const { return m_discountPercent; }
    // The text the discount field starts with: the stored discount, "0" without one.
    QString discountText() const;
    // The stored figures; nothing when the line has none, 0 when one does not read.
    const std::optional<Money> &discountAmount() const { return m_discountAmount; }
    const std::optional<Money> &subtotal() const { return m_subtotal; }
    const std::optional<Money> &taxAmount() const { return m_taxAmount; }

    TaxSource taxSource() const { return m_taxSource; }
    // The tax record, an empty map when the line has none (or an unreadable "tax").
    Json taxRecord() const;
    // The tax is included in the price: "tax_inclusive" is true, or the record's
    // "included_in_price" is.
    bool taxInclusive() const { return m_taxInclusive; }
    // The rate as a fraction: the record's percentage ÷ 100, else "tax_rate" as it stands.
    const Decimal &taxRate() const { return m_taxRate; }
    // The record's "id", else the line's "tax_id".
    const Id &taxId() const { return m_taxId; }

private:
    Json m_raw = Json::object();
    Id m_id;
    Id m_productId;
    LineQuantity m_quantity;
    Money m_price;
    std::optional<Decimal> m_discountPercent;
    std::optional<Money> m_discountAmount;
    std::optional<Money> m_subtotal;
    std::optional<Money> m_taxAmount;
    TaxSource m_taxSource = TaxSource::Rate;
    bool m_taxInclusive = false;
    Decimal m_taxRate;
    Id m_taxId;
};

} // namespace invoicing
