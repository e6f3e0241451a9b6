// Receipt benchmark: building the bytes of one 30-line receipt, and sending a receipt to a
// printer on the loopback address (connect, write, close, with the printer's fixed wait set to
// zero), timed apart. Also the same receipt as an 80 mm PDF, and the longest pause of the event
// loop while a receipt goes to a printer that refuses the connection or never answers. Prints
// medians and the slowest run. See bench/README.md.
#include "core/Preferences.h"
#include "core/printing/NetworkReceipt.h"
#include "core/printing/PrinterConfigStore.h"
#include "screens/partials/PdfDocumentBuilder.h"
#include "services/NativePrinterService.h"
#include "core/Money.h"

#include "PeakMemory.h"
#include "testkit/TcpSink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <qcoro/qcorotask.h>

namespace {
constexpr int itemCount = 30;
constexpr int buildRuns = 1000;
constexpr int sendRuns = 50;

Json receiptRecord()
{
    Json items = Json::array();
    double total = 0;
    for (int i = 0; i < itemCount; ++i) {
        Json item = Json::object();
        item["name"] = "Item " + std::to_string(i + 1) + " – house blend";
        item["quantity"] = 1 + i % 4;
        item["price"] = 2.5 + i * 1.25;
        if (i % 5 == 0)
            item["discount"] = 10;
        total += (1 + i % 4) * (2.5 + i * 1.25);
        items.push_back(item);
    }
    Json payment = Json::object();
    payment["method_name"] = "Cash";
    payment["amount"] = total;
    Json receipt = Json::object();
    receipt["header"] = "Corner Shop\n1 Main Road\nTel: 021 555 0100";
    receipt["footer"] = "Thank you for your purchase!";
    receipt["receipt_number"] = "POS-1710000000000";
    receipt["items"] = items;
    receipt["total"] = total;
    receipt["payments"] = Json::array({payment});
    return receipt;
}

struct Figures {
    double median, slowest;
};
Figures summary(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

// The longest gap between two ticks of a 5 ms timer: how long the window would stand still.
class LoopProbe {
public:
    LoopProbe()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(5);
    }
    qint64 longestPause() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

NativePrinterDevice loopbackAt(quint16 port)
{
    NativePrinterDevice printer;
    printer.id = QStringLiteral("loopback");
    printer.name = QStringLiteral("Loopback");
    printer.address = QStringLiteral("127.0.0.1");
    printer.port = port;
    printer.lastSeen = QDateTime::currentDateTime();
    return printer;
}

// The event loop's longest pause while a receipt goes to the printer, in ms.
qint64 longestPauseWhileSending(NativePrinterService &service, const NativePrinterDevice &printer, const Json &receipt)
{
    service.setSelectedPrinter(printer);
    LoopProbe probe;
    QCoro::waitFor(service.printReceipt(receipt));
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return probe.longestPause();
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Preferences::instance().clear();
    const Json receipt = receiptRecord();
    const Json config = printing::defaultConfig();

    std::vector<double> build;
    QByteArray bytes;
    for (int i = 0; i < buildRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        bytes = *printing::buildReceiptData(receipt, config, QDateTime::currentDateTime());
        build.push_back(clock.nsecsElapsed() / 1000.0);
    }

    // The printer: takes every connection and reads until the other side closes.
    QTcpServer sink;
    sink.listen(QHostAddress::LocalHost, 0);
    qint64 receivedBytes = 0;
    QObject::connect(&sink, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = sink.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, [&receivedBytes, socket] { receivedBytes += socket->readAll().size(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    NativePrinterService service;
    service.initialize();
    service.setWaits({std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    service.setSelectedPrinter(loopbackAt(sink.serverPort()));

    std::vector<double> send;
    int failures = 0;
    for (int i = 0; i < sendRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!QCoro::waitFor(service.printReceipt(receipt)))
            ++failures;
        send.push_back(clock.nsecsElapsed() / 1e6);
    }

    std::vector<double> pdf;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        PdfDocumentBuilder document(PdfDocumentBuilder::PageFormat::receiptRoll());
        document.title(QStringLiteral("Corner Shop")).divider();
        for (const Json &item : receipt["items"])
            document.item(json::str(item, "name"), json::text(item["quantity"]) + QStringLiteral(" x R ")
                              + money::fixed2(item["price"].get<double>()),
                          money::formatRand(json::toNumber(item["quantity"]) * item["price"].get<double>()));
        document.divider().row(QStringLiteral("TOTAL:"), money::formatRand(receipt["total"].get<double>()), {14, true});
        const QByteArray out = document.toPdf();
        pdf.push_back(clock.nsecsElapsed() / 1e6);
    }

    // The window keeps running while a printer refuses or stays silent (goal: no pause over 50 ms).
    const qint64 refusedPause = longestPauseWhileSending(service, loopbackAt(testkit::refusingPort()), receipt);
    service.updateConfig(Json::parse(R"({"timeout": 300})"));
    testkit::SilentPort silent;
    const qint64 silentPause = longestPauseWhileSending(service, loopbackAt(silent.port()), receipt);

    // Every byte reached the printer before the last connection closed.
    QElapsedTimer settle;
    settle.start();
    while (receivedBytes < qint64(bytes.size()) * sendRuns && settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const Figures b = summary(build), s = summary(send), p = summary(pdf);
    std::printf("receipt of %d lines: %lld bytes\n", itemCount, static_cast<long long>(bytes.size()));
    std::printf("build bytes:          median %8.1f us   slowest %8.1f us   (%d runs)\n", b.median, b.slowest, buildRuns);
    std::printf("send to loopback:     median %8.2f ms   slowest %8.2f ms   (%d runs, %d failed)\n", s.median, s.slowest,
                sendRuns, failures);
    std::printf("bytes received by the printer: %lld of %lld\n", static_cast<long long>(receivedBytes),
                static_cast<long long>(bytes.size()) * sendRuns);
    std::printf("80 mm PDF:            median %8.2f ms   slowest %8.2f ms   (20 runs)\n", p.median, p.slowest);
    std::printf("longest pause of the event loop: %lld ms to a refusing printer, %lld ms to a silent one (300 ms limit)\n",
                static_cast<long long>(refusedPause), static_cast<long long>(silentPause));
    std::printf("peak memory: %ld KiB\n", peakKiB());
    return failures == 0 ? 0 : 1;
}
