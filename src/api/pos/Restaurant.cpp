/*
 * Reads the restaurant's floors and tables, and builds the writes that change them. A write joins
 * a request body, a sender that turns a status other than 200 into a refusal, and a look that
 * tells from the host's tables whether a write without an answer took effect. The looks go through
 * listTables, the same read callers use for a floor's tables, so a list that could not be read
 * fails there too instead of passing for an empty floor.
 */
#include "api/pos/Restaurant.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"
#include "api/WriteCatalog.h"
#include "core/restaurant/FloorPlan.h"

namespace api::pos {

namespace {
// Create and update share these keys, so a field added here goes out with both. The name is
// trimmed here whatever the draft holds: " T4 " is sent as "T4".
Json tableBody(const Session &session, const char *type, const TableDraft &table)
{
    Json body = envelope(session, "table", type);
    body["table_name"] = table.name.trimmed().toStdString();
    body["floor_id"] = table.floorId;
    body["capacity"] = table.capacity;
    body["pos_status"] = table.status.toStdString();
    return body;
}

ReplyRules listRules(const QString &refused)
{
    ReplyRules rules;
    // A refusal is told apart from a reply that cannot be read: the floor keeps its cached
    // floors on the first and falls back on them on the second.
    rules.decodeFirst = false;
    rules.refused = refused;
    rules.objectRequired = true;
    return rules;
}

// The parameters are taken by value because the coroutine's frame must own them while it waits; a
// reference to the caller's text could dangle by the time a refusal is built. The reply is decoded
// only for a refusal, and a refusal that is not JSON is passed on as null, so it still fails as
// refused.
QCoro::Task<api::Nothing> sendOnce(WriteKey key, Json body, QString refused)
{
    const HttpReply reply = co_await postRaw(key, std::move(body));
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), refused);
    co_return api::Nothing{};
}

api::Write<api::Nothing>::Send sentRefusedAs(QString refused)
{
    // This lambda is no coroutine itself: it hands sendOnce its own copy of the text, so the
    // running send does not depend on the lambda staying alive.
    return [refused](WriteKey key, Json body) { return sendOnce(key, std::move(body), refused); };
}
} // namespace

Json floorListBody(const Session &session) { return envelope(session, "floor", "list"); }

// Built by hand because envelope would put "org_id" ahead of "floor_id".
Json tableListBody(const Session &session, qint64 floorId)
{
    Json body = Json::object();
    body["action"] = "table";
    body["type"] = "list";
    body["floor_id"] = floorId;
    body["org_id"] = session.orgId;
    return body;
}

// The floor id and the tables go in unconverted, unlike tableListBody, which takes a whole number;
// a null floor id is therefore sent as null.
Json saveLayoutBody(const Session &session, const Json &floorId, const Json &tables)
{
    Json body = Json::object();
    body["action"] = "table";
    body["type"] = "save_layout";
    body["floor_id"] = floorId;
    body["tables"] = tables;
    body["org_id"] = session.orgId;
    return body;
}

Json tableCreateBody(const Session &session, const TableDraft &table) { return tableBody(session, "create", table); }

Json tableUpdateBody(const Session &session, const TableDraft &table, const Json &tableId)
{
    Json body = tableBody(session, "update", table);
    body["table_id"] = tableId;
    return body;
}

Json tableDeleteBody(const Session &session, const Json &tableId)
{
    Json body = envelope(session, "table", "delete");
    body["table_id"] = tableId;
    return body;
}

QCoro::Task<QList<Json>> listFloors()
{
    const Json reply = co_await read(floorListBody(Session::current()), listRules(QStringLiteral("Failed to load floors")));
    // A reply without the list is no restaurant without floors.
    if (!reply.is_object() || !reply.contains("floors"))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return objectList(reply, "floors");
}

QCoro::Task<QList<Json>> listTables(qint64 floorId)
{
    const Json reply = co_await read(tableListBody(Session::current(), floorId), listRules(QStringLiteral("Failed to load tables")));
    // A reply without the list is no restaurant without tables.
    if (!reply.is_object() || !reply.contains("tables"))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return objectList(reply, "tables");
}

