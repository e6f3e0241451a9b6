#include "core/pos/OrderAttempt.h"
#include "core/Dates.h"
#include "core/Decimal.h"
#include "core/pos/CartLine.h"

#include <memory>

namespace pos {

namespace {
QStringList textList(const Json &list)
{
    QStringList texts;
    if (list.is_array())
        for (const Json &entry : list)
            texts << json::text(entry);
    return texts;
}

Json jsonList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

QString isoText(const QDateTime &moment)
{
    return moment.isValid() ? moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODateWithMs) : QString();
}

QDateTime readTime(const Json &object, const char *key)
{
    const std::optional<QDateTime> read = dates::parseIso(json::str(object, key));
    return read ? *read : QDateTime();
}

Json::array_t arrayOf(const Json &value) { return value.is_array() ? value.get<Json::array_t>() : Json::array_t(); }

// Each of `sent` matched to its own entry of `listed`.
bool sameEntries(const Json::array_t &sent, const Json::array_t &listed, const std::function<bool(const Json &, const Json &)> &same)
{
    if (sent.size() != listed.size())
        return false;
    std::vector<bool> taken(listed.size(), false);
    for (const Json &entry : sent) {
        bool matched = false;
        for (size_t i = 0; i < listed.size() && !matched; ++i)
            if (!taken[i] && same(entry, listed[i]))
                taken[i] = matched = true;
        if (!matched)
            return false;
    }
    return true;
}

bool samePayment(const Json &sent, const Json &listed)
{
    const Json &method = json::at(listed, "method");
    const bool methodAgrees = method.is_null()
        || outcome::sameValue(json::at(sent, "method"), method, outcome::As::Method)
        || outcome::sameValue(json::at(sent, "method_name"), method, outcome::As::Method);
    const Json &amount = json::at(listed, "amount");
    return methodAgrees && (amount.is_null() || outcome::sameValue(json::at(sent, "amount"), amount, outcome::As::Amount));
}

// A host that names one method for the order rather than listing its payments: one the sale was
// paid with.
std::optional<bool> sameMethod(const Json &sent, const Json &record)
{
    const Json &method = json::at(record, "payment_method");
    if (!json::at(sent, "payments").is_array() || json::at(record, "payments").is_array() || method.is_null()
        || json::text(method).trimmed().isEmpty())
        return std::nullopt;
    for (const Json &payment : arrayOf(json::at(sent, "payments")))
        if (outcome::sameValue(json::at(payment, "method"), method, outcome::As::Method)
            || outcome::sameValue(json::at(payment, "method_name"), method, outcome::As::Method))
            return true;
    return false;
}

// A line the host lists with its net ("total"): price × quantity less the discount, as sent.
std::optional<bool> sameLineTotal(const Json &sent, const Json &listed)
{
    const Json &total = json::at(listed, "total");
    // A line sent with a total of its own has it compared as a leaf.
    if (total.is_null() || !json::at(sent, "total").is_null())
        return std::nullopt;
    return outcome::sameValue(CartLine::fromJson(sent).net().toJson(), total, outcome::As::Amount);
}

std::optional<bool> sameDiscounts(const Json &sent, const Json &record)
{
    const Json &listed = json::at(record, "discount_total");
    if (listed.is_null() || (json::at(sent, "voucher_discount").is_null() && json::at(sent, "loyalty_discount").is_null()))
        return std::nullopt;
    const Money discounts = Money::fromJson(json::at(sent, "voucher_discount")) + Money::fromJson(json::at(sent, "loyalty_discount"));
    return outcome::sameValue(discounts.toJson(), listed, outcome::As::Amount);
}

std::optional<bool> samePayLater(const Json &sent, const Json &record)
{
    const Json &status = json::at(record, "pos_status");
    if (!json::at(sent, "pay_later").is_boolean() || status.is_null())
        return std::nullopt;
    // A sale left to pay later is booked as a draft; a paid one never is.
    return json::isTrue(json::at(sent, "pay_later")) == (json::text(status).compare(QLatin1String("draft"), Qt::CaseInsensitive) == 0);
}

} // namespace

Json SeenOrders::toJson(const QString &orgId) const
{
    Json object = Json::object();
    object["org_id"] = orgId.toStdString();
    object["session_id"] = sessionId;
    object["read_at"] = isRead() ? Json(isoText(readAt).toStdString()) : Json();
    object["read_ids"] = jsonList(readIds);
    object["booked_ids"] = jsonList(bookedIds);
    Json unnamedOrders = Json::array();
    for (const Json &order : unnamed)
        unnamedOrders.push_back(order);
    object["unnamed"] = std::move(unnamedOrders);
    return object;
}

