/*
 * Sends receipts, kitchen tickets, test pages and cash drawer pulses to network printers, and
 * keeps the selected and the known printers in m_store. Each job is turned into bytes first and
 * then handed to printing::sendToPrinter() with a time limit and a wait of its own. Other printer
 * types are refused. Callers get a bool; the reason for a failed send goes to the log only.
 * initialize() loads the store, so it belongs before the first job that relies on saved settings.
 */
#include "services/NativePrinterService.h"
#include "core/printing/EscPos.h"
#include "core/printing/NetworkPrinterLink.h"
#include "core/printing/NetworkReceipt.h"
#include <QDebug>

namespace {

using std::chrono::milliseconds;

void logLine(const char *what, const QString &error)
{
    qDebug().noquote() << QLatin1String(what) + error;
}

// The configured connection limit, or the fallback when the configuration has none. Anything but
// a positive whole number of milliseconds is refused, so that an attempt is always bounded.
std::optional<milliseconds> connectionLimit(const Json &config, milliseconds fallback, QString *error)
{
    const Json &value = json::at(config, "timeout");
    if (value.is_null())
        return fallback;
    // With 8000 the limit is 8 seconds; 0, -1, 2.5 and the text "8000" are all refused rather than
    // replaced by the fallback.
    if (value.is_number_integer() && value.get<qint64>() > 0)
        return milliseconds(value.get<qint64>());
    *error = QStringLiteral("the timeout %1 is not a whole number of milliseconds").arg(json::text(value));
    return std::nullopt;
}

constexpr milliseconds receiptLimitFallback{10000};
constexpr milliseconds testLimitFallback{5000};
// Fixed: openCashDrawer() does not consult the configured timeout.
constexpr milliseconds drawerLimit{5000};

} // namespace

NativePrinterService &NativePrinterService::instance()
{
    // Created on first use and never deleted, so it stays valid while other static objects are
    // destroyed at exit.
    static NativePrinterService *service = new NativePrinterService;
    return *service;
}

void NativePrinterService::initialize()
{
    m_store.load();
}

// Passing nullopt clears the selection, and that is saved as well.
void NativePrinterService::setSelectedPrinter(std::optional<NativePrinterDevice> printer)
{
    m_store.selected = std::move(printer);
    m_store.saveSelected();
}

// Adds a printer by hand. A network printer is tried at once, but the answer only sets its status:
// it is added and saved even if it did not respond.
QCoro::Task<NativePrinterDevice> NativePrinterService::addManualPrinter(QString name, QString address,
                                                                        NativePrinterType type,
                                                                        std::optional<int> port,
                                                                        std::optional<QString> model)
{
    NativePrinterDevice printer;
    // The id joins type, address and port. Without a port the default one goes into the id, also
    // for types whose port field stays empty below.
    printer.id = printing::typeName(type) + QLatin1Char('_') + address + QLatin1Char('_')
        + QString::number(port.value_or(printing::defaultPort));
    printer.name = name;
    printer.type = type;
    printer.address = address;
    printer.port = port ? port : (type == NativePrinterType::network ? std::optional<int>(printing::defaultPort)
                                                                     : std::nullopt);
    printer.status = NativePrinterStatus::unknown;
    printer.model = model && !model->isEmpty() ? *model : QStringLiteral("Manual Entry");
    printer.lastSeen = QDateTime::currentDateTime();
    if (type == NativePrinterType::network) {
        // This sends a real test page, and the printer joins the list only after the attempt has
        // ended.
        const bool answered = co_await testPrinter(printer);
        printer.status = answered ? NativePrinterStatus::available : NativePrinterStatus::error;
    }
    m_store.discovered.append(printer);
    m_store.saveDiscovered();
    co_return printer;
}

void NativePrinterService::removePrinter(const QString &id)
{
    m_store.discovered.removeIf([&id](const NativePrinterDevice &p) { return p.id == id; });
    // The selection is a separate copy, not a link into the list, so it has to be cleared on its
    // own or jobs would still go to the removed printer.
    if (m_store.selected && m_store.selected->id == id) {
        m_store.selected.reset();
        m_store.saveSelected();
    }
    m_store.saveDiscovered();
}

QCoro::Task<bool> NativePrinterService::printReceipt(Json receipt)
{
    return printRecord(std::move(receipt), &printing::buildReceiptData);
}

QCoro::Task<bool> NativePrinterService::printKitchenTicket(Json ticket)
{
    return printRecord(std::move(ticket), &printing::buildKitchenTicketData);
}

