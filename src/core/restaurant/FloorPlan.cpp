/*
 * Holds a restaurant's floors, the tables of the selected floor and the open orders kept on this
 * machine, and turns them into labels, tile looks and a layout to send. Cached floors and orders
 * are read first; lists from the host then replace the cached ones and are cached in turn. Orders
 * are laid over the tables by markTables, which rewrites each table's status, so the host's own
 * statuses are kept apart in m_hostStatus and put back by layoutTables. holdsLayout compares a
 * layout that was sent with the tables read afterwards. The checks for the table dialogs' input
 * stand at the end.
 */
#include "core/restaurant/FloorPlan.h"
#include "core/Id.h"
#include "core/pos/PosPreferences.h"

#include <QDebug>
#include <cmath>

namespace pos {

bool holdsLayout(const QList<Json> &read, const Json &sent)
{
    // Equal counts are required, so a table missing from the list read, or one too many in it,
    // already means the layout is not held.
    if (!sent.is_array() || qsizetype(sent.size()) != read.size())
        return false;
    // A table added here carries an id of this machine's making, which the host may replace: one
    // the host does not list by its id is the listed table of its name that no table sent names.
    QList<Json> unclaimed = read;
    // All sent ids are struck out before any name is compared; otherwise a new table could claim,
    // by name, a listed table that a later sent one names by id.
    for (const Json &table : sent)
        unclaimed.removeIf([id = Id::fromJson(json::at(table, "id"))](const Json &r) { return Id::fromJson(json::at(r, "id")) == id; });
    for (const Json &table : sent) {
        std::optional<Json> held = recordWithId(read, Id::fromJson(json::at(table, "id")));
        // A table matched by name is taken out of `unclaimed`, so two new tables with the same
        // name need two listed tables.
        if (!held)
            for (qsizetype i = 0; !held && i < unclaimed.size(); ++i)
                if (recordHolds(unclaimed.at(i), table, {"table_name"}))
                    held = unclaimed.takeAt(i);
        if (!held || !recordHolds(*held, table, {"x_position", "y_position"}))
            return false;
    }
    return true;
}

namespace {
// How long a cached floor list counts as fresh; nothing reads it yet.
constexpr qint64 kCacheLifeMs = 86400LL * 1000;

// Drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. The limit lies just under 2^63
// (about 9.22e18), since converting a double outside the range of qint64 is undefined.
std::optional<qint64> truncated(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(value));
}

QString isoLocal(const QDateTime &at) { return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// A JSON text holding a list of objects; nothing (with the reason) when it is anything else.
std::optional<QList<Json>> objectsOf(const QString &text, QString &why)
{
    const std::optional<Json> parsed = json::parse(text.toUtf8());
    if (!parsed || !parsed->is_array()) {
        why = QStringLiteral("not a list");
        return std::nullopt;
    }
    QList<Json> items;
    for (const Json &item : *parsed) {
        // One entry that is not an object rejects the whole list, so callers never get part of a
        // cache.
        if (!item.is_object()) {
            why = QStringLiteral("an entry is not a map");
            return std::nullopt;
        }
        items << item;
    }
    return items;
}

QByteArray listText(const QList<Json> &items)
{
    Json list = Json::array();
    for (const Json &item : items)
        list.push_back(item);
    return json::dump(list);
}

// A table without a status counts as available.
QString statusOf(const Json &table)
{
    const Json &status = json::at(table, "pos_status");
    return status.is_null() ? QStringLiteral("available") : json::text(status);
}
} // namespace

// Reads an id or number that may come as an integer, a fraction or text. Fractions are truncated,
// so 12.7 gives 12; null, booleans, lists and objects give nothing.
std::optional<qint64> floorInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return truncated(value.get<double>());
    if (value.is_string()) {
        const QString text = json::qstr(value.get<std::string>());
        // Whole numbers are tried first because a detour through double would lose digits above
        // 2^53.
        if (auto whole = json::parseWholeNumber(text))
            return whole;
        if (auto number = json::parseNumber(text))
            return truncated(*number);
    }
    return std::nullopt;
}

// Text that is no number, or not a finite one, ends at 100 like a missing value, so a tile always
// gets a usable coordinate.
double floorPosition(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        if (auto number = json::parseNumber(json::qstr(value.get<std::string>())); number && std::isfinite(*number))
            return *number;
    return 100;
}

// Its id 1 is also what selectedFloorId and addTable fall back to, so tables added without a floor
// id belong to this floor.
Json defaultFloor(const QDateTime &now)
{
    Json floor = Json::object();
    floor["id"] = 1;
    floor["name"] = "Main Floor";
    floor["width"] = 800;
    floor["height"] = 600;
    floor["created_at"] = isoLocal(now).toStdString();
    return floor;
}

