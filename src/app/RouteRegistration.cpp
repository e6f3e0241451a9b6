/*
 * Joins a page factory to the route table. A route without an argument rule is turned away at
 * registration; for the others, each opening resolves its argument first and runs the factory only
 * if that succeeds.
 */
#include "app/RouteRegistration.h"

#include <QDebug>

bool registerRoutePage(RouteTable &table, const QString &route, PageFactory factory)
{
    if (!RouteRules::find(route)) {
        qWarning().noquote() << "No argument rule for route" << route;
        return false;
    }
    // The builder keeps its own copies of the route and the factory, because it runs after this
    // call has returned.
    table.add(route, [route, factory = std::move(factory)](const RouteSettings &settings) -> QWidget * {
        const RouteResolution r = RouteRules::resolve(route, settings.argument);
        if (!r.call) {
            qWarning().noquote() << "Route" << route << "refused:" << r.refusal;
            RouteTable::instance().noteRefusal(r.refusal);
            return nullptr;
        }
        QWidget *page = factory(*r.call);
        if (!page) {
            qWarning().noquote() << "Route" << route << "has no page for" << RouteRules::kindName(r.call->kind);
            RouteTable::instance().noteRefusal(QStringLiteral("it is not available in this version"));
        }
        return page;
    });
    return true;
}
