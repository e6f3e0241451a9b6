/*
 * Checks how the printer service turns three stored preferences (configuration, printer list and
 * selected printer) into the state it holds, and how changes are written back. Every test starts
 * from cleared preferences and a new service; initialize() loads what is stored, and calling it
 * again loads over what is already held. Changes go in through the service, and results are read
 * both from its getters and from the raw stored text, so a change that is held but not saved is
 * noticed. Network printers are tried against local sockets, one that accepts and one that
 * refuses.
 */
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "testkit/JsonText.h"
#include "testkit/TcpSink.h"
#include "core/Preferences.h"
#include "core/printing/PrinterConfigStore.h"
#include "services/NativePrinterService.h"

#include <QTest>

using namespace std::chrono_literals;
using testkit::js;

namespace {
// A complete, valid record that the tests copy and then damage in one place. The single quotes are
// for js() and qb(), which make proper JSON of them.
const char *kStoredPrinter = "{'id': '192.168.1.100_9100', 'name': 'Network Printer (192.168.1.100:9100)',"
                             " 'type': 'network', 'address': '192.168.1.100', 'port': 9100, 'status': 'available',"
                             " 'model': 'ESC/POS Compatible', 'lastSeen': '2024-03-05T14:07:09.042'}";

// Reads the preference past the service, to show what was really saved. A missing key gives an
// empty string.
QString storedText(const char *key) { return Preferences::instance().getString(QLatin1String(key)).value_or(QString()); }
} // namespace

class PrinterStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The preferences are shared by the whole process, so they are emptied before the new
        // service can load anything left by another test.
        Preferences::instance().clear();
        m_service = std::make_unique<NativePrinterService>();
        // With all three waits at zero, no test is held up by them.
        m_service->setWaits({0ms, 0ms, 0ms});
    }

    void printerRecordRoundTrip()
    {
        const auto printer = NativePrinterDevice::fromJson(js(kStoredPrinter));
        QVERIFY(printer);
        // The stored time has no zone and is read as local time, and its milliseconds must
        // survive: .042 is 42.
        QCOMPARE(printer->lastSeen, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)));
        // Writing the record again must give the same JSON, so nothing is lost or added between
        // loading and saving.
        QCOMPARE(printer->toJson(), js(kStoredPrinter));
        QCOMPARE(printer->toString(),
                 QStringLiteral("NativePrinterDevice(name: Network Printer (192.168.1.100:9100), "
                                "type: NativePrinterType.network, address: 192.168.1.100)"));
        // A null port and a missing model are both allowed. The port stays unset in the record,
        // and 9100 is supplied only when portOrDefault() is asked.
        Json bare = js(kStoredPrinter);
        bare["port"] = nullptr;
        bare.erase("model");
        const auto read = NativePrinterDevice::fromJson(bare);
        QVERIFY(read && !read->port && !read->model);
        QCOMPARE(read->portOrDefault(), quint16(9100));
    }

    // Each row spoils one field of the valid record, so a refusal can only be due to that field.
    // Values are matched strictly: no change of case, no text read as a number, no rounding.
    void unreadablePrinterRecords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // JSON
        QTest::newRow("type with a capital") << "type" << "'Network'";
        QTest::newRow("unknown status") << "status" << "'offline'";
        QTest::newRow("id missing") << "id" << "null";
        QTest::newRow("address a number") << "address" << "5";
        QTest::newRow("port as text") << "port" << "'9100'";
        QTest::newRow("port a real") << "port" << "9100.5";
        QTest::newRow("model a number") << "model" << "5";
        QTest::newRow("lastSeen not a date") << "lastSeen" << "'yesterday'";
    }
    void unreadablePrinterRecords()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json record = js(kStoredPrinter);
        record[key.toStdString()] = js(value.toUtf8().constData());
        QString error;
        QVERIFY(!NativePrinterDevice::fromJson(record, &error));
        // A refused record must also come with a reason for the caller.
        QVERIFY(!error.isEmpty());
    }

    void loadingWhatIsStored()
    {
        // Nothing stored.
        m_service->initialize();
        QCOMPARE(m_service->getConfig(), printing::defaultConfig());
        QVERIFY(m_service->getDiscoveredPrinters().isEmpty() && !m_service->selectedPrinter());

        // The stored configuration is held as it is, never merged with the defaults.
        Preferences::instance().setString(QStringLiteral("native_printer_config"), QStringLiteral("{\"paper_width\":32}"));
        Preferences::instance().setString(QStringLiteral("discovered_native_printers"),
                                          QString::fromUtf8(testkit::qb("[") + testkit::qb(kStoredPrinter) + "]"));
        Preferences::instance().setString(QStringLiteral("selected_native_printer"), QString::fromUtf8(testkit::qb(kStoredPrinter)));
        // The same service loads again, so this also shows stored values taking the place of the
        // defaults it held until now.
        m_service->initialize();
        QCOMPARE(m_service->getConfig(), js("{'paper_width': 32}"));
        QCOMPARE(m_service->getDiscoveredPrinters().size(), 1);
        QCOMPARE(m_service->selectedPrinter()->id, QStringLiteral("192.168.1.100_9100"));

        // One bad record spoils the whole list, which stays as held; an unreadable configuration
        // gives the defaults; an unreadable selected printer leaves none selected.
        Json list = Json::array({js(kStoredPrinter), js(kStoredPrinter)});
        list[1]["type"] = "Network";
        Preferences::instance().setString(QStringLiteral("discovered_native_printers"), QString::fromUtf8(json::dump(list)));
        // Valid JSON that is not an object counts as unreadable too, and the configuration falls
        // back to the defaults.
        Preferences::instance().setString(QStringLiteral("native_printer_config"), QStringLiteral("[1]"));
        Preferences::instance().setString(QStringLiteral("selected_native_printer"), QStringLiteral("{\"id\":1}"));
        m_service->initialize();
        QCOMPARE(m_service->getDiscoveredPrinters().size(), 1);
        QCOMPARE(m_service->getConfig(), printing::defaultConfig());
        QVERIFY(!m_service->selectedPrinter());

        // With the keys gone, everything is back to the start whatever was held.
        for (const char *key : {"native_printer_config", "discovered_native_printers", "selected_native_printer"})
            Preferences::instance().remove(QLatin1String(key));
        // A missing key and an unreadable one differ for the list: a missing key empties it, while
        // unreadable text leaves the held list alone.
        m_service->initialize();
        QCOMPARE(m_service->getConfig(), printing::defaultConfig());
        QVERIFY(m_service->getDiscoveredPrinters().isEmpty() && !m_service->selectedPrinter());
    }

    void updateConfigWritesOverTheHeldObject()
    {
        m_service->initialize();
        // The keys given are laid over the held configuration, so auto_cut keeps its default of
        // true. An overwritten key also keeps its place: paper_size stays first although it is
        // passed second here.
        m_service->updateConfig(js("{'paper_width': 32, 'paper_size': '58mm'}"));
        const Json stored = js(storedText("native_printer_config").toUtf8().constData());
        QCOMPARE(stored["paper_width"], Json(32));
        QCOMPARE(stored["auto_cut"], Json(true));
        QCOMPARE(testkit::keysOf(stored).first(), QStringLiteral("paper_size"));
    }

    void addingByHand()
    {
        m_service->initialize();
        // The empty model is replaced by "Manual Entry". No port is given, so none is stored, yet
        // the id still ends in 9100.
        const NativePrinterDevice bluetooth = testkit::await(m_service->addManualPrinter(
            QStringLiteral("Bar"), QStringLiteral("00:11:22:33:44:55"), NativePrinterType::bluetooth, std::nullopt, QString()));
        QCOMPARE(bluetooth.id, QStringLiteral("bluetooth_00:11:22:33:44:55_9100"));
        QVERIFY(!bluetooth.port);
        QCOMPARE(bluetooth.status, NativePrinterStatus::unknown);
        QCOMPARE(bluetooth.model, std::optional<QString>(QStringLiteral("Manual Entry")));

        // A network printer gets a test page: printed sets available, refused sets error.
        testkit::TcpSink sink;
        // The result is ready only after the test page has succeeded or failed, so the status in
        // the returned record is already the final one.
        const NativePrinterDevice reachable = testkit::await(m_service->addManualPrinter(
            QStringLiteral("Till"), QStringLiteral("127.0.0.1"), NativePrinterType::network, sink.port(), QStringLiteral("TM-T20")));
        QCOMPARE(reachable.status, NativePrinterStatus::available);
        QVERIFY(sink.waitForClosed(1));
        // Exactly one connection: adding a printer prints one page and does not probe the address
        // separately beforehand.
        QCOMPARE(sink.received().size(), 1);
        const quint16 refused = testkit::refusingPort();
        const NativePrinterDevice absent = testkit::await(
            m_service->addManualPrinter(QStringLiteral("Gone"), QStringLiteral("127.0.0.1"), NativePrinterType::network, refused));
        QCOMPARE(absent.status, NativePrinterStatus::error);
        QCOMPARE(absent.id, QStringLiteral("network_127.0.0.1_%1").arg(refused));

        // All three are stored, in the order they were added.
        const Json stored = js(storedText("discovered_native_printers").toUtf8().constData());
        // The printer that refused its test page is kept as well; a failure sets its status but
        // does not stop it from being added.
        QCOMPARE(stored.size(), std::size_t(3));
        QCOMPARE(stored[1]["model"], Json("TM-T20"));
        QCOMPARE(stored[2]["status"], Json("error"));
    }

    void removingByIdTakesEveryCopyAndTheSelection()
    {
        m_service->initialize();
        // Each call passes the same type and address, so both records get the same id. They are
        // not merged, which is why two are counted below.
        auto add = [this] {
            return testkit::await(m_service->addManualPrinter(QStringLiteral("USB"), QStringLiteral("/dev/usb/lp0"),
                                                              NativePrinterType::usb));
        };
        const NativePrinterDevice first = add();
        add();
        QCOMPARE(m_service->getDiscoveredPrinters().size(), 2);
        m_service->setSelectedPrinter(first);
        QVERIFY(Preferences::instance().containsKey(QStringLiteral("selected_native_printer")));

        // Removal goes by id and so takes both copies, and the selection goes with them because it
        // has that id too.
        m_service->removePrinter(QStringLiteral("usb_/dev/usb/lp0_9100"));
        QVERIFY(m_service->getDiscoveredPrinters().isEmpty() && !m_service->selectedPrinter());
        QVERIFY(!Preferences::instance().containsKey(QStringLiteral("selected_native_printer")));
        // The emptied list is stored as "[]", whereas the selection's key is removed altogether.
        QCOMPARE(storedText("discovered_native_printers"), QStringLiteral("[]"));
    }

private:
    // Replaced in init(), so no held printers or settings pass from one test to the next.
    std::unique_ptr<NativePrinterService> m_service;
};

TARVEL_TEST(PrinterStoreTest)
#include "tst_printer_store.moc"
