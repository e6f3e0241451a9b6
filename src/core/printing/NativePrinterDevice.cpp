/*
 * Converts a printer record to and from the JSON it is stored as, and its type and status to and
 * from the words used there. Reading a word back runs the naming functions over a list of values,
 * so one spelling serves both directions. fromJson checks field after field and stops at the first
 * that does not fit.
 */
#include "core/printing/NativePrinterDevice.h"
#include "core/Dates.h"

namespace printing {

QString typeName(NativePrinterType type)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when one is added. A value outside the enumerators gets an empty name.
    switch (type) {
    case NativePrinterType::network: return QStringLiteral("network");
    case NativePrinterType::bluetooth: return QStringLiteral("bluetooth");
    case NativePrinterType::usb: return QStringLiteral("usb");
    }
    return {};
}

QString statusName(NativePrinterStatus status)
{
    switch (status) {
    case NativePrinterStatus::available: return QStringLiteral("available");
    case NativePrinterStatus::connected: return QStringLiteral("connected");
    case NativePrinterStatus::error: return QStringLiteral("error");
    case NativePrinterStatus::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<NativePrinterType> typeFromName(const QString &name)
{
    // A new type must join this list as well as the switch in typeName; otherwise its stored name
    // reads back as nothing and fromJson refuses the record.
    for (auto type : {NativePrinterType::network, NativePrinterType::bluetooth, NativePrinterType::usb})
        if (typeName(type) == name)
            return type;
    return std::nullopt;
}

std::optional<NativePrinterStatus> statusFromName(const QString &name)
{
    // As with the types, a status left out of this list can be written but not read back.
    for (auto status : {NativePrinterStatus::available, NativePrinterStatus::connected, NativePrinterStatus::error,
                        NativePrinterStatus::unknown})
        if (statusName(status) == name)
            return status;
    return std::nullopt;
}

QString typeText(NativePrinterType type)
{
    return QStringLiteral("NativePrinterType.") + typeName(type);
}

} // namespace printing

quint16 NativePrinterDevice::portOrDefault() const
{
    // Only an absent port gives the default; a stored 0 counts as the printer's own. The cast
    // needs a port within 0 to 65535, which fromJson ensures for the records it reads.
    return port ? quint16(*port) : printing::defaultPort;
}

Json NativePrinterDevice::toJson() const
{
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["name"] = name.toStdString();
    out["type"] = printing::typeName(type).toStdString();
    out["address"] = address.toStdString();
    // An absent port is stored as null rather than as the default, so the record still follows
    // defaultPort after it is read back.
    out["port"] = port ? Json(*port) : Json(nullptr);
    out["status"] = printing::statusName(status).toStdString();
    out["model"] = json::from(model);
    // QDateTime keeps milliseconds only, so the microsecond digits never apply.
    out["lastSeen"] = lastSeen.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toStdString();
    return out;
}

// Fills a local record that is returned only after the last check, so no half-read printer gets
// out. On success *error keeps whatever it held before.
std::optional<NativePrinterDevice> NativePrinterDevice::fromJson(const Json &object, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<NativePrinterDevice> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!object.is_object())
        return fail(QStringLiteral("a printer record is not an object"));
    NativePrinterDevice p;
    // Pairs each key with the member of p it fills. Only the kind is checked, so an empty text
    // passes.
    const std::pair<const char *, QString *> texts[] = {{"id", &p.id}, {"name", &p.name}, {"address", &p.address}};
    for (const auto &[key, field] : texts) {
        const Json &value = json::at(object, key);
        if (!value.is_string())
            return fail(QStringLiteral("\"%1\" is not text").arg(QLatin1String(key)));
        *field = json::qstr(value.get<std::string>());
    }
    const Json &type = json::at(object, "type");
    const auto typeValue = type.is_string() ? printing::typeFromName(json::text(type)) : std::nullopt;
    if (!typeValue)
        return fail(QStringLiteral("unknown printer type %1").arg(json::text(type)));
    p.type = *typeValue;
    const Json &status = json::at(object, "status");
    const auto statusValue = status.is_string() ? printing::statusFromName(json::text(status)) : std::nullopt;
    if (!statusValue)
        return fail(QStringLiteral("unknown printer status %1").arg(json::text(status)));
    p.status = *statusValue;
    const Json &port = json::at(object, "port");
    if (port.is_number_integer()) {
        // The range is checked before the number is narrowed: 70000 is refused here, where a cast
        // to 16 bits would have turned it into 4464.
        const qint64 number = port.get<qint64>();
        if (number < 0 || number > 65535)
            return fail(QStringLiteral("port %1 is out of range").arg(number));
        p.port = int(number);
    } else if (!port.is_null()) {
        return fail(QStringLiteral("\"port\" is not a whole number"));
    }
    const Json &model = json::at(object, "model");
    if (model.is_string())
        p.model = json::text(model);
    else if (!model.is_null())
        return fail(QStringLiteral("\"model\" is not text"));
    const Json &lastSeen = json::at(object, "lastSeen");
    const auto seen = lastSeen.is_string() ? dates::parseIso(json::text(lastSeen)) : std::nullopt;
    if (!seen)
        return fail(QStringLiteral("\"lastSeen\" is not a date"));
    p.lastSeen = seen->toLocalTime();
    return p;
}

QString NativePrinterDevice::toString() const
{
    return QStringLiteral("NativePrinterDevice(name: %1, type: %2, address: %3)")
        .arg(name, printing::typeText(type), address);
}
