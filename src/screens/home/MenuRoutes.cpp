/*
 * Registers "/settings" with a builder whose callbacks pass theme and language changes to the root
 * window.
 */
#include "app/AppRoot.h"
#include "app/Navigator.h"
#include "screens/home/SettingsPage.h"

void registerMenuRoutes(RouteTable &table)
{
    // The settings page changes theme and language through the living root window.
    table.add(QStringLiteral("/settings"), [](const RouteSettings &) -> QWidget * {
        return new SettingsPage(
            [](bool dark) {
                // The root is looked up when the callback runs, not captured, so a missing root
                // simply means no call.
                if (AppRoot *root = AppRoot::instance())
                    root->updateThemeMode(dark);
            },
            [](const QString &code) {
                if (AppRoot *root = AppRoot::instance())
                    root->updateLocale(code);
            },
            [](const QColor &) {});
    });
}
