/*
 * Moves the printer configuration, the known printers and the selected printer between memory and
 * the preferences as JSON text. load() treats the three independently, so an unreadable value in
 * one does not keep the others from being read. Each save method writes one key from the held
 * member, so a caller changes the member first and saves afterwards; updateConfig() does both
 * steps for the configuration. Failures end as a debug log line and are not returned to the
 * caller.
 */
#include "core/printing/PrinterConfigStore.h"
#include <QDebug>

namespace printing {

Json defaultConfig()
{
    Json config = Json::object();
    config["paper_size"] = "80mm";
    config["paper_width"] = 48;
    config["auto_cut"] = true;
    config["partial_cut"] = false;
    config["cash_drawer_kick"] = true;
    config["character_encoding"] = "utf8";
    config["print_header"] = true;
    config["print_footer"] = true;
    config["timeout"] = 5000;
    config["retry_attempts"] = 3;
    return config;
}

} // namespace printing

namespace {

void logLine(const char *what, const QString &error)
{
    qDebug().noquote() << QLatin1String(what) + error;
}

const QString unwritable = QStringLiteral("the preferences could not be written");

} // namespace

void PrinterConfigStore::load()
{
    const auto configText = printing::configKey.read();
    const auto storedConfig = configText ? json::parse(configText->toUtf8()) : std::nullopt;
    // The object check also catches valid JSON of another kind: a stored "[1]" parses, yet gives
    // the defaults.
    config = storedConfig && storedConfig->is_object() ? *storedConfig : printing::defaultConfig();

    // Tells a list that was never stored, which empties the held one, from a stored list that
    // cannot be read, which leaves it alone.
    if (!printing::discoveredKey.isSet()) {
        discovered.clear();
    } else {
        const auto listText = printing::discoveredKey.read();
        const auto list = listText ? json::parse(listText->toUtf8()) : std::nullopt;
        QString error;
        // Records gather in a local list and replace the held one only after the last has parsed,
        // so a bad third record cannot leave just two printers held.
        QList<NativePrinterDevice> read;
        if (!list || !list->is_array()) {
            error = QStringLiteral("the stored list is not a JSON array");
        } else {
            for (const Json &element : *list) {
                auto printer = NativePrinterDevice::fromJson(element, &error);
                if (!printer) {
                    read.clear();
                    break;
                }
                read.append(std::move(*printer));
            }
        }
        if (error.isEmpty())
            discovered = std::move(read);
        else
            logLine("Error loading discovered printers: ", error);
    }

    // Cleared first, so that a missing key and a failed read both end with no selection.
    selected.reset();
    if (printing::selectedKey.isSet()) {
        const auto text = printing::selectedKey.read();
        const auto object = text ? json::parse(text->toUtf8()) : std::nullopt;
        QString error = QStringLiteral("the stored printer is not JSON");
        if (object)
            selected = NativePrinterDevice::fromJson(*object, &error);
        if (!selected)
            logLine("Error loading selected printer: ", error);
    }
}

void PrinterConfigStore::saveConfig() const
{
    if (!printing::configKey.set(QString::fromUtf8(json::dump(config))))
        logLine("Error saving printer config: ", unwritable);
}

void PrinterConfigStore::saveDiscovered() const
{
    Json list = Json::array();
    for (const NativePrinterDevice &p : discovered)
        list.push_back(p.toJson());
    if (!printing::discoveredKey.set(QString::fromUtf8(json::dump(list))))
        logLine("Error saving discovered printers: ", unwritable);
}

void PrinterConfigStore::saveSelected() const
{
    // An empty selection removes the key instead of storing a null, so the next load() finds
    // nothing set and logs no error.
    const bool ok = selected ? printing::selectedKey.set(QString::fromUtf8(json::dump(selected->toJson())))
                             : printing::selectedKey.remove();
    if (!ok)
        logLine("Error saving selected printer: ", unwritable);
}

void PrinterConfigStore::updateConfig(const Json &changes)
{
    if (!config.is_object())
        config = Json::object();
    // The merge is one level deep: a nested map in the changes replaces the held one whole, and a
    // null is stored as null instead of removing its key.
    if (changes.is_object())
        for (const auto &[key, value] : changes.items())
            config[key] = value;
    saveConfig();
}
