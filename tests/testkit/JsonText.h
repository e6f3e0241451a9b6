#pragma once
// Small JSON helpers that many tests need.
#include "core/Json.h"
#include <QStringList>

namespace testkit {

// A JSON literal written in the test; a typo in it fails loudly.
inline Json parsed(const char *text) { return Json::parse(text); }

// JSON written with single quotes, which reads better inside C++ string literals: qb gives the
// text with double quotes, js the parsed value.
inline QByteArray qb(const char *text) { return QByteArray(text).replace('\'', '"'); }
inline Json js(const char *text) { return Json::parse(qb(text).toStdString()); }

// An object's keys in their order, to check the order a request sends them in.
inline QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << json::qstr(it.key());
    return keys;
}

} // namespace testkit
