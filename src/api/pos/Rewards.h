#pragma once
// The loyalty and voucher requests of the till. They post to "/pointofsale" with two headers
// only ("Content-Type" and "Authorization" with the session's token) and end after the shared
// overall limit. Those of the checkout do not raise: a refusal or failure gives nothing or false
// and writes one line to the debug log; the callers word what the cashier sees. The managers'
// lists raise, so that a list that could not be read is never shown as an empty one.
//
// Every body starts {"action": "loyalty" or "voucher", "type", "org_id"}: the organisation id
// text read as a whole number ("17" sends 17), null when it is not one ("" sends null).
#include <QList>
#include <QStringList>
#include <QString>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/Writes.h"
#include "core/Json.h"
#include "core/Money.h"
#include "core/list/Rows.h"

namespace api::pos {

Json rewardsEnvelope(const char *action, const char *type, const QString &orgId);
// Reads are harmless to send again ("get_member", "validate", "list"); a booking of points, a
// member, a voucher or its use is sent once.
bool isRewardsRead(const Json &body);

// Loyalty.
Json memberLookupBody(const QString &orgId, const QString &identifier);
Json memberCreateBody(const QString &orgId, const QString &name, const QString &email, const QString &phone);
// "add_points" or "redeem_points": "partner_id", "points", "order_id" (null without one).
Json pointsBody(const char *type, const QString &orgId, const Json &memberId, qint64 points,
                std::optional<qint64> orderId);
Json memberListBody(const QString &orgId);

QCoro::Task<std::optional<Json>> getLoyaltyMember(QString identifier, QString orgId);
// The writes below are made here and sent by the write routine (api/Writes.h), which decides
// the outcome of one whose answer never came.
// The new member (nothing when the host did not give one); without an answer, the member listed
// since with the name, e-mail and phone sent.
api::Write<std::optional<Json>> memberCreateWrite(QString email, QString name, QString orgId, QString phone);
// True when the host answered 200. Without an answer, the member's points read again moved by
// exactly the points sent from what they were just before it went out.
api::Write<bool> pointsWrite(bool add, QString orgId, Json memberId, qint64 points, std::optional<qint64> orderId = {});
// The members; a refusal fails with the reply's "message" (when text) or "Failed to load loyalty
// members", a reply that is no object or entries that are not records as unreadable.
QCoro::Task<list::Rows> listLoyaltyMembers(QString orgId);

// Vouchers.
// "code" in capitals, "order_total" a real.
Json voucherValidateBody(const QString &orgId, const QString &code, Money orderTotal);
// "voucher_code" as given, "order_id".
Json voucherRedeemBody(const QString &orgId, const QString &code, qint64 orderId);
struct VoucherDraft {
    QString code;
    QString description;
    std::optional<QString> expiryDate;  // "yyyy-MM-dd"
    std::optional<Money> minimumAmount;
    QString discountType;               // "fixed" or "percentage"
    std::optional<qint64> usageLimit;
    Decimal value;
};
// "code", "discount_type", "discount_value", "description", "expiry_date", "usage_limit",
// "min_amount" (null when not given).
Json voucherCreateBody(const QString &orgId, const VoucherDraft &draft);
// The voucher a create's body holds, read back into the form's draft (a new voucher taken up again).
VoucherDraft voucherDraftOf(const Json &body);
// "status": always null.
Json voucherListBody(const QString &orgId);
Json voucherDeactivateBody(const QString &orgId, const Json &voucherId);

// What the host said of a voucher code: the voucher when it applies, else nothing and the
// reply's "message" when it gave one as text.
struct VoucherCheck {
    std::optional<Json> voucher;
    QString message;
};
// The reply's "voucher" for a 200 whose "valid" is true (the boolean); nothing otherwise.
QCoro::Task<VoucherCheck> validateVoucher(QString code, QString orgId, Money orderTotal);
// True when the host took the use. No read tells this till's use from another's, so one without
// an answer is left to the user.
api::Write<bool> voucherUseWrite(QString code, qint64 orderId, QString orgId);
// The new voucher; without an answer, the voucher listed since with the code, kind, value,
// description, expiry, limit and minimum sent.
api::Write<std::optional<Json>> voucherCreateWrite(VoucherDraft draft, QString orgId);
// The vouchers; fails as listLoyaltyMembers does ("Failed to load vouchers").
QCoro::Task<list::Rows> getVouchers(QString orgId);
// True when the host answered 200; without an answer, the voucher listed as no longer active.
api::Write<bool> voucherDeactivateWrite(Json voucherId, QString orgId);

// What a booked order owes the voucher and loyalty services.
struct OrderRewards {
    qint64 orderId = 0;
    QString orgId;
    std::optional<QString> voucherCode;  // the applied voucher's "code"
    std::optional<Json> memberId;        // the loyalty member's "id"
    qint64 pointsRedeemed = 0;
    qint64 pointsEarned = 0;
};
// A sale's follow-up writes, in the order they go: the voucher's use, the points redeemed, the
// points earned; each with the words that name it to the cashier ("Voucher SAVE10", "was not
// redeemed", "redeemed").
struct OrderFollowUp {
    api::Write<bool> write;
    QString what;
    QString refusedVerb;
    QString doneVerb;
};
std::vector<OrderFollowUp> orderFollowUps(const OrderRewards &rewards);
// The follow-ups of a booked order (its voucher, its points, its receipts) whose answer never
// came, as they were sent: for the page that shows the order to offer "Send again" and "It was
// not done".
std::vector<api::Write<bool>> unresolvedFollowUps(qint64 orderId);
// After the host booked the order, and only then: the voucher redeemed, the redeemed points
// taken off and the earned points added, in that order, each sent once. The texts of those the
// host did not take, naming the voucher or the points ("Voucher SAVE10 was not redeemed",
// "100 points were not redeemed", "85 points were not added"; for one whose answer never came,
// "Voucher SAVE10 may have been redeemed: the connection dropped before the server answered");
// none when all went through.
QCoro::Task<QStringList> bookOrderRewards(OrderRewards rewards);

} // namespace api::pos
