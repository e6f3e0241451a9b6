#include "core/pos/OrderAttempt.h"
#include "core/Dates.h"
#include "core/Decimal.h"
#include "core/pos/CartLine.h"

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

// The order's own figure, or nothing when the host left it out.
std::optional<Money> figure(const PosOrder &order, const char *key, Money value)
{
    if (json::at(order.raw, key).is_null())
        return std::nullopt;
    return value;
}

bool sameLines(const Json &items, const PosOrder &order)
{
    if (!json::at(order.raw, "line_items").is_array() || !items.is_array() || items.size() != size_t(order.lines.size()))
        return false;
    for (qsizetype i = 0; i < order.lines.size(); ++i) {
        const CartLine sent = CartLine::fromJson(items[size_t(i)]);
        const PosOrderLine &booked = order.lines.at(i);
        const std::optional<Decimal> quantity = Decimal::read(booked.quantity);
        if (booked.description != sent.productName || !quantity || *quantity != Decimal::whole(sent.quantity)
            || booked.price != sent.price || booked.total != sent.net())
            return false;
    }
    return true;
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
    if (orgId)
        *orgId = json::str(object, "org_id");
    return seen;
}

OrderAttempt OrderAttempt::sending(Json order, const QDateTime &now, QStringList notThisSale)
{
    return {now, std::move(order), std::move(notThisSale)};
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
    } else {
        attempt.order["total"] = json::at(object, "total");
        attempt.notThisSale = textList(json::at(object, "known_ids"));
    }
    return attempt;
}

bool sameContent(const Json &sentOrder, const PosOrder &order)
{
    const Money discount = Money::fromJson(json::at(sentOrder, "voucher_discount"))
                         + Money::fromJson(json::at(sentOrder, "loyalty_discount"));
    return figure(order, "total", order.total) == Money::fromJson(json::at(sentOrder, "total"))
        && figure(order, "subtotal", order.subtotal) == Money::fromJson(json::at(sentOrder, "subtotal"))
        && figure(order, "tax_total", order.taxTotal) == Money::fromJson(json::at(sentOrder, "tax_total"))
        && figure(order, "discount_total", order.discountTotal) == discount
        && sameLines(json::at(sentOrder, "items"), order);
}

AttemptLook lookForAttempt(const OrderAttempt &attempt, const std::optional<SeenOrders> &seen,
                           const QList<PosOrder> &sessionOrders)
{
    // A read made after the attempt went out may already list its order: it says nothing of
    // which orders are other sales.
    const bool readBefore = seen && seen->isRead() && attempt.sentAt.isValid() && seen->readAt <= attempt.sentAt;
    QStringList others = attempt.notThisSale;
    if (seen) {
        others += seen->bookedIds;
        if (readBefore)
            others += seen->readIds;
    }
    const QDateTime earliest = attempt.sentAt.isValid() ? attempt.sentAt.addSecs(-kClockSlackSecs) : QDateTime();
    AttemptLook look;
    QList<PosOrder> whole;
    for (const PosOrder &order : sessionOrders) {
        if (order.id.isNull() || others.contains(order.id.text()) || order.total != attempt.total())
            continue;
        const std::optional<QDateTime> made = dates::parseIso(order.createdAt);
        if (made && earliest.isValid() && *made < earliest)
            continue;
        look.candidates << order;
        if (made && sameContent(attempt.order, order))
            whole << order;
    }
    if (look.candidates.isEmpty()) {
        look.result = AttemptLook::NotFound;
    } else if (look.candidates.size() == 1 && whole.size() == 1 && readBefore) {
        look.result = AttemptLook::Found;
        look.order = whole.first();
        look.candidates.clear();
    } else {
        look.result = AttemptLook::Ask;
    }
    return look;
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
