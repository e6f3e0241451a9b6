/*
 * Turns decimals and doubles into whole cents, does the arithmetic that needs rounding or sharing
 * out, and writes amounts back as text. Decimals become cents through centsOf in 128-bit integers,
 * while doubles are written out as digits by roundExact and read back through parse. Both routes
 * end in inRange, which refuses a figure past maxCents; callers that must return a plain Money
 * then give zero. On the way out digitsOf and roundExact fill the same Rounded pieces and compose
 * joins them, so a Money and a double share one layout.
 */
#include "core/Money.h"
#include "core/WideArithmetic.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {
constexpr __int128 kMaxCents = Money::maxCents;

using wide::divideRounded;
using wide::pow10;

std::optional<Money> inRange(__int128 cents)
{
    // Compared while still 128 bits wide: narrowing first would drop the high bits and could make
    // a huge figure look valid.
    if (cents > kMaxCents || cents < -kMaxCents)
        return std::nullopt;
    return Money::fromCents(qint64(cents));
}

// units × 10^−scale in cents, rounded once.
std::optional<Money> centsOf(__int128 units, int scale)
{
    // 2.675 is 2675 at scale 3, so it is divided by 10 and 267.5 rounds to 268 cents; 12.5 is 125
    // at scale 1 and is multiplied by 10, which loses nothing.
    if (scale >= 2)
        return inRange(divideRounded(units, pow10(scale - 2)));
    return inRange(units * pow10(2 - scale));
}
} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    const std::optional<Decimal> amount = Decimal::parse(text);
    if (!amount)
        return std::nullopt;
    return centsOf(amount->units(), amount->scale());
}

std::optional<Money> Money::read(const Json &value)
{
    const std::optional<Decimal> amount = Decimal::read(value);
    if (!amount)
        return std::nullopt;
    return centsOf(amount->units(), amount->scale());
}

Money Money::fromDecimal(const Decimal &amount)
{
    return centsOf(amount.units(), amount.scale()).value_or(Money());
}

Json Money::toJson() const
{
    // The shortest text of cents ÷ 100 reads back as the same double: the real that prints as
    // the amount (12.5, 2.0), as far as a double carries 64-bit cents.
    return Json(double(m_cents) / 100.0);
}

std::string Money::realText() const
{
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
    // negating it signed would overflow.
    const quint64 magnitude = m_cents < 0 ? quint64(0) - quint64(m_cents) : quint64(m_cents);
    std::string text = m_cents < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    const int fraction = int(magnitude % 100);
    text += '.';
    text += char('0' + fraction / 10);
    // The first decimal is always written and the second only when it is not zero: 200 cents give
    // "2.0", 1250 give "12.5", 1205 give "12.05".
    if (fraction % 10 != 0)
        text += char('0' + fraction % 10);
    return text;
}

QString Money::toText() const
{
    return money::fixed2(*this);
}

Money Money::applyRate(const Decimal &fraction) const
{
    return fromDouble(toDouble() * fraction.toDouble());
}

Money Money::times(const Decimal &quantity) const
{
    // A whole quantity stays in integers and stops at the 64-bit bounds; only a fractional one
    // goes through a double, where a product past maxCents comes back as zero.
    if (const std::optional<qint64> whole = quantity.wholeValue())
        return *this * *whole;
    return fromDouble(toDouble() * quantity.toDouble());
}

std::optional<Money> Money::withoutIncludedRate(const Decimal &fraction) const
{
    const double divisor = 1.0 + fraction.toDouble();
    // Written as a negation so that a NaN divisor is refused along with zero and negative ones.
    if (!(divisor > 0.0))
        return std::nullopt;
    return fromDouble(toDouble() / divisor);
}

std::vector<Money> Money::split(int n) const
{
    std::vector<Money> parts;
    if (n < 1)
        return parts;
    // Division and remainder both follow the sign of the amount, so the spare cents are handed out
    // in that direction: −10.00 in 3 has share −333 and remainder −1, giving −3.34, −3.33, −3.33.
    const qint64 share = m_cents / n;        // toward zero
    const qint64 remainder = m_cents % n;    // same sign as the amount
    const qint64 step = remainder < 0 ? -1 : 1;
    const qint64 extra = remainder < 0 ? -remainder : remainder;
    parts.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        parts.push_back(Money::fromCents(share + (i < extra ? step : 0)));
    return parts;
}

