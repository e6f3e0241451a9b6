// The fake API host on its own, with a small demo data set, so that the program can be tried
// by hand without a real server. The data is read from one JSON file per area (tests/fakehost/data):
//   tarvel-fake-host [--port N] [--data DIR]
//   TARVEL_API_BASE=http://127.0.0.1:8765 TARVEL_SOCKET_BASE=ws://127.0.0.1:8766 tarvel-accounting
// The assistant's socket host answers every question with a short demo reply.
// It listens on 127.0.0.1 only.
#include "testkit/FakeApiHost.h"
#include "testkit/FakeSocketHost.h"

#include <algorithm>
#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>

using testkit::FakeApiHost;
using testkit::RecordedRequest;
using testkit::ScriptedReply;

namespace {
// "flag", "key=value" or several of them joined by "&": true when the body meets every one.
bool bodyMatches(const Json &body, const QString &conditions)
{
    for (const QString &condition : conditions.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = condition.indexOf(u'=');
        if (equals < 0) {
            if (!json::isTrue(json::at(body, condition.toUtf8().constData())))
                return false;
        } else if (json::text(json::at(body, condition.left(equals).toUtf8().constData())) != condition.mid(equals + 1)) {
            return false;
        }
    }
    return true;
}

const char *const kDemoEmail = "demo@tarvel.test";
const char *const kDemoPassword = "demo123";

// Text values may name the host's own address as "${base}" (links to its media).
Json withBase(Json value, const std::string &base)
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        for (auto at = text.find("${base}"); at != std::string::npos; at = text.find("${base}", at + base.size()))
            text.replace(at, 7, base);
        return text;
    }
    if (value.is_structured())
        for (auto &item : value)
            item = withBase(item, base);
    return value;
}

// One file per area: request path -> {"status": N, "body": JSON}. Every reply read is queued on
// the host; the map of replies is also returned for the few paths with behaviour of their own.
bool loadArea(FakeApiHost &host, const QString &file, QHash<QString, ScriptedReply> &loaded, QTextStream &err)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        err << "Cannot read " << file << Qt::endl;
        return false;
    }
    const std::optional<Json> routes = json::parse(in.readAll());
    if (!routes || !routes->is_object()) {
        err << file << " is not a JSON object of request paths" << Qt::endl;
        return false;
    }
    const std::string base = host.baseUrl().toStdString();
    for (auto it = routes->begin(); it != routes->end(); ++it) {
        const Json &entry = it.value();
        const Json &given = json::at(entry, "status");
        const int status = given.is_null() ? 200 : int(json::toNumber(given));
        const ScriptedReply reply = ScriptedReply::json(status, withBase(json::at(entry, "body"), base));
        const QString path = QString::fromStdString(it.key());
        loaded.insert(path, reply);
        host.reply(path, reply);
    }
    return true;
}

// A small square in the brand colour, served as the organisation's logo.
QByteArray logoPng()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(0x1f, 0x6f, 0xeb));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// Every data file of the folder, then the behaviour that a file cannot hold: sign-in accepts only
// the demo password, and the logo is an image.
static bool seedDemoData(FakeApiHost &host, const QString &folder, QTextStream &err)
{
    QHash<QString, ScriptedReply> loaded;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        err << "No data files in " << folder << Qt::endl;
        return false;
    }
    for (const QFileInfo &file : files)
        if (!loadArea(host, file.filePath(), loaded, err))
            return false;

    const QString loginPath = QStringLiteral("/accounts/login/");
    const ScriptedReply signedIn = loaded.value(loginPath, ScriptedReply::json(200, Json::object()));
    host.handle(loginPath, [signedIn](const RecordedRequest &request) {
        const Json body = request.json.value_or(Json::object());
        if (json::str(body, "email") != QLatin1String(kDemoEmail) || json::str(body, "password") != QLatin1String(kDemoPassword))
            return ScriptedReply::json(403, Json{{"error", "Invalid credentials"}});
        return signedIn;
    });
    host.reply(QStringLiteral("/media/logo.png"), ScriptedReply::raw(200, logoPng(), "image/png"));

    // One endpoint that answers several questions: an entry "PATH?flag" answers the requests to
    // PATH whose body sets "flag", "PATH?key=value" those whose body's "key" has that text form,
    // and conditions joined by "&" must all hold; an entry with more conditions is tried before one
    // with fewer, and the plain "PATH" entry answers the others.
    QHash<QString, QList<QPair<QString, ScriptedReply>>> variants;
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        if (const qsizetype mark = it.key().indexOf(u'?'); mark > 0)
            variants[it.key().left(mark)].append({it.key().mid(mark + 1), it.value()});
    for (auto &choices : variants)
        std::stable_sort(choices.begin(), choices.end(), [](const auto &a, const auto &b) {
            return a.first.count(u'&') > b.first.count(u'&');
        });
    for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
        const ScriptedReply plain = loaded.value(it.key(), ScriptedReply::json(404, Json::object()));
        host.handle(it.key(), [plain, choices = it.value()](const RecordedRequest &request) {
            const Json body = request.json.value_or(Json::object());
            for (const auto &[conditions, reply] : choices)
                if (bodyMatches(body, conditions))
                    return reply;
            return plain;
        });
    }
    // The join cards' picture: any picture serves.
    host.reply(QStringLiteral("/static/images/join_organisation.png"), ScriptedReply::raw(200, logoPng(), "image/png"));
    return true;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel-fake-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local API host with demo data, for trying the program by hand."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8765)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    parser.addOption(portOption);
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the per-area data files."),
                                        QStringLiteral("DIR"), QStringLiteral(TARVEL_FAKEHOST_DATA));
    parser.addOption(dataOption);
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        err << "Invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    FakeApiHost host;
    if (!host.start(quint16(port))) {
        err << "Cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    if (!seedDemoData(host, parser.value(dataOption), err))
        return 1;

    testkit::FakeSocketHost assistant;
    if (!assistant.start(quint16(port + 1 > 65535 ? 0 : port + 1))) {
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
        << " and sign in as " << kDemoEmail << " / " << kDemoPassword << Qt::endl;
    return app.exec();
}