// `index` counts from 0: a nameless floor at index 0 reads "Floor 1".
QString floorChipLabel(const Json &floor, int index)
{
    const QString name = json::str(floor, "name");
    return name.isEmpty() ? QStringLiteral("Floor %1").arg(index + 1) : name;
}

// A nameless table with id 7 reads "T7".
QString tableLabel(const Json &table)
{
    const QString name = json::str(table, "table_name");
    return name.isEmpty() ? QStringLiteral("T") + json::textOrEmpty(json::at(table, "id")) : name;
}

QString seatsText(const Json &table)
{
    const Json &capacity = json::at(table, "capacity");
    return capacity.is_null() ? QString() : json::text(capacity) + QStringLiteral("p");
}

// The status picks the branch and the order then varies it: occupied is red with an order and
// orange without. Reserved and cleaning keep their tone either way, and an order shows there only
// by the dot and the edge.
TileLook tileLook(const Json &table, bool hasOrder, bool designMode)
{
    TileLook look;
    const QString status = statusOf(table);
    if (status == QLatin1String("occupied")) {
        look.tone = hasOrder ? TileTone::Red : TileTone::Orange;
        look.icon = TileIcon::People;
    } else if (status == QLatin1String("reserved")) {
        look.tone = TileTone::Orange;
        look.icon = TileIcon::Schedule;
    } else if (status == QLatin1String("cleaning")) {
        look.tone = TileTone::Blue;
        look.icon = TileIcon::Cleaning;
    } else {
        look.tone = hasOrder ? TileTone::Yellow : TileTone::Green;
        look.icon = hasOrder ? TileIcon::Menu : TileIcon::Table;
    }
    // Design mode outranks an order for the edge, though the dot still shows the order.
    look.edge = designMode ? TileEdge::Design : hasOrder ? TileEdge::Order : TileEdge::Plain;
    look.edgeWidth = designMode || hasOrder ? 2 : 1;
    look.dot = hasOrder;
    return look;
}

// An unreadable floor cache is logged and leaves the floors and the selection as they were. An
// empty list is valid and selects nothing (-1).
void FloorPlan::readCaches()
{
    if (const std::optional<QString> cached = prefs::posFloorsCache.read()) {
        QString why;
        if (std::optional<QList<Json>> floors = objectsOf(*cached, why)) {
            m_floors = *floors;
            m_selected = m_floors.isEmpty() ? -1 : 0;
        } else {
            qDebug().noquote() << "Error loading cached floors: " + why;
        }
    }
    readOrders();
}

// Rebuilds m_orders from the preferences. An entry whose key is not a whole number or whose text
// is not an object is passed over, and the rest still load.
void FloorPlan::readOrders()
{
    m_orders.clear();
    for (const QString &id : prefs::posTableOrder.ids()) {
        const std::optional<qint64> table = json::parseWholeNumber(id);
        const std::optional<QString> text = prefs::posTableOrder.read(id);
        if (!table || !text)
            continue;
        const std::optional<Json> order = json::parse(text->toUtf8());
        if (!order || !order->is_object()) {
            qDebug().noquote() << "Error loading table order cache: entry" << id << "is not a map";
            continue;
        }
        m_orders.insert(*table, *order);
    }
    markTables();
}

// Selects the first floor and returns its id, or nothing when the host has no floors and the
// default one is installed instead. The default floor is cached too, as caching follows both
// branches.
std::optional<qint64> FloorPlan::floorsReceived(QList<Json> floors, const QDateTime &now)
{
    m_floors = std::move(floors);
    std::optional<qint64> load;
    if (m_floors.isEmpty()) {
        installDefaultFloor(now);
    } else {
        m_selected = 0;
        load = selectedFloorId();
    }
    cacheFloors(now);
    return load;
}

// Floors already held, such as cached ones, are kept along with the selection. Only an empty list
// gets the default floor, which is not cached here.
std::optional<qint64> FloorPlan::floorsUnavailable(const QDateTime &now)
{
    if (m_floors.isEmpty()) {
        installDefaultFloor(now);
        return std::nullopt;
    }
    if (m_selected < 0)
        return std::nullopt;
    return selectedFloorId();
}

// Returns the id of the floor selected afterwards. An index out of range, or the current one,
// changes nothing and keeps the tables.
qint64 FloorPlan::selectFloor(int index)
{
    // Another floor's tables never stand under this floor's name, even before its own arrive.
    if (index >= 0 && index < m_floors.size() && index != m_selected) {
        m_selected = index;
        m_tables.clear();
    }
    return selectedFloorId();
}

