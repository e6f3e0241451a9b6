/*
 * Looks for printers by trying TCP connections across the machine's own subnet, then joins the
 * hits with the printers already known. discoverPrinters() picks the subnet, starts one
 * probeHost() coroutine per host in batches, waits for each batch, and afterwards re-tests the
 * known network printers that the scan missed. The probes share one found list and one
 * DiscoveryScan through shared pointers, and report() passes the current figures on after each
 * host. Connections and own addresses come from the DiscoveryNetwork argument, which
 * systemNetwork() fills with the real ones.
 */
#include "core/printing/PrinterDiscovery.h"
#include "core/printing/EscPos.h"
#include "core/printing/NetworkPrinterLink.h"
#include <QDebug>
#include <QNetworkInterface>
#include <qcoro/qcorotimer.h>
#include <memory>
#include <vector>

namespace printing {
namespace {

constexpr int kBatchSize = 10;
// Must stay a multiple of kBatchSize, because the count tested against it grows by whole batches.
// With 253 hosts the message comes at 50, 100, 150, 200 and 250.
constexpr int kProgressEvery = 50;

// The address is taken by value so that the coroutine owns it: a reference could dangle while the
// connection is awaited.
QCoro::Task<bool> connectOverTcp(QString address, quint16 port, milliseconds limit, milliseconds hold)
{
    const LinkResult result = co_await sendToPrinter(address, port, escpos::initialise(), limit, hold);
    co_return result.ok;
}

QStringList interfaceAddresses()
{
    QStringList addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces)
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // IPv6 addresses pass this filter too; ownSubnetAddress() drops them later by its
            // prefix tests.
            if (!ip.isLoopback() && !ip.isLinkLocal())
                addresses << ip.toString();
        }
    return addresses;
}

// The scan's figures as they are now, to whoever follows them.
void report(DiscoveryScan &scan, const QList<NativePrinterDevice> &found)
{
    scan.found = int(found.size());
    if (scan.moved)
        scan.moved();
}

// One host: its ports one after another; the first that answers makes the printer. The host is
// counted as soon as it has answered or given up, not when the slowest host of its batch has:
// a printer found is never reported beside a count that has not seen it.
QCoro::Task<void> probeHost(DiscoveryNetwork network, QString address, std::shared_ptr<QList<NativePrinterDevice>> found,
                            DiscoveryProgress progress, std::shared_ptr<DiscoveryScan> scan)
{
    // A host that never answers uses up the limit on each port: 6 × 2 s = 12 s with the default
    // timings. Its batch waits that long, but the hosts of a batch overlap, so ten silent ones
    // take about as long as one.
    for (const quint16 port : probePorts) {
        if (co_await network.connect(address, port, network.timings.connectLimit, network.timings.hold)) {
            const NativePrinterDevice printer = discoveredPrinter(address, port, QDateTime::currentDateTime());
            found->append(printer);
            progress(QStringLiteral("Found: ") + printer.name);
            break;
        }
    }
    // There is no co_await between the count and the report, so no other probe can change the
    // figures in between.
    ++scan->scanned;
    report(*scan, *found);
}

// Built outside the coroutine: GCC 12 miscompiles some brace-initialised values inside one.
DiscoveryOutcome outcome(const QList<NativePrinterDevice> &printers, bool scanned)
{
    DiscoveryOutcome result;
    result.printers = printers;
    result.scanned = scanned;
    return result;
}

// The probes are already running when they get here, since a QCoro task starts when it is created.
// Awaiting them in turn therefore only collects them. An exception from a probe is rethrown here,
// and an empty batch returns at once.
QCoro::Task<void> waitForAll(std::vector<QCoro::Task<void>> &batch)
{
    for (QCoro::Task<void> &probe : batch)
        co_await std::move(probe);
    batch.clear();
}

} // namespace

DiscoveryNetwork systemNetwork()
{
    DiscoveryNetwork network;
    network.ownAddresses = interfaceAddresses;
    network.connect = connectOverTcp;
    return network;
}

DiscoveryNetwork &defaultDiscoveryNetwork()
{
    // One instance, built on the first call and handed out by reference, so assigning to it
    // changes what later callers get.
    static DiscoveryNetwork network = systemNetwork();
    return network;
}

// Covers only the 172 range: 172 with a second part of 20 passes, with 32 it fails. Addresses
// starting with 192.168 or 10 give false here and are matched by prefix in ownSubnetAddress().
bool isPrivateIP(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    const int first = parts.at(0).toInt();   // 0 when not a number
    const int second = parts.at(1).toInt();
    return first == 172 && second >= 16 && second <= 31;
}