namespace {
// Copies the listed tables into the vector form that a look's list gives back.
QCoro::Task<std::vector<Json>> tablesOf(qint64 floorId)
{
    std::vector<Json> rows;
    for (const Json &table : co_await listTables(floorId))
        rows.push_back(table);
    co_return rows;
}

// Wraps the floor's tables in one object, because the layout is checked as a single record.
// "tables" starts as an empty array, so a floor that lists none still gives a record to compare
// rather than no record.
QCoro::Task<std::optional<Json>> layoutOf(Json sent)
{
    Json read = Json::object();
    read["tables"] = Json::array();
    for (const Json &table : co_await listTables(json::toInt(json::at(sent, "floor_id"))))
        read["tables"].push_back(table);
    co_return read;
}

// Finds the table by its id in the floor that was sent, so a table moved from floor 1 to floor 2
// is looked for in floor 2. No match gives nothing back.
QCoro::Task<std::optional<Json>> tableOf(Json sent)
{
    const QString id = json::text(json::at(sent, "table_id"));
    for (const Json &table : co_await listTables(json::toInt(json::at(sent, "floor_id"))))
        if (json::text(json::at(table, "id")) == id)
            co_return table;
    co_return std::nullopt;
}

// The floor comes as its own parameter because the delete body holds only "table_id". A failed
// list read throws out of here, so it cannot be taken for a deleted table.
QCoro::Task<bool> tableGone(Json sent, qint64 floorId)
{
    const QString id = json::text(json::at(sent, "table_id"));
    for (const Json &table : co_await listTables(floorId))
        if (json::text(json::at(table, "id")) == id)
            co_return false;
    co_return true;
}

// What a table sent shows of itself in the floor's tables.
outcome::Content tableContent()
{
    // The name, capacity and status get no rule of their own here; the floor is compared as an id.
    // "table_id" is left out because tableOf has already matched it, and a create body has none.
    outcome::Content content;
    content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    content.leave({"table_id"}, outcome::reason::ownId);
    content.kind({"floor_id"}, outcome::As::Id);
    return content;
}

QString tableName(const Json &table) { return json::str(table, "table_name"); }
} // namespace

api::Write<api::Nothing> layoutWrite(Json floorId, Json tables)
{
    api::Look look;
    // The floor's tables are compared as a layout: each table in the place sent.
    look.content = outcome::only({});
    look.content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    look.content.leave({"floor_id"}, outcome::reason::ownId).leave({"tables"}, "compared as a layout by the check below");
    // Receives the object layoutOf builds, so both sides keep their tables under "tables". The
    // order of arguments matters: the listed tables come first, the sent layout second.
    look.content.checks = {[](const Json &sent, const Json &read) -> std::optional<bool> {
        QList<Json> listed;
        for (const Json &table : json::at(read, "tables"))
            listed << table;
        return ::pos::holdsLayout(listed, json::at(sent, "tables"));
    }};
    look.record = [](Json sent) { return layoutOf(std::move(sent)); };
    // The record is named after the floor, for example "floor:3" for floor id 3, so an unknown
    // outcome belongs to that floor's layout.
    return api::Write<api::Nothing>(api::declared::saveLayout, QStringLiteral("floor:") + json::text(floorId),
                                    saveLayoutBody(Session::current(), floorId, tables),
                                    sentRefusedAs(QStringLiteral("The server did not accept the layout")), std::move(look),
                                    [](const Json &) { return api::Nothing{}; });
}

api::Write<api::Nothing> tableCreateWrite(TableDraft table)
{
    api::Look look;
    look.content = tableContent();
    // A new table has no id to search by, so the look lists all of the floor's tables as
    // candidates instead of fetching one record.
    look.list = [](Json sent) { return tablesOf(json::toInt(json::at(sent, "floor_id"))); };
    look.describe = tableName;
    look.name = tableName;
    // A new table is its editor's own: kept under the editor's draft, never under its floor.
    return api::Write<api::Nothing>(api::declared::createTable, QString(),
                                    tableCreateBody(Session::current(), table), sentRefusedAs(QStringLiteral("Failed to save table")),
                                    std::move(look), [](const Json &) { return api::Nothing{}; });
}

// The table's id is known here, so the look fetches that one table and compares it with what was
// sent. Update and delete use the same record name, "table:" and the id, and are told apart by
// their declarations.
api::Write<api::Nothing> tableUpdateWrite(TableDraft table, Json tableId)
{
    api::Look look;
    look.content = tableContent();
    look.record = [](Json sent) { return tableOf(std::move(sent)); };
    return api::Write<api::Nothing>(api::declared::updateTable, QStringLiteral("table:") + json::text(tableId),
                                    tableUpdateBody(Session::current(), table, tableId), sentRefusedAs(QStringLiteral("Failed to save table")),
                                    std::move(look), [](const Json &) { return api::Nothing{}; });
}

api::Write<api::Nothing> tableDeleteWrite(Json tableId, Json floorId)
{
    api::Look look;
    // Converted now and captured by value: the look may run after this function has returned, and
    // the body it is given does not name the floor.
    const qint64 floor = json::toInt(floorId);
    // A deleted table leaves no content to compare, so the look answers done or not done and needs
    // no content rules.
    look.done = [floor](Json sent) { return tableGone(std::move(sent), floor); };
    return api::Write<api::Nothing>(api::declared::deleteTable, QStringLiteral("table:") + json::text(tableId),
                                    tableDeleteBody(Session::current(), tableId), sentRefusedAs(QStringLiteral("Failed to delete table")),
                                    std::move(look), [](const Json &) { return api::Nothing{}; });
}

} // namespace api::pos
