#pragma once
// Reads a reply's lists and records: the one way a page's list or record is taken from a reply.
// A reply without the member asked for, or not a map, could not be read: it fails as WrongShape
// ("Unexpected reply") rather than stand for "there are none" or for the defaults, which would
// invite the user to create again, or save over, what the host holds. A null member is empty.
// A list of anything but records fails as WrongShape too, except where a list page counts the
// entries that are not records and names them (takeRecordRows). A map that holds nothing at all is
// no record either, whatever the list.
#include <QList>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <initializer_list>
#include <utility>
#include <vector>
#include "api/ApiError.h"
#include "core/Json.h"
#include "core/list/Rows.h"

namespace api {

// The member the reply must hold; WrongShape when it does not.
inline const Json &member(const Json &reply, const char *key)
{
    const auto found = reply.is_object() ? reply.find(key) : reply.end();
    if (found == reply.end())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return *found;
}
inline Json &member(Json &reply, const char *key)
{
    const auto found = reply.is_object() ? reply.find(key) : reply.end();
    if (found == reply.end())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return *found;
}

// Keys a record of a list must hold to be one, where a page names them: those its rows cannot be
// shown or opened without.
using RecordKeys = std::initializer_list<const char *>;

// Whether an entry of a list is a record: a map that holds something (a record without a single
// field has nothing a row could show: blank rows, zeros or "Unknown"), and each of `recordKeys`
// (written out, or kept by a reader as texts).
template <typename Keys = RecordKeys>
bool holdsKeys(const Json &record, const Keys &recordKeys = {})
{
    return record.is_object() && !record.empty()
        && std::all_of(recordKeys.begin(), recordKeys.end(), [&record](const auto &k) { return record.contains(k); });
}

// Whether a record holds at least one of the fields its row shows (`shown`) as a plain value: a
// text, a number or a flag. A record whose every such field is gone, null or nested (a host of
// another version renaming them, or sending only its lists) has keys, but would be a blank row or
// a row of zeros.
template <typename Keys = RecordKeys>
bool showsAny(const Json &record, const Keys &shown)
{
    return record.is_object() && std::any_of(shown.begin(), shown.end(), [&record](const auto &k) {
        const auto found = record.find(k);
        return found != record.end() && !found->is_null() && !found->is_structured();
    });
}

// A list that is not one, or holds entries that are not records (see holdsKeys; named by their
// number), could not be read.
inline void refuseUnlessRecords(const Json &list, RecordKeys recordKeys = {})
{
    if (!list.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    const auto unreadable = std::count_if(list.begin(), list.end(), [recordKeys](const Json &item) { return !holdsKeys(item, recordKeys); });
    if (unreadable > 0)
        throw ApiError(Failure::WrongShape, QStringLiteral("%1 of the list's entries could not be read").arg(unreadable));
}

// The same where a record must also show one of `shown` (see showsAny); null is none.
inline void refuseUnlessShowing(const Json &list, RecordKeys shown)
{
    if (list.is_null())
        return;
    refuseUnlessRecords(list);
    const auto unreadable = std::count_if(list.begin(), list.end(), [shown](const Json &item) { return !showsAny(item, shown); });
    if (unreadable > 0)
        throw ApiError(Failure::WrongShape, QStringLiteral("%1 of the list's entries could not be read").arg(unreadable));
}

// The reply's list of records under `key`, copied.
inline QList<Json> objectList(const Json &reply, const char *key, RecordKeys recordKeys = {})
{
    const Json &list = member(reply, key);
    QList<Json> items;
    if (list.is_null())
        return items;
    refuseUnlessRecords(list, recordKeys);
    for (const Json &item : list)
        items << item;
    return items;
}

// A list that a reply may leave out, where its absence can only mean there is none and nothing
// the user books or saves is taken from it (the point of sale's warehouses and journals): absent
// or null is empty; anything else is read as objectList reads it.
inline QList<Json> objectListIfAny(const Json &reply, const char *key, RecordKeys recordKeys = {})
{
    if (reply.is_object() && !reply.contains(key))
        return {};
    return objectList(reply, key, recordKeys);
}

// The list moved out of the reply rather than copied (a list can hold many thousands), into the
// container asked for (QList or std::vector): the reply keeps the emptied list.
template <typename Container>
Container takeObjectsInto(Json &reply, const char *key, RecordKeys recordKeys = {})
{
    Json &list = member(reply, key);
    Container items;
    if (list.is_null())
        return items;
    refuseUnlessRecords(list, recordKeys);
    items.reserve(typename Container::size_type(list.size()));
    for (Json &item : list)
        items.push_back(std::move(item));
    return items;
}
inline QList<Json> takeObjects(Json &reply, const char *key, RecordKeys recordKeys = {})
{
    return takeObjectsInto<QList<Json>>(reply, key, recordKeys);
}
inline std::vector<Json> takeObjectList(Json &reply, const char *key, RecordKeys recordKeys = {})
{
    return takeObjectsInto<std::vector<Json>>(reply, key, recordKeys);
}

// The list read into records by their fromJson, in reply order; from a reply given up, each
// record is moved into its fromJson.
template <typename Record>
QList<Record> recordList(const Json &reply, const char *key, RecordKeys recordKeys = {})
{
    QList<Record> records;
    for (const Json &object : objectList(reply, key, recordKeys))
        records << Record::fromJson(object);
    return records;
}
template <typename Record>
QList<Record> recordList(Json &&reply, const char *key, RecordKeys recordKeys = {})
{
    std::vector<Json> objects = takeObjectList(reply, key, recordKeys);
    QList<Record> records;
    records.reserve(qsizetype(objects.size()));
    for (Json &object : objects)
        records << Record::fromJson(std::move(object));
    return records;
}

// A member that is a record: a null one is empty; anything but a map fails as WrongShape.
inline Json objectOrEmpty(const Json &reply, const char *key)
{
    const Json &value = member(reply, key);
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return value;
}
// A record that a reply may leave out, on the same terms as objectListIfAny: absent is empty.
inline Json objectIfAny(const Json &reply, const char *key)
{
    if (reply.is_object() && !reply.contains(key))
        return Json::object();
    return objectOrEmpty(reply, key);
}
// The same member moved out of a reply given up, rather than copied.
inline Json objectOrEmpty(Json &&reply, const char *key)
{
    Json &value = member(reply, key);
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return std::move(value);
}

// A list page's records moved out of a reply (a list can hold many thousands: nothing is copied),
// with the number of its entries that are not records, which the page names rather than let
// them vanish.
struct RecordRows {
    list::Rows rows;
    int unreadable = 0;
};
// An entry that is a record but fails the page's own test (`isRecord`: one it could say nothing
// of) is no record of the list either. From the list itself: null is none, anything but a list
// WrongShape.
template <typename IsRecord>
RecordRows takeRecordRowsOf(Json &list, IsRecord isRecord)
{
    RecordRows taken;
    if (list.is_null())
        return taken;
    if (!list.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    std::vector<Json> rows;
    rows.reserve(list.size());
    for (Json &row : list) {
        if (holdsKeys(row) && isRecord(std::as_const(row)))
            rows.push_back(std::move(row));
        else
            ++taken.unreadable;
    }
    taken.rows = std::move(rows);
    return taken;
}
// The same from the reply's member `key`.
template <typename IsRecord>
RecordRows takeRecordRowsWhere(Json &reply, const char *key, IsRecord isRecord)
{
    return takeRecordRowsOf(member(reply, key), isRecord);
}
// The same where a record without one of `recordKeys` (those the page cannot show or open a row
// without) is none.
inline RecordRows takeRecordRows(Json &reply, const char *key, RecordKeys recordKeys = {})
{
    return takeRecordRowsWhere(reply, key, [recordKeys](const Json &row) { return holdsKeys(row, recordKeys); });
}

// A list page's records read from its reply while the reply is decoded: each entry of the list
// at the end of `path` (the steps from the reply down to the list: {"data", "transactions"}; a
// list's first entry is json::firstEntry: {"coa", json::firstEntry, "tree"}) is tested and packed
// as soon as it is read, so that a list of many thousands is never held whole as decoded values
// (about five times its text). Given to readList before the request goes out, alone or with the
// reply's other lists; once the reply is read, take() hands the records over on the terms of
// takeRecordRows (a key on the way missing, a first entry missing or no record, or the list not
// a list: WrongShape; null: none), and takeAll() on those of takeObjectList (any entry that is no
// record refuses the list). Copies share what is read.
class ListRecords {
public:
    using IsRecord = std::function<bool(const Json &record)>;
    explicit ListRecords(std::vector<json::Step> path, IsRecord isRecord = {});
    explicit ListRecords(const char *key, IsRecord isRecord = {});
    ListRecords(const char *key, RecordKeys recordKeys);
    // The list under `key`, whose records must show at least one of `shown` (see showsAny).
    static ListRecords showing(const char *key, RecordKeys shown);

    const std::vector<json::Step> &path() const { return m_state->path; }
    // An entry of the list, as it is read (on the thread that decodes the reply).
    void read(Json &&entry) const;
    // What a request is given so that its reply's decoding hands each entry of the list to read().
    json::EachEntry entries() const;

    RecordRows take(Json &reply) const;
    list::Rows takeAll(Json &reply) const;

private:
    struct State {
        std::vector<json::Step> path;
        IsRecord isRecord;
        list::Rows::Packer packer;
        int unreadable = 0;
        int read = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace api
