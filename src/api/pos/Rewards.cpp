#include "api/pos/Rewards.h"
#include "api/ApiError.h"
#include "api/ObjectList.h"
#include "core/AppConfig.h"
#include "core/DatabaseHelper.h"
#include "core/Http.h"

#include <QDebug>

namespace api::pos {

bool isRewardsRead(const Json &body)
{
    const QString type = json::str(body, "type");
    return type == QLatin1String("get_member") || type == QLatin1String("validate") || type == QLatin1String("list");
}

namespace {

QCoro::Task<HttpReply> send(Json body)
{
    const User user = co_await DatabaseHelper::instance().fetchUserbyid();
    HttpRequest request;
    request.url = AppConfig::buildApiUrl(QStringLiteral("/pointofsale"));
    request.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
    request.headers << qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + user.token.toUtf8());
    request.body = json::dump(body);
    request.overallTimeout = Http::defaultOverallTimeout;
    if (json::str(body, "type") == QLatin1String("list"))
        co_return co_await Http::readList(std::move(request));
    request.repeatable = isRewardsRead(body);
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
// A member or voucher sent without an answer may have been made: that fails as NoAnswer, never
// as nothing made.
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
    bool unanswered = false;
    try {
        std::rethrow_exception(failure);
    } catch (const NoAnswerError &) {
        unanswered = true;
    } catch (...) {
    }
    if (unanswered)
        throw ApiError(Failure::NoAnswer, NoAnswerError::text());
    co_return std::nullopt;
}

// How a booking went: taken, refused, or sent without an answer (it may have been taken).
enum class Booked { Done, Refused, Unanswered };

QCoro::Task<Booked> bookingRequest(Json body, const char *logPrefix)
{
    std::exception_ptr failure;
    Booked outcome = Booked::Refused;
    try {
        const HttpReply reply = co_await send(std::move(body));
        co_return reply.status == 200 ? Booked::Done : Booked::Refused;
    } catch (const NoAnswerError &) {
        outcome = Booked::Unanswered;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << logPrefix << errorText(failure);
    co_return outcome;
}

// Sent without an answer, fails as NoAnswer: the host may have done it, so it is never told as
// not done.
QCoro::Task<bool> statusRequest(Json body, const char *logPrefix)
{
    const Booked outcome = co_await bookingRequest(std::move(body), logPrefix);
    if (outcome == Booked::Unanswered)
        throw ApiError(Failure::NoAnswer, NoAnswerError::text());
    co_return outcome == Booked::Done;
}

// The records under `key` of a 200 reply. A managers' list that could not be read fails, so that
// it is never shown as an empty one: a refusal with the reply's "message" (when it is text) or
// `refused`, a reply that is no JSON object, and entries that are not records.
QCoro::Task<QList<Json>> listRequest(Json body, const char *key, QString refused)
{
    const HttpReply reply = co_await send(std::move(body));
    std::optional<Json> decoded = reply.json();
    if (reply.status != 200) {
        const Json &message = decoded ? json::at(*decoded, "message") : Json();
        throw ApiError(Failure::Refused, message.is_string() && !json::text(message).isEmpty() ? json::text(message) : refused);
    }
    if (!decoded || !decoded->is_object())
        throw ApiError(Failure::NotJson, unexpectedReplyText());
    // A reply without the list was not read: it never stands for "there are none".
    if (!decoded->contains(key))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return takeObjects(*decoded, key);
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
    return listRequest(memberListBody(orgId), "members", QStringLiteral("Failed to load loyalty members"));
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

QCoro::Task<VoucherCheck> validateVoucher(QString code, QString orgId, Money orderTotal)
{
    VoucherCheck check;
    std::exception_ptr failure;
    try {
        const HttpReply reply = co_await send(voucherValidateBody(orgId, code, orderTotal));
        const std::optional<Json> decoded = reply.json();
        if (decoded && decoded->is_object())
            if (const Json &message = json::at(*decoded, "message"); message.is_string())
                check.message = json::text(message);
        if (reply.status != 200)
            co_return check;
        if (!decoded || !decoded->is_object())
            throw AppError(QStringLiteral("The reply is not a JSON object"));
        // Only a voucher the host says is valid, with the flag true itself, is applied: "false",
        // 0 or no flag at all is no yes.
        if (json::at(*decoded, "valid") != Json(true))
            co_return check;
        const Json &voucher = json::at(*decoded, "voucher");
        if (voucher.is_null())
            co_return check;
        if (!voucher.is_object())
            throw AppError(QStringLiteral("\"voucher\" is not an object"));
        check.voucher = voucher;
        co_return check;
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << "Error validating voucher: " << errorText(failure);
    co_return check;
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
    return listRequest(voucherListBody(orgId), "vouchers", QStringLiteral("Failed to load vouchers"));
}

QCoro::Task<bool> deactivateVoucher(Json voucherId, QString orgId)
{
    return statusRequest(voucherDeactivateBody(orgId, voucherId), "Error deactivating voucher: ");
}

namespace {
// What the cashier reads of a booking the host did not confirm: refused, or perhaps done.
QString unbooked(Booked outcome, const QString &what, const QString &refusedVerb, const QString &doneVerb)
{
    if (outcome == Booked::Unanswered)
        return QStringLiteral("%1 may have been %2: the connection dropped before the server answered").arg(what, doneVerb);
    return QStringLiteral("%1 %2").arg(what, refusedVerb);
}
} // namespace

QCoro::Task<QStringList> bookOrderRewards(OrderRewards rewards)
{
    QStringList refused;
    if (rewards.voucherCode) {
        const Booked used = co_await bookingRequest(voucherRedeemBody(rewards.orgId, *rewards.voucherCode, rewards.orderId),
                                                    "Error using voucher: ");
        if (used != Booked::Done)
            refused << unbooked(used, QStringLiteral("Voucher ") + *rewards.voucherCode, QStringLiteral("was not redeemed"),
                                QStringLiteral("redeemed"));
    }
    if (rewards.memberId) {
        if (rewards.pointsRedeemed > 0) {
            const Booked redeemed = co_await bookingRequest(
                pointsBody("redeem_points", rewards.orgId, *rewards.memberId, rewards.pointsRedeemed, rewards.orderId),
                "Error redeeming loyalty points: ");
            if (redeemed != Booked::Done)
                refused << unbooked(redeemed, QStringLiteral("%1 points").arg(rewards.pointsRedeemed),
                                    QStringLiteral("were not redeemed"), QStringLiteral("redeemed"));
        }
        if (rewards.pointsEarned > 0) {
            const Booked added = co_await bookingRequest(
                pointsBody("add_points", rewards.orgId, *rewards.memberId, rewards.pointsEarned, rewards.orderId),
                "Error adding loyalty points: ");
            if (added != Booked::Done)
                refused << unbooked(added, QStringLiteral("%1 points").arg(rewards.pointsEarned), QStringLiteral("were not added"),
                                    QStringLiteral("added"));
        }
    }
    co_return refused;
}

} // namespace api::pos
