/*
 * Reads, normalises, compares and writes exact decimals held as an integer count of units and a
 * scale. Text goes through parse, as do JSON reals and strings, and parse hands its gathered
 * digits and scale to make. There the value is rounded, loses its trailing fraction zeros and
 * gives nothing if 10^18 units or more remain. wholeValue and toJson rely on those dropped zeros,
 * since a scale of 0 is how they know a whole number.
 */
#include "core/Decimal.h"
#include "core/WideArithmetic.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr __int128 kMaxUnits = 1'000'000'000'000'000'000;  // 10^18: 18 significant digits

using wide::divideRounded;
using wide::pow10;
} // namespace

std::optional<Decimal> Decimal::make(__int128 units, int scale)
{
    // A fraction finer than the finest step, or longer than the digits kept, is rounded.
    int drop = std::max(0, scale - maxScale);
    // Only fraction digits may go, so the loop ends at scale 0 even if the units are still too
    // large. 1234567890123456789 with scale 1 needs one drop and becomes 123456789012345679 with
    // scale 0.
    while (scale - drop > 0 && (units / pow10(drop) >= kMaxUnits || units / pow10(drop) <= -kMaxUnits))
        ++drop;
    if (drop > 0) {
        units = divideRounded(units, pow10(drop));
        scale -= drop;
    }
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    // The limit is tested after the zeros are gone because rounding can carry up to exactly 10^18,
    // which still fits when a fraction zero can be stripped.
    if (units >= kMaxUnits || units <= -kMaxUnits)
        return std::nullopt;
    return Decimal(qint64(units), scale);
}

Decimal Decimal::fromUnits(qint64 units, int scale)
{
    return make(__int128(units), std::clamp(scale, 0, maxScale)).value_or(Decimal());
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';

    // Digits are gathered without leading zeros; only the first 40 count (the rest can only
    // move a value that no longer reads, or round a fraction far below 10^−20).
    __int128 units = 0;
    int significant = 0;
    int fractionDigits = 0;
    int droppedWholeDigits = 0;
    bool anyDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        anyDigit = true;
        if (significant == 0 && c == u'0') {
            if (point)
                ++fractionDigits;
            continue;
        }
        if (significant < 38) {
            units = units * 10 + (c.unicode() - '0');
            ++significant;
            if (point)
                ++fractionDigits;
        } else if (!point) {
            ++droppedWholeDigits;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            expNegative = text[i++] == u'-';
        bool expDigit = false;
        for (; i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9'; ++i) {
            expDigit = true;
            if (exponent < 10000)
                exponent = exponent * 10 + (text[i].unicode() - '0');
        }
        if (!expDigit)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    // Zero leaves before the exponent counts, so "0e99" reads as 0 instead of being refused as too
    // large.
    if (units == 0)
        return Decimal();
    if (droppedWholeDigits > 0)
        return std::nullopt;

    // "1.5e-3" has one fraction digit, so its scale is 1 + 3 = 4 and 15 units mean 0.0015; "2.5e3"
    // gives -2, and 25 units become 2500 with scale 0.
    long scale = long(fractionDigits) - exponent;
    if (scale < 0) {
        if (scale < -18 || units >= kMaxUnits / pow10(int(-scale)))
            return std::nullopt;
        units *= pow10(int(-scale));
        scale = 0;
    }
    // Up to this bound make drops at most 38 digits, and 10^38 is the largest power of ten an
    // __int128 holds.
    if (scale > maxScale + 38)
        return Decimal();  // far below the smallest step
    if (negative)
        units = -units;
    return make(units, int(scale));
}

std::optional<Decimal> Decimal::read(const Json &value)
{
    if (value.is_number_integer())
        return Decimal(value.get<qint64>(), 0);
    if (value.is_number_unsigned())
        return make(__int128(value.get<quint64>()), 0);
    if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>()))
            return std::nullopt;
        return parse(json::text(value));  // the shortest text that reads back as this double
    }
    if (value.is_string())
        return parse(json::qstr(value.get<std::string>()));
    return std::nullopt;
}

Decimal Decimal::percent() const
{
    return make(__int128(m_units), m_scale + 2).value_or(Decimal());
}

std::optional<qint64> Decimal::wholeValue() const
{
    if (m_scale != 0)
        return std::nullopt;
    return m_units;
}

double Decimal::toDouble() const
{
    // Converting the text rounds once, while dividing the units by a power of ten could round
    // twice.
    return toText().toDouble();
}

QString Decimal::toText() const
{
    const bool negative = m_units < 0;
    QString digits = QString::number(quint64(negative ? -m_units : m_units));
    if (m_scale > 0) {
        // Zeros are added until one digit stands before the point: 5 units with scale 3 become
        // "0005" and then "0.005".
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

Json Decimal::toJson() const
{
    if (m_scale == 0)
        return m_units;
    return toDouble();
}

int Decimal::compare(const Decimal &other) const
{
    // Both sides are brought to the finer scale, so 7.5 against 7.25 compares 750 with 725.
    const int scale = std::max(m_scale, other.m_scale);
    const __int128 a = __int128(m_units) * pow10(scale - m_scale);
    const __int128 b = __int128(other.m_units) * pow10(scale - other.m_scale);
    return a < b ? -1 : (a > b ? 1 : 0);
}