std::optional<SeenOrders> SeenOrders::fromJson(const Json &object, QString *orgId)
{
    if (!object.is_object() || !json::at(object, "session_id").is_number_integer())
        return std::nullopt;
    SeenOrders seen;
    seen.sessionId = json::at(object, "session_id").get<qint64>();
    seen.readAt = readTime(object, "read_at");
    seen.readIds = textList(json::at(object, "read_ids"));
    seen.bookedIds = textList(json::at(object, "booked_ids"));
    for (const Json &order : arrayOf(json::at(object, "unnamed")))
        if (order.is_object())
            seen.unnamed << order;
    if (orgId)
        *orgId = json::str(object, "org_id");
    return seen;
}

OrderAttempt OrderAttempt::sending(Json order, const QDateTime &now, QStringList notThisSale)
{
    OrderAttempt attempt;
    attempt.sentAt = now;
    attempt.order = std::move(order);
    attempt.notThisSale = std::move(notThisSale);
    return attempt;
}

qint64 OrderAttempt::sessionId() const { return json::toInt(json::at(order, "session_id")); }

Money OrderAttempt::total() const { return Money::fromJson(json::at(order, "total")); }

bool OrderAttempt::hasWholeOrder() const { return json::at(order, "items").is_array(); }

Json OrderAttempt::toJson() const
{
    Json object = Json::object();
    object["sent_at"] = isoText(sentAt).toStdString();
    object["order"] = order;
    object["not_this_sale"] = jsonList(notThisSale);
    object["state"] = state.toStdString();
    object["baseline"] = baseline.toJson();
    object["found_nothing"] = foundNothing;
    if (booked)
        object["booked"] = true;
    Json orders = Json::array();
    for (const Json &order : shown)
        orders.push_back(order);
    object["shown"] = std::move(orders);
    return object;
}

std::optional<OrderAttempt> OrderAttempt::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    OrderAttempt attempt;
    // A time that does not read keeps the attempt: it only widens what may be this order.
    attempt.sentAt = readTime(object, "sent_at");
    if (const Json &order = json::at(object, "order"); order.is_object()) {
        attempt.order = order;
        attempt.notThisSale = textList(json::at(object, "not_this_sale"));
        attempt.state = json::str(object, "state");
        attempt.baseline = outcome::Baseline::fromJson(json::at(object, "baseline"));
        attempt.foundNothing = json::isTrue(json::at(object, "found_nothing"));
        attempt.booked = json::isTrue(json::at(object, "booked"));
        for (const Json &order : arrayOf(json::at(object, "shown")))
            if (order.is_object())
                attempt.shown.push_back(order);
        // An attempt that was out when the program stopped is not known to be anything; orders
        // offered to choose among are read again.
        if (attempt.state != QLatin1String("not_found_yet"))
            attempt.state = QStringLiteral("unknown");
    } else {
        attempt.order["total"] = json::at(object, "total");
        attempt.notThisSale = textList(json::at(object, "known_ids"));
    }
    return attempt;
}

outcome::Content orderContent()
{
    // Every leaf of the order is compared wherever the host lists it: its figures, its customer
    // and salesperson, its table, tip and change, its voucher, member and points, its defaults'
    // ids. Lines and payments are compared entry by entry, as sent or in the host's own forms.
    outcome::Content content;
    content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    content.kind({"subtotal", "tax_total", "total", "voucher_discount", "loyalty_discount", "total_paid", "change", "tip_amount"},
                 outcome::As::Amount);
    content.kind({"session_id", "table_id", "warehouse_id", "location_id", "sales_journal_id", "coa_account_id"}, outcome::As::Id);
    content.kind({"pay_later"}, outcome::As::Flag);
    // The customer, the member and the salesperson as the host names them: by their id alone at a
    // key of their own, or at their own key by their id or their name.
    content.alsoAs("customer", {"/customer_id", "/partner_id"});
    content.alsoAs("/customer/id", {"/customer_id", "/partner_id"});
    content.alsoAs("/loyalty_member/id", {"/loyalty_member_id", "/member_id"});
    content.alsoAs("/applied_voucher/code", {"/voucher_code"});
    content.alsoAs("/salesperson/id", {"/salesperson_id"});
    content.byIdOrName({"customer", "loyalty_member", "salesperson"});
    content.leave({"/loyalty_member/points", "/loyalty_member/balance"},
                  "the member's balance as read before the sale: the host lists the balance after it, not the sale's content");
    // Sent empty, the host names them itself.
    content.hostsToFill({"cashier"}, "the restaurant sends no cashier: the host names the user who took the order");
    content.hostsToFill({"customer"}, "a sale without a customer: the host names its walk-in customer");
    // The lines as sent, and as the host lists them under "line_items" ("description" for the
    // product's name, "total" for the line's net).
    auto asSent = std::make_shared<outcome::Content>();
    asSent->kind({"price", "original_price"}, outcome::As::Amount).kind({"product_id", "tax_id"}, outcome::As::Id);
    auto asListed = std::make_shared<outcome::Content>(*asSent);
    asListed->alsoAs("product_name", {"/description"});
    asListed->checks = {sameLineTotal};
    content.lists.push_back({"/items", "/items", {}, asSent});
    content.lists.push_back({"/items", "/line_items", {}, asListed});
    // The payments by method (in any case, or by its name) and amount.
    auto payment = std::make_shared<outcome::Content>();
    payment->kind({"method", "method_name"}, outcome::As::Method).kind({"amount", "tendered"}, outcome::As::Amount);
    payment->kind({"journal_field_id"}, outcome::As::Id);
    content.lists.push_back({"/payments", "/payments", {}, payment});
    // What the host lists only in forms of its own: one method for the order, the discounts
    // together, Pay Later as a draft.
    content.checks = {sameMethod, sameDiscounts, samePayLater};
    return content;
}

