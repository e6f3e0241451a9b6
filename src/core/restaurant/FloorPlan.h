#pragma once
// The restaurant floor without its widgets: the floors and the tables of the floor shown, as the
// host sent them or as they were cached on this machine, the open order of each table (the
// table order cache the restaurant checkout writes), and what design mode does to the tables
// before "Save Layout" sends them.
//
//     pos::FloorPlan plan;
//     plan.readCaches();                          // cached floors and every table's order
//     if (auto floor = plan.floorsReceived(floors)) // the host's list; the floor to load tables of
//         plan.showCachedTables(*floor), ... listTables(*floor) ... plan.tablesReceived(*floor, tables);
//
// Table records stay the host's maps: the plan rewrites "pos_status" and "has_items" from the
// open orders, and remembers the status the host sent so that a saved layout never sends the
// local occupied mark.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <optional>
#include "core/Json.h"

namespace pos {

// Whether the floor's tables as read hold a layout that was sent: the same tables (a table added
// here by its name when the host gave it an id of its own), each in the place sent. A layout save
// whose answer never came was stored when they do.
bool holdsLayout(const QList<Json> &read, const Json &sent);

// Numbers in floor and table records arrive as numbers or texts: a whole number is itself, a
// real is cut toward zero, text is read as a whole number, else as a decimal cut toward zero;
// anything else is no number.
std::optional<qint64> floorInt(const Json &value);
inline qint64 floorInt(const Json &value, qint64 fallback) { return floorInt(value).value_or(fallback); }
// A tile's position: a number, or text holding one; 100 when there is none.
double floorPosition(const Json &value);

// The floor shown when the host has none (or cannot be reached and nothing is cached).
Json defaultFloor(const QDateTime &now);
// A floor's chip: its name, else "Floor " and its place counted from 1.
QString floorChipLabel(const Json &floor, int index);
// A tile's label: "table_name", else "T" and the id.
QString tableLabel(const Json &table);
// "4p"; empty when the table has no capacity.
QString seatsText(const Json &table);

// How a tile looks: its fill, its icon, its edge and the red dot of an open order.
enum class TileTone { Green, Orange, Red, Blue, Yellow };
enum class TileIcon { Table, Menu, People, Schedule, Cleaning };
enum class TileEdge { Plain, Order, Design };
struct TileLook {
    TileTone tone = TileTone::Green;
    TileIcon icon = TileIcon::Table;
    TileEdge edge = TileEdge::Plain;
    int edgeWidth = 1;
    bool dot = false;
};
TileLook tileLook(const Json &table, bool hasOrder, bool designMode);

class FloorPlan {
public:
    // The floors cache, then the table orders. Unreadable entries are skipped (with a debug line).
    void readCaches();
    // Reads the table orders again (the checkout writes and removes them while a table is open)
    // and marks the tables afresh.
    void readOrders();

    // The host's floor list: the first floor is selected and the id to load tables of answered;
    // an empty list installs the default floor and answers nothing. The list is cached.
    std::optional<qint64> floorsReceived(QList<Json> floors, const QDateTime &now = QDateTime::currentDateTime());
    // The floor list could not be read: the cached floors stay (answering the selected floor's
    // id), or the default floor is shown (not cached) when there are none.
    std::optional<qint64> floorsUnavailable(const QDateTime &now = QDateTime::currentDateTime());
    // Selects the floor at that place; answers its id to load tables of.
    qint64 selectFloor(int index);

    // The cached tables of the floor, when there are any: shown while the host is asked.
    bool showCachedTables(qint64 floorId);
    // The host's tables of a floor. A list for another floor than the one selected came too late
    // and is dropped (false). Otherwise shown, marked and cached.
    bool tablesReceived(qint64 floorId, QList<Json> tables);

    // Design changes live only in the tables until "Save Layout".
    const Json &addTable(qint64 nowMs);
    void moveTable(int index, QPointF topLeft);
    // Every table with that table's id goes.
    void deleteTable(int index);
    // The tables as "Save Layout" sends them: as held, each with the status the host sent.
    Json layoutTables() const;

    // What a table's sales screen answered when it closed: a completed order drops the table's
    // order, any other map is kept as it.
    void keepOrder(qint64 tableId, const Json &order);
    void dropOrder(qint64 tableId);
    // "Discard Orders & Exit": every table order goes.
    void discardOrders();

    const QList<Json> &floors() const { return m_floors; }
    int selectedIndex() const { return m_selected; }
    const Json *selectedFloor() const;
    // The selected floor's id, 1 when there is none or it has none.
    qint64 selectedFloorId() const;
    // "Restaurant Floor - " and the selected floor's name ("Main" without one).
    QString title() const;
    const QList<Json> &tables() const { return m_tables; }
    int orderCount() const { return int(m_orders.size()); }
    QList<qint64> orderedTables() const { return m_orders.keys(); }
    // The open order of a table, when it has one.
    std::optional<Json> orderOf(const Json &table) const;
    bool hasOrder(const Json &table) const;

private:
    void installDefaultFloor(const QDateTime &now);
    void markTables();
    void cacheFloors(const QDateTime &now) const;
    void cacheTables(qint64 floorId) const;

    QList<Json> m_floors;
    int m_selected = -1;
    QList<Json> m_tables;
    QMap<qint64, Json> m_orders;
    // The status the host sent for each table, by the table's id in text form.
    QHash<QString, Json> m_hostStatus;
};

// The table editor's rules.
namespace tables {
// Proposed for a new table: "Table " and the milliseconds of the moment (0 to 999).
QString proposedName(qint64 nowMs);
// The error of each field, empty when it passes.
QString nameError(const QString &name);
QString capacityError(const QString &capacity);
// The capacity as sent, once it passes.
qint64 capacityOf(const QString &capacity);

struct StatusInfo {
    QString key;          // as sent: "available", "occupied", ...
    QString label;        // "Available"
    QString description;  // "Table is available for new customers"
};
// The five statuses in the order the editor offers them.
const QList<StatusInfo> &statuses();
// A status's presentation; anything unknown shows as available.
const StatusInfo &statusInfo(const QString &status);
} // namespace tables

} // namespace pos
