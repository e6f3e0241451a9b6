#pragma once
// The printer channel `tarvel_pos_printer` of the host the program runs in: printers the host
// knows, reached by method calls. Values crossing the channel are maps with text keys, lists,
// texts, whole numbers and booleans. Methods:
//   "printRawData"  {"printerId": text, "data": [byte, ...]}  → true when the host sent the bytes
//   "scanPrinters"  null                                      → a list of printer maps
// On this desktop the host is the program itself: the channel prints through CUPS.
#include <QString>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "platform/Platform.h"

class PrinterChannel {
public:
    static constexpr const char *channelName = "tarvel_pos_printer";
    virtual ~PrinterChannel() = default;
    // The host's answer. Throws PlatformError when nothing handles the method or the host
    // reports an error.
    virtual QCoro::Task<Json> invokeMethod(QString method, Json argument) = 0;
};

// The channel's host side on CUPS. "printRawData" sends the bytes as one raw job (no filter
// touches them) to the queue named by "printerId", or to the system's default queue for
// "default"; an unknown queue, or none, answers false. "scanPrinters" lists the queues with
// "id" (the queue name), "name" (its description), "type" (from the device address: "usb",
// "bluetooth", "network", or the address's scheme), "pos_status" ("Connected" while the queue
// takes jobs, else "Error"), "address" and "model". libcups blocks, so every call runs on a
// worker thread and opens and closes its own connection to the scheduler named by CUPS_SERVER
// (the system's by default).
class CupsPrinterChannel : public PrinterChannel {
public:
    QCoro::Task<Json> invokeMethod(QString method, Json argument) override;
};

using PrinterChannels = PlatformService<PrinterChannel, CupsPrinterChannel>;
