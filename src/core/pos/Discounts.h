#pragma once
// The discount rules of the till: what a voucher takes off an order, whether a voucher is still
// usable, and the loyalty rules (points earned, what a point is worth, how many points an order
// may redeem). No requests: the voucher and loyalty requests are in src/api/pos/.
#include <QDateTime>
#include <QString>
#include <stdexcept>
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

// A voucher whose values are not of their kind (a type that is not text, a value that is no
// number): the checkout reports it as an error applying the voucher.
class VoucherShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The discount a voucher gives on an order total, from 0 up to the total:
// type "discount_item_type", else "type", else "fixed"; value "discount_field_value", else
// "value", else 0; minimum "min_amount", else "minimum_amount", else 0. A total below the minimum
// gets nothing; "percentage" takes that percent of the total (rounded once), any other type the
// value itself. Numbers may come as numbers or numeric text; other kinds throw VoucherShapeError.
Money voucherDiscount(const Json &voucher, Money orderTotal);
// The smallest order total the voucher applies to ("min_amount", else "minimum_amount", else 0).
Money voucherMinimum(const Json &voucher);

// A voucher is usable while its status ("pos_status", else "status") is exactly "active", its
// "expiry_date" (a date alone is local midnight at its start; text that is no date is ignored)
// has not passed, and its "usage_count" (0 when absent) is below its "usage_limit" (none:
// unlimited). Values of the wrong kind throw VoucherShapeError.
bool isVoucherValid(const Json &voucher, const QDateTime &now = QDateTime::currentDateTime());

// The two discount types: {"fixed": {"name", "description", "example"}, "percentage": {...}}.
Json voucherTypes();

// Eight characters of A-Z and 0-9 from the system's secure random generator.
QString generateVoucherCode();

// The loyalty rules, fixed: one point per unit of money, a point worth 0.10, at most half of an
// order redeemed. The other entries are shown by the loyalty manager only.
struct LoyaltyRules {
    static constexpr double pointsPerCurrency = 1.0;
    static constexpr double pointsValue = 0.1;
    static constexpr double minimumRedeem = 10.0;
    static constexpr double maximumRedeemPercent = 50.0;
    static constexpr int expiryMonths = 12;
    static constexpr double welcomeBonus = 50.0;

    // {"points_per_currency", "points_value", "minimum_redeem", "maximum_redeem_percent",
    //  "expiry_months", "welcome_bonus"}, in this order.
    static Json config();
    // floor(amount × points per currency): 35.70 earns 35, −0.50 gives −1.
    static qint64 earnedPoints(Money amount);
    // points × 0.10.
    static Money pointsValueOf(qint64 points);
    // The smaller of floor((total × 0.5) ÷ 0.1), worked in double precision as the host does
    // (0.60 gives 2, not 3), and the points available.
    static qint64 maximumRedeemable(Money orderTotal, qint64 available);
};

// The checkout asks for at least this many points per redemption.
inline constexpr qint64 minimumPointsPerRedemption = 10;

} // namespace pos
