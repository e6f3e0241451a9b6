/*
 * Holds a list of messages or notifications and works out its order, filters, unread count and
 * display texts. Items leaves the rows it was given unchanged: m_order lists the places (row
 * indexes) still present, in display order, and m_states holds flags for each place. Sorting and
 * removing change only the order, and marking as read changes only a flag, which row and member
 * then lay over the stored data. Places therefore stay valid through all of these, and shownRows
 * returns places rather than positions in the list.
 */
#include "core/crm/Inbox.h"
#include "core/Id.h"
#include "core/Dates.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

namespace inbox {

namespace {
bool sameItemId(const Json &a, const Json &b)
{
    // A null id matches only another null, and is settled here before any conversion to Id.
    if (a.is_null() || b.is_null())
        return a.is_null() && b.is_null();
    return Id::fromJson(a) == Id::fromJson(b);
}

// Compares with a JSON true, so the text "true" or the number 1 does not count; the same holds for
// isRead.
bool isArchived(const Json &item) { return json::at(item, "archived") == Json(true); }
bool isRead(const Json &item) { return json::at(item, "read") == Json(true); }

// A text a list is sorted by, read once per item: texts compare by character codes; two numbers
// compare as numbers.
struct TextKey {
    bool number = false;
    double value = 0;
    QString text;

