/*
 * Passes two application signals on to AppLifecycle: a change to any state but active, and the
 * coming quit, so one exit may be reported more than once.
 */
#include "app/LifecycleHook.h"
#include "core/AppLifecycle.h"

#include <QGuiApplication>

void installLifecycleHook(QGuiApplication &app)
{
    // Once per application, however often it is asked for.
    static const char *const installed = "tarvelLifecycleHook";
    if (app.property(installed).toBool())
        return;
    // The mark sits on the application object itself, so another application object gets its own
    // connections.
    app.setProperty(installed, true);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &AppLifecycle::instance(),
                     [](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             AppLifecycle::instance().reportLeaving();
                     });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &AppLifecycle::instance(),
                     [] { AppLifecycle::instance().reportLeaving(); });
}
