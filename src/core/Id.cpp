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

std::optional<Json> recordMadeWith(const QList<Json> &before, const QList<Json> &now, const char *key, const QString &value)
{
    for (const Json &record : recordsNotIn(before, now))
        if (json::str(record, key).trimmed().compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return record;
    return std::nullopt;
}

std::optional<Json> recordWithId(const QList<Json> &records, const Id &id)
{
    for (const Json &record : records)
        if (!id.isNull() && Id::fromJson(json::at(record, "id")) == id)
            return record;
    return std::nullopt;
}

bool recordHolds(const Json &record, const Json &sent, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString held = json::str(record, key).trimmed();
        const QString wanted = json::str(sent, key).trimmed();
        if (held == wanted)
            continue;
        const std::optional<double> a = json::parseNumber(held);
        const std::optional<double> b = json::parseNumber(wanted);
        if (!a || !b || *a != *b)
            return false;
    }
    return true;
}