// False when the cache is absent, unreadable or empty, with the tables left alone. The statuses
// are not recorded in m_hostStatus, because cacheTables stores tables after markTables has altered
// them.
bool FloorPlan::showCachedTables(qint64 floorId)
{
    const std::optional<QString> cached = prefs::posTablesCache.read(QString::number(floorId));
    if (!cached)
        return false;
    QString why;
    const std::optional<QList<Json>> tables = objectsOf(*cached, why);
    if (!tables) {
        qDebug().noquote() << "Error loading cached tables: " + why;
        return false;
    }
    if (tables->isEmpty())
        return false;
    m_tables = *tables;
    markTables();
    return true;
}

bool FloorPlan::tablesReceived(qint64 floorId, QList<Json> tables)
{
    // The cashier chose another floor while this list was on its way: it is not the floor shown.
    if (floorId != selectedFloorId())
        return false;
    m_tables = std::move(tables);
    // Must come before markTables, which overwrites pos_status. A null status is recorded as well,
    // so layoutTables can tell "the host gave none" from "never heard from the host".
    for (const Json &table : std::as_const(m_tables))
        m_hostStatus.insert(Id::fromJson(json::at(table, "id")).text(), json::at(table, "pos_status"));
    markTables();
    cacheTables(floorId);
    return true;
}

// The time serves as the id until the host gives its own. With three tables present the new one is
// named "Table 4". The returned reference holds only until m_tables next changes.
const Json &FloorPlan::addTable(qint64 nowMs)
{
    const Json *floor = selectedFloor();
    // Copied as JSON, not through floorInt, so an id that came as text is passed on as text.
    const Json floorId = floor ? json::at(*floor, "id") : Json();
    Json table = Json::object();
    table["id"] = nowMs;
    table["table_name"] = QStringLiteral("Table %1").arg(m_tables.size() + 1).toStdString();
    table["floor_id"] = floorId.is_null() ? Json(1) : floorId;
    table["capacity"] = 4;
    table["pos_status"] = "available";
    table["x_position"] = 150;
    table["y_position"] = 150;
    m_tables.append(table);
    return m_tables.last();
}

// Changes the table in memory only; nothing is cached here.
void FloorPlan::moveTable(int index, QPointF topLeft)
{
    if (index < 0 || index >= m_tables.size())
        return;
    m_tables[index]["x_position"] = topLeft.x();
    m_tables[index]["y_position"] = topLeft.y();
}

void FloorPlan::deleteTable(int index)
{
    if (index < 0 || index >= m_tables.size())
        return;
    // The id is taken out before the removal alters the list. Every table carrying that id goes,
    // not just the one at `index`.
    const Id id = Id::fromJson(json::at(m_tables.at(index), "id"));
    m_tables.removeIf([&id](const Json &table) { return Id::fromJson(json::at(table, "id")) == id; });
}

Json FloorPlan::layoutTables() const
{
    Json list = Json::array();
    // Each table is copied, so restoring statuses for sending leaves the marks on the shown
    // tables. If the host said "reserved" and an order here marked the table "occupied",
    // "reserved" is sent. A table neither known from the host nor marked with an order, such as a
    // new one, goes out as it stands.
    for (Json table : m_tables) {
        const QString id = Id::fromJson(json::at(table, "id")).text();
        if (auto sent = m_hostStatus.constFind(id); sent != m_hostStatus.constEnd()) {
            if (sent->is_null())
                table.erase("pos_status");
            else
                table["pos_status"] = *sent;
        } else if (json::isTrue(json::at(table, "has_items"))) {
            // Known only from this machine's cache, marked occupied by an open order: the status
            // the table has without that order.
            const Json &original = json::at(table, "original_status");
            table["pos_status"] = original.is_null() ? Json("available") : original;
        }
        list.push_back(std::move(table));
    }
    return list;
}

// Stores the order under the table's id as text, the key readOrders parses back, so it is found
// again after a restart. The table is marked at once.
void FloorPlan::keepOrder(qint64 tableId, const Json &order)
{
    prefs::posTableOrder.set(QString::number(tableId), QString::fromUtf8(json::dump(order)));
    m_orders.insert(tableId, order);
    markTables();
}

void FloorPlan::dropOrder(qint64 tableId)
{
    prefs::posTableOrder.remove(QString::number(tableId));
    m_orders.remove(tableId);
    markTables();
}

// The ids come from m_orders, so the stored entries must be removed before it is cleared.
void FloorPlan::discardOrders()
{
    for (qint64 id : m_orders.keys())
        prefs::posTableOrder.remove(QString::number(id));
    m_orders.clear();
    markTables();
}

