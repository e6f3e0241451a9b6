#pragma once
#include <QString>
// Program start: the application object, settings checks, the shared services, the root window.
int runApplication(int argc, char **argv);
void registerRoutes();
// The route a link given to the program opens (and records it as the launch address); "/" when none.
QString routeForLink(const QString &link);
