#pragma once
// What the application's lifecycle tells the widget-free code. The core knows no windows: the
// start-up code watches the application (app/LifecycleHook) and reports here when the user
// leaves it (another window takes over, the session locks, the program quits), so that caches
// holding back a write can make it while they still can.
#include <QObject>

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle &instance();
    void reportLeaving() { emit leaving(); }

signals:
    // The application is no longer the active one, or is about to quit.
    void leaving();
};
