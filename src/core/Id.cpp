/*
 * Builds ids so that the value and its text form are set together, fromText going through
 * fromJson, and checks a stored record against what was sent.
 */
#include "core/Id.h"

#include <QSet>

Json Id::toJsonOrEmpty() const
{
    return isNull() ? Json("") : m_value;
}

Id Id::fromJson(const Json &value)
{
    Id id;
    if (value.is_number() || value.is_string()) {
        id.m_value = value;
        id.m_text = json::text(value);
    }
    return id;
}

Id Id::fromText(const QString &text)
{
    if (text.isEmpty())
        return Id();
    return fromJson(json::from(text));
}

bool recordHolds(const Json &record, const Json &sent, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString held = json::str(record, key).trimmed();
        const QString wanted = json::str(sent, key).trimmed();
        if (held == wanted)
            continue;
        // Reached only when the trimmed texts differ: "2.50" held against "2.5" sent still
        // matches, while one side without a number fails the whole record.
        const std::optional<double> a = json::parseNumber(held);
        const std::optional<double> b = json::parseNumber(wanted);
        if (!a || !b || *a != *b)
            return false;
    }
    return true;
}
