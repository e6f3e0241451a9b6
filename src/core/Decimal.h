#pragma once
// An exact decimal number for the things that are not money but meet it: tax rates (15, 7.5,
// 0.15), discounts in percent and quantities (2.5 kg). It is read from the decimal text of a
// value, never through a double, so 0.15 is fifteen hundredths and not the double nearest to it.
//
// The value is units × 10^−scale with at most 18 significant digits and 20 decimals. Longer
// fractions are rounded (half away from zero) to 20 decimals when read; whole parts beyond
// 18 digits do not read at all.
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>
#include "core/Json.h"

class Decimal {
public:
    static constexpr int maxScale = 20;

    constexpr Decimal() = default;
    static constexpr Decimal whole(qint64 n) { return Decimal(n, 0); }
    // units × 10^−scale (scale 0 to maxScale): 1234 with scale 2 is 12.34.
    static Decimal fromUnits(qint64 units, int scale);

    // Decimal text: an optional sign, digits with at most one point, an optional exponent
    // ("12", "-0.15", ".5", "5.", "1e-3"); blanks around it are ignored. Nothing otherwise.
    static std::optional<Decimal> parse(QStringView text);
    // A JSON number (through its shortest decimal text: the real 0.15 reads 0.15) or a text
    // that parses; nothing for anything else.
    static std::optional<Decimal> read(const Json &value);
    // As read, 0 when the value does not read.
    static Decimal fromJson(const Json &value) { return read(value).value_or(Decimal()); }

    // This value divided by 100: a percentage as a fraction (15 → 0.15).
    Decimal percent() const;

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    // The whole number this is (2, 2.0, "2.00"); nothing for 2.5.
    std::optional<qint64> wholeValue() const;
    // The nearest double, for charts and other places where exactness does not matter.
    double toDouble() const;
    // The shortest decimal text: 15, 7.5, 0.15, -2.
    QString toText() const;
    // A JSON number: a whole number as an integer (15), anything else as a real (0.15).
    Json toJson() const;

    friend bool operator==(const Decimal &a, const Decimal &b) { return a.compare(b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b) { return a.compare(b) <=> 0; }

private:
    constexpr Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}
    static std::optional<Decimal> make(__int128 units, int scale);
    int compare(const Decimal &other) const;
    friend class Money;

    qint64 m_units = 0;
    int m_scale = 0;  // 0 … maxScale, trailing zeros dropped
};
