#pragma once
// The network printers' state in the preferences: the configuration object, the list of known
// printers and the selected printer, each under its own key as JSON text. Signing out keeps
// all three; only clearing the printer settings removes them.
#include <QList>
#include <optional>
#include "core/Json.h"
#include "core/PreferenceKeys.h"
#include "core/printing/NativePrinterDevice.h"

namespace printing {
inline const PreferenceKey<QString> configKey{"native_printer_config", QString()};
inline const PreferenceKey<QString> discoveredKey{"discovered_native_printers", QString()};
inline const PreferenceKey<QString> selectedKey{"selected_native_printer", QString()};

// The configuration a fresh installation starts with, keys in their stored order:
// paper_size, paper_width, auto_cut, partial_cut, cash_drawer_kick, character_encoding,
// print_header, print_footer, timeout, retry_attempts. "character_encoding" and
// "retry_attempts" are kept for the set-up screens only: text always goes out as UTF-8 and
// every print is one attempt.
Json defaultConfig();
} // namespace printing

class PrinterConfigStore {
public:
    // The held configuration is the stored object as it was saved, never merged with the
    // defaults: a key it lacks takes the fallback of the operation that reads it.
    Json config = Json::object();
    QList<NativePrinterDevice> discovered;
    std::optional<NativePrinterDevice> selected;

    // Replaces the held state by what is stored. Nothing stored gives the defaults, an empty
    // list and no selection. An unreadable configuration gives the defaults; an unreadable list
    // (one bad record is enough) is logged and the held list stays; an unreadable selected
    // printer is logged and leaves none selected.
    void load();

    // Each writes its key from the held state (a missing selection removes its key); a failed
    // write is logged and leaves the held state as it is.
    void saveConfig() const;
    void saveDiscovered() const;
    void saveSelected() const;

    // Writes the keys of the object over the held configuration, then saves it.
    void updateConfig(const Json &changes);
};