std::optional<QString> ownSubnetAddress(const QStringList &addresses)
{
    for (const QString &address : addresses) {
        const bool candidate = address.startsWith(QLatin1String("192.168.")) || address.startsWith(QLatin1String("10."))
            || (address.startsWith(QLatin1String("172.")) && isPrivateIP(address));
        // The first match wins, so with several private interfaces their order decides which
        // subnet is scanned. The part count is tested here because the 192.168 and 10 prefixes say
        // nothing about the rest of the text.
        if (candidate && address.split(QLatin1Char('.')).size() == 4)
            return address;
    }
    return std::nullopt;
}

NativePrinterDevice discoveredPrinter(const QString &address, quint16 port, const QDateTime &seen)
{
    NativePrinterDevice printer;
    // Address and port together are the identity that the merge in discoverPrinters() compares. A
    // printer that moves to another address, or first answers on another port, counts as a
    // different one.
    printer.id = address + QLatin1Char('_') + QString::number(port);
    printer.name = QStringLiteral("Network Printer (%1:%2)").arg(address).arg(port);
    printer.type = NativePrinterType::network;
    printer.address = address;
    printer.port = port;
    printer.status = NativePrinterStatus::available;
    printer.model = QStringLiteral("ESC/POS Compatible");
    printer.lastSeen = seen;
    return printer;
}

// The list in found must not be null and progress must be callable, as both are used unchecked;
// only scan is created when absent. The list is filled in place, so the caller can read it while
// the scan runs.
QCoro::Task<DiscoveryOutcome> discoverPrinters(DiscoveryNetwork network, QList<NativePrinterDevice> known,
                                               DiscoveryProgress progress,
                                               std::shared_ptr<QList<NativePrinterDevice>> found,
                                               std::shared_ptr<DiscoveryScan> scan)
{
    if (!scan)
        scan = std::make_shared<DiscoveryScan>();
    progress(QStringLiteral("Getting network information..."));
    const std::optional<QString> own = ownSubnetAddress(network.ownAddresses());
    if (!own) {
        progress(QStringLiteral("No suitable network found"));
        co_return outcome(QList<NativePrinterDevice>(), false);
    }
    // Keeps the first three parts of the address, so the scan covers a /24 whatever the
    // interface's real mask is.
    const QString prefix = own->section(QLatin1Char('.'), 0, 2);
    progress(QStringLiteral("Scanning subnet: ") + prefix + QStringLiteral(".x"));
    // Host numbers 1 to 254, less the machine's own.
    scan->total = 253;
    scan->scanned = 0;
    report(*scan, *found);

    std::vector<QCoro::Task<void>> batch;
    int scanned = 0;
    for (int host = 1; host <= 254 && !scan->stop; ++host) {
        const QString address = prefix + QLatin1Char('.') + QString::number(host);
        if (address == *own)
            continue;
        batch.push_back(probeHost(network, address, found, progress, scan));
        if (int(batch.size()) < kBatchSize)
            continue;
        co_await waitForAll(batch);
        scanned += kBatchSize;
        if (scanned % kProgressEvery == 0)
            progress(QStringLiteral("Scanned %1 IPs, found %2 printers").arg(scanned).arg(found->size()));
        // Tested again here so that a stop asked for during the batch skips the pause as well.
        if (scan->stop)
            break;
        co_await QCoro::sleepFor(network.timings.batchPause);
    }
    // Collects the probes of an unfilled last batch: 253 hosts make 25 batches of ten and leave 3.
    // After a stop it still waits for probes already started.
    co_await waitForAll(batch);
    report(*scan, *found);
    // Settled before the merge: a stop asked for during the re-tests below no longer changes the
    // outcome.
    scan->stopped = scan->stop;
    if (scan->stopped)
        progress(QStringLiteral("Scan cancelled"));

    // Printers known before the scan and not found again stay, re-tested (unless the user
    // stopped the scan); a fresh record wins over a known one with the same id.
    try {
        for (NativePrinterDevice printer : known) {
            // The list being searched grows within this loop, so of two known records with the
            // same id only the first is kept.
            const bool foundAgain = std::any_of(found->cbegin(), found->cend(),
                                                [&](const NativePrinterDevice &p) { return p.id == printer.id; });
            if (foundAgain)
                continue;
            // Re-tests run one after another, each on the single port of its record. Printers of
            // another type keep their stored status.
            if (printer.type == NativePrinterType::network && !scan->stopped) {
                const bool answered = co_await network.connect(printer.address, printer.portOrDefault(),
                                                               network.timings.connectLimit, network.timings.hold);
                printer.status = answered ? NativePrinterStatus::available : NativePrinterStatus::error;
                if (answered)
                    printer.lastSeen = QDateTime::currentDateTime();
            }
            found->append(printer);
        }
    } catch (const std::exception &e) {
        // A failure here ends the merge but not the scan: whatever is in the list by now is still
        // returned.
        qDebug().noquote() << QStringLiteral("Error adding existing printers: ") + QString::fromUtf8(e.what());
    }
    co_return outcome(*found, true);
}

} // namespace printing
