// Printer discovery on a network that exists only on 127.0.0.1: which hosts and ports are
// probed, the progress texts, the merge with the printers known before, what is stored, and
// the time a scan takes when nothing answers.
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "testkit/FakePrinterNetwork.h"
#include "testkit/TcpSink.h"
#include "core/Preferences.h"
#include "core/printing/PrinterConfigStore.h"
#include "services/NativePrinterService.h"

#include <QElapsedTimer>
#include <qcoro/qcorotimer.h>
#include <QTest>

using namespace std::chrono_literals;

namespace {
NativePrinterDevice knownPrinter(const QString &id, NativePrinterType type, const QString &address, std::optional<int> port)
{
    NativePrinterDevice p;
    p.id = id;
    p.name = id;
    p.type = type;
    p.address = address;
    p.port = port;
    p.status = NativePrinterStatus::unknown;
    p.model = QStringLiteral("Manual Entry");
    p.lastSeen = QDateTime(QDate(2020, 1, 1), QTime(8, 0));
    return p;
}

// 192.168.1.4 answers at once; every other host hangs until `released` is set, then refuses.
QCoro::Task<bool> gatedConnect(std::shared_ptr<bool> released, QString address)
{
    if (address == QLatin1String("192.168.1.4"))
        co_return true;
    while (!*released)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return false;
}

QStringList idsOf(const QList<NativePrinterDevice> &printers)
{
    QStringList out;
    for (const NativePrinterDevice &p : printers)
        out << p.id;
    return out;
}
} // namespace

class PrinterDiscoveryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NativePrinterService> m_service;
    QStringList m_progress;

    QList<NativePrinterDevice> scan()
    {
        return testkit::await(m_service->discoverNetworkPrinters([this](const QString &text) { m_progress << text; }));
    }

