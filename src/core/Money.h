#pragma once
// Money text. Every amount the program shows goes through these functions so that
// rounding is the same everywhere: two decimals, taken from the exact binary value of the
// double, with an exact half rounded away from zero (0.125 → 0.13, −0.125 → −0.13, while
// 2.675 → 2.67 because the double nearest to 2.675 lies just below it). printf-style
// formatting rounds exact halves to even and must not be used for money.
//
// Not-a-number and infinities show as zero; an amount that rounds to zero has no sign.
#include <QString>
#include "core/Json.h"

namespace money {

// The amount rounded to two decimals by the rule above.
double round2(double amount);

// Two decimals, a point, no grouping: 1234.5 → "1234.50", −12.5 → "-12.50".
QString fixed2(double amount);

// The same rule for another number of decimals (0 to 6): shares and percentages show one,
// 12.25 → "12.3", −0.04 → "0.0".
QString fixed(double amount, int decimals);

// Two decimals, a point, commas between groups of three digits, independent of the
// locale: 1234567.891 → "1,234,567.89", −1234.5 → "-1,234.50".
QString grouped(double amount);

// Puts an amount text into a currency pattern. Every "{0.00}" is replaced by the text.
// A blank pattern gives the text alone. A pattern without the placeholder is taken as a
// currency label written before the amount: "USD" → "USD 1,234.50" (dropping the amount
// would show a price with no number at all).
QString fillPattern(const QString &pattern, const QString &amountText);

// The grouped amount put into a currency pattern (the organisation's "currencyfomart"):
// "R {0.00}" and 1234.5 → "R 1,234.50".
QString formatCurrency(double amount, const QString &pattern);
// The same with the organisation's pattern, the preference "currencyfomart" ("{0.00}"
// when it is missing).
QString formatCurrency(double amount);
// A value from the server or a page: null gives "0.00"; anything else is read leniently
// as a number (unreadable text counts as 0) and shown with the organisation's pattern.
QString formatCurrency(const Json &value);

// The organisation's currency pattern: the preference "currencyfomart", else "{0.00}".
QString organisationPattern();

// The point-of-sale form: "R " and two decimals without grouping; the minus sign follows
// the prefix: −12.5 → "R -12.50".
QString formatRand(double amount);

} // namespace money
