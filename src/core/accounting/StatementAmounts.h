#pragma once
// Amounts as bank statements and people write them: an optional sign, digits that may be grouped
// by commas in threes ("4,706.57", "-1,162.84"), and decimals, of which only two may be other than
// zero (money is whole cents). Anything else does not read: never 0 in its place, nor an amount
// past the range the program holds (Money::maxCents), which no sum of a statement could carry.
#include <QByteArrayView>
#include <QStringView>
#include <optional>
#include "core/Money.h"

namespace accounting {

// An exponent is read too ("1e2"): some banks' programs write amounts that way.
std::optional<Money> readAmount(QStringView text);
std::optional<Money> readAmount(QByteArrayView text);
// readAmount, or a StatementError naming the line ("is not an amount", "is past the range of
// amounts").
Money statementAmount(QStringView text, int line);
Money statementAmount(QByteArrayView text, int line);

} // namespace accounting
