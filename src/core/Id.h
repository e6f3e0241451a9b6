#pragma once
// The id of a record on the API host. The host sends ids as numbers or as texts, and wants
// them back in the form it sent: an Id keeps the value exactly as it came (17 stays the number
// 17, "17" stays text) and compares by its text form, so 17 and "17" name the same record.
//
//     const Id id = Id::fromJson(row["id"]);
//     body["invoice_id"] = id.toJson();           // as it came
//     if (id == Id::fromJson(other["id"])) ...     // 17 equals "17"
//     label->setText(id.text());                   // "17"; "" when there is none
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>
#include "core/Json.h"

class Id {
public:
    Id() = default;
    // A number or a text is kept as it is; anything else (null, a flag, a list) is no id.
    static Id fromJson(const Json &value);
    // An id the program holds as text (a route argument, a preference); empty text is no id.
    static Id fromText(const QString &text);

    // There is no id: none was sent, or it was null.
    bool isNull() const { return m_value.is_null(); }
    // No id, or an empty text: nothing that names a record.
    bool isEmpty() const { return m_text.isEmpty(); }
    // The text form: "17" for 17 and for "17"; "" when there is none.
    const QString &text() const { return m_text; }
    // The value as it came; null when there is none.
    const Json &toJson() const { return m_value; }
    // The value as it came, or "" when there is none (bodies that send an empty text for
    // "no record yet").
    Json toJsonOrEmpty() const;

    // Ids compare by text: 17 equals "17"; no id equals only no id.
    friend bool operator==(const Id &a, const Id &b) { return a.isNull() == b.isNull() && a.m_text == b.m_text; }

private:
    Json m_value;     // null, a number or a text
    QString m_text;
};

inline size_t qHash(const Id &id, size_t seed = 0) { return qHash(id.text(), seed); }

// The record `records` list with this id; nothing when they do not list it: whether a deletion
// whose answer never came was done.
template <typename Records>
std::optional<Json> recordWithId(const Records &records, const Id &id)
{
    for (const Json &record : records)
        if (!id.isNull() && Id::fromJson(json::at(record, "id")) == id)
            return record;
    return std::nullopt;
}

// Whether `record` holds each of `keys` as `sent` gave it (text forms, blanks around them
// ignored, numbers by value, null as empty text): whether a change whose answer never came was
// stored. A key the record does not carry holds only when nothing was sent for it.
bool recordHolds(const Json &record, const Json &sent, std::initializer_list<const char *> keys);
