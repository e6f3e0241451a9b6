/*
 * Takes typed amounts and turns them into payment lines, then works out what is credited, what
 * remains and what goes back as change. The typed amount and the chosen method feed addPayment,
 * which appends a line. Every change of lines, methods or discounts ends in settleCash, which
 * credits the cash afresh against finalTotal, so the figures are computed from the lines and the
 * two discounts and are not stored as sums. A resumed checkout needs a fixed order: restore, then
 * setMethods with the id restore returned, then reapplyRestored.
 */
#include "core/pos/Payments.h"
#include "core/pos/Balance.h"
#include "core/pos/Discounts.h"

#include <utility>

namespace pos {

namespace {
std::vector<LineModel<PaymentLine>::Column> paymentColumns()
{
    return {{QStringLiteral("Method"), [](const PaymentLine &p) { return p.methodName; }},
            {QStringLiteral("Amount"), [](const PaymentLine &p) { return money::formatRand(p.amount); },
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Tendered"), [](const PaymentLine &p) { return money::formatRand(p.tendered); },
             Qt::AlignRight | Qt::AlignVCenter}};
}

// The search is case-sensitive and the words are read as Latin-1, so callers pass text already
// lowered and lower-case words.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

// A method whose amount is filled in when it is chosen.
bool prefills(const PaymentMethod &method)
{
    return containsAny(method.type.toLower(), {"bank", "card"}) || containsAny(method.code.toLower(), {"bank", "card"});
}
} // namespace

Json PaymentLine::toJson() const
{
    Json payment = Json::object();
    payment["method"] = method.toStdString();
    payment["method_name"] = methodName.toStdString();
    payment["amount"] = amount.toJson();
    payment["tendered"] = tendered.toJson();
    payment["journal_field_id"] = journalFieldId.toJson();
    return payment;
}

std::optional<PaymentLine> PaymentLine::fromJson(const Json &payment)
{
    if (!payment.is_object())
        return std::nullopt;
    PaymentLine line;
    line.method = json::str(payment, "method");
    line.methodName = json::str(payment, "method_name");
    line.amount = Money::fromJson(json::at(payment, "amount"));
    line.tendered = Money::fromJson(json::at(payment, "tendered"));
    line.journalFieldId = Id::fromJson(json::at(payment, "journal_field_id"));
    // The cash flag is not written by toJson, so it is first taken from the code, which must be
    // "cash" in full here. Payments::setMethods corrects it from the method itself once the
    // methods are known.
    line.cash = line.method.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
    return line;
}

// The first match wins, so the order of the tests decides: code "cash" with type "bank" gives
// Cash. The code is searched for a word within it, while the type must be "bank" as a whole.
PaymentIcon paymentIcon(const QString &type, const QString &code)
{
    const QString c = code.toLower();
    if (c.contains(QLatin1String("cash")))
        return PaymentIcon::Cash;
    if (c.contains(QLatin1String("card")) || type.toLower() == QLatin1String("bank"))
        return PaymentIcon::Card;
    if (c.contains(QLatin1String("mobile")) || c.contains(QLatin1String("ewallet")))
        return PaymentIcon::Mobile;
    return PaymentIcon::Generic;
}

Payments::Payments(Money cartTotal, QObject *parent)
    : QObject(parent), m_cartTotal(cartTotal), m_lines(paymentColumns())
{
    // addPayment, removePayment and addLines emit nothing themselves; listeners hear of them
    // through this connection.
    connect(&m_lines, &LineModelBase::linesChanged, this, &Payments::changed);
}

void Payments::setMethods(QList<PaymentMethod> methods, const std::optional<Id> &preferred)
{
    m_methods = std::move(methods);
    // The choice is an index into m_methods, so it must not outlive the list it was made in.
    m_method.reset();
    for (int i = 0; i < m_methods.size() && !m_method; ++i)
        if (m_methods[i].code.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0)
            m_method = i;
    if (!m_method && !m_methods.isEmpty())
        m_method = 0;
    if (preferred)
        for (int i = 0; i < m_methods.size(); ++i)
            if (m_methods[i].id == *preferred) {
                // Runs after the default is chosen, so a preferred id that is not in the list
                // leaves cash, or the first method, in place.
                m_method = i;
                break;
            }
    // A resumed payment knows its method's code only; the method tells whether it is cash.
    for (int row = 0; row < m_lines.count(); ++row)
        for (const PaymentMethod &method : m_methods)
            if (method.id == m_lines.at(row).journalFieldId && method.isCash() != m_lines.at(row).cash) {
                m_lines.modify(row, [&method](PaymentLine &line) { line.cash = method.isCash(); });
                break;
            }
    // The cash flags may just have changed, and they decide which lines settleCash may credit.
    settleCash();
    emit changed();
}

// An index outside the list leaves the choice and the typed amount as they were. A method that
// does not pre-fill also keeps the amount already typed.
void Payments::chooseMethod(int index)
{
    if (index < 0 || index >= m_methods.size())
        return;
    m_method = index;
    if (prefills(m_methods[index])) {
        const Money left = remaining();
        setTypedCents(left.cents() < 1 ? 0 : left.cents(), false);
        // The text is written here with two decimals, which is why setTypedCents was told to leave
        // it alone: 9500 cents left shows as "95.00".
        m_typedText = money::fixed2(typed());
    }
    emit changed();
}

void Payments::setTypedCents(qint64 cents, bool writeText)
{
    m_typed.setUnits(cents);
    if (writeText)
        m_typedText = m_typed.text();
}

void Payments::digit(int d)
{
    m_typed.appendDigit(d);
    m_typedText = m_typed.text();
    emit changed();
}

void Payments::backspace()
{
    m_typed.backspace();
    m_typedText = m_typed.text();
    emit changed();
}

void Payments::clearTyped()
{
    m_typed.clear();
    m_typedText.clear();
    emit changed();
}

void Payments::addQuick(Money amount)
{
    m_typed.add(amount.cents());
    emit changed();
}

// A sale already covered gives zero or a negative amount, which addPayment then ignores.
void Payments::exact()
{
    m_typed.setUnits(remaining().cents());
    emit changed();
}

void Payments::setTypedText(const QString &text)
{
    m_typed.setText(text);
    // The field keeps what was written while the amount is read from it: "12.349" stays in the
    // field and counts as 12.34.
    m_typedText = text;
    emit changed();
}

// The reason blocks addPayment, removePayment, addLines and the public voucher, member and points
// calls. Typing and choosing a method do not look at it, nor do setMethods, restore and
// reapplyRestored, so a frozen sale can still be resumed.
void Payments::setFrozen(std::optional<QString> reason)
{
    if (reason == m_frozen)
        return;
    m_frozen = std::move(reason);
    emit changed();
}

std::optional<Notice> Payments::frozenNotice() const
{
    return m_frozen ? std::optional<Notice>(Notice::failure(*m_frozen)) : std::nullopt;
}

// A frozen sale is refused with its reason, but an empty amount or no method returns nothing, the
// same result as success. With 80.00 left and 100.00 typed in cash, the line gets amount 80.00 and
// tendered 100.00, so 20.00 is change; the same amount on a card is refused.
std::optional<Notice> Payments::addPayment()
{
    if (m_frozen)
        return frozenNotice();
    const Money amountTyped = typed();
    if (!amountTyped.isPositive() || !m_method)
        return std::nullopt;
    const PaymentMethod &method = m_methods[*m_method];
    const Money left = remaining();
    Money amount = amountTyped;
    if (amountTyped > left) {
        if (!method.isCash())
            return Notice::failure(QStringLiteral("Overpayment only allowed for cash"));
        amount = left.isNegative() ? Money() : left;  // settled again below with the rest
    }
    PaymentLine line;
    line.method = method.code;
    line.methodName = method.displayName();
    line.amount = amount;
    line.tendered = amountTyped;
    line.journalFieldId = method.id;
    line.cash = method.isCash();
    // Cleared only past the refusals, so a refused overpayment stays typed and can be corrected.
    m_typed.clear();  // the field keeps its text, as a till's display does until the next key
    m_lines.append(std::move(line));
    settleCash();
    return std::nullopt;
}

std::optional<Notice> Payments::removePayment(int row)
{
    if (m_frozen)
        return frozenNotice();
    if (row < 0 || row >= m_lines.count())
        return std::nullopt;
    m_lines.remove(row);
    // The remaining cash may now owe more. With a total of 100.00, a card payment of 60.00 and
    // 100.00 tendered in cash, the cash is credited 40.00; removing the card raises that to 100.00
    // and the change falls from 60.00 to none.
    settleCash();
    return std::nullopt;
}

std::optional<Notice> Payments::addLines(const std::vector<PaymentLine> &lines)
{
    if (m_frozen)
        return frozenNotice();
    for (const PaymentLine &line : lines)
        m_lines.append(line);
    // Cash lines that carry a split group keep their amount; cash lines without one are credited
    // again like those already here.
    settleCash();
    return std::nullopt;
}

Money Payments::totalPaid() const
{
    Money paid;
    for (const PaymentLine &line : lines())
        paid += line.amount;
    return paid;
}

Money Payments::nonCashPaid() const
{
    Money paid;
    for (const PaymentLine &line : lines())
        if (!line.cash)
            paid += line.amount;
    return paid;
}

// Shares out what the cash owes over the cash lines in row order, each taking at most its tendered
// amount. With a total of 100.00, 30.00 by card and two cash payments of 50.00, the cash owes
// 70.00: the first line is credited 50.00, the second 20.00, and 30.00 is change. It works from
// tendered and not from the previous amount, so it can run again after any change.
void Payments::settleCash()
{
    // What the cash owes: the total less what the other payments (and split bills' cash) cover.
    Money owed = finalTotal() - nonCashPaid();
    for (const PaymentLine &line : lines())
        if (line.cash && line.splitGroup != 0)
            owed -= line.amount;
    for (int row = 0; row < m_lines.count(); ++row) {
        const PaymentLine &line = m_lines.at(row);
        if (!line.cash || line.splitGroup != 0)
            continue;
        // Non-cash payments or split cash above the total make owed negative; the cash is then
        // credited nothing and all of it becomes change.
        Money credited = owed.isNegative() ? Money() : owed;
        if (credited > line.tendered)
            credited = line.tendered;
        owed -= credited;
        // Unchanged lines are left alone, so the model is not modified for nothing.
        if (credited != line.amount)
            m_lines.modify(row, [credited](PaymentLine &l) { l.amount = credited; });
    }
}

// Lines already taken give their tendered amount less their credit, split cash included. The typed
// cash is set against what remains after them, counted as zero when the sale is overpaid, so an
// overpayment is not added to the change.
Money Payments::changeWith(Money typedCash) const
{
    Money change;
    for (const PaymentLine &line : lines())
        if (line.cash && line.tendered > line.amount)
            change += line.tendered - line.amount;
    if (typedCash.isPositive())
        change += changeFor(typedCash, remaining().isNegative() ? Money() : remaining());
    return change;
}

Money Payments::change() const { return changeWith(Money()); }

Money Payments::changeWithTyped() const
{
    const bool cash = m_method && m_methods[*m_method].isCash();
    return changeWith(cash ? typed() : Money());
}

bool Payments::canComplete() const { return isPaid(remaining()) && !nonCashExcess(); }

std::optional<Notice> Payments::completionRefused(bool payLater) const
{
    // Checked before payLater is looked at, since paying later excuses a shortfall but not an
    // excess.
    if (auto excess = nonCashExcess())
        return excess;
    if (!payLater && !isPaid(remaining()))
        return Notice::failure(QStringLiteral("Payment incomplete. Remaining: ") + money::formatRand(remaining()));
    return std::nullopt;
}

std::optional<Notice> Payments::nonCashExcess() const
{
    const Money nonCash = nonCashPaid();
    // Non-cash payments equal to the total pass; one cent more is refused.
    if (nonCash <= finalTotal())
        return std::nullopt;
    return Notice::failure(QStringLiteral("The card and other non-cash payments (%1) are more than the total (%2): "
                                          "remove or reduce them before completing")
                               .arg(money::formatRand(nonCash), money::formatRand(finalTotal())));
}

qint64 Payments::pointsToEarn() const { return LoyaltyRules::earnedPoints(finalTotal()); }

// Takes both discounts as they would become, so callers can test before they store anything. With
// a cart of 100.00 and 90.00 on a card, discounts of 15.00 together would leave 85.00 and are
// refused.
std::optional<Notice> Payments::discountRefused(Money voucher, Money loyalty) const
{
    Money nonCash;
    for (const PaymentLine &line : lines())
        if (!line.cash)
            nonCash += line.amount;
    if (nonCash > m_cartTotal - voucher - loyalty)
        return Notice::failure(QStringLiteral("The card and other non-cash payments are more than the discounted total; "
                                              "remove or reduce them first"));
    return std::nullopt;
}

std::optional<Notice> Payments::applyVoucher(const Json &voucher)
{
    if (m_frozen)
        return frozenNotice();
    return applyVoucherNow(voucher);
}

// Does not look at m_frozen, so that reapplyRestored can use it on a frozen sale. State is written
// only after every check, so a refusal or a VoucherShapeError leaves the earlier voucher and its
// discount in place.
std::optional<Notice> Payments::applyVoucherNow(const Json &voucher)
{
    if (const Money minimum = voucherMinimum(voucher); m_cartTotal < minimum)
        return Notice::failure(QStringLiteral("The order is below this voucher's minimum of ") + money::formatRand(minimum));
    Money discount = pos::voucherDiscount(voucher, m_cartTotal);
    // The earlier voucher is left out because this one replaces it. With a cart of 100.00 and
    // 30.00 off in points, a voucher worth 80.00 is cut to 70.00, which keeps finalTotal from
    // going below zero.
    const Money room = m_cartTotal - m_loyaltyDiscount;
    if (discount > room)
        discount = room;
    if (auto refused = discountRefused(discount, m_loyaltyDiscount))
        return refused;
    m_voucher = voucher;
    m_voucherDiscount = discount;
    settleCash();
    emit changed();
    return std::nullopt;
}

std::optional<Notice> Payments::removeVoucher()
{
    if (m_frozen)
        return frozenNotice();
    m_voucher.reset();
    m_voucherDiscount = Money();
    settleCash();
    emit changed();
    return std::nullopt;
}

qint64 Payments::memberPoints() const { return m_member ? json::toInt(json::at(*m_member, "points")) : 0; }

std::optional<Notice> Payments::setMember(const Json &member)
{
    if (m_frozen)
        return frozenNotice();
    setMemberNow(member);
    return std::nullopt;
}

void Payments::setMemberNow(const Json &member)
{
    m_member = member;
    // The redemption was made against the previous member's points, so it ends with the change of
    // member, even when the same one is set again.
    m_pointsRedeemed = 0;
    m_loyaltyDiscount = Money();
    settleCash();
    emit changed();
}

std::optional<Notice> Payments::removeMember()
{
    if (m_frozen)
        return frozenNotice();
    m_member.reset();
    m_pointsRedeemed = 0;
    m_loyaltyDiscount = Money();
    settleCash();
    emit changed();
    return std::nullopt;
}

qint64 Payments::maximumRedeemable() const
{
    if (!m_member)
        return 0;
    const qint64 byRule = LoyaltyRules::maximumRedeemable(m_cartTotal, memberPoints());
    // Points worth no more than what the voucher leaves of the cart.
    const qint64 byTotal = (m_cartTotal - m_voucherDiscount).cents() / LoyaltyRules::pointsValueOf(1).cents();
    return std::max<qint64>(0, std::min(byRule, byTotal));
}

std::optional<Notice> Payments::redeemPoints(qint64 points)
{
    if (m_frozen)
        return frozenNotice();
    return redeemPointsNow(points);
}

std::optional<Notice> Payments::redeemPointsNow(qint64 points)
{
    if (!m_member || points < minimumPointsPerRedemption || points > maximumRedeemable())
        return Notice::failure(QStringLiteral("Invalid points amount"));
    const Money value = LoyaltyRules::pointsValueOf(points);
    if (auto refused = discountRefused(m_voucherDiscount, value))
        return refused;
    m_pointsRedeemed = points;
    m_loyaltyDiscount = value;
    settleCash();
    emit changed();
    return std::nullopt;
}

Json Payments::snapshot() const
{
    Json state = Json::object();
    Json payments = Json::array();
    for (const PaymentLine &line : lines())
        payments.push_back(line.toJson());
    state["payments"] = std::move(payments);
    state["amount_cents"] = m_typed.units();
    // Written for readers of the snapshot; restore does not read it and adds up the lines instead.
    state["total_paid"] = totalPaid().toJson();
    state["selected_payment_method_id"] = m_method ? m_methods[*m_method].id.toJson() : Json();
    state["applied_voucher"] = m_voucher.value_or(Json());
    state["loyalty_member"] = m_member.value_or(Json());
    state["loyalty_points_redeemed"] = m_pointsRedeemed;
    return state;
}

// Anything but an object changes nothing. Until reapplyRestored runs, the restored discounts are
// not counted: a cart of 100.00 with a 20.00 voucher and 100.00 tendered in cash is credited
// 100.00 here, and goes back to 80.00 with 20.00 change once the voucher is applied.
std::optional<Id> Payments::restore(const Json &state)
{
    if (!state.is_object())
        return std::nullopt;
    std::vector<PaymentLine> restored;
    for (const Json &payment : json::at(state, "payments").is_array() ? json::at(state, "payments") : Json::array())
        if (auto line = PaymentLine::fromJson(payment))
            restored.push_back(std::move(*line));
    // Replaces the lines already held; "payments" that is not an array counts as an empty list,
    // and entries that are not objects are skipped.
    m_lines.setLines(std::move(restored));
    if (const Json &cents = json::at(state, "amount_cents"); cents.is_number_integer())
        setTypedCents(cents.get<qint64>(), true);
    // The discounts come back through their own rules once the methods are known
    // (reapplyRestored), so a stale snapshot cannot overcharge.
    m_restoredVoucher.reset();
    // Cleared first, so discounts left waiting from an earlier restore cannot be applied to this
    // one.
    m_restoredMember.reset();
    m_restoredPoints = 0;
    if (const Json &voucher = json::at(state, "applied_voucher"); voucher.is_object())
        m_restoredVoucher = voucher;
    if (const Json &member = json::at(state, "loyalty_member"); member.is_object()) {
        m_restoredMember = member;
        m_restoredPoints = json::toInt(json::at(state, "loyalty_points_redeemed"));
    }
    settleCash();
    emit changed();
    const Json &id = json::at(state, "selected_payment_method_id");
    if (id.is_null())
        return std::nullopt;
    return Id::fromJson(id);
}

// The voucher goes first and the points are then measured against what it leaves, so when both no
// longer fit it is the points that are dropped. Each waiting value is emptied as it is taken, so a
// second call applies nothing again.
QList<Notice> Payments::reapplyRestored()
{
    QList<Notice> dropped;
    if (m_restoredVoucher) {
        const Json voucher = *std::exchange(m_restoredVoucher, std::nullopt);
        const QString name = QStringLiteral("The voucher %1 can no longer be applied: ").arg(json::str(voucher, "code"));
        try {
            if (auto refused = applyVoucherNow(voucher))
                dropped << Notice::failure(name + refused->text);
        } catch (const VoucherShapeError &e) {
            // Caught here so that a voucher that cannot be read becomes a notice and the member
            // below is still restored.
            dropped << Notice::failure(name + QString::fromStdString(e.what()));
        }
    }
    if (m_restoredMember) {
        setMemberNow(*std::exchange(m_restoredMember, std::nullopt));
        // The member stays set even when the points are refused. Redeeming must follow
        // setMemberNow, which resets the points to zero.
        if (const qint64 points = std::exchange(m_restoredPoints, 0); points > 0)
            if (auto refused = redeemPointsNow(points))
                dropped << Notice::failure(QStringLiteral("The %1 redeemed points can no longer be applied: %2")
                                               .arg(points)
                                               .arg(refused->text));
    }
    return dropped;
}

} // namespace pos