AttemptBaseline baselineOf(const OrderAttempt &attempt, const std::optional<SeenOrders> &seen)
{
    AttemptBaseline result;
    result.excluded = attempt.notThisSale;
    // The attempt's own read, made just before it went out.
    result.baseline = attempt.baseline;
    if (seen) {
        result.excluded += seen->bookedIds;
        for (const Json &booked : seen->unnamed)
            if (sameOrderSent(booked, attempt.order))
                result.mustAsk = true;
    }
    // An attempt kept by an earlier version holds its total alone: never taken without the cashier.
    if (!attempt.hasWholeOrder())
        result.mustAsk = true;
    return result;
}

bool sameOrderSent(const Json &a, const Json &b)
{
    auto sameItem = [](const Json &x, const Json &y) {
        const CartLine one = CartLine::fromJson(x);
        const CartLine two = CartLine::fromJson(y);
        return outcome::sameValue(json::at(x, "product_id"), json::at(y, "product_id"), outcome::As::Id)
            && one.productName == two.productName && one.quantity == two.quantity && one.price == two.price
            && one.discount == two.discount;
    };
    return outcome::sameValue(json::at(a, "total"), json::at(b, "total"), outcome::As::Amount)
        && sameEntries(arrayOf(json::at(a, "items")), arrayOf(json::at(b, "items")), sameItem)
        && sameEntries(arrayOf(json::at(a, "payments")), arrayOf(json::at(b, "payments")), samePayment)
        && json::isTrue(json::at(a, "pay_later")) == json::isTrue(json::at(b, "pay_later"));
}

QList<Json> nameBooked(const QList<Json> &unnamed, const QList<PosOrder> &orders, const QStringList &known, QStringList &named)
{
    const outcome::Content content = orderContent();
    QList<Json> left;
    for (const Json &sent : unnamed) {
        QStringList holding;
        for (const PosOrder &order : orders) {
            const QString id = order.id.text();
            if (id.isEmpty() || known.contains(id) || named.contains(id))
                continue;
            const outcome::Comparison compared = outcome::compare(content, sent, order.raw);
            if (compared.equal && compared.compared > 0)
                holding << id;
        }
        if (holding.size() == 1)
            named << holding.first();
        else
            left << sent;
    }
    return left;
}

QStringList orderIds(const QList<PosOrder> &orders)
{
    QStringList ids;
    for (const PosOrder &order : orders)
        ids << order.id.text();
    return ids;
}

QString orderMayBeBookedText()
{
    return QStringLiteral("The order may have been booked; checking the session's orders before sending it again");
}

QString orderBookedText()
{
    return QStringLiteral("The server says the order was booked, but not which order it is, and the session's orders do not "
                          "list it yet. Check again to see it; the sale is not sent again.");
}

QString orderNotFoundYetText()
{
    return QStringLiteral("The server did not answer, and the order is not among the session's orders yet: if the "
                          "server is slow it may still arrive. Complete the order to look again, or send it again.");
}

QString orderCandidatesText()
{
    return QStringLiteral("The server did not answer, and the session holds orders that may be this sale. Choose the "
                          "one that is, or send the order again if none is.");
}

QString saleFrozenText()
{
    return QStringLiteral("This sale's order went out without an answer and may be booked: the sale cannot change "
                          "until the checkout finds the order, or you choose to send it again.");
}

} // namespace pos