private slots:
    void init()
    {
        Preferences::instance().clear();
        m_service = std::make_unique<NativePrinterService>();
        m_service->initialize();
        m_progress.clear();
    }

    void ownAddress_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("own");
        QTest::newRow("first private wins") << QStringList{"fe80::1", "8.8.8.8", "192.168.1.1", "10.0.0.2"} << "192.168.1.1";
        QTest::newRow("ten") << QStringList{"10.1.2.3"} << "10.1.2.3";
        QTest::newRow("172.32 is public") << QStringList{"172.32.0.5", "172.16.0.5"} << "172.16.0.5";
        QTest::newRow("172.31 edge") << QStringList{"172.31.255.1"} << "172.31.255.1";
        QTest::newRow("link-local and public") << QStringList{"169.254.3.4", "41.0.0.1"} << "";
        QTest::newRow("not four parts") << QStringList{"10.0.0"} << "";
        QTest::newRow("IPv6 only") << QStringList{"2001:db8::5"} << "";
    }

    void ownAddress()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, own);
        QCOMPARE(printing::ownSubnetAddress(addresses).value_or(QString()), own);
    }

    // A .1 address: the 253 other hosts, each on six ports in order unless one answers; a host
    // answering on 9100 and 631 is one printer on 9100; progress every 50 hosts.
    void scansTheSubnetAndMergesKnownPrinters()
    {
        testkit::TcpSink printerA, printerB, manual;
        testkit::FakePrinterNetwork net;
        net.ownAddresses = {"169.254.3.4", "192.168.1.1"};
        net.addPrinter("192.168.1.7", 9100, printerA.port());
        net.addPrinter("192.168.1.7", 631, printerA.port());
        net.addPrinter("192.168.1.9", 515, printerB.port());
        net.addPrinter("10.9.9.9", 9100, manual.port());
        m_service->setDiscoveryNetwork(net.network());

        // Known before: a record of a printer found again, one in another subnet that answers, one
        // that does not, and a USB printer (kept as it is).
        PrinterConfigStore store;
        store.discovered = {knownPrinter("192.168.1.7_9100", NativePrinterType::network, "192.168.1.7", 9100),
                            knownPrinter("manual", NativePrinterType::network, "10.9.9.9", std::nullopt),
                            knownPrinter("gone", NativePrinterType::network, "10.9.9.8", 9100),
                            knownPrinter("usb", NativePrinterType::usb, "/dev/usb/lp0", std::nullopt)};
        store.saveDiscovered();
        m_service->initialize();

        const QList<NativePrinterDevice> found = scan();

        QStringList expectedHosts;
        for (int host = 2; host <= 254; ++host)
            expectedHosts << QStringLiteral("192.168.1.%1").arg(host);
        expectedHosts << "10.9.9.9" << "10.9.9.8";  // the re-tests, after the scan
        QCOMPARE(net.probedAddresses(), expectedHosts);
        QCOMPARE(net.attempts.filter(QRegularExpression("^192\\.168\\.1\\.3:")),
                 (QStringList{"192.168.1.3:9100", "192.168.1.3:631", "192.168.1.3:515", "192.168.1.3:721",
                              "192.168.1.3:9101", "192.168.1.3:9102"}));
        QCOMPARE(net.attempts.filter(QRegularExpression("^192\\.168\\.1\\.7:")), QStringList{"192.168.1.7:9100"});

        QCOMPARE(idsOf(found), (QStringList{"192.168.1.7_9100", "192.168.1.9_515", "manual", "gone", "usb"}));
        QCOMPARE(found[0].name, QStringLiteral("Network Printer (192.168.1.7:9100)"));
        QCOMPARE(found[0].model, QStringLiteral("ESC/POS Compatible"));
        QCOMPARE(found[0].status, NativePrinterStatus::available);  // the fresh record, not the stored one
        QVERIFY(found[0].lastSeen.date() == QDate::currentDate());
        QCOMPARE(found[2].status, NativePrinterStatus::available);
        QVERIFY(found[2].lastSeen.date() == QDate::currentDate());
        QCOMPARE(found[2].name, QStringLiteral("manual"));
        QCOMPARE(found[3].status, NativePrinterStatus::error);
        QCOMPARE(found[3].lastSeen, QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        QCOMPARE(found[4].status, NativePrinterStatus::unknown);

        QCOMPARE(m_progress.filter("Scanned"),
                 (QStringList{"Scanned 50 IPs, found 2 printers", "Scanned 100 IPs, found 2 printers",
                              "Scanned 150 IPs, found 2 printers", "Scanned 200 IPs, found 2 printers",
                              "Scanned 250 IPs, found 2 printers"}));
        QCOMPARE(m_progress.mid(0, 2), (QStringList{"Getting network information...", "Scanning subnet: 192.168.1.x"}));
        QVERIFY(m_progress.contains("Found: Network Printer (192.168.1.9:515)"));
        QCOMPARE(m_progress.constLast(), QStringLiteral("Discovery complete. Found 5 printers"));

        // The result is what is stored and held.
        PrinterConfigStore reread;
        reread.load();
        QCOMPARE(idsOf(reread.discovered), idsOf(found));
        QCOMPARE(idsOf(m_service->getDiscoveredPrinters()), idsOf(found));
        QVERIFY(!m_service->isScanning());
    }

    // The scan tells how far it got after each host; stopped, it ends before its next ten, keeps
    // what it found and merges the printers known before without trying them again.
    void aScanReportsItsProgressAndCancels()
    {
        testkit::TcpSink printer;
        testkit::FakePrinterNetwork net;
        net.ownAddresses = {"192.168.1.1"};
        net.addPrinter("192.168.1.4", 9100, printer.port());
        m_service->setDiscoveryNetwork(net.network());
        PrinterConfigStore store;
        store.discovered = {knownPrinter("old", NativePrinterType::network, "10.1.1.1", 9100)};
        store.saveDiscovered();
        m_service->initialize();

        auto state = std::make_shared<printing::DiscoveryScan>();
        QList<QPair<int, int>> seen;  // scanned, found
        state->moved = [&] {
            seen << qMakePair(state->scanned, state->found);
            if (state->scanned >= 20)
                state->stop = true;
        };
        const QList<NativePrinterDevice> found =
            testkit::await(m_service->discoverNetworkPrinters([this](const QString &text) { m_progress << text; }, state));
        QCOMPARE(state->total, 253);
        // The start, each of the twenty hosts as it ends, and the end.
        QCOMPARE(seen.size(), 22);
        QCOMPARE(seen.first(), qMakePair(0, 0));
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(seen[i].first, i);
        QCOMPARE(seen.last(), qMakePair(20, 1));
        QVERIFY(state->stopped);
        QCOMPARE(net.probedAddresses().size(), 20);  // two batches of ten, and no re-test
        QCOMPARE(idsOf(found), (QStringList{"192.168.1.4_9100", "old"}));
        QCOMPARE(found[1].status, NativePrinterStatus::unknown);
        QVERIFY(m_progress.contains(QStringLiteral("Scan cancelled")));
        QCOMPARE(idsOf(m_service->getDiscoveredPrinters()), idsOf(found));
        QVERIFY(!m_service->isScanning());
    }

    // A printer that answers is counted at once, while the other hosts of its batch still wait
    // for their time limit: the count never says no printer beside a status that names one.
    void aHostIsCountedWhenItAnswers()
    {
        auto released = std::make_shared<bool>(false);
        printing::DiscoveryNetwork network;
        network.ownAddresses = [] { return QStringList{QStringLiteral("192.168.1.1")}; };
        network.connect = [released](QString address, quint16, std::chrono::milliseconds, std::chrono::milliseconds) {
            return gatedConnect(released, address);
        };
        auto state = std::make_shared<printing::DiscoveryScan>();
        std::optional<QPair<int, int>> whenFound;  // scanned, found
        state->moved = [&] {
            if (state->found > 0 && !whenFound) {
                whenFound = qMakePair(state->scanned, state->found);
                *released = true;  // the rest of the batch may now give up
            }
            if (state->scanned >= 10)
                state->stop = true;
        };
        auto found = std::make_shared<QList<NativePrinterDevice>>();
        testkit::await(printing::discoverPrinters(network, {}, [this](const QString &text) { m_progress << text; }, found, state));
        QVERIFY(whenFound);
        QCOMPARE(*whenFound, qMakePair(1, 1));
        QCOMPARE(idsOf(*found), QStringList{QStringLiteral("192.168.1.4_9100")});
        QVERIFY(m_progress.contains(QStringLiteral("Found: Network Printer (192.168.1.4:9100)")));
    }

    void skipsItsOwnAddress()
    {
        testkit::FakePrinterNetwork net;
        net.ownAddresses = {"10.4.4.200"};
        m_service->setDiscoveryNetwork(net.network());
        QVERIFY(scan().isEmpty());
        const QStringList probed = net.probedAddresses();
        QCOMPARE(probed.size(), 253);
        QVERIFY(probed.contains("10.4.4.1") && probed.contains("10.4.4.254") && !probed.contains("10.4.4.200"));
        QCOMPARE(m_progress.constLast(), QStringLiteral("Discovery complete. Found 0 printers"));
    }

    // Without a private address nothing is probed and the stored printers stay as they were.
    void noSuitableNetwork()
    {
        testkit::FakePrinterNetwork net;
        net.ownAddresses = {"169.254.3.4", "41.0.0.1", "172.32.0.5"};
        m_service->setDiscoveryNetwork(net.network());
        PrinterConfigStore store;
        store.discovered = {knownPrinter("usb", NativePrinterType::usb, "/dev/usb/lp0", std::nullopt)};
        store.saveDiscovered();
        const QString stored = printing::discoveredKey.get();
        m_service->initialize();

        QVERIFY(scan().isEmpty());
        QVERIFY(net.attempts.isEmpty());
        QCOMPARE(m_progress, (QStringList{"Getting network information...", "No suitable network found"}));
        QCOMPARE(printing::discoveredKey.get(), stored);
        QCOMPARE(idsOf(m_service->getDiscoveredPrinters()), QStringList{"usb"});
        QVERIFY(!m_service->isScanning());
    }

    // A second scan asked for while one runs gives the printers from before at once.
    void secondScanGivesTheHeldList()
    {
        testkit::FakePrinterNetwork net;
        net.ownAddresses = {"192.168.5.1"};
        m_service->setDiscoveryNetwork(net.network());
        PrinterConfigStore store;
        store.discovered = {knownPrinter("usb", NativePrinterType::usb, "/dev/usb/lp0", std::nullopt)};
        store.saveDiscovered();
        m_service->initialize();

        QStringList firstProgress;
        bool firstDone = false;
        auto first = [&]() -> QCoro::Task<void> {
            co_await m_service->discoverNetworkPrinters([&](const QString &t) { firstProgress << t; });
            firstDone = true;
        };
        QCoro::Task<void> running = first();
        QVERIFY(m_service->isScanning());
        QStringList secondProgress;
        const auto second = testkit::await(m_service->discoverNetworkPrinters([&](const QString &t) { secondProgress << t; }));
        QCOMPARE(idsOf(second), QStringList{"usb"});
        QVERIFY(secondProgress.isEmpty());
        // Run to its end here: a first scan left running would report into this test's locals.
        testkit::await(std::move(running));
        QVERIFY(firstDone);
        QVERIFY(!firstProgress.isEmpty());
    }

    // Every port of every host hangs until the limit: the scan still ends, having tried each
    // port of the subnet once and re-tested the printer it knew.
    void silentSubnetEndsWithinTheBound()
    {
        testkit::SilentPort silent;
        testkit::FakePrinterNetwork net;
        net.ownAddresses = {"192.168.9.1"};
        net.setOtherwise(silent.port());
        printing::DiscoveryTimings timings;
        timings.connectLimit = 15ms;
        timings.hold = 0ms;
        timings.batchPause = 2ms;
        m_service->setDiscoveryNetwork(net.network(timings));
        PrinterConfigStore store;
        store.discovered = {knownPrinter("old", NativePrinterType::network, "10.1.1.1", 9100)};
        store.saveDiscovered();
        m_service->initialize();

        QElapsedTimer clock;
        clock.start();
        const QList<NativePrinterDevice> found = scan();
        QVERIFY2(clock.elapsed() >= 25 * 6 * 15, qPrintable(QString::number(clock.elapsed())));  // the limits were waited
        QCOMPARE(net.attempts.size(), 253 * 6 + 1);
        QCOMPARE(idsOf(found), QStringList{"old"});
        QCOMPARE(found[0].status, NativePrinterStatus::error);
    }
};

TARVEL_TEST(PrinterDiscoveryTest)
#include "tst_printer_discovery.moc"
