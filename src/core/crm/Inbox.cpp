#include "core/crm/Inbox.h"
#include "core/Id.h"
#include "core/Dates.h"

#include <QLocale>
#include <algorithm>

namespace inbox {

namespace {
bool sameItemId(const Json &a, const Json &b)
{
    if (a.is_null() || b.is_null())
        return a.is_null() && b.is_null();
    return Id::fromJson(a) == Id::fromJson(b);
}

bool isArchived(const Json &item) { return json::at(item, "archived") == Json(true); }
bool isRead(const Json &item) { return json::at(item, "read") == Json(true); }

// Texts compare by character codes; two numbers compare as numbers.
bool textBefore(const Json &a, const Json &b)
{
    if (a.is_number() && b.is_number())
        return a.get<double>() < b.get<double>();
    return json::textOrEmpty(a) < json::textOrEmpty(b);
}
} // namespace

bool countsAsUnread(const Json &item) { return json::at(item, "read") == Json(false); }

bool looksUnread(const Json &item) { return !isRead(item); }

int countUnread(const QList<Json> &items)
{
    return int(std::count_if(items.begin(), items.end(), countsAsUnread));
}

QString itemText(const Json &item)
{
    const Json &message = json::at(item, "message");
    if (!message.is_null())
        return json::text(message);
    return json::textOrEmpty(json::at(item, "description"));
}

QDateTime itemTime(const Json &item, const QDateTime &now)
{
    const Json &stamp = json::at(item, "datetime");
    if (stamp.is_string())
        if (const auto parsed = dates::parseIso(json::text(stamp)))
            return *parsed;
    return now;
}

Json sender(const Json &item, const QList<Json> &users)
{
    const QString from = json::textOrEmpty(json::at(item, "from_user"));
    for (const Json &user : users)
        if (json::textOrEmpty(json::at(user, "id")) == from)
            return user;
    return nullptr;
}

QString senderName(const Json &item, const QList<Json> &users)
{
    const Json &name = json::at(item, "from_user_name");
    if (!name.is_null())
        return json::text(name);
    return json::str(sender(item, users), "username");
}

std::vector<int> shownRows(const QList<Json> &items, const QString &filter, const QString &search, bool messages,
                           const QList<Json> &users)
{
    const QString query = search.trimmed().toLower();
    std::vector<int> shown;
    for (int row = 0; row < items.size(); ++row) {
        const Json &item = items[row];
        bool keep;
        if (filter == QLatin1String("unread"))
            keep = countsAsUnread(item) && !isArchived(item);
        else if (filter == QLatin1String("read"))
            keep = isRead(item) && !isArchived(item);
        else if (filter == QLatin1String("archived"))
            keep = isArchived(item);
        else
            keep = !isArchived(item);
        if (keep && !query.isEmpty()) {
            keep = itemText(item).toLower().contains(query)
                || (messages ? senderName(item, users).toLower().contains(query)
                             : json::str(item, "type").toLower().contains(query));
        }
        if (keep)
            shown.push_back(row);
    }
    return shown;
}

void sortItems(QList<Json> &items, const QString &sortBy, bool messages, const QDateTime &now)
{
    const char *textKey = nullptr;
    if (messages && sortBy == QLatin1String("sender"))
        textKey = "from_user";
    else if (messages && sortBy == QLatin1String("message"))
        textKey = "message";
    else if (!messages && sortBy == QLatin1String("type"))
        textKey = "type";
    else if (!messages && sortBy == QLatin1String("description"))
        textKey = "description";
    if (textKey) {
        std::stable_sort(items.begin(), items.end(), [textKey](const Json &a, const Json &b) {
            return textBefore(json::at(a, textKey), json::at(b, textKey));
        });
        return;
    }
    std::stable_sort(items.begin(), items.end(),
                     [&now](const Json &a, const Json &b) { return itemTime(a, now) > itemTime(b, now); });
}

std::optional<QDate> itemDay(const Json &item)
{
    const Json &stamp = json::at(item, "datetime");
    if (!stamp.is_string())
        return std::nullopt;
    const std::optional<QDateTime> parsed = dates::parseIso(json::text(stamp));
    return parsed ? std::optional<QDate>(parsed->date()) : std::nullopt;
}

bool opensDay(const std::optional<QDate> &previous, const std::optional<QDate> &day, const QDate &today)
{
    return previous && *previous != day.value_or(today);
}

bool startsDay(const QList<Json> &rows, int index, const QDateTime &now)
{
    if (index <= 0)
        return true;
    return opensDay(itemDay(rows.at(index - 1)), itemDay(rows.at(index)), now.date());
}

QString dateHeaderFor(const QDateTime &time, const QDate &today)
{
    const QDate day = time.date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return dates::formatDate(time, QStringLiteral("MMM d, yyyy"), QLocale(QLocale::English, QLocale::UnitedStates));
}

QString shorten(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 120)
        return trimmed.left(120) + QChar(0x2026);
    return trimmed;
}

QString replyText(const Json &item)
{
    QString quote = itemText(item);
    if (quote.size() > 30)
        quote = quote.left(30) + QStringLiteral("...");
    return QStringLiteral("Re: ") + quote + QStringLiteral("\n\n");
}

bool markReadLocally(QList<Json> &items, const Json &id)
{
    for (Json &item : items)
        if (sameItemId(json::at(item, "id"), id) && looksUnread(item)) {
            item["read"] = true;
            return true;
        }
    return false;
}

int removeMatching(QList<Json> &items, const Json &id)
{
    return int(items.removeIf([&id](const Json &item) { return sameItemId(json::at(item, "id"), id); }));
}

} // namespace inbox
