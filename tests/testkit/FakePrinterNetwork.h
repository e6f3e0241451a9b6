#pragma once
// A network for printer discovery that exists only on 127.0.0.1. The machine's own addresses
// are the test's list; a connection to any address goes to a loopback port chosen by the test
// (a listener standing in for a printer at that address and port), and to a port that refuses
// otherwise. Every address and port asked for is recorded, so a test can show what was probed;
// nothing but 127.0.0.1 is ever connected to.
#include <QHash>
#include <QStringList>
#include "core/printing/PrinterDiscovery.h"

namespace testkit {
class FakePrinterNetwork {
public:
    FakePrinterNetwork();
    // A printer at address:port, answering on a loopback port.
    void addPrinter(const QString &address, quint16 port, quint16 loopbackPort);
    // Where every connection without a printer goes (a port that refuses, unless changed).
    void setOtherwise(quint16 loopbackPort) { m_otherwise = loopbackPort; }

    // The network to hand to the discovery; it refers to this object, which must outlive it.
    printing::DiscoveryNetwork network(printing::DiscoveryTimings timings = quickTimings());
    static printing::DiscoveryTimings quickTimings();
    // The network with every address but the printers' silent until the connect limit (a port
    // that never answers, which must outlive the scan): a scan that takes a while, to watch or stop.
    printing::DiscoveryNetwork silentSubnet(quint16 silentPort);

    QStringList ownAddresses;
    QStringList attempts;  // "address:port", in the order asked

    // The addresses asked for, each once, in the order first asked.
    QStringList probedAddresses() const;

private:
    QHash<QString, quint16> m_printers;
    quint16 m_otherwise;
};

// A fake network in the shared network printer service for as long as it lives, with the waits
// after sending shortened to nothing; the loopback-only network is back once it is gone.
class InstalledPrinterNetwork : public FakePrinterNetwork {
public:
    InstalledPrinterNetwork();
    ~InstalledPrinterNetwork();
};

// The discovery network every test starts with: no own address, and a connection to anything
// but 127.0.0.1 stops the test run, so no test reaches the real network by accident.
printing::DiscoveryNetwork loopbackOnlyNetwork();
} // namespace testkit
