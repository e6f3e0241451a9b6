#pragma once
// A receipt printer the program knows: found on the network or added by hand, kept as JSON in
// the preferences. Records have no equality of their own; they are matched by id.
#include <QDateTime>
#include <QString>
#include <optional>
#include "core/Json.h"

enum class NativePrinterType { network, bluetooth, usb };
enum class NativePrinterStatus { available, connected, error, unknown };

namespace printing {
// Stored and compared by these names, case included.
QString typeName(NativePrinterType type);
QString statusName(NativePrinterStatus status);
std::optional<NativePrinterType> typeFromName(const QString &name);
std::optional<NativePrinterStatus> statusFromName(const QString &name);
// The form diagnostic lines use: "NativePrinterType.usb".
QString typeText(NativePrinterType type);
// Raw TCP printing port, used wherever a printer names none.
inline constexpr quint16 defaultPort = 9100;
} // namespace printing

struct NativePrinterDevice {
    QString id;
    QString name;
    NativePrinterType type = NativePrinterType::network;
    QString address;  // IPv4 address, MAC address or device path, as found or typed
    std::optional<int> port;
    NativePrinterStatus status = NativePrinterStatus::unknown;
    std::optional<QString> model;
    QDateTime lastSeen;  // local time

    // The port to connect to: the printer's own, else the raw printing port.
    quint16 portOrDefault() const;

    // Keys in the stored order: id, name, type, address, port, status, model, lastSeen.
    Json toJson() const;
    // Reads a stored record. Fails as a whole (nothing, and the reason in *error) when a text
    // field is missing or not text, the port is not a whole number or null, the model is not text
    // or null, lastSeen is not an ISO 8601 date, or type or status is not one of the names.
    static std::optional<NativePrinterDevice> fromJson(const Json &object, QString *error = nullptr);
    // For diagnostic lines: "NativePrinterDevice(name: …, type: NativePrinterType.network, address: …)".
    QString toString() const;
};
