#pragma once
// A printer as the printer manager lists it: a map of "id", "name", "type", "pos_status",
// "address", "model" and "esc_pos", in that order, made from the host channel's answer, from a
// network printer record, or from a printer added by hand.
#include <QString>
#include "core/Json.h"
#include "core/printing/NativePrinterDevice.h"

namespace printing {

// Per-printer settings carried with an entry (read by nothing yet): paper_width, cut true,
// partial_cut, cash_drawer_pin 2, encoding.
Json printerSettings(int paperWidth, bool partialCut, const QString &encoding);
// 48 characters, full cut, "cp437".
Json defaultPrinterSettings();

// One printer of the channel's "scanPrinters" answer (or a printer added by hand). For each
// field the first present, non-null key wins: id ← "id" (else type_address_nowMs); name ←
// "name", "model" (else "Unknown Printer"); type ← "type", "connection", lower-cased (else
// "network"); pos_status ← "pos_status", "status" (else "Available"); address ← "address",
// "host", "ip", "mac" (else empty); model ← "model" (else empty); esc_pos ← "esc_pos" when it is
// a map (else the default settings).
Json entryFromChannel(const Json &printer, qint64 nowMs);

// A network printer record: its status as "Available", "Connected", "Error" or "Unknown", its
// model or "Native Printer", UTF-8 settings.
Json entryFromDevice(const NativePrinterDevice &printer);
QString entryStatusText(NativePrinterStatus status);

} // namespace printing
