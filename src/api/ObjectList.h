#pragma once
// Reads a reply's list of records: a missing or null list is empty; anything but a list of
// objects fails as WrongShape. Also its maps, and its lists read into records.
#include <QList>
#include <algorithm>
#include <vector>
#include "api/ApiError.h"
#include "core/Json.h"

namespace api {

inline QList<Json> objectList(const Json &reply, const char *key)
{
    const QString unreadable = unexpectedReplyText();
    const Json &list = json::at(reply, key);
    QList<Json> items;
    if (list.is_null())
        return items;
    if (!list.is_array())
        throw ApiError(Failure::WrongShape, unreadable);
    for (const Json &item : list) {
        if (!item.is_object())
            throw ApiError(Failure::WrongShape, unreadable);
        items << item;
    }
    return items;
}

// The list moved out of the reply rather than copied (a list can hold many thousands), into the
// container asked for (QList or std::vector): the reply keeps the emptied list.
template <typename Container>
Container takeObjectsInto(Json &reply, const char *key)
{
    const auto list = reply.is_object() ? reply.find(key) : reply.end();
    Container items;
    if (list == reply.end() || list->is_null())
        return items;
    if (!list->is_array() || !std::all_of(list->begin(), list->end(), [](const Json &item) { return item.is_object(); }))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    items.reserve(typename Container::size_type(list->size()));
    for (Json &item : *list)
        items.push_back(std::move(item));
    return items;
}
inline QList<Json> takeObjects(Json &reply, const char *key) { return takeObjectsInto<QList<Json>>(reply, key); }
inline std::vector<Json> takeObjectList(Json &reply, const char *key) { return takeObjectsInto<std::vector<Json>>(reply, key); }

// The list read into records by their fromJson, in reply order; from a reply given up, each
// record is moved into its fromJson.
template <typename Record>
QList<Record> recordList(const Json &reply, const char *key)
{
    QList<Record> records;
    for (const Json &object : objectList(reply, key))
        records << Record::fromJson(object);
    return records;
}
template <typename Record>
QList<Record> recordList(Json &&reply, const char *key)
{
    std::vector<Json> objects = takeObjectList(reply, key);
    QList<Record> records;
    records.reserve(qsizetype(objects.size()));
    for (Json &object : objects)
        records << Record::fromJson(std::move(object));
    return records;
}

// The same for the list a page shows as "there are none" when it is empty: a reply without it
// could not be read, and says so (WrongShape) rather than stand for an empty list.
template <typename Record>
QList<Record> listedRecords(const Json &reply, const char *key)
{
    if (!reply.is_object() || !reply.contains(key))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return recordList<Record>(reply, key);
}
template <typename Record>
QList<Record> listedRecords(Json &&reply, const char *key)
{
    if (!reply.is_object() || !reply.contains(key))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return recordList<Record>(std::move(reply), key);
}
// The same list kept as its objects, moved out of the reply: for a page that draws from the
// objects themselves and would only throw the records away.
inline std::vector<Json> listedObjects(Json &&reply, const char *key)
{
    if (!reply.is_object() || !reply.contains(key))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return takeObjectList(reply, key);
}

// A member that is a map: a missing or null one is empty; anything else fails as WrongShape.
inline Json objectOrEmpty(const Json &reply, const char *key)
{
    const Json &value = json::at(reply, key);
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return value;
}
// The same member moved out of a reply given up, rather than copied.
inline Json objectOrEmpty(Json &&reply, const char *key)
{
    const auto value = reply.is_object() ? reply.find(key) : reply.end();
    if (value == reply.end() || value->is_null())
        return Json::object();
    if (!value->is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return std::move(*value);
}

// A list page's records moved out of a reply (a list can hold many thousands: nothing is copied),
// with the number of its entries that are not records, which the page names rather than let
// them vanish. A null list is empty and anything but a list fails as WrongShape; a reply without
// the list is empty too, unless the page would show it as "there are none" (`listRequired`),
// where it fails as WrongShape.
struct RecordRows {
    std::vector<Json> rows;
    int unreadable = 0;
};
inline RecordRows takeRecordRows(Json &reply, const char *key, bool listRequired = false)
{
    RecordRows taken;
    const auto list = reply.find(key);
    if (list == reply.end() && listRequired)
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    if (list == reply.end() || list->is_null())
        return taken;
    if (!list->is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    taken.rows.reserve(list->size());
    for (Json &row : *list) {
        if (row.is_object())
            taken.rows.push_back(std::move(row));
        else
            ++taken.unreadable;
    }
    return taken;
}

} // namespace api
