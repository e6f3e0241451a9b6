#pragma once
// Finds receipt printers on the machine's own /24 subnet without any discovery protocol: every
// other host of the subnet is tried on six printer ports, ten hosts at a time, and a host that
// accepts a connection is a network printer. The network itself (the machine's addresses and
// the connection attempt) and the time limits are injected, so tests run on fakes bound to
// 127.0.0.1 and never reach a real network.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/printing/NativePrinterDevice.h"

namespace printing {

using std::chrono::milliseconds;

// Raw printing, IPP, LPD, then three ports some printers use; tried in this order.
inline constexpr std::array<quint16, 6> probePorts{9100, 631, 515, 721, 9101, 9102};

struct DiscoveryTimings {
    milliseconds connectLimit{2000};  // per port
    milliseconds hold{200};           // how long an accepted connection stays open
    milliseconds batchPause{100};     // after every ten hosts
};

struct DiscoveryNetwork {
    // The machine's own addresses (IPv4 and IPv6), interface by interface in the platform's
    // order, without loopback and link-local ones.
    std::function<QStringList()> ownAddresses;
    // One connection test: connect within the limit, write ESC @, keep the connection for the
    // hold, close. True when the connection was made; never throws for a network failure.
    std::function<QCoro::Task<bool>(QString address, quint16 port, milliseconds limit, milliseconds hold)> connect;
    DiscoveryTimings timings;
};

// The platform's interfaces and real TCP connections.
DiscoveryNetwork systemNetwork();
// What a service made without one is given: the system network, replaced in tests.
DiscoveryNetwork &defaultDiscoveryNetwork();

// Four dot-separated numbers (an unreadable part counts as 0), the first 172, the second 16 to 31.
bool isPrivateIP(const QString &address);
// The first address that starts with "192.168." or "10.", or with "172." inside 172.16/12, and
// has four parts; nothing when there is none.
std::optional<QString> ownSubnetAddress(const QStringList &addresses);

// A printer that answered at that address and port.
NativePrinterDevice discoveredPrinter(const QString &address, quint16 port, const QDateTime &seen);

using DiscoveryProgress = std::function<void(const QString &text)>;

// A scan under way, shared with whoever shows it (it can take minutes on a busy subnet): how far
// it got, and the user's wish to stop it. Asked before every ten hosts; a stopped scan keeps what
// it found.
struct DiscoveryScan {
    int scanned = 0;      // hosts tried
    int total = 0;        // hosts to try: 253 on a /24, 0 until the subnet is known
    int found = 0;        // printers that answered
    bool stop = false;    // set by the user; the scan ends before its next ten hosts
    bool stopped = false; // the scan ended because of it
    std::function<void()> moved;  // after the subnet is known, after each host, and at the end
};

struct DiscoveryOutcome {
    // The printers found, in the order they answered, then the printers known before that the
    // scan did not find (network ones re-tested: available or error, and seen now when they
    // answered).
    QList<NativePrinterDevice> printers;
    // False when the machine has no private IPv4 address: nothing was scanned and nothing is to
    // be stored.
    bool scanned = false;
};

// Scans the subnet and merges the known printers. Progress texts: "Getting network
// information...", "No suitable network found", "Scanning subnet: 192.168.1.x", "Found: " and a
// printer's name, "Scanned N IPs, found M printers" at every 50 hosts, and "Scan cancelled" when
// `scan` asked it to stop (the known printers are then merged without being tried again). An
// exception from the network passes to the caller; the printers found so far are in `found`.
QCoro::Task<DiscoveryOutcome> discoverPrinters(DiscoveryNetwork network, QList<NativePrinterDevice> known,
                                               DiscoveryProgress progress,
                                               std::shared_ptr<QList<NativePrinterDevice>> found,
                                               std::shared_ptr<DiscoveryScan> scan = {});

} // namespace printing
