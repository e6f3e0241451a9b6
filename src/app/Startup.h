#pragma once
// Program start: the application object, settings checks, the shared services, the root window.
int runApplication(int argc, char **argv);
void registerRoutes();
