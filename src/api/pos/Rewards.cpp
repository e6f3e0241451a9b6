#include "api/pos/Rewards.h"
#include "api/pos/Receipts.h"
#include "api/ApiCall.h"
#include "api/ApiError.h"
#include "api/ObjectList.h"
#include "core/AppConfig.h"
#include "core/DatabaseHelper.h"
#include "core/Http.h"
#include "api/WriteCatalog.h"

#include <QDebug>
#include <QHash>

namespace api::pos {

bool isRewardsRead(const Json &body)
{
    const QString type = json::str(body, "type");
    return type == QLatin1String("get_member") || type == QLatin1String("validate") || type == QLatin1String("list");
}

namespace {

HttpRequest requestFor(const User &user, const Json &body)
{
    HttpRequest request;
    request.url = AppConfig::buildApiUrl(QStringLiteral("/pointofsale"));
    request.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
    request.headers << qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + user.token.toUtf8());
    request.body = json::dump(body);
    request.overallTimeout = Http::defaultOverallTimeout;
    return request;
}

// The reads ("get_member", "validate", "list"): harmless to send again. A list's records may be
// read as its reply is decoded (`entries`).
QCoro::Task<HttpReply> send(Json body, json::EachEntry entries = {})
{
    const User user = co_await DatabaseHelper::instance().fetchUserbyid();
    HttpRequest request = requestFor(user, body);
    request.eachEntry = std::move(entries);
    if (json::str(body, "type") == QLatin1String("list"))
        co_return co_await Http::readList(std::move(request));
    co_return co_await Http::send(std::move(request));
}

// A booking: sent once, by the write routine.
QCoro::Task<HttpReply> sendWrite(WriteKey key, Json body)
{
    const User user = co_await DatabaseHelper::instance().fetchUserbyid();
    co_return co_await Http::send(key, requestFor(user, body));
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

// A read's object under `key` of a 200 reply; nothing for another status or when it is absent;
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

// How a booking went: taken, refused, or sent without an answer (it may have been taken).
enum class Booked { Done, Refused, Unanswered };

QCoro::Task<Booked> bookingRequest(WriteKey key, Json body, const char *logPrefix, QString refused)
{
    std::exception_ptr failure;
    Booked outcome = Booked::Refused;
    try {
        const HttpReply reply = co_await sendWrite(key, std::move(body));
        if (reply.status == 200)
            co_return Booked::Done;
        // The host's refusal, in its own words when it gave any: told not done, and looked for
        // before the same write goes again.
        const ApiError refusal = refusalOf(reply.json().value_or(Json()), refused);
        qDebug().noquote() << logPrefix << refusal.message();
        throw refusal;
    } catch (const ApiError &) {
        throw;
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
QCoro::Task<bool> statusRequest(WriteKey key, Json body, const char *logPrefix, QString refused)
{
    const Booked outcome = co_await bookingRequest(key, std::move(body), logPrefix, std::move(refused));
    if (outcome == Booked::Unanswered)
        throw ApiError(Failure::NoAnswer, NoAnswerError::text());
    co_return outcome == Booked::Done;
}

// The records under `key` of a 200 reply. A managers' list that could not be read fails, so that
// it is never shown as an empty one: a refusal with the reply's "message" (when it is text) or
// `refused`, a reply that is no JSON object, and entries that are not records.
QCoro::Task<list::Rows> listRequest(Json body, const char *key, QString refused)
{
    const ListRecords records(key);
    const HttpReply reply = co_await send(std::move(body), records.entries());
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
    co_return records.takeAll(*decoded);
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

namespace {
// A member or voucher made: the record under `field` of a 200 reply. Any other status is the
// host's refusal (its "message", else `refused`); a 200 without the record ({}, a message alone,
// the key null or holding a text) is no answer: the look decides whether it was made.
QCoro::Task<std::optional<Json>> createdRecord(WriteKey key, Json body, const char *field, QString refused, const char *logPrefix)
{
    HttpReply reply;
    try {
        reply = co_await sendWrite(key, std::move(body));
    } catch (const NoAnswerError &e) {
        qDebug().noquote() << logPrefix << e.message();
        throw ApiError(Failure::NoAnswer, NoAnswerError::text());
    }
    const std::optional<Json> decoded = reply.json();
    if (reply.status != 200) {
        const QString message = decoded ? messageOr(*decoded, refused) : refused;
        qDebug().noquote() << logPrefix << message;
        throw ApiError(Failure::Refused, message);
    }
    if (!decoded || !decoded->is_object())
        throw ApiError(Failure::NotJson, unexpectedReplyText());
    const Json &record = json::at(*decoded, field);
    if (!record.is_object() || record.empty())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return record;
}

QCoro::Task<std::optional<Json>> memberSend(WriteKey key, Json body)
{
    return createdRecord(key, std::move(body), "member", QStringLiteral("Failed to add loyalty member"), "Error creating loyalty member: ");
}

QCoro::Task<std::optional<Json>> voucherSend(WriteKey key, Json body)
{
    return createdRecord(key, std::move(body), "voucher", QStringLiteral("Failed to create voucher"), "Error creating voucher: ");
}

QCoro::Task<std::vector<Json>> membersNow(Json sent)
{
    co_return (co_await listLoyaltyMembers(json::textOrEmpty(json::at(sent, "org_id")))).release();
}

QCoro::Task<std::vector<Json>> vouchersNow(Json sent)
{
    co_return (co_await getVouchers(json::textOrEmpty(json::at(sent, "org_id")))).release();
}

QString memberRecord(const Json &memberId) { return QStringLiteral("member:") + json::text(memberId); }

// Points are no record of their own: what shows them booked is the member's balance moved by
// exactly the points sent. The balance just before the write went out is kept as the write's
// baseline, as "<member>@<points>", and the look reads the member's balance against it.
QString balanceId(const Json &member)
{
    return json::text(json::at(member, "id")) + QLatin1Char('@') + QString::number(json::toInt(json::at(member, "points")));
}

std::optional<qint64> balanceBefore(const outcome::Baseline &baseline)
{
    for (const QString &id : baseline.ids)
        if (const qsizetype at = id.lastIndexOf(QLatin1Char('@')); at >= 0)
            return id.mid(at + 1).toLongLong();
    return std::nullopt;
}

QCoro::Task<std::optional<Json>> memberNow(Json sent)
{
    const QString id = json::text(json::at(sent, "partner_id"));
    for (Json &member : co_await membersNow(sent))
        if (json::text(json::at(member, "id")) == id)
            co_return std::move(member);
    co_return std::nullopt;
}

QCoro::Task<outcome::Baseline> balanceBaseline(Json sent)
{
    std::vector<Json> rows;
    if (std::optional<Json> member = co_await memberNow(sent))
        rows.push_back(std::move(*member));
    co_return outcome::Baseline::of(rows, balanceId);
}

// The member as a movement of points since the baseline: "points" the amount moved, the way the
// write sent it (a redemption moves the balance down by the points sent).
QCoro::Task<std::vector<Json>> balanceMoved(Json sent, const WriteDecl *decl)
{
    std::vector<Json> moved;
    const std::optional<Json> member = co_await memberNow(sent);
    // Unresolved, or refused after it went out (the next press looks first against the balance
    // read before that send, kept with it also across a restart).
    const QString record = memberRecord(json::at(sent, "partner_id"));
    std::optional<Pending> pending = PendingWrites::instance().pending(*decl, record);
    const bool kept = pending.has_value();
    if (!pending)
        pending = PendingWrites::instance().lookFirst(*decl, record);
    if (!member || !pending)
        co_return moved;
    const std::optional<qint64> before = balanceBefore(pending->baseline);
    const qint64 now = json::toInt(json::at(*member, "points"));
    Json row = *member;
    row["balance"] = now;
    if (before) {
        const qint64 move = decl == &declared::redeemPoints ? *before - now : now - *before;
        row["points"] = move;
        row["balance_before"] = *before;
        if (move != 0 && move != json::toInt(json::at(sent, "points")) && kept) {
            // The balance moved, but by something other than the points sent (a sale moved it
            // too): whether these points went in is not known. The member is the user's to judge,
            // shown with the balance before and now; nothing is taken without them.
            row["points"] = json::at(sent, "points");
            Pending asked = *pending;
            asked.mustAsk = true;
            PendingWrites::instance().keep(*decl, record, asked);
        }
    } else if (!pending->baseline.read && kept)
        // The balance before it went out could not be read: no move can be measured, so the
        // member is the cashier's to judge by the balance now (never found by itself).
        row["points"] = json::at(sent, "points");
    else
        co_return moved;
    moved.push_back(std::move(row));
    co_return moved;
}

QString memberName(const Json &member) { return json::str(member, "name"); }
QString memberShown(const Json &member)
{
    return QStringList{json::str(member, "name"), json::str(member, "email"), json::str(member, "phone")}.join(QStringLiteral(" · "));
}
// A member whose points may have moved, with the balance the host lists now.
QString balanceShown(const Json &member)
{
    if (member.contains("balance_before"))
        return memberShown(member)
            + QStringLiteral(" · %1 points before, %2 now: choose it if the %3 points sent were booked")
                  .arg(json::textOrEmpty(json::at(member, "balance_before")), json::textOrEmpty(json::at(member, "balance")),
                       json::textOrEmpty(json::at(member, "points")));
    return memberShown(member) + QStringLiteral(" · %1 points now").arg(json::textOrEmpty(json::at(member, "balance")));
}
QString voucherCode(const Json &voucher) { return json::str(voucher, "code"); }
QString voucherShown(const Json &voucher)
{
    return QStringList{json::str(voucher, "code"), json::str(voucher, "description")}.join(QStringLiteral(" · "));
}

QCoro::Task<bool> voucherInactive(Json sent)
{
    const QString id = json::text(json::at(sent, "voucher_id"));
    for (const Json &voucher : co_await vouchersNow(sent))
        if (json::text(json::at(voucher, "id")) == id) {
            const Json &state = voucher.contains("pos_status") ? json::at(voucher, "pos_status") : json::at(voucher, "status");
            co_return json::textOrEmpty(state) != QLatin1String("active");
        }
    // A voucher no longer listed is no longer usable either.
    co_return true;
}

template <const char *Prefix, const char *Refused>
QCoro::Task<bool> statusSend(WriteKey key, Json body)
{
    return statusRequest(key, std::move(body), Prefix, QString::fromUtf8(Refused));
}
constexpr char addingPoints[] = "Error adding loyalty points: ";
constexpr char redeemingPoints[] = "Error redeeming loyalty points: ";
constexpr char usingVoucher[] = "Error using voucher: ";
constexpr char deactivatingVoucher[] = "Error deactivating voucher: ";
constexpr char pointsNotAdded[] = "Failed to add points";
constexpr char pointsNotRemoved[] = "Failed to remove points";
constexpr char voucherNotUsed[] = "Failed to redeem voucher";
constexpr char voucherNotDeactivated[] = "Failed to deactivate voucher";
} // namespace

api::Write<std::optional<Json>> memberCreateWrite(QString email, QString name, QString orgId, QString phone)
{
    Look look;
    look.content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    look.list = membersNow;
    look.describe = memberShown;
    look.name = memberName;
    return api::Write<std::optional<Json>>(declared::createMember, QString(), memberCreateBody(orgId, name, email, phone), memberSend,
                                           std::move(look), [](const Json &member) { return std::optional<Json>(member); })
        .answerNames([](const std::optional<Json> &member) { return member ? json::text(json::at(*member, "id")) : QString(); });
}

api::Write<bool> pointsWrite(bool add, QString orgId, Json memberId, qint64 points, std::optional<qint64> orderId)
{
    const WriteDecl *decl = add ? &declared::addPoints : &declared::redeemPoints;
    Look look;
    // The member's balance moved by the points: what the look lists of a member is that move.
    look.content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    look.content.kind({"partner_id"}, outcome::As::Id).kind({"points"}, outcome::As::Number);
    look.content.alsoAs("partner_id", {"/id"});
    look.content.leave({"order_id"}, "the sale the points belong to: the host lists a member's balance, not its movements");
    look.idOf = balanceId;
    look.baseline = balanceBaseline;
    look.list = [decl](Json sent) { return balanceMoved(std::move(sent), decl); };
    look.describe = balanceShown;
    look.name = memberName;
    const Json body = pointsBody(add ? "add_points" : "redeem_points", orgId, memberId, points, orderId);
    return api::Write<bool>(*decl, memberRecord(memberId), body, add ? statusSend<addingPoints, pointsNotAdded> : statusSend<redeemingPoints, pointsNotRemoved>,
                            std::move(look), [](const Json &) { return true; });
}

QCoro::Task<list::Rows> listLoyaltyMembers(QString orgId)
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

VoucherDraft voucherDraftOf(const Json &body)
{
    VoucherDraft draft;
    draft.code = json::str(body, "code");
    draft.description = json::str(body, "description");
    draft.discountType = json::str(body, "discount_type");
    draft.value = Decimal::fromJson(json::at(body, "discount_value"));
    if (const Json &expiry = json::at(body, "expiry_date"); expiry.is_string())
        draft.expiryDate = json::text(expiry);
    draft.usageLimit = json::parseWholeNumber(json::textOrEmpty(json::at(body, "usage_limit")));
    draft.minimumAmount = Money::read(json::at(body, "min_amount"));
    return draft;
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

api::Write<bool> voucherUseWrite(QString code, qint64 orderId, QString orgId)
{
    return api::Write<bool>(declared::useVoucher, QStringLiteral("order:%1/voucher").arg(orderId), voucherRedeemBody(orgId, code, orderId),
                            statusSend<usingVoucher, voucherNotUsed>, Look(), [](const Json &) { return true; });
}

api::Write<std::optional<Json>> voucherCreateWrite(VoucherDraft draft, QString orgId)
{
    Look look;
    look.content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    look.content.kind({"code"}, outcome::As::Id).kind({"min_amount"}, outcome::As::Amount).kind({"expiry_date"}, outcome::As::Date);
    look.content.alsoAs("discount_type", {"type"}).alsoAs("discount_value", {"value"}).alsoAs("min_amount", {"minimum_amount"});
    look.list = vouchersNow;
    look.describe = voucherShown;
    look.name = voucherCode;
    return api::Write<std::optional<Json>>(declared::createVoucher, QString(), voucherCreateBody(orgId, draft), voucherSend,
                                           std::move(look), [](const Json &voucher) { return std::optional<Json>(voucher); })
        .answerNames([](const std::optional<Json> &voucher) { return voucher ? json::text(json::at(*voucher, "id")) : QString(); });
}

QCoro::Task<list::Rows> getVouchers(QString orgId)
{
    return listRequest(voucherListBody(orgId), "vouchers", QStringLiteral("Failed to load vouchers"));
}

api::Write<bool> voucherDeactivateWrite(Json voucherId, QString orgId)
{
    Look look;
    look.done = voucherInactive;
    return api::Write<bool>(declared::deactivateVoucher, QStringLiteral("voucher:") + json::text(voucherId),
                            voucherDeactivateBody(orgId, voucherId), statusSend<deactivatingVoucher, voucherNotDeactivated>, std::move(look),
                            [](const Json &) { return true; });
}

namespace {
// What the cashier reads of a booking the host did not confirm: refused, or perhaps done.
QCoro::Task<QString> booked(api::Write<bool> write, QString what, QString refusedVerb, QString doneVerb)
{
    try {
        const Outcome<bool> outcome = co_await WriteRoutine::send(std::move(write));
        if (outcome.done() && outcome.value.value_or(false))
            co_return QString();
        if (outcome.done() || outcome.notDone())
            co_return QStringLiteral("%1 %2").arg(what, refusedVerb);
    } catch (const std::exception &) {
        // Refused before any answer, or failed before it went out: logged where it was sent.
        co_return QStringLiteral("%1 %2").arg(what, refusedVerb);
    }
    // Sent without an answer, or sent before and not known: it is never sent a second time.
    co_return QStringLiteral("%1 may have been %2: the connection dropped before the server answered").arg(what, doneVerb);
}

// A sale's rewards are one write each, kept under the sale: the voucher, the points redeemed and
// the points added.
api::Write<bool> orderStep(const api::Write<bool> &write, qint64 orderId, const char *step, api::Write<bool>::Send send)
{
    return api::Write<bool>(declared::orderRewards, QStringLiteral("order:%1/%2").arg(orderId).arg(QLatin1String(step)), write.body(),
                            std::move(send), Look(), [](const Json &) { return true; });
}
} // namespace

std::vector<OrderFollowUp> orderFollowUps(const OrderRewards &rewards)
{
    std::vector<OrderFollowUp> steps;
    // The voucher's use is a write of its own, kept under the sale like the points.
    if (rewards.voucherCode)
        steps.push_back({voucherUseWrite(*rewards.voucherCode, rewards.orderId, rewards.orgId), QStringLiteral("Voucher ") + *rewards.voucherCode,
                         QStringLiteral("was not redeemed"), QStringLiteral("redeemed")});
    if (rewards.memberId && rewards.pointsRedeemed > 0)
        steps.push_back({orderStep(pointsWrite(false, rewards.orgId, *rewards.memberId, rewards.pointsRedeemed, rewards.orderId), rewards.orderId,
                                   "redeem", statusSend<redeemingPoints, pointsNotRemoved>),
                         QStringLiteral("%1 points").arg(rewards.pointsRedeemed), QStringLiteral("were not redeemed"), QStringLiteral("redeemed")});
    if (rewards.memberId && rewards.pointsEarned > 0)
        steps.push_back({orderStep(pointsWrite(true, rewards.orgId, *rewards.memberId, rewards.pointsEarned, rewards.orderId), rewards.orderId,
                                   "add", statusSend<addingPoints, pointsNotAdded>),
                         QStringLiteral("%1 points").arg(rewards.pointsEarned), QStringLiteral("were not added"), QStringLiteral("added")});
    return steps;
}

std::vector<api::Write<bool>> unresolvedFollowUps(qint64 orderId)
{
    // Each kept with what it sent: the same body goes again at the cashier's word.
    std::vector<api::Write<bool>> writes;
    const auto kept = [](const api::WriteDecl &decl, const QString &record) {
        return api::PendingWrites::instance().pending(decl, record);
    };
    const auto read = [](const Json &) { return true; };
    const QString order = QStringLiteral("order:%1/").arg(orderId);
    if (const auto pending = kept(declared::useVoucher, order + QLatin1String("voucher")))
        writes.emplace_back(declared::useVoucher, order + QLatin1String("voucher"), pending->sent, statusSend<usingVoucher, voucherNotUsed>,
                            Look(), read);
    if (const auto pending = kept(declared::orderRewards, order + QLatin1String("redeem")))
        writes.emplace_back(declared::orderRewards, order + QLatin1String("redeem"), pending->sent,
                            statusSend<redeemingPoints, pointsNotRemoved>, Look(), read);
    if (const auto pending = kept(declared::orderRewards, order + QLatin1String("add")))
        writes.emplace_back(declared::orderRewards, order + QLatin1String("add"), pending->sent, statusSend<addingPoints, pointsNotAdded>,
                            Look(), read);
    for (const ReceiptChannel channel : {ReceiptChannel::Sms, ReceiptChannel::Email})
        if (const auto pending = kept(declared::sendReceipt, receiptRecord(channel, orderId)))
            writes.push_back(receiptWrite(channel, orderId, json::str(pending->sent, channel == ReceiptChannel::Sms ? "phone" : "email")));
    return writes;
}

QCoro::Task<QStringList> bookOrderRewards(OrderRewards rewards)
{
    QStringList refused;
    for (const OrderFollowUp &step : orderFollowUps(rewards)) {
        const QString text = co_await booked(step.write, step.what, step.refusedVerb, step.doneVerb);
        if (!text.isEmpty())
            refused << text;
    }
    co_return refused;
}

} // namespace api::pos
