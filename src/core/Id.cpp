#include "core/Id.h"

#include <QSet>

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

QList<Json> recordsNotIn(const QList<Json> &before, const QList<Json> &now)
{
    QSet<QString> listed;
    for (const Json &record : before)
        listed.insert(Id::fromJson(json::at(record, "id")).text());
    QList<Json> made;
    for (const Json &record : now) {
        const Id id = Id::fromJson(json::at(record, "id"));
        if (!id.isNull() && !listed.contains(id.text()))
            made << record;
    }
    return made;
}
