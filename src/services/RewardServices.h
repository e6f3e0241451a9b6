#pragma once
// The till's two shared reward services, as the checkout and the loyalty and voucher managers
// reach them. They hold nothing: the requests are the point of sale's client (api/pos/Rewards.h)
// and the rules are the till's (core/pos/Discounts.h); the token and the host come from the
// session, so callers pass only the organisation.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/pos/Rewards.h"
#include "core/pos/Discounts.h"

class LoyaltyService {
public:
    static LoyaltyService &instance()
    {
        static LoyaltyService service;
        return service;
    }

    Json getLoyaltyConfig() const { return pos::LoyaltyRules::config(); }
    QCoro::Task<std::optional<Json>> getLoyaltyMember(QString identifier, QString orgId) const
    { return api::pos::getLoyaltyMember(std::move(identifier), std::move(orgId)); }
    // The writes: values the page hands to the write routine (screens/partials/CheckedWrites.h).
    api::Write<std::optional<Json>> createLoyaltyMember(QString email, QString name, QString orgId, QString phone) const
    { return api::pos::memberCreateWrite(std::move(email), std::move(name), std::move(orgId), std::move(phone)); }
    api::Write<bool> addLoyaltyPoints(QString orgId, Json memberId, qint64 points, std::optional<qint64> orderId = {}) const
    { return api::pos::pointsWrite(true, std::move(orgId), std::move(memberId), points, orderId); }
    api::Write<bool> redeemLoyaltyPoints(QString orgId, Json memberId, qint64 points, std::optional<qint64> orderId = {}) const
    { return api::pos::pointsWrite(false, std::move(orgId), std::move(memberId), points, orderId); }
    qint64 calculateEarnedPoints(Money amount) const { return pos::LoyaltyRules::earnedPoints(amount); }
    Money calculatePointsValue(qint64 points) const { return pos::LoyaltyRules::pointsValueOf(points); }
    qint64 getMaximumRedeemablePoints(Money orderTotal, qint64 available) const
    { return pos::LoyaltyRules::maximumRedeemable(orderTotal, available); }

private:
    LoyaltyService() = default;
};

class VoucherService {
public:
    static VoucherService &instance()
    {
        static VoucherService service;
        return service;
    }

    QCoro::Task<api::pos::VoucherCheck> validateVoucher(QString code, QString orgId, Money orderTotal) const
    { return api::pos::validateVoucher(std::move(code), std::move(orgId), orderTotal); }
    Money calculateDiscount(const Json &voucher, Money orderTotal) const { return pos::voucherDiscount(voucher, orderTotal); }
    api::Write<bool> useVoucher(QString code, qint64 orderId, QString orgId) const
    { return api::pos::voucherUseWrite(std::move(code), orderId, std::move(orgId)); }
    api::Write<std::optional<Json>> createVoucher(api::pos::VoucherDraft draft, QString orgId) const
    { return api::pos::voucherCreateWrite(std::move(draft), std::move(orgId)); }
    QCoro::Task<list::Rows> getVouchers(QString orgId) const { return api::pos::getVouchers(std::move(orgId)); }
    bool isVoucherValid(const Json &voucher) const { return pos::isVoucherValid(voucher); }
    Json getVoucherTypes() const { return pos::voucherTypes(); }
    QString generateVoucherCode() const { return pos::generateVoucherCode(); }

private:
    VoucherService() = default;
};
