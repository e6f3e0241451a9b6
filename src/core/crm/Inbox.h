#pragma once
// What the messages page does with the items it lists, without widgets: unread counts, the
// read-state filter and the search, sorting, day headers, shortened texts, local read marks
// and removals, and the quote of a reply.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <vector>
#include "core/Json.h"

namespace inbox {

// Counted (and listed under "Unread") only when "read" is exactly false.
bool countsAsUnread(const Json &item);
// Drawn as unread, and marked read when opened, while "read" is anything but true.
bool looksUnread(const Json &item);
int countUnread(const QList<Json> &items);

// "message", else "description", else "", in text form.
QString itemText(const Json &item);
// The item's time: "datetime" read as ISO 8601, else `now`.
QDateTime itemTime(const Json &item, const QDateTime &now);
// "from_user_name", else the "username" of the first user whose "id" matches "from_user", else "".
QString senderName(const Json &item, const QList<Json> &users);
// The first user whose "id" text equals the item's "from_user" text; null when none.
Json sender(const Json &item, const QList<Json> &users);

// The read-state filter ("unread", "read", "archived", anything else: all but archived), then the
// search (trimmed, lower case) over the text, a notification's "type" or a message's sender: the
// places in `items` of those that pass, in order.
std::vector<int> shownRows(const QList<Json> &items, const QString &filter, const QString &search, bool messages,
                           const QList<Json> &users);

// Sorts in place by the choice ("datetime", "sender", "message", "type", "description"): texts
// ascending by character codes, else by time, newest first (an item without a readable time
// counts as `now`).
void sortItems(QList<Json> &items, const QString &sortBy, bool messages, const QDateTime &now);

// Whether the displayed row at `index` opens a new day.
bool startsDay(const QList<Json> &rows, int index, const QDateTime &now);
// The same rule from each row's day, so that a list reads each row's time once: the day of the
// item's readable time, none without one; a row after one without a readable time opens none, and
// a row without one counts as on `today`.
std::optional<QDate> itemDay(const Json &item);
bool opensDay(const std::optional<QDate> &previous, const std::optional<QDate> &day, const QDate &today);
// "Today", "Yesterday", else the date as "MMM d, yyyy".
QString dateHeaderFor(const QDateTime &time, const QDate &today);

// Trimmed; past 120 characters, the first 120 and "…".
QString shorten(const QString &text);
// "Re: " + the text (past 30 characters, the first 30 and "...") + two line breaks.
QString replyText(const Json &item);

// Sets "read" on the first item matching the id that does not look read; false when none did.
bool markReadLocally(QList<Json> &items, const Json &id);
// Removes every item matching the id (two missing ids match); how many went.
int removeMatching(QList<Json> &items, const Json &id);

} // namespace inbox
