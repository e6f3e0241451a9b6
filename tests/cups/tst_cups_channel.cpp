// The host printer channel on a real CUPS scheduler: a private cupsd of this run's own
// (tests/cups/start-cupsd.sh, in a new folder under the system temporary folder, on a port of its
// own) with a raw queue "receipts", whose device the test points at its own listener on
// 127.0.0.1. Runs beside any other run of the suite; the machine's own scheduler is never used.
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "testkit/JsonText.h"
#include "testkit/TcpSink.h"
#include "core/AppError.h"
#include "core/printing/ChannelReceipt.h"
#include "platform/PrinterChannel.h"
#include "services/PrinterService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using testkit::js;

class CupsChannelTest : public QObject {
    Q_OBJECT

    CupsPrinterChannel m_channel;
    QString m_folder;  // the scheduler's, while it runs

    static QString script(const char *name)
    {
        return qEnvironmentVariable("TARVEL_FIXTURES") + QLatin1Char('/') + QLatin1String(name);
    }

    // What the scheduler logged as errors ("E [date] ..."), such as a job its backend could not
    // send.
    QString schedulerErrors() const
    {
        QFile log(m_folder + QStringLiteral("/log/error_log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList errors;
        for (const QByteArray &line : log.readAll().split('\n'))
            if (line.startsWith("E "))
                errors << QString::fromUtf8(line);
        return errors.join(QLatin1Char('\n'));
    }

    // Waits until the printer has taken n jobs; a job the scheduler failed ends the wait at once
    // with its error. The minute is only a bound for a scheduler that neither prints nor fails.
    QString waitForJobs(testkit::TcpSink &printer, int n)
    {
        const QDeadlineTimer bound(60000);
        while (!bound.hasExpired()) {
            if (printer.waitForClosed(n, 100))
                return {};
            if (const QString errors = schedulerErrors(); !errors.isEmpty())
                return QStringLiteral("the scheduler failed the job:\n") + errors;
        }
        return QStringLiteral("the job never reached the listener");
    }

    // Points the fixture's raw queue at a device address.
    bool setDevice(const QString &uri)
    {
        QProcess lpadmin;
        lpadmin.start(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("receipts"), QStringLiteral("-v"), uri});
        if (!lpadmin.waitForFinished(20000) || lpadmin.exitCode() != 0) {
            qWarning().noquote() << "lpadmin:" << lpadmin.readAllStandardError();
            return false;
        }
        return true;
    }

    bool runCups(const QString &tool, const QStringList &arguments)
    {
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(20000) || process.exitCode() != 0) {
            qWarning().noquote() << tool << process.readAllStandardError();
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QProcess start;
        start.start(QStringLiteral("bash"), {script("start-cupsd.sh")});
        QVERIFY2(start.waitForFinished(60000) && start.exitCode() == 0,
                 qPrintable(QStringLiteral("the private scheduler did not start:\n") + QString::fromUtf8(start.readAllStandardError())));
        m_folder = QString::fromUtf8(start.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1);
        const QString server = m_folder + QStringLiteral("/cups.sock");
        QVERIFY2(QFileInfo(server).exists(), qPrintable(QStringLiteral("no scheduler socket at %1").arg(server)));
        // libcups and lpadmin read the scheduler from here: never the machine's own.
        qputenv("CUPS_SERVER", server.toLocal8Bit());
    }

    void cleanupTestCase()
    {
        if (m_folder.isEmpty())
            return;
        QProcess stop;
        stop.start(QStringLiteral("bash"), {script("stop-cupsd.sh"), m_folder});
        stop.waitForFinished(30000);
    }

    void scanListsTheFixtureQueue()
    {
        const Json printers = testkit::await(m_channel.invokeMethod(QStringLiteral("scanPrinters"), Json()));
        QVERIFY(printers.is_array());
        const auto receipts = std::find_if(printers.begin(), printers.end(),
                                           [](const Json &p) { return json::str(p, "id") == QLatin1String("receipts"); });
        QVERIFY2(receipts != printers.end(), json::dump(printers).constData());
        QCOMPARE(json::str(*receipts, "pos_status"), QStringLiteral("Connected"));
        QCOMPARE(json::str(*receipts, "type"), QStringLiteral("network"));
        // Through the service, as the printer manager asks.
        const QList<Json> listed = testkit::await(PrinterService(m_channel).scanPrinters());
        QVERIFY(std::any_of(listed.begin(), listed.end(), [](const Json &p) { return json::str(p, "id") == "receipts"; }));
    }

    // A receipt sent through the channel reaches the printer exactly as built: a raw job, no
    // filter in between.
    void rawJobReachesTheListenerUnchanged()
    {
        testkit::TcpSink printer;
        QVERIFY(setDevice(QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())));
        QByteArray expected;
        for (int b = 0; b < 256; ++b)
            expected.append(char(b));
        expected += *printing::buildChannelReceipt(printing::defaultChannelConfig(), QStringLiteral("Merci – à bientôt"),
                                                   QStringLiteral("Café"),
                                                   {js("{'name': '咖啡', 'qty': 2, 'price': 12.5}")},
                                                   js("{'total': 25}"), QDateTime::currentDateTime());
        Json data = Json::array();
        for (const char c : expected)
            data.push_back(int(static_cast<unsigned char>(c)));
        Json argument = Json::object();
        argument["printerId"] = "receipts";
        argument["data"] = data;
        const Json answer = testkit::await(m_channel.invokeMethod(QStringLiteral("printRawData"), argument));
        QCOMPARE(answer, Json(true));
        if (const QString failure = waitForJobs(printer, 1); !failure.isEmpty())
            QFAIL(qPrintable(failure));
        QCOMPARE(printer.received().size(), 1);
        QCOMPARE(printer.received().first().toHex(), expected.toHex());

        // The drawer pulse through the service goes the same way.
        QVERIFY(testkit::await(PrinterService(m_channel).openCashDrawer(QStringLiteral("receipts"))));
        if (const QString failure = waitForJobs(printer, 2); !failure.isEmpty())
            QFAIL(qPrintable(failure));
        QCOMPARE(printer.received().at(1).toHex(), QByteArray("1b700019fa"));
    }

