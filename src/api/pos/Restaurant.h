#pragma once
// The restaurant's floors and tables, "/pointofsale/floor" and "/pointofsale/table": the floor
// and table lists (reads), the layout saved from the floor plan, and the table editor's create,
// update and delete (writes, sent once). Only status 200 counts as success.
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"

namespace api::pos {

// What the table editor sends for a table.
struct TableDraft {
    QString name;        // without blanks around it
    Json floorId;        // the chosen floor's "id" as held
    qint64 capacity = 4;
    QString status;      // "available", "occupied", ...
};

Json floorListBody(const Session &session);
// "floor_id" a whole number, then "org_id".
Json tableListBody(const Session &session, qint64 floorId);
// "floor_id" as held (null without a floor), "tables" as held, then "org_id".
Json saveLayoutBody(const Session &session, const Json &floorId, const Json &tables);
Json tableCreateBody(const Session &session, const TableDraft &table);
// As create, with "table_id" (as held) last.
Json tableUpdateBody(const Session &session, const TableDraft &table, const Json &tableId);
Json tableDeleteBody(const Session &session, const Json &tableId);

// The reply's "floors" (none when missing). Another status fails as Refused; a body that is not
// a map of lists fails as NotJson or WrongShape.
QCoro::Task<QList<Json>> listFloors();
// The reply's "tables" of the floor, read as listFloors.
QCoro::Task<QList<Json>> listTables(qint64 floorId);
// Another status than 200 fails as Refused.
QCoro::Task<void> saveLayout(Json floorId, Json tables);
// Another status than 200 fails as Refused with "Failed to save table".
QCoro::Task<void> createTable(TableDraft table);
QCoro::Task<void> updateTable(TableDraft table, Json tableId);
// Another status than 200 fails as Refused with "Failed to delete table".
QCoro::Task<void> deleteTable(Json tableId);

} // namespace api::pos