// Points into m_floors and is valid only until that list changes; null when nothing is selected.
const Json *FloorPlan::selectedFloor() const
{
    return m_selected >= 0 && m_selected < m_floors.size() ? &m_floors.at(m_selected) : nullptr;
}

qint64 FloorPlan::selectedFloorId() const
{
    const Json *floor = selectedFloor();
    return floor ? floorInt(json::at(*floor, "id"), 1) : 1;
}

QString FloorPlan::title() const
{
    const Json *floor = selectedFloor();
    const QString name = floor ? json::str(*floor, "name") : QString();
    return QStringLiteral("Restaurant Floor - ") + (name.isEmpty() ? QStringLiteral("Main") : name);
}

// The id is read with floorInt, so a table with id "7" finds the order kept under 7. The order is
// returned as a copy.
std::optional<Json> FloorPlan::orderOf(const Json &table) const
{
    const std::optional<qint64> id = floorInt(json::at(table, "id"));
    if (!id)
        return std::nullopt;
    const auto it = m_orders.constFind(*id);
    return it == m_orders.constEnd() ? std::nullopt : std::optional<Json>(*it);
}

bool FloorPlan::hasOrder(const Json &table) const
{
    const std::optional<qint64> id = floorInt(json::at(table, "id"));
    return id && m_orders.contains(*id);
}

// The tables are cleared because they belonged to a floor that is no longer listed.
void FloorPlan::installDefaultFloor(const QDateTime &now)
{
    m_floors = {defaultFloor(now)};
    m_selected = 0;
    m_tables.clear();
}

// Has to run whenever the orders change or a table list is loaded. It reads original_status but
// never writes it, so running it again gives the same result.
void FloorPlan::markTables()
{
    for (Json &table : m_tables) {
        if (hasOrder(table)) {
            table["pos_status"] = "occupied";
            table["has_items"] = true;
        } else {
            const Json &original = json::at(table, "original_status");
            table["pos_status"] = original.is_null() ? Json("available") : original;
            table["has_items"] = false;
        }
    }
}

// The list and its expiry, one day (86,400,000 ms) after `now`, go into the preferences in a
// single call.
void FloorPlan::cacheFloors(const QDateTime &now) const
{
    QVariantMap values;
    values.insert(prefs::posFloorsCache.key(), QString::fromUtf8(listText(m_floors)));
    values.insert(prefs::posCacheExpiry.key(), now.toMSecsSinceEpoch() + kCacheLifeMs);
    Preferences::instance().setValues(values);
}

void FloorPlan::cacheTables(qint64 floorId) const
{
    prefs::posTablesCache.set(QString::number(floorId), QString::fromUtf8(listText(m_tables)));
}

namespace tables {

// The last three digits of the time: 1700000000123 gives "Table 123". The second modulo keeps the
// number from 0 to 999 for negative times too, so -1 gives 999.
QString proposedName(qint64 nowMs) { return QStringLiteral("Table %1").arg(((nowMs % 1000) + 1000) % 1000); }

QString nameError(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Please enter a table name") : QString();
}

// Spaces around the number are ignored and both limits are allowed: " 20 " passes, "0" and "21" do
// not.
QString capacityError(const QString &capacity)
{
    if (capacity.trimmed().isEmpty())
        return QStringLiteral("Please enter table capacity");
    const std::optional<qint64> seats = json::parseWholeNumber(capacity.trimmed());
    if (!seats || *seats < 1 || *seats > 20)
        return QStringLiteral("Capacity must be between 1 and 20");
    return {};
}

// Gives 0 for text that is no whole number and does not check the range, so capacityError has to
// pass first.
qint64 capacityOf(const QString &capacity) { return json::parseWholeNumber(capacity.trimmed()).value_or(0); }

// "available" must stay first, as statusInfo returns the first entry for a status it does not
// know.
const QList<StatusInfo> &statuses()
{
    static const QList<StatusInfo> all = {
        {QStringLiteral("available"), QStringLiteral("Available"), QStringLiteral("Table is available for new customers")},
        {QStringLiteral("occupied"), QStringLiteral("Occupied"), QStringLiteral("Table is currently occupied by customers")},
        {QStringLiteral("reserved"), QStringLiteral("Reserved"), QStringLiteral("Table is reserved for future customers")},
        {QStringLiteral("cleaning"), QStringLiteral("Being Cleaned"),
         QStringLiteral("Table is being cleaned after previous customers")},
        {QStringLiteral("maintenance"), QStringLiteral("Maintenance"),
         QStringLiteral("Table is under maintenance and not available")},
    };
    return all;
}

const StatusInfo &statusInfo(const QString &status)
{
    for (const StatusInfo &info : statuses())
        if (info.key == status)
            return info;
    return statuses().first();
}

} // namespace tables

} // namespace pos
