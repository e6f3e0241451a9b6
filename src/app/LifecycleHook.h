#pragma once
// Tells the widget-free code when the user leaves the application: it stops being the active
// application (another program's window takes over, the session locks) or it is about to quit.
// Caches that hold back their writes (DeferredWrite) make them then.
class QGuiApplication;

void installLifecycleHook(QGuiApplication &app);
