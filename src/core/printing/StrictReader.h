#pragma once
// Reads a receipt's values strictly: absent or null gives the fallback, a value of the wrong kind
// records an error (the first one wins) and the receipt is not printed. Receipts are never
// guessed at: a total sent as text would otherwise print as R0.00.
#include <QString>
#include <optional>
#include "core/Json.h"

namespace printing {

struct StrictReader {
    QString error;

    std::optional<QString> text(const Json &object, const char *key)
    {
        const Json &v = json::at(object, key);
        if (v.is_null())
            return std::nullopt;
        if (!v.is_string()) {
            fail(key, "text");
            return std::nullopt;
        }
        return json::text(v);
    }
    double number(const Json &object, const char *key, double fallback = 0)
    {
        const Json &v = json::at(object, key);
        if (v.is_number())
            return v.get<double>();
        if (!v.is_null())
            fail(key, "a number");
        return fallback;
    }
    const Json *list(const Json &object, const char *key)
    {
        const Json &v = json::at(object, key);
        if (v.is_array())
            return &v;
        if (!v.is_null())
            fail(key, "a list");
        return nullptr;
    }
    // A line width in characters; widths beyond a thousand are refused with the rest.
    int width(const Json &object, const char *key, int fallback)
    {
        const Json &v = json::at(object, key);
        if (v.is_number_integer() && v.get<qint64>() >= 0 && v.get<qint64>() <= 1000)
            return int(v.get<qint64>());
        if (!v.is_null())
            fail(key, "a line width");
        return fallback;
    }
    void fail(const char *key, const char *kind)
    {
        if (error.isEmpty())
            error = QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(kind));
    }
};

// Exactly true: a setting that says "true" as text does not count.
inline bool isExactlyTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

} // namespace printing