    // The jobs the scheduler lists for the queue, one line each.
    QString listedJobs()
    {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), QStringLiteral("receipts")});
        lpstat.waitForFinished(20000);
        return QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
    }

    // A job the print system took but cannot deliver is not printed: a stopped queue holds it,
    // and a device nobody answers at never receives it.
    void undeliverableJobsAreNotPrinted()
    {
        Json argument = Json::object();
        argument["printerId"] = "receipts";
        argument["data"] = Json::array({27, 64, 65, 10});
        QVERIFY(setDevice(QStringLiteral("socket://127.0.0.1:%1").arg(testkit::refusingPort())));
        // The device refuses, and the backend would try again for a long while: the job is told
        // as not printed as soon as the scheduler stops the queue it waits in, not at the end of
        // the channel's own limit.
        std::optional<Json> answer;
        QCoro::connect(m_channel.invokeMethod(QStringLiteral("printRawData"), argument), this, [&answer](Json told) { answer = told; });
        QTRY_VERIFY_WITH_TIMEOUT(!listedJobs().isEmpty(), 20000);
        QVERIFY(!answer);
        QVERIFY(runCups(QStringLiteral("cupsdisable"), {QStringLiteral("receipts")}));
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 20000);
        QCOMPARE(*answer, Json(false));
        QVERIFY(runCups(QStringLiteral("cupsenable"), {QStringLiteral("receipts")}));
        QTRY_VERIFY_WITH_TIMEOUT(listedJobs().isEmpty(), 20000);  // given up: it never prints later

        testkit::TcpSink printer;
        QVERIFY(setDevice(QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())));
        QVERIFY(runCups(QStringLiteral("cupsdisable"), {QStringLiteral("receipts")}));
        QCOMPARE(testkit::await(m_channel.invokeMethod(QStringLiteral("printRawData"), argument)), Json(false));
        QVERIFY(runCups(QStringLiteral("cupsenable"), {QStringLiteral("receipts")}));
        // Once the queue runs again the next receipt prints.
        QCOMPARE(testkit::await(m_channel.invokeMethod(QStringLiteral("printRawData"), argument)), Json(true));
    }

    void unknownQueueAnswersFalse()
    {
        Json argument = Json::object();
        argument["printerId"] = "no-such-queue";
        argument["data"] = Json::array({27, 64});
        QCOMPARE(testkit::await(m_channel.invokeMethod(QStringLiteral("printRawData"), argument)), Json(false));
        // The fixture has no default queue.
        argument["printerId"] = "default";
        QCOMPARE(testkit::await(m_channel.invokeMethod(QStringLiteral("printRawData"), argument)), Json(false));
        // Bytes that are not bytes, and a method the host does not have, are errors.
        argument["data"] = Json::array({256});
        QVERIFY_THROWS_EXCEPTION(PlatformError, testkit::await(m_channel.invokeMethod(QStringLiteral("printRawData"), argument)));
        QVERIFY_THROWS_EXCEPTION(PlatformError, testkit::await(m_channel.invokeMethod(QStringLiteral("beep"), Json())));
    }
};

TARVEL_TEST(CupsChannelTest)
#include "tst_cups_channel.moc"
