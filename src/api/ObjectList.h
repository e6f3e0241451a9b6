#pragma once
// Reads a reply's list of records: a missing or null list is empty; anything but a list of
// objects fails as WrongShape. Also its maps, and its lists read into records.
#include <QList>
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

// The list read into records by their fromJson, in reply order.
template <typename Record>
QList<Record> recordList(const Json &reply, const char *key)
{
    QList<Record> records;
    for (const Json &object : objectList(reply, key))
        records << Record::fromJson(object);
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

} // namespace api