std::vector<Money> Money::allocate(const std::vector<qint64> &weights, qint64 whole) const
{
    if (whole < 1)
        return {};
    __int128 weightSum = 0;
    for (const qint64 w : weights) {
        if (w < 0)
            return {};
        weightSum += w;
    }
    const bool negative = m_cents < 0;
    const __int128 magnitude = negative ? -__int128(m_cents) : __int128(m_cents);
    constexpr __int128 kLargest = ~(__int128(1) << 127);
    // Keeps magnitude × weightSum within 128 bits. No weight is negative, so each single product
    // below is no larger and fits too. The test for a positive magnitude avoids dividing by zero.
    if (magnitude > 0 && weightSum > kLargest / magnitude)
        return {};
    // The total is rounded once and the shares are then made to meet it. 10.00 by 1, 1 of 3: the
    // target is 2000 ÷ 3, so 667; each share is cut to 333, and the missing cent makes 3.34 and
    // 3.33.
    const __int128 target = divideRounded(magnitude * weightSum, whole);
    std::vector<__int128> shares;
    std::vector<__int128> remainders;
    __int128 given = 0;
    for (const qint64 w : weights) {
        const __int128 exact = magnitude * w;
        shares.push_back(exact / whole);
        remainders.push_back(exact % whole);
        given += shares.back();
    }
    // Largest remainder first; a stable order keeps the first of equal remainders first.
    std::vector<size_t> order(weights.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    // One pass is enough: each share lost less than a cent, so the cents missing never outnumber
    // the shares that lost something.
    for (size_t i = 0; i < order.size() && given < target; ++i, ++given)
        ++shares[order[i]];
    std::vector<Money> out;
    out.reserve(shares.size());
    for (const __int128 share : shares)
        out.push_back(Money::fromCents(qint64(negative ? -share : share)));
    return out;
}

namespace money {
namespace {

struct Rounded {
    bool negative = false;
    std::string whole;     // decimal digits, no leading zeros except a lone "0"
    std::string cents;     // exactly `decimals` digits
};

// Rounds to `decimals` places (hundredths for money) from the exact decimal expansion of the double. Every finite double
// has a finite decimal expansion; writing it out in full and looking at the third decimal
// avoids the double rounding (and the half-to-even rule) that formatting with a precision
// of two would bring.
Rounded roundExact(double amount, int decimals = 2)
{
    Rounded r;
    if (!std::isfinite(amount))
        amount = 0.0;
    const double a = std::fabs(amount);

    int exponent = 0;
    std::frexp(a, &exponent);  // a = f · 2^exponent with a 53-bit f in [0.5, 1)
    // a is a whole multiple of 2^(exponent − 53); 2^−k needs exactly k decimals.
    const int precision = std::max(decimals + 1, 53 - exponent);
    // The whole part of a double has at most 309 digits, so the text always fits with its point
    // and decimals.
    std::string text(size_t(precision) + 330, '\0');
    const auto res = std::to_chars(text.data(), text.data() + text.size(), a,
                                   std::chars_format::fixed, precision);
    text.resize(size_t(res.ptr - text.data()));

    const size_t dot = text.find('.');
    std::string digits = text.substr(0, dot) + text.substr(dot + 1, size_t(decimals));
    // One digit decides, since the expansion is exact: 2.675 is held as 2.67499…, so the digit is
    // 4 and it rounds down.
    if (text[dot + 1 + size_t(decimals)] >= '5') {  // at or above the half: away from zero
        int i = int(digits.size()) - 1;
        // The carry runs left through the nines; if all are nines the number grows by a digit:
        // 9.996 gives "999", then "1000", read as 10.00.
        for (; i >= 0 && digits[size_t(i)] == '9'; --i)
            digits[size_t(i)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }

    r.cents = digits.substr(digits.size() - size_t(decimals));
    r.whole = digits.substr(0, digits.size() - size_t(decimals));
    const size_t firstNonZero = r.whole.find_first_not_of('0');
    r.whole = firstNonZero == std::string::npos ? std::string("0") : r.whole.substr(firstNonZero);
    // The sign is judged after rounding, so −0.004 shows as "0.00".
    r.negative = amount < 0 && !(r.whole == "0" && r.cents.find_first_not_of('0') == std::string::npos);
    return r;
}

Rounded digitsOf(Money amount)
{
    Rounded r;
    const quint64 magnitude = amount.cents() < 0 ? quint64(0) - quint64(amount.cents()) : quint64(amount.cents());
    r.negative = amount.cents() < 0;
    r.whole = std::to_string(magnitude / 100);
    const quint64 cents = magnitude % 100;
    r.cents = std::string(1, char('0' + cents / 10)) + char('0' + cents % 10);
    return r;
}

QString compose(const Rounded &r, bool withGrouping)
{
    std::string whole = r.whole;
    if (withGrouping) {
        // Works from the right, so that positions still to come are not shifted: 1234567 becomes
        // 1234,567 and then 1,234,567.
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(size_t(i), 1, ',');
    }
    // With no decimals asked for, cents is empty and the point is left out too.
    std::string out = (r.negative ? "-" : "") + whole + (r.cents.empty() ? "" : "." + r.cents);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

Money centsOfDouble(double amount)
{
    const Rounded r = roundExact(amount);
    // The text already has two decimals, so parse does not round a second time; it only applies
    // the range check.
    const std::optional<Money> m = Money::parse(QString::fromStdString((r.negative ? "-" : "") + r.whole + "." + r.cents));
    return m.value_or(Money());
}

} // namespace

double round2(double amount)
{
    return fixed2(amount).toDouble();
}

QString fixed2(Money amount)
{
    return compose(digitsOf(amount), false);
}

QString grouped(Money amount)
{
    return compose(digitsOf(amount), true);
}

QString fixed2(double amount)
{
    return compose(roundExact(amount), false);
}

QString fixed(double amount, int decimals)
{
    return compose(roundExact(amount, std::clamp(decimals, 0, 6)), false);
}

QString grouped(double amount)
{
    return compose(roundExact(amount), true);
}

QString fillPattern(const QString &pattern, const QString &amountText)
{
    static const QString placeholder = QStringLiteral("{0.00}");
    if (pattern.contains(placeholder)) {
        QString out = pattern;
        return out.replace(placeholder, amountText);
    }
    // Trimmed so that a label stored with a blank after it does not give two blanks before the
    // amount.
    const QString label = pattern.trimmed();
    return label.isEmpty() ? amountText : label + u' ' + amountText;
}

QString formatCurrency(Money amount, const QString &pattern)
{
    return fillPattern(pattern, grouped(amount));
}

QString formatCurrency(Money amount)
{
    return formatCurrency(amount, organisationPattern());
}

QString formatCurrency(double amount, const QString &pattern)
{
    return fillPattern(pattern, grouped(amount));
}

QString organisationPattern()
{
    return prefs::currencyFormat.get();
}

QString formatCurrency(double amount)
{
    return formatCurrency(amount, organisationPattern());
}

QString formatCurrency(const Json &value)
{
    // Null and discarded JSON give the bare figure without the pattern, unlike unreadable text,
    // which is shown as zero inside it.
    if (value.is_null() || value.is_discarded())
        return QStringLiteral("0.00");
    return formatCurrency(Money::fromJson(value));
}

QString formatRand(Money amount)
{
    // The prefix is fixed here, so the organisation's pattern has no effect on this form.
    return QStringLiteral("R ") + fixed2(amount);
}

QString formatRand(double amount)
{
    return QStringLiteral("R ") + fixed2(amount);
}

} // namespace money

Money Money::fromDouble(double amount)
{
    return money::centsOfDouble(amount);
}
