#pragma once
// The address at which the running program was opened. On the desktop that is a link of the
// program's own URL scheme given as the first command-line argument (the browser hands the web
// sign-in back that way); without one it is the working folder, which carries no query.
#include <QStringList>
#include <QUrl>

class LaunchAddress {
public:
    static QUrl current();
    static void set(const QUrl &address);
    static void clear();
    // The one route an outside link may open.
    static constexpr const char *callbackPath = "/social_callback";
    // A link's path: its path, or for "scheme://name...", "/name" and the path.
    static QString pathOf(const QUrl &link);
    // The route a link opens: the web sign-in's callback with its query and fragment; empty for
    // any other path.
    static QString routeOf(const QUrl &link);
};
