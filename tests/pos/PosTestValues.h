#pragma once
// Values the point-of-sale tests write often.
#include <QString>
#include "core/Decimal.h"
#include "core/Money.h"

namespace postest {
inline Money cents(qint64 c) { return Money::fromCents(c); }
// A decimal written in the test; a typo fails loudly.
inline Decimal dec(const char *text) { return Decimal::parse(QString::fromLatin1(text)).value(); }
} // namespace postest
