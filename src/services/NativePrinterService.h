#pragma once
// The one shared service through which the program reaches receipt printers on the local network
// by raw TCP: it holds the printer settings (configuration, known printers, selected printer),
// prints receipts, pulses the cash drawer and prints test pages. Operations never throw: they
// answer true or false and write the reason to the debug log, so a caller can tell the user that
// nothing printed. Every network operation opens one connection and closes it before it returns.
#include <QList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/printing/NativePrinterDevice.h"
#include "core/printing/PrinterConfigStore.h"
#include "core/printing/PrinterDiscovery.h"

// How long a connection stays open after the bytes went out, so the printer has taken them in
// before the close. Tests and benchmarks shorten them.
struct PrinterWaits {
    std::chrono::milliseconds afterReceipt{2000};
    std::chrono::milliseconds afterDrawerPulse{500};
    std::chrono::milliseconds afterTestPage{1000};
};

class NativePrinterService {
public:
    static NativePrinterService &instance();
    NativePrinterService() = default;

    // Replaces the held state by what the preferences hold (see PrinterConfigStore::load). Run it
    // before relying on the state; any number of times.
    void initialize();

    Json getConfig() const { return m_store.config; }
    // Writes each key of the object into the configuration and saves it.
    void updateConfig(const Json &changes) { m_store.updateConfig(changes); }
    QList<NativePrinterDevice> getDiscoveredPrinters() const { return m_store.discovered; }
    std::optional<NativePrinterDevice> selectedPrinter() const { return m_store.selected; }
    void setSelectedPrinter(std::optional<NativePrinterDevice> printer);

    // A printer typed in by hand. Its id is type name, address and port (9100 when none was
    // given) joined by "_"; a network printer gets port 9100 when none was given and is sent the
    // test page, which sets its status to available or error. A model left empty is written as
    // "Manual Entry". Appended (even when a record with
    // the same id exists) and saved; the new record is returned.
    QCoro::Task<NativePrinterDevice> addManualPrinter(QString name, QString address, NativePrinterType type,
                                                      std::optional<int> port = std::nullopt,
                                                      std::optional<QString> model = std::nullopt);
    // Removes every record with that id; a selected printer with that id is no longer selected.
    void removePrinter(const QString &id);

    // Prints the receipt record (core/printing/NetworkReceipt.h) on the selected printer. False
    // when none is selected, the record cannot be printed, the printer is not a network printer,
    // or the bytes did not reach it within the configured "timeout" (10 s when absent).
    QCoro::Task<bool> printReceipt(Json receipt);
    // The same record as the kitchen's ticket (names and quantities only), on the same terms.
    QCoro::Task<bool> printKitchenTicket(Json ticket);
    // Sends the drawer pulse to the given printer, else the selected one. False without a
    // connection when there is no printer, "cash_drawer_kick" is not on, or the printer is not a
    // network printer; false when it cannot be reached within 5 s.
    QCoro::Task<bool> openCashDrawer(std::optional<NativePrinterDevice> printer = std::nullopt);
    // Prints the test page. False without a connection for a printer that is not a network
    // printer; false when it cannot be reached within the configured "timeout" (5 s when absent).
    QCoro::Task<bool> testPrinter(NativePrinterDevice printer);

    // Scans the machine's own subnet for printers (core/printing/PrinterDiscovery.h), merges the
    // printers known before, stores the result as the known printers and gives it; each step is
    // reported through `progress`. While a scan runs, another call gives the known printers at
    // once without scanning. A machine without a private network gives an empty list and leaves
    // the known printers as they were. Never throws: a failure is reported as "Discovery error: "
    // and gives what was found so far. `scan`, when given, follows the scan and stops it.
    QCoro::Task<QList<NativePrinterDevice>> discoverNetworkPrinters(printing::DiscoveryProgress progress,
                                                                    std::shared_ptr<printing::DiscoveryScan> scan = {});
    bool isScanning() const { return m_scanning; }

    void setWaits(const PrinterWaits &waits) { m_waits = waits; }
    void setDiscoveryNetwork(printing::DiscoveryNetwork network) { m_network = std::move(network); }

private:
    using RecordBytes = std::optional<QByteArray> (*)(const Json &, const Json &, const QDateTime &, QString *);
    QCoro::Task<bool> printRecord(Json record, RecordBytes build);

    PrinterConfigStore m_store;
    PrinterWaits m_waits;
    printing::DiscoveryNetwork m_network = printing::defaultDiscoveryNetwork();
    bool m_scanning = false;
};
