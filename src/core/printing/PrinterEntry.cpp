/*
 * Builds the JSON map that describes one printer, from either of two sources. entryFromChannel()
 * reads a loosely keyed map, picks among alternative keys through firstOf() and fills the gaps
 * with fallbacks. entryFromDevice() starts from a typed record, so it mainly turns enums and
 * optional values into text. Both take their settings from printerSettings(), unless the channel's
 * map brings its own.
 */
#include "core/printing/PrinterEntry.h"

namespace printing {
namespace {

// The first of the keys that is present and not null; null when none is.
const Json &firstOf(const Json &object, std::initializer_list<const char *> keys)
{
    // The order of the keys is their priority. A null value falls through to the next key, but an
    // empty string counts as present and ends the search.
    for (const char *key : keys)
        if (const Json &value = json::at(object, key); !value.is_null())
            return value;
    // The result is a reference, so the null handed back must outlive this call; it is taken from
    // json::at() and not from a local value.
    return json::at(Json(), "");
}

} // namespace

Json printerSettings(int paperWidth, bool partialCut, const QString &encoding)
{
    Json settings = Json::object();
    settings["paper_width"] = paperWidth;
    settings["cut"] = true;
    settings["partial_cut"] = partialCut;
    settings["cash_drawer_pin"] = 2;
    settings["encoding"] = encoding.toStdString();
    return settings;
}

Json defaultPrinterSettings() { return printerSettings(48, false, QStringLiteral("cp437")); }

Json entryFromChannel(const Json &printer, qint64 nowMs)
{
    const Json &typeValue = firstOf(printer, {"type", "connection"});
    // Lower-cased before use, so "USB" becomes "usb" both in the type field and in a generated id.
    const QString type = typeValue.is_null() ? QStringLiteral("network") : json::text(typeValue).toLower();
    const QString address = json::textOrEmpty(firstOf(printer, {"address", "host", "ip", "mac"}));
    const Json &id = json::at(printer, "id");
    const Json &name = firstOf(printer, {"name", "model"});
    const Json &status = firstOf(printer, {"pos_status", "status"});
    const Json &settings = json::at(printer, "esc_pos");

    Json entry = Json::object();
    // Type "usb", no address and nowMs 1000 give "usb__1000". The time is part of a generated id,
    // so a printer sent without one gets a new id when it is listed at another moment.
    entry["id"] = json::from(id.is_null() ? type + QLatin1Char('_') + address + QLatin1Char('_') + QString::number(nowMs)
                                          : json::text(id));
    entry["name"] = json::from(name.is_null() ? QStringLiteral("Unknown Printer") : json::text(name));
    entry["type"] = json::from(type);
    entry["pos_status"] = json::from(status.is_null() ? QStringLiteral("Available") : json::text(status));
    entry["address"] = json::from(address);
    entry["model"] = json::from(json::textOrEmpty(json::at(printer, "model")));
    // A map from the channel is taken whole: keys it lacks are not filled in from the defaults.
    entry["esc_pos"] = settings.is_object() ? settings : defaultPrinterSettings();
    return entry;
}

QString entryStatusText(NativePrinterStatus status)
{
    // There is no default branch, so a compiler can warn when a new status is not handled. The
    // unknown status leaves the switch for the shared return below.
    switch (status) {
    case NativePrinterStatus::available: return QStringLiteral("Available");
    case NativePrinterStatus::connected: return QStringLiteral("Connected");
    case NativePrinterStatus::error: return QStringLiteral("Error");
    case NativePrinterStatus::unknown: break;
    }
    return QStringLiteral("Unknown");
}

Json entryFromDevice(const NativePrinterDevice &printer)
{
    Json entry = Json::object();
    entry["id"] = json::from(printer.id);
    entry["name"] = json::from(printer.name);
    entry["type"] = json::from(typeName(printer.type));
    entry["pos_status"] = json::from(entryStatusText(printer.status));
    entry["address"] = json::from(printer.address);
    // Only an absent model is replaced; one that is present but empty stays empty.
    entry["model"] = json::from(printer.model.value_or(QStringLiteral("Native Printer")));
    entry["esc_pos"] = printerSettings(48, false, QStringLiteral("utf8"));
    return entry;
}

} // namespace printing
