#pragma once
// The preferences the point of sale keeps on this machine: its open sales, and the restaurant's
// floors, tables and table orders.
#include <QString>
#include "core/PreferenceKeys.h"

namespace prefs {
// The till's open sales: a JSON array of tab objects (pos::PosTab), and the id of the next tab.
inline const PreferenceKey<QString> posTabsCache{"pos_multi_tabs_cache", QString()};
inline const PreferenceKey<qint64> posTabsNextId{"pos_multi_tabs_next_id", 1};
// Beside the tabs, the orders the till has seen of each session it took up (pos::SeenOrders): a
// JSON array, written with the tabs.
inline const PreferenceKey<QString> posSeenOrders{"pos_seen_orders", QString()};
// The restaurant's floors, the tables of each floor ("pos_tables_cache_" + the floor id) and the
// order kept for each table ("pos_table_order_" + the table id), as JSON texts.
inline const PreferenceKey<QString> posFloorsCache{"pos_floors_cache", QString()};
inline const PreferenceFamily<QString> posTablesCache{"pos_tables_cache_", QString()};
inline const PreferenceFamily<QString> posTableOrder{"pos_table_order_", QString()};
// The printer of the host's printer channel that the restaurant's documents go to when no
// network printer takes them; nothing in the program chooses one yet, so while it is empty that
// road is skipped.
inline const PreferenceKey<QString> selectedPrinterId{"selected_printer_id", QString()};
// When the cached floors were saved, plus a day, in milliseconds since the epoch.
inline const PreferenceKey<qint64> posCacheExpiry{"pos_cache_expiry", 0};
} // namespace prefs
