#pragma once
// Reads a reply's list of records: a missing or null list is empty; anything but a list of
// objects fails as WrongShape.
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

} // namespace api
