#pragma once
// Money. Amounts of documents, payments and sales are a `Money`: a whole number of cents in
// 64 bits, read exactly from the decimal text of a JSON number or text. Sums, differences and
// whole quantities are exact; wherever a rate or a fractional quantity applies, the figure is
// rounded to the cent once, by the one rule every amount of the program has always been shown
// by: the product is formed in double precision and rounded from its exact binary value, an
// exact half away from zero (0.125 → 0.13; 28.50 at 15 % is 4.27, because the double nearest
// to 4.275 lies just below it). A document's figures are sums of such rounded amounts, so the
// subtotal, tax and total shown and sent add up to the cent, and what is sent is what was shown.
//
//     Money price = Money::fromJson(line["price"]);          // "19.99", 19.99 or 19.990 alike
//     Money net = price * 3 - discount;                       // exact
//     Money tax = net.applyRate(Decimal::fromJson(rate));     // 0.15: rounded once
//     Money vat = net.percentage(Decimal::whole(15));         // the same with a percentage
//     body["total"] = (net + tax).toJson();                   // a real: 62.07, 2.0
//     body["subtotal"] = net.toText();                        // a text with two decimals
//     label->setText(money::formatCurrency(net + tax));       // the organisation's pattern
//
// The text formatters below take a Money (exact) or a double (rounded from its exact binary
// value, for figures that are not money: charts, stock values).
#include <QString>
#include <compare>
#include <optional>
#include <vector>
#include "core/Decimal.h"
#include "core/Json.h"

class Money {
public:
    // The largest amount the program reads, in cents: 99,999,999,999,999.99. An amount past it is
    // refused where it is read (a reply, a statement file, a field), so that sums of amounts can
    // never leave 64 bits in practice; the arithmetic below stops at the 64-bit bounds rather
    // than wrapping round should it ever get there.
    static constexpr qint64 maxCents = 9'999'999'999'999'999;
    static constexpr double maxAmount = 99'999'999'999'999.99;

    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }

    // Decimal text ("12.5", "-3", "1e2", blanks around it) rounded to the cent; nothing for
    // anything else or past maxCents.
    static std::optional<Money> parse(QStringView text);
    // A JSON number (through its shortest decimal text, so the real 2.675 is 2.68, not the
    // 2.67 its binary value would round to) or a text that parses, rounded to the cent;
    // nothing for null, flags, lists, objects and unreadable text.
    static std::optional<Money> read(const Json &value);
    // As read, 0 for what does not read: the lenient reading of server values.
    static Money fromJson(const Json &value) { return read(value).value_or(Money()); }
    // A decimal amount rounded to the cent; 0 beyond the range.
    static Money fromDecimal(const Decimal &amount);
    // A double rounded by its exact binary value, as money::fixed2 shows it (2.675 → 2.67).
    // Only for figures that were computed as doubles elsewhere; NaN and infinities give 0.
    static Money fromDouble(double amount);

    constexpr qint64 cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }
    constexpr bool isPositive() const { return m_cents > 0; }
    // Within what the program reads (±maxCents): sums that passed it are refused by their reader.
    constexpr bool inRange() const { return m_cents <= maxCents && m_cents >= -maxCents; }
    // The amount as a JSON real: 12.5, 2.0 (a real stays a real, even when whole).
    Json toJson() const;
    // The same real as JSON text, written from the cents rather than through a double, so that it
    // is exact however large: "12.5", "2.0", "99999999999999.99" (which a double would make
    // 100000000000000.0). For bodies written as text (a statement's transactions).
    std::string realText() const;
    // The amount as a text with two decimals, no grouping: "1234.50", "-0.13".
    QString toText() const;
    // The nearest double, for charts and sorting.
    double toDouble() const { return double(m_cents) / 100.0; }
    Decimal toDecimal() const { return Decimal(m_cents, 2); }

    // This amount times a fraction (0.15), rounded once to the cent by the rule above.
    Money applyRate(const Decimal &fraction) const;
    // This amount times a percentage (15, 7.5), rounded once to the cent.
    Money percentage(const Decimal &percent) const { return applyRate(percent.percent()); }
    // The part of this amount that is left when a rate included in it is taken out:
    // amount ÷ (1 + fraction), rounded once; the rate's part is the difference, so the two
    // add up to the amount (115.00 with 15 % included → 100.00 and 15.00). Nothing when
    // 1 + fraction is not positive.
    std::optional<Money> withoutIncludedRate(const Decimal &fraction) const;
    // This amount times a quantity that may have decimals (2.5 kg), rounded once; a whole
    // quantity is exact.
    Money times(const Decimal &quantity) const;
    // Equal shares that add up to this amount: the first shares take one cent more when the
    // cents do not divide evenly (10.00 in 3 → 3.34, 3.33, 3.33). Nothing for n < 1.
    std::vector<Money> split(int n) const;
    // Shares in proportion to the weights, each weight counting weight ÷ whole of this amount,
    // that add up to this amount times (the weights' sum ÷ whole) rounded once: the cents left
    // after every share is cut down go one each to the shares that lost the most (the first
    // on a tie). 10.00 by 3333, 3333, 3334 of 10000 → 3.33, 3.33, 3.34; 100.01 by 1, 1 of 2 →
    // 50.01, 50.00. Nothing for a whole below 1, a negative weight or figures too large to
    // weigh.
    std::vector<Money> allocate(const std::vector<qint64> &weights, qint64 whole) const;

    constexpr Money operator-() const { return Money(bounded(-__int128(m_cents))); }
    constexpr Money &operator+=(Money other) { m_cents = bounded(__int128(m_cents) + other.m_cents); return *this; }
    constexpr Money &operator-=(Money other) { m_cents = bounded(__int128(m_cents) - other.m_cents); return *this; }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    // A whole quantity: exact within the 64-bit bounds.
    friend constexpr Money operator*(Money a, qint64 quantity) { return Money(bounded(__int128(a.m_cents) * quantity)); }
    friend constexpr Money operator*(qint64 quantity, Money a) { return a * quantity; }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    // A result held at the 64-bit bounds instead of wrapping round (or worse: signed overflow).
    static constexpr qint64 bounded(__int128 cents)
    {
        constexpr __int128 top = 0x7FFF'FFFF'FFFF'FFFF;
        return qint64(cents > top ? top : cents < -top ? -top : cents);
    }
    qint64 m_cents = 0;
};

