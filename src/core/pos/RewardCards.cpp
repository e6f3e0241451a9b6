/*
 * Turns the JSON records of members and vouchers into the texts shown on cards, details and
 * settings, and reads typed entries back into values. The list searches share one filter that
 * takes the matching rule as a parameter. Accepted changes are written into the caller's list in
 * place, after finding the record by its id. Nothing here keeps state between calls or talks to
 * the host.
 */
#include "core/pos/RewardCards.h"
#include "core/invoicing/InvoiceLine.h"
#include "core/pos/Discounts.h"

#include <algorithm>

namespace pos {

namespace {
// A member's value as text; numbers and other kinds in their JSON form.
QString textAt(const Json &record, const char *key) { return json::textOrEmpty(json::at(record, key)); }

// Typed text that holds no digit reads as nothing rather than as 0.
bool hasDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

bool holds(const QString &value, const QString &text) { return value.contains(text, Qt::CaseInsensitive); }

// The rule is called with the record and the text; records that match keep their order. An empty
// text hands the list back without testing anything.
template <typename Match>
QList<Json> filtered(const QList<Json> &records, const QString &text, Match match)
{
    if (text.isEmpty())
        return records;
    QList<Json> shown;
    for (const Json &record : records)
        if (match(record, text))
            shown << record;
    return shown;
}

// Any other type, or none, is treated as an amount in rand by the card and the details.
bool isPercentage(const Json &voucher) { return textAt(voucher, "type") == QLatin1String("percentage"); }

QString usageText(const Json &voucher)
{
    const Json &limit = json::at(voucher, "usage_limit");
    const Json &count = json::at(voucher, "usage_count");
    return (count.is_null() ? QStringLiteral("0") : json::text(count)) + u'/'
           + (limit.is_null() ? QStringLiteral("∞") : json::text(limit));
}

// Ids are compared in text form, so 7 and "7" are the same id. The pointer leads into the caller's
// list and holds only until that list is changed in size or copied over.
Json *findById(QList<Json> &records, const Json &id)
{
    const QString wanted = json::textOrEmpty(id);
    for (Json &record : records)
        if (json::textOrEmpty(json::at(record, "id")) == wanted)
            return &record;
    return nullptr;
}
} // namespace

bool memberMatches(const Json &member, const QString &text)
{
    return text.isEmpty() || holds(textAt(member, "name"), text) || holds(textAt(member, "email"), text)
           || textAt(member, "phone").contains(text);
}

QList<Json> filterMembers(const QList<Json> &members, const QString &text) { return filtered(members, text, memberMatches); }

bool voucherMatches(const Json &voucher, const QString &text)
{
    return text.isEmpty() || holds(textAt(voucher, "code"), text) || holds(textAt(voucher, "description"), text);
}

QList<Json> filterVouchers(const QList<Json> &vouchers, const QString &text) { return filtered(vouchers, text, voucherMatches); }

QString MemberCard::accessibleText() const
{
    QStringList parts{name, email, phone, points, totalSpent};
    // Fields the record lacks are dropped, so the joined text has no empty places between commas.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

MemberCard memberCard(const Json &member)
{
    MemberCard card;
    card.name = textAt(member, "name");
    // Trimmed first, so a leading blank never becomes the initial; a blank name leaves it empty.
    card.initial = card.name.trimmed().left(1).toUpper();
    card.email = textAt(member, "email");
    card.phone = textAt(member, "phone");
    card.points = QString::number(json::toInt(json::at(member, "points"))) + QStringLiteral(" points");
    card.totalSpent = u'R' + money::fixed2(Money::fromJson(json::at(member, "total_spent")));
    card.memberSince = textAt(member, "member_since");
    return card;
}

std::optional<qint64> readPointsEntry(const QString &text)
{
    if (!hasDigit(text))
        return std::nullopt;
    // Cut toward zero: the whole part of units × 10^−scale.
    const Decimal number = invoicing::parseUserDecimal(text, true);
    // "12.75" is 1275 units at scale 2; two divisions by ten give 127, then 12. "0.5" comes to 0
    // and is refused below, as is a negative entry.
    qint64 whole = number.units();
    for (int i = 0; i < number.scale(); ++i)
        whole /= 10;
    if (whole <= 0)
        return std::nullopt;
    return whole;
}

qint64 pointsAfter(qint64 current, qint64 points, bool add)
{
    // From 30 points, adding 50 gives 80 and removing 50 gives 0, not -20.
    return add ? current + points : std::max<qint64>(current - points, 0);
}

bool applyPoints(QList<Json> &members, const Json &memberId, qint64 points, bool add)
{
    // The record is changed in place; when the id is not found the list stays as it was.
    Json *member = findById(members, memberId);
    if (!member)
        return false;
    (*member)["points"] = pointsAfter(json::toInt(json::at(*member, "points")), points, add);
    return true;
}

std::vector<SettingsRow> loyaltySettingsRows(const Json &rules)
{
    auto value = [&rules](const char *key) { return json::text(json::at(rules, key)); };
    const QString earning = QStringLiteral("Points Earning");
    const QString redemption = QStringLiteral("Points Redemption");
    // Rows of one group stand next to each other under the same heading text. Values are taken
    // from the rules as text, with only the unit put around them: 50 becomes "50%".
    return {
        {earning, QStringLiteral("Points per R1 spent"), value("points_per_currency")},
        {earning, QStringLiteral("Welcome bonus points"), value("welcome_bonus")},
        {redemption, QStringLiteral("Point value (R per point)"), u'R' + value("points_value")},
        {redemption, QStringLiteral("Minimum points to redeem"), value("minimum_redeem")},
        {redemption, QStringLiteral("Maximum redemption (% of order)"), value("maximum_redeem_percent") + u'%'},
        {QStringLiteral("Other Settings"), QStringLiteral("Points expiry"), value("expiry_months") + QStringLiteral(" months")},
    };
}

// "EXPIRED" stands for every reason a voucher is not valid, not only a passed expiry date.
QString VoucherCard::state() const { return valid ? QStringLiteral("ACTIVE") : QStringLiteral("EXPIRED"); }

QString VoucherCard::accessibleText() const
{
    QStringList parts{code, description, discount, QStringLiteral("used ") + usage, minimum, expiry, state()};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

VoucherCard voucherCard(const Json &voucher, const QDateTime &now)
{
    VoucherCard card;
    card.code = textAt(voucher, "code");
    card.description = textAt(voucher, "description");
    card.percentage = isPercentage(voucher);
    const QString value = textAt(voucher, "value");
    // The value is not reformatted: 10 gives "10% off", while "50.00" as an amount gives "R50.00
    // off".
    card.discount = card.percentage ? value + QStringLiteral("% off") : u'R' + value + QStringLiteral(" off");
    card.usage = usageText(voucher);
    // Without a minimum the text stays empty, and accessibleText then leaves it out.
    if (!json::at(voucher, "minimum_amount").is_null())
        card.minimum = QStringLiteral("Min order: R") + textAt(voucher, "minimum_amount");
    if (!json::at(voucher, "expiry_date").is_null())
        card.expiry = QStringLiteral("Expires: ") + textAt(voucher, "expiry_date");
    // The validity check throws on values of the wrong kind; catching it here still yields a card,
    // so one bad record does not stop the list from being shown.
    try {
        card.valid = isVoucherValid(voucher, now);
    } catch (const VoucherShapeError &) {
        card.valid = false;  // values of the wrong kind: the till would refuse it too
    }
    return card;
}

QStringList voucherDetailLines(const Json &voucher)
{
    const QString value = textAt(voucher, "value");
    QStringList lines{
        QStringLiteral("Code: ") + textAt(voucher, "code"),
        QStringLiteral("Description: ") + textAt(voucher, "description"),
        QStringLiteral("Type: ") + textAt(voucher, "type"),
        QStringLiteral("Value: ") + (isPercentage(voucher) ? value + u'%' : u'R' + value),
    };
    if (!json::at(voucher, "minimum_amount").is_null())
        lines << QStringLiteral("Minimum Order: R") + textAt(voucher, "minimum_amount");
    lines << QStringLiteral("Usage: ") + usageText(voucher);
    if (!json::at(voucher, "expiry_date").is_null())
        lines << QStringLiteral("Expires: ") + textAt(voucher, "expiry_date");
    // This is the record's own status, which markVoucherInactive changes, not the card's "ACTIVE"
    // or "EXPIRED".
    lines << QStringLiteral("status: ") + textAt(voucher, "pos_status");
    return lines;
}

// Changes only the list in memory; false means no voucher has the id and nothing was changed.
bool markVoucherInactive(QList<Json> &vouchers, const Json &voucherId)
{
    Json *voucher = findById(vouchers, voucherId);
    if (!voucher)
        return false;
    (*voucher)["pos_status"] = "inactive";
    return true;
}

std::variant<VoucherEntry, QString> readVoucherForm(const VoucherForm &form)
{
    VoucherEntry entry;
    entry.code = form.code.trimmed();
    entry.description = form.description.trimmed();
    entry.type = form.type;
    entry.value = invoicing::parseUserDecimal(form.value);
    // Code and description are already trimmed, so blanks alone count as missing. A value of zero
    // or below gets the same message as an empty field.
    if (entry.code.isEmpty() || entry.description.isEmpty() || entry.value <= Decimal())
        return voucherFieldsMissing;
    // Exactly 100 passes and 100.5 is refused. An amount in rand has no upper bound here.
    if (entry.type == QLatin1String("percentage") && entry.value > Decimal::whole(100))
        return voucherPercentTooHigh;
    // An entry without digits leaves the minimum unset, so it goes out as null and not as a
    // minimum of R0.
    if (hasDigit(form.minimumAmount))
        entry.minimumAmount = invoicing::parseUserAmount(form.minimumAmount);
    entry.usageLimit = json::parseWholeNumber(form.usageLimit);
    // An unset or invalid date leaves the expiry empty, which means a voucher without an end.
    if (form.expiry && form.expiry->isValid())
        entry.expiryDate = form.expiry->toString(QStringLiteral("yyyy-MM-dd"));
    return entry;
}

} // namespace pos
