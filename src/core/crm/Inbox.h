#pragma once
// What the messages page does with the items it lists, without widgets: unread counts, the
// read-state filter and the search, sorting, day headers, shortened texts, local read marks
// and removals, and the quote of a reply.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>
#include "core/Json.h"
#include "core/list/Rows.h"

namespace inbox {

// The items of one tab as the page lists them: the rows as they were read (packed when read as
// their reply was decoded), and beside them what was done to them on this screen: their order
// (the places of the rows listed, a sort reorders them), the items removed (no longer listed) and
// those marked read (every reading of an item's read state sees them read). Nothing is copied
// per row: an item is read as it is shown, its read mark applied.
class Items {
public:
    Items() = default;
    explicit Items(list::Rows rows);

    // The items listed, in the page's order.
    size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }
    // The places in the rows of the items listed, in order; whether `place` is one of the rows'.
    const std::vector<size_t> &places() const { return m_order; }
    bool holds(size_t place) const { return place < m_rows.size(); }
    // The row at `place` as it is shown (its read mark applied), read into `scratch` where it is
    // packed or marked. Valid until `scratch` is read into again or the items change.
    const Json &row(size_t place, Json &scratch) const;
    // The member `key` of the row at `place` as it is shown, read alone where it is packed.
    const Json &member(size_t place, std::string_view key, Json &scratch) const;
    // The item listed at `k`, read the same way, or copied.
    const Json &item(size_t k, Json &scratch) const { return row(m_order[k], scratch); }
    Json operator[](size_t k) const;
    Json front() const { return (*this)[0]; }
    Json back() const { return (*this)[size() - 1]; }

    // Sorts the listed items by the choice ("datetime", "sender", "message", "type",
    // "description"), keeping the order of those that compare equal: texts ascending by character
    // codes (two numbers as numbers), else by time, newest first (an item without a readable time
    // counts as `now`).
    void sort(const QString &sortBy, bool messages, const QDateTime &now);
    // Marks read the first listed item matching the id that does not look read; false when none did.
    bool markRead(const Json &id);
    // No longer lists any item matching the id (two missing ids match); how many went.
    int remove(const Json &id);

    // The item at `place` as countsAsUnread, isRead and isArchived below read it (its read mark
    // applied), from what the rows were read for once: counts and filters read no row.
    bool countsAsUnread(size_t place) const { return m_states[place] & ReadFalse; }
    bool isRead(size_t place) const { return m_states[place] & ReadTrue; }
    bool isArchived(size_t place) const { return m_states[place] & Archived; }

    // Walks the listed items in order; the reference is good for the step it is handed to.
    using const_iterator = list::Walk<Items, &Items::item>;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    enum State : std::uint8_t { ReadTrue = 1, ReadFalse = 2, Archived = 4, MarkedRead = 8 };

    list::Rows m_rows;
    std::vector<size_t> m_order;         // the places of the items listed, in the page's order
    std::vector<std::uint8_t> m_states;  // by place: States
};

// Counted (and listed under "Unread") only when "read" is exactly false.
bool countsAsUnread(const Json &item);
// Drawn as unread, and marked read when opened, while "read" is anything but true.
bool looksUnread(const Json &item);
int countUnread(const Items &items);

// "message", else "description", else "", in text form.
QString itemText(const Json &item);
// The item's time: "datetime" read as ISO 8601, else `now`.
QDateTime itemTime(const Json &item, const QDateTime &now);
// The same from the item's "datetime" as given.
QDateTime stampTime(const Json &stamp, const QDateTime &now);
// "from_user_name", else the "username" of the first user whose "id" matches "from_user", else "".
QString senderName(const Json &item, const QList<Json> &users);
// The first user whose "id" text equals the item's "from_user" text; null when none.
Json sender(const Json &item, const QList<Json> &users);

// The read-state filter ("unread", "read", "archived", anything else: all but archived), then the
// search (trimmed, lower case) over the text, a notification's "type" or a message's sender: the
// places in the rows of the listed items that pass, in the listed order.
std::vector<size_t> shownRows(const Items &items, const QString &filter, const QString &search, bool messages,
                              const QList<Json> &users);

// Whether a row opens a new day, from each row's day, so that a list reads each row's time once:
// the day of the item's readable time, none without one; the first row opens one, a row after one
// without a readable time opens none, and a row without one counts as on `today`.
std::optional<QDate> itemDay(const Json &item);
// The same from the item's "datetime" as given.
std::optional<QDate> stampDay(const Json &stamp);
bool opensDay(const std::optional<QDate> &previous, const std::optional<QDate> &day, const QDate &today);
// "Today", "Yesterday", else the date as "MMM d, yyyy".
QString dateHeaderFor(const QDateTime &time, const QDate &today);

// Trimmed; past 120 characters, the first 120 and "…".
QString shorten(const QString &text);
// "Re: " + the text (past 30 characters, the first 30 and "...") + two line breaks.
QString replyText(const Json &item);

} // namespace inbox
