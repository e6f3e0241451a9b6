#include "core/Id.h"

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
