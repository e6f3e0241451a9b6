#include "testkit/DemoData.h"
#include "core/AppConfig.h"

#include <QBuffer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QImage>

namespace testkit {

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

// One file per area: request path -> {"status": N, "body": JSON}, into the map of replies.
bool loadArea(const std::string &base, const QString &file, QHash<QString, ScriptedReply> &loaded, QTextStream &err)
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
    for (auto it = routes->begin(); it != routes->end(); ++it) {
        const Json &entry = it.value();
        const Json &given = json::at(entry, "status");
        const int status = given.is_null() ? 200 : int(json::toNumber(given));
        const ScriptedReply reply = ScriptedReply::json(status, withBase(json::at(entry, "body"), base));
        loaded.insert(QString::fromStdString(it.key()), reply);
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
std::optional<QHash<QString, ScriptedReply>> demoReplies(const FakeApiHost &host, const QString &folder, QTextStream &err)
{
    QHash<QString, ScriptedReply> loaded;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        err << "No data files in " << folder << Qt::endl;
        return std::nullopt;
    }
    for (const QFileInfo &file : files)
        if (!loadArea(host.baseUrl().toStdString(), file.filePath(), loaded, err))
            return std::nullopt;
    return loaded;
}

bool seedDemoData(FakeApiHost &host, const QString &folder, QTextStream &err)
{
    const std::optional<QHash<QString, ScriptedReply>> replies = demoReplies(host, folder, err);
    if (!replies)
        return false;
    const QHash<QString, ScriptedReply> &loaded = *replies;
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        host.reply(it.key(), it.value());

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

QString demoDataFolder()
{
    // Beside the source tree's assets, which every build knows.
    return QDir::cleanPath(Assets::sourceFolder() + QStringLiteral("/../tests/fakehost/data"));
}

} // namespace testkit
