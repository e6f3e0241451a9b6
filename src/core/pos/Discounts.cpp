/*
 * Works out what vouchers and loyalty points are worth against an order. Voucher values pass
 * through small readers that give a default for an absent value but throw VoucherShapeError for
 * one of the wrong kind, so a malformed voucher stops the calculation instead of counting as zero.
 * No state is kept, and voucherDiscount does not test validity: isVoucherValid is a separate
 * question for the caller.
 */
#include "core/pos/Discounts.h"
#include "core/Dates.h"

#include <QRandomGenerator>
#include <cmath>

namespace pos {

namespace {
// The first of two keys that is present (and not null).
const Json *firstPresent(const Json &object, const char *first, const char *second)
{
    // A key holding null is passed over like a missing one. The pointer returned refers into the
    // caller's object, which must outlive it.
    for (const char *key : {first, second}) {
        const Json &value = json::at(object, key);
        if (!value.is_null())
            return &value;
    }
    return nullptr;
}

QString textOf(const Json *value, const char *what)
{
    if (!value)
        return {};
    if (!value->is_string())
        throw VoucherShapeError(std::string("The voucher's ") + what + " is not text");
    return json::text(*value);
}

Money amountOf(const Json *value, const char *what)
{
    if (!value)
        return Money();
    if (value->is_number() || value->is_string()) {
        if (const std::optional<Money> read = Money::read(*value))
            return *read;
    }
    throw VoucherShapeError(std::string("The voucher's ") + what + " is not a number");
}

Decimal decimalOf(const Json *value, const char *what)
{
    if (!value)
        return Decimal();
    if (value->is_number() || value->is_string()) {
        if (const std::optional<Decimal> read = Decimal::read(*value))
            return *read;
    }
    throw VoucherShapeError(std::string("The voucher's ") + what + " is not a number");
}

std::optional<qint64> wholeOf(const Json &value, const char *what)
{
    if (value.is_null())
        return std::nullopt;
    // Fractions and numeric text are refused: 5 passes, while 5.0 and "5" throw.
    if (value.is_number_integer())
        return value.get<qint64>();
    throw VoucherShapeError(std::string("The voucher's ") + what + " is not a whole number");
}

Money clampTo(Money value, Money total)
{
    if (value.isNegative())
        return Money();
    return value > total ? total : value;
}
} // namespace

Money voucherDiscount(const Json &voucher, Money orderTotal)
{
    const QString type = voucher.is_object() ? textOf(firstPresent(voucher, "discount_item_type", "type"), "type") : QString();
    const Json *value = voucher.is_object() ? firstPresent(voucher, "discount_field_value", "value") : nullptr;
    const Money minimum = voucher.is_object() ? amountOf(firstPresent(voucher, "min_amount", "minimum_amount"), "minimum") : Money();
    // The minimum is inclusive: a total of 100.00 meets a minimum of 100.00. Turning away totals
    // of zero or less also gives clampTo the positive upper bound it needs.
    if (orderTotal < minimum || !orderTotal.isPositive())
        return Money();
    // An empty or unknown type falls through to the fixed amount. On a total of 50.00, 10 percent
    // gives 5.00 and a fixed 80.00 is clamped to 50.00.
    if (type == QLatin1String("percentage"))
        return clampTo(orderTotal.percentage(decimalOf(value, "value")), orderTotal);
    return clampTo(amountOf(value, "value"), orderTotal);
}

Money voucherMinimum(const Json &voucher)
{
    return voucher.is_object() ? amountOf(firstPresent(voucher, "min_amount", "minimum_amount"), "minimum") : Money();
}

bool isVoucherValid(const Json &voucher, const QDateTime &now)
{
    if (!voucher.is_object())
        return false;
    if (textOf(firstPresent(voucher, "pos_status", "status"), "status") != QLatin1String("active"))
        return false;
    const Json &expiry = json::at(voucher, "expiry_date");
    if (!expiry.is_null()) {
        if (!expiry.is_string())
            throw VoucherShapeError("The voucher's expiry date is not text");
        const QString text = json::text(expiry);
        QDateTime ends;
        // The length test leaves a date followed by a time to parseIso, so the time is not lost. A
        // voucher dated today without a time has already expired at 00:01.
        if (const QDate day = QDate::fromString(text, Qt::ISODate); day.isValid() && text.size() == 10)
            ends = day.startOfDay();
        else if (const std::optional<QDateTime> moment = dates::parseIso(text))
            ends = *moment;
        if (ends.isValid() && now > ends)
            return false;
    }
    const std::optional<qint64> limit = wholeOf(json::at(voucher, "usage_limit"), "usage limit");
    if (!limit)
        return true;
    // With a limit of 3, a count of 2 passes and 3 does not.
    return wholeOf(json::at(voucher, "usage_count"), "usage count").value_or(0) < *limit;
}

Json voucherTypes()
{
    Json types = Json::object();
    types["fixed"] = {{"name", "Fixed Amount"}, {"description", "Fixed rand amount off"}, {"example", "R50 off"}};
    types["percentage"] = {{"name", "Percentage"}, {"description", "Percentage off total"}, {"example", "10% off"}};
    return types;
}

QString generateVoucherCode()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString code;
    // The bound of 36 covers the 26 letters and 10 digits and leaves out the array's closing null
    // character.
    for (int i = 0; i < 8; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    return code;
}

Json LoyaltyRules::config()
{
    Json rules = Json::object();
    rules["points_per_currency"] = pointsPerCurrency;
    rules["points_value"] = pointsValue;
    rules["minimum_redeem"] = minimumRedeem;
    rules["maximum_redeem_percent"] = maximumRedeemPercent;
    rules["expiry_months"] = expiryMonths;
    rules["welcome_bonus"] = welcomeBonus;
    return rules;
}

qint64 LoyaltyRules::earnedPoints(Money amount)
{
    // Whole units of money, floored toward minus infinity; exact in cents.
    const qint64 cents = amount.cents();
    // Integer division drops the fraction toward zero, so negative amounts add 99 first to round
    // down: -0.50 gives -(149 / 100) = -1, and -1.00 gives -(199 / 100) = -1.
    return cents >= 0 ? cents / 100 : -((-cents + 99) / 100);
}

// One point is 10 cents, so 25 points are 2.50. This factor must change together with pointsValue,
// which maximumRedeemable divides by.
Money LoyaltyRules::pointsValueOf(qint64 points) { return Money::fromCents(points * 10); }

qint64 LoyaltyRules::maximumRedeemable(Money orderTotal, qint64 available)
{
    const double share = maximumRedeemPercent / 100.0;
    // A total of 100.00 allows 50 / 0.1 = 500 points; with 120 available the result is 120.
    const qint64 limit = qint64(std::floor((orderTotal.toDouble() * share) / pointsValue));
    return std::min(limit, available);
}

} // namespace pos
