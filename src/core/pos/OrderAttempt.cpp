#include "core/pos/OrderAttempt.h"
#include "core/Dates.h"

namespace pos {

namespace {
// How far the host's clock may lag the till's before a booked order no longer counts as this one.
constexpr qint64 kClockSlackSecs = 10 * 60;
} // namespace

OrderAttempt OrderAttempt::sending(Money total, QStringList knownIds, const QDateTime &now)
{
    return {now, total, std::move(knownIds)};
}

Json OrderAttempt::toJson() const
{
    Json object = Json::object();
    object["sent_at"] = sentAt.toOffsetFromUtc(sentAt.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
    object["total"] = total.toJson();
    Json ids = Json::array();
    for (const QString &id : knownIds)
        ids.push_back(id.toStdString());
    object["known_ids"] = std::move(ids);
    return object;
}

std::optional<OrderAttempt> OrderAttempt::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    OrderAttempt attempt;
    // A time that does not read keeps the attempt: it only widens what counts as this order.
    if (const std::optional<QDateTime> sent = dates::parseIso(json::str(object, "sent_at")))
        attempt.sentAt = *sent;
    attempt.total = Money::fromJson(json::at(object, "total"));
    if (const Json &ids = json::at(object, "known_ids"); ids.is_array())
        for (const Json &id : ids)
            attempt.knownIds << json::text(id);
    return attempt;
}

std::optional<PosOrder> attemptedOrder(const OrderAttempt &attempt, const QList<PosOrder> &sessionOrders)
{
    const QDateTime earliest = attempt.sentAt.addSecs(-kClockSlackSecs);
    for (const PosOrder &order : sessionOrders) {
        if (order.total != attempt.total || attempt.knownIds.contains(order.id.text()))
            continue;
        if (const std::optional<QDateTime> made = dates::parseIso(order.createdAt);
            made && earliest.isValid() && *made < earliest)
            continue;
        return order;
    }
    return std::nullopt;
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

} // namespace pos