// Common path of receipts and kitchen tickets, which differ only in the function that builds the
// bytes. Missing printer, unbuildable record, wrong type and bad timeout are checked in that
// order, before any connection is made.
QCoro::Task<bool> NativePrinterService::printRecord(Json record, RecordBytes build)
{
    // Printer and configuration are copied before the first wait, so a change of settings during
    // the send does not touch this job.
    const std::optional<NativePrinterDevice> printer = m_store.selected;
    const Json config = m_store.config;
    if (!printer) {
        logLine("Print error: ", QStringLiteral("No printer selected"));
        co_return false;
    }
    QString error;
    const auto bytes = build(record, config, QDateTime::currentDateTime(), &error);
    if (!bytes) {
        logLine("Print error: ", error);
        co_return false;
    }
    if (printer->type != NativePrinterType::network) {
        logLine("Print error: ",
                QStringLiteral("Printer type %1 not implemented yet").arg(printing::typeText(printer->type)));
        co_return false;
    }
    const auto limit = connectionLimit(config, receiptLimitFallback, &error);
    if (!limit) {
        logLine("Network print error: ", error);
        co_return false;
    }
    const printing::LinkResult sent = co_await printing::sendToPrinter(printer->address, printer->portOrDefault(),
                                                                       *bytes, *limit, m_waits.afterReceipt);
    if (!sent.ok)
        logLine("Network print error: ", sent.error);
    co_return sent.ok;
}

// Uses the given printer, or the selected one when none is given. With no printer, with
// cash_drawer_kick not set to true, or with a printer that is not on the network, it returns false
// without a log line.
QCoro::Task<bool> NativePrinterService::openCashDrawer(std::optional<NativePrinterDevice> printer)
{
    if (!printer)
        printer = m_store.selected;
    if (!printer || !json::isTrue(json::at(m_store.config, "cash_drawer_kick"))
        || printer->type != NativePrinterType::network)
        co_return false;
    const printing::LinkResult sent = co_await printing::sendToPrinter(
        printer->address, printer->portOrDefault(), escpos::drawerKick(), drawerLimit, m_waits.afterDrawerPulse);
    if (!sent.ok)
        logLine("Cash drawer error: ", sent.error);
    co_return sent.ok;
}

QCoro::Task<bool> NativePrinterService::testPrinter(NativePrinterDevice printer)
{
    if (printer.type != NativePrinterType::network)
        co_return false;
    // One copy of the configuration serves both the time limit and the page, so the two cannot
    // come from different settings.
    const Json config = m_store.config;
    QString error;
    const auto limit = connectionLimit(config, testLimitFallback, &error);
    if (!limit) {
        logLine("Network printer test failed: ", error);
        co_return false;
    }
    const QByteArray page = printing::buildTestReceipt(config, QDateTime::currentDateTime());
    const printing::LinkResult sent =
        co_await printing::sendToPrinter(printer.address, printer.portOrDefault(), page, *limit, m_waits.afterTestPage);
    if (!sent.ok)
        logLine("Network printer test failed: ", sent.error);
    co_return sent.ok;
}

QCoro::Task<QList<NativePrinterDevice>> NativePrinterService::discoverNetworkPrinters(printing::DiscoveryProgress progress,
                                                                                  std::shared_ptr<printing::DiscoveryScan> scan)
{
    // A call made during a scan gets the list known so far and starts no second scan. Nothing
    // suspends between this test and setting the flag.
    if (m_scanning)
        co_return m_store.discovered;
    m_scanning = true;
    // Shared with the scan, so that the printers gathered before an exception can still be
    // returned.
    auto found = std::make_shared<QList<NativePrinterDevice>>();
    QList<NativePrinterDevice> result;
    try {
        const printing::DiscoveryOutcome outcome =
            co_await printing::discoverPrinters(m_network, m_store.discovered, progress, found, scan);
        result = outcome.printers;
        // Without a completed scan the stored list stays as it was and no completion message is
        // sent, though the outcome's printers are still returned.
        if (outcome.scanned) {
            m_store.discovered = outcome.printers;
            m_store.saveDiscovered();
            progress(QStringLiteral("Discovery complete. Found %1 printers").arg(outcome.printers.size()));
        }
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        logLine("Network discovery error: ", error);
        // The partial list goes to the caller only; the catch block does not store it.
        result = *found;
        // The progress callback may throw too. Its exception is swallowed here so that m_scanning
        // is still reset below; otherwise later calls would keep returning the old list.
        try {
            progress(QStringLiteral("Discovery error: ") + error);
        } catch (const std::exception &) {
        }
    }
    m_scanning = false;
    co_return result;
}
