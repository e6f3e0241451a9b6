#include "app/Startup.h"
#include "screens/partials/AccessibleGuards.h"
#include "app/AppRoot.h"
#include "app/LifecycleHook.h"
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "core/Dates.h"
#include "core/Http.h"
#include "platform/LaunchAddress.h"
#include "platform/SingleInstance.h"
#include "services/NotificationProvider.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPixmapCache>
#include <QUrl>

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("tarvel-accounting"));
    QApplication::setOrganizationName(QStringLiteral("Tarvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvel Accounting"));
    QApplication::setDesktopFileName(QStringLiteral("tarvel-accounting"));
    QPixmapCache::setCacheLimit(104857600 / 1024);  // 100 MiB of decoded images (the limit is in KiB)
    installAccessibleGuards();
}

void setUpServices(QApplication &app)
{
    NotificationProvider::instance();  // created with its defaults; settings load later
    installLifecycleHook(app);
    registerRoutes();
}

int runApplication(int argc, char **argv)
{
    dates::settleLocalZone();
    QApplication app(argc, argv);
    setUpApplication();

    const QString refused = AppConfig::validate();
    if (!refused.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Tarvel Accounting"), refused);
        return 2;
    }

    const QStringList args = QApplication::arguments();
    const QString link = args.size() > 1 ? args.at(1) : QString();
    SingleInstance instance;
    switch (instance.claim(link)) {
    case SingleInstance::Claim::First: break;
    case SingleInstance::Claim::Forwarded: return 0;  // the running copy opens the link
    case SingleInstance::Claim::Refused: return 1;
    }

    setUpServices(app);

    int code = 0;
    {
        AppRoot root;
        root.show();
        root.start(routeForLink(link));
        QObject::connect(&instance, &SingleInstance::messageReceived, &root, [&root](const QString &message) {
            root.showNormal();
            root.raise();
            root.activateWindow();
            openForwardedLink(root.navigator(), message);
        });
        code = app.exec();
    }
    // The window is gone; what its pages still waited for ends now rather than at the exit.
    Http::endAll();
    return code;
}

QString routeForLink(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("/");
    const QUrl link(text);
    const QString route = LaunchAddress::routeOf(link);
    if (route.isEmpty()) {
        // The path alone: a query could carry a token.
        qDebug().noquote() << "A link that opens nothing:" << LaunchAddress::pathOf(link);
        return QStringLiteral("/");
    }
    // A link handed to the program (its own URL scheme) is the address it was opened at.
    if (!link.scheme().isEmpty())
        LaunchAddress::set(link);
    return route;
}

bool openForwardedLink(Navigator *nav, const QString &link)
{
    const QString route = routeForLink(link);
    return route != QLatin1String("/") && nav && nav->pushNamed(route);
}
