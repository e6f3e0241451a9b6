// The fake API host on its own, with a small demo data set, so that the program can be tried
// by hand without a real server. The data is read from one JSON file per area (tests/fakehost/data):
//   tarvel-fake-host [--port N] [--data DIR]     (--port 0: any free ports, printed at start)
//   TARVEL_API_BASE=http://127.0.0.1:8765 TARVEL_SOCKET_BASE=ws://127.0.0.1:8766 tarvel-accounting
// The assistant's socket host answers every question with a short demo reply.
// It listens on 127.0.0.1 only.
#include "testkit/DemoData.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakeSocketHost.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>

using testkit::FakeApiHost;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel-fake-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local API host with demo data, for trying the program by hand."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8765; 0 takes a free one). The assistant takes the next, or a free one with 0."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    parser.addOption(portOption);
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the per-area data files."),
                                        QStringLiteral("DIR"), testkit::demoDataFolder());
    parser.addOption(dataOption);
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "Invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    FakeApiHost host;
    if (!host.start(quint16(port))) {
        err << "Cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    if (!testkit::seedDemoData(host, parser.value(dataOption), err))
        return 1;

    testkit::FakeSocketHost assistant;
    if (!assistant.start(quint16(port == 0 || port + 1 > 65535 ? 0 : port + 1))) {
        err << "Cannot open the assistant's socket host" << Qt::endl;
        return 1;
    }
    assistant.handle([](const Json &question) {
        Json answer = Json::object();
        answer["type"] = "response";
        answer["data"] = "This is the demo host: it answers every question the same way. You asked: "
            + json::str(question, "prompt").toStdString();
        answer["timestamp"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
        return QList<QByteArray>{json::dump(answer)};
    });

    QTextStream out(stdout);
    out << "Fake API host at " << host.baseUrl() << ", assistant socket host at " << assistant.baseUrl() << Qt::endl
        << "Run the program with TARVEL_API_BASE=" << host.baseUrl() << " TARVEL_SOCKET_BASE=" << assistant.baseUrl()
        << " and sign in as " << testkit::kDemoEmail << " / " << testkit::kDemoPassword << Qt::endl;
    return app.exec();
}
