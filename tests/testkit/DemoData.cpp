#include "testkit/DemoData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>

namespace testkit {

QString demoDataFolder()
{
    // Beside the assets in the source tree, wherever the program was built.
    return QDir(QStringLiteral(TARVEL_SOURCE_ASSETS "/../tests/fakehost/data")).absolutePath();
}

bool bodyMatches(const Json &body, const QString &condition)
{
    for (const QString &part : condition.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals < 0) {
            if (!json::isTrue(json::at(body, part.toUtf8().constData())))
                return false;
        } else if (json::str(body, part.left(equals).toUtf8().constData()) != part.mid(equals + 1)) {
            return false;
        }
    }
    return true;
}

namespace {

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
bool seedDemoData(FakeApiHost &host, const QString &folder, QTextStream &err)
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
        if (json::str(body, "email") != QLatin1String(demoEmail) || json::str(body, "password") != QLatin1String(demoPassword))
            return ScriptedReply::json(403, Json{{"error", "Invalid credentials"}});
        return signedIn;
    });
    host.reply(QStringLiteral("/media/logo.png"), ScriptedReply::raw(200, logoPng(), "image/png"));

    // One endpoint that answers several questions: an entry "PATH?CONDITION" answers the requests
    // to PATH whose body meets the condition (see bodyMatches); the plain "PATH" entry answers the
    // others. The entry with more conditions is asked first.
    QHash<QString, QList<QPair<QString, ScriptedReply>>> variants;
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        if (const qsizetype mark = it.key().indexOf(u'?'); mark > 0)
            variants[it.key().left(mark)].append({it.key().mid(mark + 1), it.value()});
    for (auto it = variants.begin(); it != variants.end(); ++it) {
        std::sort(it->begin(), it->end(), [](const auto &a, const auto &b) {
            const qsizetype left = a.first.count(u'&'), right = b.first.count(u'&');
            return left != right ? left > right : a.first < b.first;
        });
        const ScriptedReply plain = loaded.value(it.key(), ScriptedReply::json(404, Json::object()));
        host.handle(it.key(), [plain, choices = it.value()](const RecordedRequest &request) {
            const Json body = request.json.value_or(Json::object());
            for (const auto &[condition, reply] : choices)
                if (bodyMatches(body, condition))
                    return reply;
            return plain;
        });
    }
    // The join cards' picture: any picture serves.
    host.reply(QStringLiteral("/static/images/join_organisation.png"), ScriptedReply::raw(200, logoPng(), "image/png"));
    return true;
}


} // namespace testkit