namespace money {

// Doubles are rounded to two decimals from their exact binary value, an exact half away from
// zero (0.125 → 0.13, −0.125 → −0.13, while 2.675 → 2.67 because the double nearest to 2.675
// lies just below it); printf-style formatting rounds halves to even and is not used. NaN and
// infinities show as zero; an amount that rounds to zero has no sign.

// The amount rounded to two decimals by the rule above.
double round2(double amount);

// Two decimals, a point, no grouping: 1234.5 → "1234.50", −12.5 → "-12.50".
QString fixed2(Money amount);
QString fixed2(double amount);

// The same rule for another number of decimals (0 to 6): shares and percentages show one,
// 12.25 → "12.3", −0.04 → "0.0".
QString fixed(double amount, int decimals);

// Two decimals, a point, commas between groups of three digits, independent of the
// locale: 1234567.891 → "1,234,567.89", −1234.5 → "-1,234.50".
QString grouped(Money amount);
QString grouped(double amount);

// Puts an amount text into a currency pattern. Every "{0.00}" is replaced by the text.
// A blank pattern gives the text alone. A pattern without the placeholder is taken as a
// currency label written before the amount: "USD" → "USD 1,234.50" (dropping the amount
// would show a price with no number at all).
QString fillPattern(const QString &pattern, const QString &amountText);

// The grouped amount put into a currency pattern (the organisation's "currencyfomart"):
// "R {0.00}" and 1234.5 → "R 1,234.50".
QString formatCurrency(Money amount, const QString &pattern);
QString formatCurrency(double amount, const QString &pattern);
// The same with the organisation's pattern, the preference "currencyfomart" ("{0.00}"
// when it is missing).
QString formatCurrency(Money amount);
QString formatCurrency(double amount);
// A value from the server or a page: null gives "0.00"; anything else is read leniently
// as Money (unreadable text counts as 0) and shown with the organisation's pattern.
QString formatCurrency(const Json &value);

// The organisation's currency pattern: the preference "currencyfomart", else "{0.00}".
QString organisationPattern();

// The point-of-sale form: "R " and two decimals without grouping; the minus sign follows
// the prefix: −12.5 → "R -12.50".
QString formatRand(Money amount);
QString formatRand(double amount);

} // namespace money
