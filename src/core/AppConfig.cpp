/*
 * Works out the API, socket and website addresses, and finds asset files. Addresses are read
 * afresh on each call: for the API and socket an override comes first, then the environment
 * variable, then the built-in default. Start-up calls validate and stops on a refused API or
 * socket address, while a bad website address is quietly replaced by the default.
 */
#include "core/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

namespace {
// Set by overrideBases. Empty means no override, so overriding with empty text brings back the
// environment lookup.
QString g_api;
QString g_socket;

QString trimmedBase(QString base)
{
    base = base.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString fromEnv(const char *name, const char *fallback)
{
    const QString v = qEnvironmentVariable(name);
    return trimmedBase(v.isEmpty() ? QString::fromLatin1(fallback) : v);
}
} // namespace

QString AppConfig::apiBase()
{
    return g_api.isEmpty() ? fromEnv("TARVEL_API_BASE", defaultApiBase) : g_api;
}

QString AppConfig::socketBase()
{
    return g_socket.isEmpty() ? fromEnv("TARVEL_SOCKET_BASE", defaultSocketBase) : g_socket;
}

QString AppConfig::websiteBase()
{
    // Only a web address may stand here: the browser is asked to open whatever it names.
    const QString base = fromEnv("TARVEL_WEBSITE", defaultWebsite);
    const QUrl url(base);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
        return base;
    return QString::fromLatin1(defaultWebsite);
}

QUrl AppConfig::websiteUrl(const QString &path)
{
    return QUrl(websiteBase() + (path.isEmpty() ? QStringLiteral("/") : path));
}

void AppConfig::overrideBases(const QString &api, const QString &socket)
{
    g_api = trimmedBase(api);
    g_socket = trimmedBase(socket);
}

QUrl AppConfig::buildApiUrl(const QString &path)
{
    return QUrl(apiBase() + path);
}

bool AppConfig::isAcceptableBase(const QString &base, bool socket)
{
    const QUrl url(base);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString secure = socket ? QStringLiteral("wss") : QStringLiteral("https");
    const QString plain = socket ? QStringLiteral("ws") : QStringLiteral("http");
    if (scheme == secure)
        return true;
    if (scheme != plain)
        return false;
    const QString host = url.host();
    // Matched by name because QHostAddress parses only literal addresses and resolves nothing.
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    // Any other host name gives a null address and is refused, whatever it would resolve to.
    return !address.isNull() && address.isLoopback();
}

QString AppConfig::validate()
{
    // Both addresses are checked before returning, so one message can report two problems.
    QStringList problems;
    if (!isAcceptableBase(apiBase(), false))
        problems << QStringLiteral("The API address \"%1\" is refused: use https (plain http only on this "
                                   "computer's loopback address). Set TARVEL_API_BASE.").arg(apiBase());
    if (!isAcceptableBase(socketBase(), true))
        problems << QStringLiteral("The assistant address \"%1\" is refused: use wss (plain ws only on this "
                                   "computer's loopback address). Set TARVEL_SOCKET_BASE.").arg(socketBase());
    return problems.join(u'\n');
}

QString Assets::path(const QString &relative)
{
    const QStringList roots = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/assets"),
        qEnvironmentVariable("TARVEL_ASSETS"),
        sourceFolder(),
    };
    for (const QString &root : roots) {
        // An empty root would make QDir look in the current directory.
        if (root.isEmpty())
            continue;
        const QString candidate = QDir(root).filePath(relative);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // Nothing was found: the path returned does not exist, so callers must handle a failed open.
    // It still gives them a name to report.
    return QDir(roots.constLast()).filePath(relative);
}
