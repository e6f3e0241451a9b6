#pragma once
// The balance of a sale at the checkout, in Money: what remains, whether it counts as paid, the
// change, and discounts that never take a total below zero.
#include "core/Money.h"

namespace pos {

// A sale with at most one cent left to pay counts as paid.
inline constexpr Money paidTolerance = Money::fromCents(1);

// What remains to pay; negative when more was paid than is due.
inline Money remainingBalance(Money due, Money paid) { return due - paid; }
inline bool isPaid(Money remaining) { return remaining <= paidTolerance; }
// The change for an amount handed over against what remains: the surplus, never below zero.
inline Money changeFor(Money tendered, Money remaining)
{
    return tendered > remaining ? tendered - remaining : Money();
}
// A total less a discount; a discount larger than the total leaves 0, never a negative total.
inline Money afterDiscount(Money total, Money discount)
{
    const Money left = total - discount;
    return left.isNegative() ? Money() : left;
}

} // namespace pos
