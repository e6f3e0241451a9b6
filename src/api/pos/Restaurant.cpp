#include "api/pos/Restaurant.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"

namespace api::pos {

namespace {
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

QCoro::Task<void> sendOnce(Json body, QString refused)
{
    const HttpReply reply = co_await postRaw(std::move(body));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, refused);
}
} // namespace

Json floorListBody(const Session &session) { return envelope(session, "floor", "list"); }

Json tableListBody(const Session &session, qint64 floorId)
{
    Json body = Json::object();
    body["action"] = "table";
    body["type"] = "list";
    body["floor_id"] = floorId;
    body["org_id"] = session.orgId;
    return body;
}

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

QCoro::Task<void> saveLayout(Json floorId, Json tables)
{
    return sendOnce(saveLayoutBody(Session::current(), floorId, tables), QStringLiteral("The server did not accept the layout"));
}

QCoro::Task<void> createTable(TableDraft table)
{
    return sendOnce(tableCreateBody(Session::current(), table), QStringLiteral("Failed to save table"));
}

QCoro::Task<void> updateTable(TableDraft table, Json tableId)
{
    return sendOnce(tableUpdateBody(Session::current(), table, tableId), QStringLiteral("Failed to save table"));
}

QCoro::Task<void> deleteTable(Json tableId)
{
    return sendOnce(tableDeleteBody(Session::current(), tableId), QStringLiteral("Failed to delete table"));
}

} // namespace api::pos
