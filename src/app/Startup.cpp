#include "app/Startup.h"
#include "app/AppRoot.h"
#include "core/AppConfig.h"
#include "platform/LaunchAddress.h"
#include "services/NotificationProvider.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmapCache>
#include <QUrl>

int runApplication(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvel-accounting"));
    QApplication::setOrganizationName(QStringLiteral("Tarvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvel Accounting"));
    QApplication::setDesktopFileName(QStringLiteral("tarvel-accounting"));
    QPixmapCache::setCacheLimit(104857600 / 1024);  // 100 MiB of decoded images (the limit is in KiB)

    const QString refused = AppConfig::validate();
    if (!refused.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Tarvel Accounting"), refused);
        return 2;
    }

    NotificationProvider::instance();  // created with its defaults; settings load later
    registerRoutes();

    AppRoot root;
    root.show();
    // A link handed to the program (its own URL scheme) is the address it was opened at.
    QString initial = QStringLiteral("/");
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QUrl link(args.at(1));
        if (link.isValid()) {
            if (!link.scheme().isEmpty())
                LaunchAddress::set(link);
            const QString route = LaunchAddress::routeOf(link);
            if (!route.isEmpty())
                initial = route;
        }
    }
    root.start(initial);
    return app.exec();
}
