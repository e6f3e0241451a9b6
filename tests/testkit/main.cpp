#include "testkit/TestRegistry.h"
#include "testkit/TestEnvironment.h"
#include "core/Http.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <cstring>

// Runs every registered test class; "-class Name" picks one, other arguments go to Qt Test.
int main(int argc, char **argv)
{
#ifdef TARVEL_WIDGET_FREE_TESTS
    // Area clients and other widget-free code are tested without a GUI application, which
    // shows that they need none.
    QCoreApplication app(argc, argv);
#else
    QApplication app(argc, argv);
#endif
    testkit::prepareEnvironment();
    QStringList args = app.arguments();
    QString only;
    const int at = args.indexOf(QStringLiteral("-class"));
    if (at >= 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
        args.remove(at, 2);
    }
    int failures = 0;
    for (const auto &reg : testkit::registry()) {
        if (!only.isEmpty() && only != QLatin1String(reg.name))
            continue;
        QObject *test = reg.make();
        failures += QTest::qExec(test, args);
        delete test;
        // Requests a class left out would wait on hosts that are gone: ended here, they neither
        // reach the next class nor stay behind as memory when the run ends.
        Http::endAll();
    }
    return failures == 0 ? 0 : 1;
}
