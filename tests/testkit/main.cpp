#include "testkit/TestRegistry.h"
#include "testkit/TestEnvironment.h"

#include <QApplication>
#include <QTest>
#include <cstring>

// Runs every registered test class; "-class Name" picks one, other arguments go to Qt Test.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
    }
    return failures == 0 ? 0 : 1;
}
