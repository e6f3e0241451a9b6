/*
 * Carries a fixed list of keys and the saved table orders across a full wipe of the preferences.
 * clearPreferences() first reads them into memory, then clears the store, then writes them back
 * through the setter that matches each key's type. Only the local copies link these steps, so a
 * value not read before the clear is lost.
 */
#include "core/SessionEnd.h"

#include "core/Preferences.h"
#include "core/pos/PosPreferences.h"

#include <QVariant>
#include <utility>
#include <vector>

namespace sessionend {

namespace {
enum class Type { Text, Bool, Integer, TextList };

// One key to carry over. The type picks both the getter and the setter, so a new entry must name
// the type its value is stored with, or the value is dropped.
struct Kept {
    const char *key;
    Type type;
};

// In the order they are written back.
const std::vector<Kept> &keptKeys()
{
    static const std::vector<Kept> keys = {
        {"username", Type::Text},
        {"language", Type::Text},
        {"usebiometrics", Type::Bool},
        {"quick_actions", Type::TextList},
        {"isDarkMode", Type::Bool},
        {"primaryColor", Type::Integer},
        {"enable_in_app_notifications", Type::Bool},
        {"enable_push_notifications", Type::Bool},
        {"enable_email_notifications", Type::Bool},
        {"enable_message_notifications", Type::Bool},
        {"enable_system_notifications", Type::Bool},
        {"enable_sound_notifications", Type::Bool},
        {"enable_vibration", Type::Bool},
        {"native_printer_config", Type::Text},
        {"selected_native_printer", Type::Text},
        {"discovered_native_printers", Type::Text},
        {"pos_multi_tabs_cache", Type::Text},
        {"pos_multi_tabs_next_id", Type::Integer},
        {"pos_seen_orders", Type::Text},
    };
    return keys;
}
} // namespace

bool clearPreferences()
{
    Preferences &prefs = Preferences::instance();
    // Only values of the listed type are kept; a key holding anything else goes with the rest.
    std::vector<std::pair<const Kept *, QVariant>> kept;
    // The pointers put into kept stay valid because keptKeys() returns a static list that is never
    // changed.
    for (const Kept &k : keptKeys()) {
        const QString key = QLatin1String(k.key);
        QVariant value;
        switch (k.type) {
        case Type::Text: if (auto v = prefs.getString(key)) value = *v; break;
        case Type::Bool: if (auto v = prefs.getBool(key)) value = *v; break;
        case Type::Integer: if (auto v = prefs.getInt(key)) value = *v; break;
        case Type::TextList: if (auto v = prefs.getStringList(key)) value = *v; break;
        }
        // An invalid variant means no value was read; skipping it leaves the key absent afterwards
        // instead of writing a default.
        if (value.isValid())
            kept.emplace_back(&k, value);
    }
    // Every open table's order.
    std::vector<std::pair<QString, QString>> tableOrders;
    for (const QString &id : prefs::posTableOrder.ids())
        if (const std::optional<QString> order = prefs::posTableOrder.read(id))
            tableOrders.emplace_back(id, *order);
    // A failed clear ends here, with nothing written back.
    if (!prefs.clear())
        return false;
    bool ok = true;
    // Each setter stands before "&& ok" so that it runs even after an earlier failure: the
    // remaining values are still written, and the result is false all the same.
    for (const auto &[k, value] : kept) {
        const QString key = QLatin1String(k->key);
        switch (k->type) {
        case Type::Text: ok = prefs.setString(key, value.toString()) && ok; break;
        case Type::Bool: ok = prefs.setBool(key, value.toBool()) && ok; break;
        case Type::Integer: ok = prefs.setInt(key, value.toLongLong()) && ok; break;
        case Type::TextList: ok = prefs.setStringList(key, value.toStringList()) && ok; break;
        }
    }
    for (const auto &[id, order] : tableOrders)
        ok = prefs::posTableOrder.set(id, order) && ok;
    return ok;
}

} // namespace sessionend
