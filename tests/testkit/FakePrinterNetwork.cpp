/*
 * Stands in for the network that printer discovery scans by sending every connection attempt to a
 * port on 127.0.0.1. A test registers printers as "address:port" keys, and the connect callback
 * built by network() logs each attempt, looks the key up and picks the loopback port. The
 * callbacks hold a pointer to the fake and read its members at call time, so later changes to
 * printers or own addresses reach a network already handed out.
 */
#include "testkit/FakePrinterNetwork.h"
#include "core/printing/EscPos.h"
#include "core/printing/NetworkPrinterLink.h"
#include "services/NativePrinterService.h"
#include "testkit/TcpSink.h"

namespace testkit {
namespace {
const QString kLoopback = QStringLiteral("127.0.0.1");

// Success means that the ESC/POS initialise bytes were sent to the loopback port; the rest of the
// link result is dropped.
QCoro::Task<bool> connectLoopback(quint16 port, std::chrono::milliseconds limit, std::chrono::milliseconds hold)
{
    const printing::LinkResult result = co_await printing::sendToPrinter(kLoopback, port, escpos::initialise(), limit, hold);
    co_return result.ok;
}
} // namespace

FakePrinterNetwork::FakePrinterNetwork() : m_otherwise(refusingPort()) {}

void FakePrinterNetwork::addPrinter(const QString &address, quint16 port, quint16 loopbackPort)
{
    // Adding the same address and port again replaces the earlier loopback port.
    m_printers.insert(address + QLatin1Char(':') + QString::number(port), loopbackPort);
}

printing::DiscoveryTimings FakePrinterNetwork::quickTimings()
{
    printing::DiscoveryTimings timings;
    timings.connectLimit = std::chrono::milliseconds(500);
    timings.hold = std::chrono::milliseconds(0);
    timings.batchPause = std::chrono::milliseconds(1);
    return timings;
}

printing::DiscoveryNetwork FakePrinterNetwork::silentSubnet(quint16 silentPort)
{
    // This changes the fallback for the whole object, so networks handed out earlier turn silent
    // too.
    setOtherwise(silentPort);
    printing::DiscoveryTimings timings;
    timings.connectLimit = std::chrono::milliseconds(50);
    timings.hold = std::chrono::milliseconds(0);
    timings.batchPause = std::chrono::milliseconds(0);
    return network(timings);
}

printing::DiscoveryNetwork FakePrinterNetwork::network(printing::DiscoveryTimings timings)
{
    printing::DiscoveryNetwork network;
    network.timings = timings;
    network.ownAddresses = [this] { return ownAddresses; };
    network.connect = [this](QString address, quint16 port, std::chrono::milliseconds limit,
                             std::chrono::milliseconds hold) {
        const QString target = address + QLatin1Char(':') + QString::number(port);
        // Logged before the lookup, so attempts that end at the fallback port count as well.
        attempts << target;
        // A printer that answers is found however late a loaded machine runs this test: a scan's
        // limit of a few milliseconds applies to the silent rest, not to it.
        const auto printer = m_printers.constFind(target);
        // The larger limit wins: 500 ms becomes 10000 ms for a registered printer, while 20000 ms
        // would stay.
        if (printer != m_printers.cend())
            return connectLoopback(*printer, std::max(limit, std::chrono::milliseconds(10000)), hold);
        return connectLoopback(m_otherwise, limit, hold);
    };
    return network;
}

QStringList FakePrinterNetwork::probedAddresses() const
{
    QStringList addresses;
    for (const QString &attempt : attempts) {
        const QString address = attempt.section(QLatin1Char(':'), 0, 0);
        if (!addresses.contains(address))
            addresses << address;
    }
    return addresses;
}

InstalledPrinterNetwork::InstalledPrinterNetwork()
{
    NativePrinterService::instance().setDiscoveryNetwork(network());
    NativePrinterService::instance().setWaits({std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                               std::chrono::milliseconds(0)});
}

InstalledPrinterNetwork::~InstalledPrinterNetwork()
{
    // The service outlives this object, so the callbacks pointing here must be replaced. This body
    // runs before the base members are destroyed, while those callbacks are still valid.
    NativePrinterService::instance().setDiscoveryNetwork(loopbackOnlyNetwork());
    NativePrinterService::instance().setWaits(PrinterWaits());
}

printing::DiscoveryNetwork loopbackOnlyNetwork()
{
    printing::DiscoveryNetwork network;
    network.ownAddresses = [] { return QStringList(); };
    network.connect = [](QString address, quint16 port, std::chrono::milliseconds limit, std::chrono::milliseconds hold) {
        if (address != kLoopback)
            qFatal("A test tried to reach the printer %s:%u outside 127.0.0.1; give it a FakePrinterNetwork",
                   qPrintable(address), unsigned(port));
        return connectLoopback(port, limit, hold);
    };
    return network;
}
} // namespace testkit
