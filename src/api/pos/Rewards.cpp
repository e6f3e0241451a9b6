#include "api/pos/Rewards.h"
#include "core/AppConfig.h"
#include "core/DatabaseHelper.h"
#include "core/Http.h"

#include <QDebug>

namespace api::pos {

namespace {
// Reads are harmless to send again; a booking of points or a voucher use is sent once.
bool repeatable(const Json &body)
{
    const QString type = json::str(body, "type");
    return type == QLatin1String("get_member") || type == QLatin1String("validate") || type == QLatin1String("list");
}

QCoro::Task<HttpReply> send(Json body)
{
    const User user = co_await DatabaseHelper::instance().fetchUserbyid();
    HttpRequest request;
    request.url = AppConfig::buildApiUrl(QStringLiteral("/pointofsale"));
    request.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
    request.headers << qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + user.token.toUtf8());
    request.body = json::dump(body);
    request.overallTimeout = Http::defaultOverallTimeout;
    request.repeatable = repeatable(body);
    co_return co_await Http::send(std::move(request));
}

QString errorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The object under `key` of a 200 reply; nothing for another status or when it is absent;
// a failure (no connection, a body that is no JSON object, a member that is no object) is logged.
QCoro::Task<std::optional<Json>> objectRequest(Json body, const char *key, const char *logPrefix)
{
    std::exception_ptr failure;
    try {
        const HttpReply reply = co_await send(std::move(body));
        if (reply.status != 200)
            co_return std::nullopt;
        const std::optional<Json> decoded = reply.json();
        if (!decoded || !decoded->is_object())
            throw AppError(QStringLiteral("The reply is not a JSON object"));
        const Json &value = json::at(*decoded, key);
        if (value.is_null())
            co_return std::nullopt;
        if (!value.is_object())
            throw AppError(QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key)));
        co_return value;
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << logPrefix << errorText(failure);
    co_return std::nullopt;
}

