#pragma once
#include <QString>
// Program start: the application object, settings checks, the shared services, the root window.
int runApplication(int argc, char **argv);
class QApplication;
// What every start does before the settings checks: the program's names, the image cache and the
// accessibility guards.
void setUpApplication();
// What every start does before its window: the shared services and the route table.
void setUpServices(QApplication &app);
void registerRoutes();
class Navigator;
// The route a link given to the program opens (and records it as the launch address): only the
// web sign-in's callback; "/" for any other link.
QString routeForLink(const QString &link);
// A link a second start of the program passed on: opens the callback over the current page.
bool openForwardedLink(Navigator *nav, const QString &link);
