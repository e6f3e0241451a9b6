#pragma once
// The payments of one sale at a checkout: the amount being typed, the payment methods and the
// one chosen, the payments taken (split over any methods), the voucher and loyalty discounts,
// and the balance they come to. The restaurant checkout takes its payments through the same
// model. Every change emits changed(); the page lays the figures out.
//
//     pos::Payments pay(cartTotal);
//     pay.setMethods(data.paymentMethods);          // cash (or the first) is chosen
//     pay.digit(1); pay.digit(0); pay.digit(0); pay.digit(0); pay.digit(0);   // 100.00
//     if (auto refused = pay.addPayment()) showError(refused->text);
//     pay.canComplete();                            // at most a cent left to pay
//
// Money never goes below zero through a discount: the voucher and the points together take at
// most the cart total, and a discount that would leave the non-cash payments above the new total
// is refused until those payments are reduced (no order is booked with change the cash did not
// cover). A cash payment is credited with what the cash still owes once every discount and the
// other payments are taken, never more than was tendered; the rest of what was tendered is the
// change, the one figure the panel, the completion, the receipt and the order show.
//
// While the sale's order is unresolved (it went out unanswered) the payments are frozen: every
// change of the payments, the voucher and the points is refused with the reason.
#include <QList>
#include <QObject>
#include <optional>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"
#include "core/list/LineModel.h"
#include "core/pos/Keypad.h"
#include "core/pos/Notice.h"
#include "core/pos/PosRecords.h"

namespace pos {

// One payment: {"method": code, "method_name", "amount", "tendered", "journal_field_id": id}.
struct PaymentLine {
    QString method;       // the method's code
    QString methodName;   // its name, else its code
    Money amount;         // credited to the sale
    Money tendered;       // what the customer handed over
    Id journalFieldId;    // the method's id, as it came
    bool cash = false;    // the method was cash (its change is tendered − amount)
    quint64 splitGroup = 0;  // the split bill's group this pays (BillSplit key), 0 for none

    Json toJson() const;
    // A payment kept in a resumable state; nothing when it is not an object.
    static std::optional<PaymentLine> fromJson(const Json &payment);
};

// The quick amounts, +10 to +200, on their buttons and on F1 to F5.
inline constexpr qint64 quickAmountCents[] = {1000, 2000, 5000, 10000, 20000};

enum class PaymentIcon { Cash, Card, Mobile, Generic };
// The icon of a method: code holding "cash", code holding "card" or type "bank", code holding
// "mobile" or "ewallet", else the generic one.
PaymentIcon paymentIcon(const QString &type, const QString &code);

class Payments : public QObject {
    Q_OBJECT
public:
    explicit Payments(Money cartTotal, QObject *parent = nullptr);

    // The payments, for a view (columns "Method", "Amount", "Tendered").
    LineModel<PaymentLine> &model() { return m_lines; }
    const std::vector<PaymentLine> &lines() const { return m_lines.lines(); }

    // The methods offered; the one whose code is cash (any case) is chosen, else the first; a
    // preferred id (a resumed checkout's, compared by text) wins when it is among them. Payments
    // taken back from a resumed checkout count as cash when their method's type or code is cash.
    void setMethods(QList<PaymentMethod> methods, const std::optional<Id> &preferred = std::nullopt);
    const QList<PaymentMethod> &methods() const { return m_methods; }
    std::optional<int> method() const { return m_method; }
    // Choosing a bank or card method fills in what remains (0 when nothing does).
    void chooseMethod(int index);

    // The typed amount.
    Money typed() const { return m_typed.amount(); }
    // What a hidden input field shows for it: "1.5", "0.05", "95.00" after a card pre-fill.
    QString typedText() const { return m_typedText; }
    void digit(int digit);
    void backspace();
    void clearTyped();
    // +10, +20, +50, +100, +200: past any limit.
    void addQuick(Money amount);
    // What remains, however negative.
    void exact();
    // The text of an input field (12.349 → 12.34; no number → 0).
    void setTypedText(const QString &text);

    // The typed amount becomes a payment. Nothing typed (0 or less) or no method: nothing. More
    // than remains is allowed for cash only (its amount is what remains, the rest is change);
    // "Overpayment only allowed for cash" otherwise.
    std::optional<Notice> addPayment();
    std::optional<Notice> removePayment(int row);
    // Payments taken elsewhere (a split bill's group), appended as they are.
    std::optional<Notice> addLines(const std::vector<PaymentLine> &lines);

