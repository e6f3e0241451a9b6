#pragma once
// The host's partners as a book of records (testkit::FakeRecordBook) keeps them: what a save to
// the partner path books, and what the partner reads list.
#include <QList>
#include "core/Json.h"

namespace partnerkit {

// The record a save books: the partner (or address) sent; a deletion marks it gone.
inline Json bookedPartner(const Json &sent, qint64 id)
{
    Json record = json::at(sent, "partner");
    if (json::isTrue(json::at(record, "delete")))
        return Json{{"id", json::at(record, "id")}, {"deleted", true}};
    if (!record.contains("id"))
        record["id"] = id;
    return record;
}

// The partners as the reads list them: the companies' read none, a read by id that one, the
// list every partner; a deleted partner is gone, and an address is listed by its partner.
inline Json partnersOf(const QList<Json> &records, const Json &body)
{
    Json rows = Json::array();
    if (body.contains("filters"))
        return Json{{"partners", rows}};
    const QString id = json::str(body, "search_id");
    for (const Json &record : records) {
        if (json::isTrue(json::at(record, "deleted")) || record.contains("partner_id"))
            continue;
        if (!id.isEmpty() && json::str(record, "id") != id)
            continue;
        Json row = record;
        Json contacts = Json::array();
        for (const Json &address : records)
            if (json::str(address, "partner_id") == json::str(record, "id") && !json::str(record, "id").isEmpty())
                contacts.push_back(address);
        row["contacts"] = contacts;
        rows.push_back(row);
    }
    return Json{{"partners", rows}};
}

} // namespace partnerkit