QCoro::Task<bool> statusRequest(Json body, const char *logPrefix)
{
    std::exception_ptr failure;
    try {
        const HttpReply reply = co_await send(std::move(body));
        co_return reply.status == 200;
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << logPrefix << errorText(failure);
    co_return false;
}

QCoro::Task<QList<Json>> listRequest(Json body, const char *key, const char *logPrefix)
{
    std::exception_ptr failure;
    try {
        const HttpReply reply = co_await send(std::move(body));
        if (reply.status != 200)
            co_return QList<Json>();
        const std::optional<Json> decoded = reply.json();
        if (!decoded || !decoded->is_object())
            throw AppError(QStringLiteral("The reply is not a JSON object"));
        const Json &list = json::at(*decoded, key);
        QList<Json> items;
        if (list.is_null())
            co_return items;
        if (!list.is_array())
            throw AppError(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
        for (const Json &item : list) {
            if (!item.is_object())
                throw AppError(QStringLiteral("\"%1\" holds something other than objects").arg(QLatin1String(key)));
            items << item;
        }
        co_return items;
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << logPrefix << errorText(failure);
    co_return QList<Json>();
}

Json orNull(const std::optional<qint64> &value) { return value ? Json(*value) : Json(); }
} // namespace

Json rewardsEnvelope(const char *action, const char *type, const QString &orgId)
{
    Json body = Json::object();
    body["action"] = action;
    body["type"] = type;
    const std::optional<qint64> org = json::parseWholeNumber(orgId);
    body["org_id"] = orNull(org);
    return body;
}

Json memberLookupBody(const QString &orgId, const QString &identifier)
{
    Json body = rewardsEnvelope("loyalty", "get_member", orgId);
    body["identifier"] = identifier.toStdString();
    return body;
}

Json memberCreateBody(const QString &orgId, const QString &name, const QString &email, const QString &phone)
{
    Json body = rewardsEnvelope("loyalty", "create_member", orgId);
    body["name"] = name.toStdString();
    body["email"] = email.toStdString();
    body["phone"] = phone.toStdString();
    return body;
}

Json pointsBody(const char *type, const QString &orgId, const Json &memberId, qint64 points, std::optional<qint64> orderId)
{
    Json body = rewardsEnvelope("loyalty", type, orgId);
    body["partner_id"] = memberId;
    body["points"] = points;
    body["order_id"] = orNull(orderId);
    return body;
}

Json memberListBody(const QString &orgId) { return rewardsEnvelope("loyalty", "list", orgId); }

QCoro::Task<std::optional<Json>> getLoyaltyMember(QString identifier, QString orgId)
{
    return objectRequest(memberLookupBody(orgId, identifier), "member", "Error getting loyalty member: ");
}

QCoro::Task<std::optional<Json>> createLoyaltyMember(QString email, QString name, QString orgId, QString phone)
{
    return objectRequest(memberCreateBody(orgId, name, email, phone), "member", "Error creating loyalty member: ");
}

QCoro::Task<bool> addLoyaltyPoints(QString orgId, Json memberId, qint64 points, std::optional<qint64> orderId)
{
    return statusRequest(pointsBody("add_points", orgId, memberId, points, orderId), "Error adding loyalty points: ");
}

QCoro::Task<bool> redeemLoyaltyPoints(QString orgId, Json memberId, qint64 points, std::optional<qint64> orderId)
{
    return statusRequest(pointsBody("redeem_points", orgId, memberId, points, orderId),
                         "Error redeeming loyalty points: ");
}

QCoro::Task<QList<Json>> listLoyaltyMembers(QString orgId)
{
    return listRequest(memberListBody(orgId), "members", "Error getting loyalty members: ");
}

Json voucherValidateBody(const QString &orgId, const QString &code, Money orderTotal)
{
    Json body = rewardsEnvelope("voucher", "validate", orgId);
    body["code"] = code.toUpper().toStdString();
    body["order_total"] = orderTotal.toJson();
    return body;
}

Json voucherRedeemBody(const QString &orgId, const QString &code, qint64 orderId)
{
    Json body = rewardsEnvelope("voucher", "redeem", orgId);
    body["voucher_code"] = code.toStdString();
    body["order_id"] = orderId;
    return body;
}

Json voucherCreateBody(const QString &orgId, const VoucherDraft &draft)
{
    Json body = rewardsEnvelope("voucher", "create", orgId);
    body["code"] = draft.code.toStdString();
    body["discount_type"] = draft.discountType.toStdString();
    body["discount_value"] = draft.value.toDouble();  // a real, 10.0 for 10
    body["description"] = draft.description.toStdString();
    body["expiry_date"] = draft.expiryDate ? Json(draft.expiryDate->toStdString()) : Json();
    body["usage_limit"] = orNull(draft.usageLimit);
    body["min_amount"] = draft.minimumAmount ? draft.minimumAmount->toJson() : Json();
    return body;
}

Json voucherListBody(const QString &orgId)
{
    Json body = rewardsEnvelope("voucher", "list", orgId);
    body["status"] = nullptr;
    return body;
}

Json voucherDeactivateBody(const QString &orgId, const Json &voucherId)
{
    Json body = rewardsEnvelope("voucher", "deactivate", orgId);
    body["voucher_id"] = voucherId;
    return body;
}

QCoro::Task<std::optional<Json>> validateVoucher(QString code, QString orgId, Money orderTotal)
{
    return objectRequest(voucherValidateBody(orgId, code, orderTotal), "voucher", "Error validating voucher: ");
}

QCoro::Task<bool> useVoucher(QString code, qint64 orderId, QString orgId)
{
    return statusRequest(voucherRedeemBody(orgId, code, orderId), "Error using voucher: ");
}

QCoro::Task<std::optional<Json>> createVoucher(VoucherDraft draft, QString orgId)
{
    return objectRequest(voucherCreateBody(orgId, draft), "voucher", "Error creating voucher: ");
}

QCoro::Task<QList<Json>> getVouchers(QString orgId)
{
    return listRequest(voucherListBody(orgId), "vouchers", "Error getting vouchers: ");
}

QCoro::Task<bool> deactivateVoucher(Json voucherId, QString orgId)
{
    return statusRequest(voucherDeactivateBody(orgId, voucherId), "Error deactivating voucher: ");
}

QCoro::Task<QStringList> bookOrderRewards(OrderRewards rewards)
{
    QStringList refused;
    if (rewards.voucherCode && !co_await useVoucher(*rewards.voucherCode, rewards.orderId, rewards.orgId))
        refused << QStringLiteral("Voucher %1 was not redeemed").arg(*rewards.voucherCode);
    if (rewards.memberId) {
        if (rewards.pointsRedeemed > 0
            && !co_await redeemLoyaltyPoints(rewards.orgId, *rewards.memberId, rewards.pointsRedeemed, rewards.orderId))
            refused << QStringLiteral("%1 points were not redeemed").arg(rewards.pointsRedeemed);
        if (rewards.pointsEarned > 0
            && !co_await addLoyaltyPoints(rewards.orgId, *rewards.memberId, rewards.pointsEarned, rewards.orderId))
            refused << QStringLiteral("%1 points were not added").arg(rewards.pointsEarned);
    }
    co_return refused;
}

} // namespace api::pos
