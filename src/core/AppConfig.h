#pragma once
// Where the API host and the assistant's socket host are. Both are settings: the environment
// variables TARVEL_API_BASE and TARVEL_SOCKET_BASE, with built-in TLS defaults. Plain http/ws
// is accepted only for loopback addresses, so a bearer token never crosses a network in clear.
#include <QString>
#include <QUrl>

class AppConfig {
public:
    static constexpr const char *defaultApiBase = "https://api.tarvel.app";
    static constexpr const char *defaultSocketBase = "wss://ws.tarvel.app";

    static QString apiBase();     // without trailing slash
    static QString socketBase();  // without trailing slash
    // The product's public web site (documentation, terms, privacy); TARVEL_WEBSITE, http or https.
    static constexpr const char *defaultWebsite = "https://tarvel.app";
    static QString websiteBase();  // without trailing slash
    // A page of the web site: "/docs.html" → base + "/docs.html"; empty path: the home page.
    static QUrl websiteUrl(const QString &path = {});
    // The base followed by the API path: "/auth/google/" → base + "/auth/google/".
    static QUrl buildApiUrl(const QString &path);

    // Empty when both bases are acceptable; otherwise a message saying what is refused.
    static QString validate();
    // Whether a base address may be used: https/wss anywhere, http/ws on loopback only.
    static bool isAcceptableBase(const QString &base, bool socket);

    // Tests point the program at the fake host without touching the environment.
    static void overrideBases(const QString &api, const QString &socket);
};

// Asset files beside the program ("assets/..."); falls back to TARVEL_ASSETS and the source tree.
class Assets {
public:
    static QString path(const QString &relative);
    // The assets folder of the source tree this program was built from (the last place looked).
    static QString sourceFolder();
};