    // Every change of the payments and discounts is refused with the reason while set.
    void setFrozen(std::optional<QString> reason);
    const std::optional<QString> &frozen() const { return m_frozen; }

    Money cartTotal() const { return m_cartTotal; }
    Money voucherDiscount() const { return m_voucherDiscount; }
    Money loyaltyDiscount() const { return m_loyaltyDiscount; }
    // The cart total less both discounts; never below zero.
    Money finalTotal() const { return m_cartTotal - m_voucherDiscount - m_loyaltyDiscount; }
    Money totalPaid() const;
    Money remaining() const { return finalTotal() - totalPaid(); }
    // The change handed back for the payments taken: what the cash tendered comes to beyond what
    // the cash owes once every discount and the other payments are taken.
    Money change() const;
    // The same with the amount being typed counted in, when the chosen method is cash: what the
    // panel shows while the cashier types.
    Money changeWithTyped() const;
    // Nothing (at most a cent) remains, and the non-cash payments are not above the total.
    bool canComplete() const;
    // Why the order cannot be completed now ("Pay Later" leaves the remainder owed, but never
    // books non-cash payments above the total); nothing when it can.
    std::optional<Notice> completionRefused(bool payLater) const;
    // Non-cash payments above the total (a resumed checkout whose cart was cut, say): they must be
    // removed or reduced before the order can complete; the text says so.
    std::optional<Notice> nonCashExcess() const;
    // Points the final total earns.
    qint64 pointsToEarn() const;

    // The voucher: its discount on the cart total, at most what the points leave. A cart below
    // the voucher's minimum is refused ("The order is below this voucher's minimum of R x"): a
    // voucher that gives nothing is not spent.
    const std::optional<Json> &voucher() const { return m_voucher; }
    std::optional<Notice> applyVoucher(const Json &voucher);  // throws VoucherShapeError
    std::optional<Notice> removeVoucher();

    // The loyalty member and the points redeemed (a new redemption replaces the last).
    const std::optional<Json> &member() const { return m_member; }
    qint64 memberPoints() const;
    qint64 pointsRedeemed() const { return m_pointsRedeemed; }
    std::optional<Notice> setMember(const Json &member);
    std::optional<Notice> removeMember();
    // The most points this order may redeem: the loyalty rule on the cart total, no more than the
    // member holds nor than what the voucher leaves.
    qint64 maximumRedeemable() const;
    // Points from the minimum to the maximum; "Invalid points amount" otherwise.
    std::optional<Notice> redeemPoints(qint64 points);

    // The state handed back when the checkout is left without completing: "payments",
    // "amount_cents", "total_paid", "selected_payment_method_id", and the discounts with what
    // they came from ("applied_voucher", "loyalty_member", "loyalty_points_redeemed"), so a
    // resumed checkout never charges the full price against payments taken with a discount.
    Json snapshot() const;
    // Restores as much of a snapshot as reads; the rest keeps its value. The preferred method id
    // it names, for setMethods. Its voucher and points wait for reapplyRestored.
    std::optional<Id> restore(const Json &state);
    // Applies the restored voucher and points again through their rules, once the methods are set
    // (which payments are cash decides what a discount may take). What can no longer be applied
    // is dropped, and each comes back as a notice naming it: never dropped unsaid.
    QList<Notice> reapplyRestored();

signals:
    void changed();

private:
    std::optional<Notice> discountRefused(Money voucher, Money loyalty) const;
    std::optional<Notice> frozenNotice() const;
    std::optional<Notice> applyVoucherNow(const Json &voucher);
    void setMemberNow(const Json &member);
    std::optional<Notice> redeemPointsNow(qint64 points);
    void setTypedCents(qint64 cents, bool writeText);
    Money nonCashPaid() const;
    Money changeWith(Money typedCash) const;
    // Credits each cash payment (not a split bill's, whose share is fixed) with what the cash owes.
    void settleCash();

    Money m_cartTotal;
    LineModel<PaymentLine> m_lines;
    QList<PaymentMethod> m_methods;
    std::optional<int> m_method;
    KeypadEntry m_typed;
    QString m_typedText;
    std::optional<Json> m_voucher;
    Money m_voucherDiscount;
    std::optional<Json> m_member;
    qint64 m_pointsRedeemed = 0;
    Money m_loyaltyDiscount;
    std::optional<QString> m_frozen;
    // A resumed checkout's discounts, until they are applied again.
    std::optional<Json> m_restoredVoucher;
    std::optional<Json> m_restoredMember;
    qint64 m_restoredPoints = 0;
};

} // namespace pos
