/*
 * Adds the "/signup" route to the table and has social callback links build a page from their
 * whole route name.
 */
#include "app/Navigator.h"
#include "screens/auth/SignUpPage.h"
#include "screens/auth/SocialCallbackPage.h"

void registerSignUpRoutes(RouteTable &table)
{
    table.add(QStringLiteral("/signup"), [](const RouteSettings &) -> QWidget * { return new SignUpPage; });
    table.setSocialCallbackBuilder([](const RouteSettings &settings) -> QWidget * {
        return new SocialCallbackPage(settings.name);
    });
}
