#pragma once
// One way to print a receipt whichever way the shop prints: on the selected network printer
// (NativePrinterService) when the preference "use_native_printers" is on, else through the
// host's printer channel (PrinterService, printer id "default", its default configuration).
// The preference is read afresh on every call. Nothing throws: failures answer false (or a
// status text saying so) and are written to the debug log.
//
// A receipt is a map: "receipt_number" (else "receipt_no"), "items" (maps of "name",
// "quantity", "price"), "total", "header", "footer"; the network path also reads "payments"
// (maps of "method_name", "amount"), the channel path "payment_method" and "cashier".
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/PreferenceKeys.h"

class NativePrinterService;
class PrinterService;

namespace printing {
inline const PreferenceKey<bool> useNativePrinters{"use_native_printers", false};
}

class ReceiptPrinter {
public:
    static ReceiptPrinter &instance();
    ReceiptPrinter(NativePrinterService &native, PrinterService &channel) : m_native(native), m_channel(channel) {}

    // The custom header and footer win over the receipt's own; without either, "Receipt" and
    // "Thank you!".
    QCoro::Task<bool> printReceipt(Json receipt, std::optional<QString> customHeader = std::nullopt,
                                   std::optional<QString> customFooter = std::nullopt);
    // Only network printers have a drawer here: on the channel path this answers false.
    QCoro::Task<bool> openCashDrawer();
    // "Cloud printing service", "Native printers enabled, no printer selected", or "Native: " and
    // the printer's name and status, as in "Native: Kitchen (available)".
    QCoro::Task<QString> getPrinterStatus();
    // A fixed two-item receipt numbered "TEST-" and the time in milliseconds.
    QCoro::Task<bool> testPrint();

private:
    QCoro::Task<bool> printWithNative(Json receipt, std::optional<QString> customHeader,
                                      std::optional<QString> customFooter);
    QCoro::Task<bool> printWithChannel(Json receipt, std::optional<QString> customHeader,
                                       std::optional<QString> customFooter);

    NativePrinterService &m_native;
    PrinterService &m_channel;
};