    explicit TextKey(const Json &v) : number(v.is_number()), value(number ? v.get<double>() : 0), text(json::textOrEmpty(v)) {}
    bool operator<(const TextKey &other) const
    {
        // As numbers 9 comes before 10; as texts "10" would come before "9".
        if (number && other.number)
            return value < other.value;
        return text < other.text;
    }
};
} // namespace

// The sizes are taken from m_rows because `rows` has already been moved from; m_rows must
// therefore be declared ahead of the other two members.
Items::Items(list::Rows rows) : m_rows(std::move(rows)), m_order(m_rows.size()), m_states(m_rows.size(), 0)
{
    std::iota(m_order.begin(), m_order.end(), size_t(0));
    Json scratch;
    for (size_t place = 0; place < m_rows.size(); ++place) {
        const Json &read = m_rows.member(place, "read", scratch);
        // Three outcomes: true, false, or no flag for a value that is neither, such as null. An
        // item without a flag is not the same as an unread one.
        std::uint8_t state = read == Json(true) ? ReadTrue : read == Json(false) ? ReadFalse : 0;
        if (m_rows.member(place, "archived", scratch) == Json(true))
            state |= Archived;
        m_states[place] = state;
    }
}

// The result may refer to the stored row or to `scratch`, so it must be used before `scratch` is
// reused.
const Json &Items::row(size_t place, Json &scratch) const
{
    const Json &row = m_rows.row(place, scratch);
    if (!(m_states[place] & MarkedRead))
        return row;
    // The row is copied only if it is not already in `scratch`; the change below must not reach
    // the stored data.
    if (&row != &scratch)
        scratch = row;
    scratch["read"] = true;
    return scratch;
}

const Json &Items::member(size_t place, std::string_view key, Json &scratch) const
{
    // Static, because a reference to it is returned and has to outlive the call.
    static const Json read(true);
    if (key == "read" && (m_states[place] & MarkedRead))
        return read;
    return m_rows.member(place, key, scratch);
}

Json Items::operator[](size_t k) const
{
    Json scratch;
    const Json &row = item(k, scratch);
    // Returning the local by name lets it be moved out; going through the const reference would
    // copy it.
    if (&row == &scratch)
        return scratch;
    return row;
}

void Items::sort(const QString &sortBy, bool messages, const QDateTime &now)
{
    // Stays null for a key that does not fit the list, such as "type" for messages, and the list
    // is then sorted by time.
    const char *textKey = nullptr;
    if (messages && sortBy == QLatin1String("sender"))
        textKey = "from_user";
    else if (messages && sortBy == QLatin1String("message"))
        textKey = "message";
    else if (!messages && sortBy == QLatin1String("type"))
        textKey = "type";
    else if (!messages && sortBy == QLatin1String("description"))
        textKey = "description";
    // Each item's key is read once, then the listed places are sorted by it.
    std::vector<size_t> listed(m_order.size());
    // These are positions in m_order, not places, since the keys below are gathered in that order
    // and looked up by position.
    std::iota(listed.begin(), listed.end(), size_t(0));
    Json scratch;
    if (textKey) {
        std::vector<TextKey> keys;
        keys.reserve(m_order.size());
        for (const size_t place : m_order)
            keys.emplace_back(member(place, textKey, scratch));
        std::stable_sort(listed.begin(), listed.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    } else {
        std::vector<QDateTime> times;
        times.reserve(m_order.size());
        for (const size_t place : m_order)
            times.push_back(stampTime(member(place, "datetime", scratch), now));
        // Latest first, with unreadable stamps counting as `now`. Items with equal times keep the
        // order they had before this call.
        std::stable_sort(listed.begin(), listed.end(), [&times](size_t a, size_t b) { return times[a] > times[b]; });
    }
    // Turns positions back into places: with m_order 4, 7, 9 and sorted positions 2, 0, 1 the new
    // order is 9, 4, 7.
    std::vector<size_t> order(m_order.size());
    for (size_t k = 0; k < listed.size(); ++k)
        order[k] = m_order[listed[k]];
    m_order = std::move(order);
}

// Marks the first unread item with this id and stops. False means there was none: the id is not
// listed or its items are already read.
bool Items::markRead(const Json &id)
{
    Json scratch;
    for (const size_t place : m_order) {
        if (!isRead(place) && sameItemId(member(place, "id", scratch), id)) {
            // Keeps the archived flag and drops ReadFalse, so the item no longer carries the
            // unread state; MarkedRead makes row and member report the change.
            m_states[place] = (m_states[place] & Archived) | ReadTrue | MarkedRead;
            return true;
        }
    }
    return false;
}

// Takes out every listed item with this id, duplicates included, and returns how many went. Rows
// and flags stay where they are, so the other places remain valid.
int Items::remove(const Json &id)
{
    Json scratch;
    const auto gone = std::remove_if(m_order.begin(), m_order.end(),
                                     [&](size_t place) { return sameItemId(m_rows.member(place, "id", scratch), id); });
    const int removed = int(m_order.end() - gone);
    m_order.erase(gone, m_order.end());
    return removed;
}

bool countsAsUnread(const Json &item) { return json::at(item, "read") == Json(false); }

// Wider than countsAsUnread: a null "read" looks unread but does not add to the count.
bool looksUnread(const Json &item) { return !isRead(item); }

int countUnread(const Items &items)
{
    int unread = 0;
    for (const size_t place : items.places())
        unread += items.countsAsUnread(place) ? 1 : 0;
    return unread;
}

QString itemText(const Json &item)
{
    const Json &message = json::at(item, "message");
    // Only null falls back to the description; an empty message is returned as it is.
    if (!message.is_null())
        return json::text(message);
    return json::textOrEmpty(json::at(item, "description"));
}

QDateTime itemTime(const Json &item, const QDateTime &now) { return stampTime(json::at(item, "datetime"), now); }

QDateTime stampTime(const Json &stamp, const QDateTime &now)
{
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
    // No match gives a JSON null, which senderName passes on to json::str when the item has no
    // name of its own.
    return nullptr;
}

QString senderName(const Json &item, const QList<Json> &users)
{
    const Json &name = json::at(item, "from_user_name");
    if (!name.is_null())
        return json::text(name);
    return json::str(sender(item, users), "username");
}

std::vector<size_t> shownRows(const Items &items, const QString &filter, const QString &search, bool messages,
                              const QList<Json> &users)
{
    const QString query = search.trimmed().toLower();
    std::vector<size_t> shown;
    Json scratch;
    for (const size_t place : items.places()) {
        bool keep;
        if (filter == QLatin1String("unread"))
            keep = items.countsAsUnread(place) && !items.isArchived(place);
        else if (filter == QLatin1String("read"))
            keep = items.isRead(place) && !items.isArchived(place);
        else if (filter == QLatin1String("archived"))
            keep = items.isArchived(place);
        else
            keep = !items.isArchived(place);
        if (keep && !query.isEmpty()) {
            // The whole row is fetched only for items that passed the filter and only when there
            // is a search, as it may have to be built in `scratch`.
            const Json &item = items.row(place, scratch);
            keep = itemText(item).toLower().contains(query)
                || (messages ? senderName(item, users).toLower().contains(query)
                             : json::str(item, "type").toLower().contains(query));
        }
        if (keep)
            shown.push_back(place);
    }
    return shown;
}

std::optional<QDate> itemDay(const Json &item) { return stampDay(json::at(item, "datetime")); }

// Unlike stampTime it gives nothing for an unreadable stamp and leaves the substitute to the
// caller; opensDay takes today.
std::optional<QDate> stampDay(const Json &stamp)
{
    if (!stamp.is_string())
        return std::nullopt;
    const std::optional<QDateTime> parsed = dates::parseIso(json::text(stamp));
    return parsed ? std::optional<QDate>(parsed->date()) : std::nullopt;
}

bool opensDay(const std::optional<QDate> &previous, const std::optional<QDate> &day, const QDate &today)
{
    // The first row, with no previous day, opens none. An unreadable day counts as today, so after
    // a previous day of today it does not open a new one.
    return previous && *previous != day.value_or(today);
}

QString dateHeaderFor(const QDateTime &time, const QDate &today)
{
    const QDate day = time.date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // The locale is fixed so that month names stay English whatever the system language is.
    return dates::formatDate(time, QStringLiteral("MMM d, yyyy"), QLocale(QLocale::English, QLocale::UnitedStates));
}

QString shorten(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A text of exactly 120 stays whole; one of 121 becomes its first 120 and the ellipsis.
    // Trimming comes first, so outer spaces do not use up the length.
    if (trimmed.size() > 120)
        return trimmed.left(120) + QChar(0x2026);
    return trimmed;
}

QString replyText(const Json &item)
{
    QString quote = itemText(item);
    // A quote of 30 stays whole; from 31 on it is cut to 30 and three dots are added.
    if (quote.size() > 30)
        quote = quote.left(30) + QStringLiteral("...");
    return QStringLiteral("Re: ") + quote + QStringLiteral("\n\n");
}

} // namespace inbox
