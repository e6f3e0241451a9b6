#pragma once
// The restaurant's floors and tables, "/pointofsale/floor" and "/pointofsale/table": the floor
// and table lists (reads), the layout saved from the floor plan, and the table editor's create,
// update and delete (writes, sent once). Only status 200 counts as success.
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"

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
// The writes, through the write routine; each looks at the floor's tables after a lost answer.
// The layout: another status than 200 fails as Refused; saved when the floor's tables hold it.
api::Write<api::Nothing> layoutWrite(Json floorId, Json tables);
// A new table: another status than 200 fails with "Failed to save table"; made when the floor
// lists a table it did not list before with the name, seats and status sent.
api::Write<api::Nothing> tableCreateWrite(TableDraft table);
// A table changed: saved when the floor lists it holding what was sent.
api::Write<api::Nothing> tableUpdateWrite(TableDraft table, Json tableId);
// A table deleted (from the floor named): another status than 200 fails with "Failed to delete
// table"; done when the floor no longer lists it.
api::Write<api::Nothing> tableDeleteWrite(Json tableId, Json floorId);

} // namespace api::pos
