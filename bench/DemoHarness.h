#pragma once
// The signed-in window that the page benchmarks open their pages in: every route, 1200 x 800,
// English, against the fake host on the loopback seeded with the demo data. Call it once the
// QApplication exists.
#include "testkit/DemoData.h"
#include "testkit/PageHarness.h"
#include "testkit/TestEnvironment.h"

#include <QTextStream>
#include <cstdio>
#include <memory>

// The harness, or nothing when its host did not start (said on the error output).
inline std::unique_ptr<testkit::PageHarness> demoHarness()
{
    testkit::prepareEnvironment();
    testkit::HarnessOptions options;
    options.allRoutes = true;
    options.size = QSize(1200, 800);
    options.language = QStringLiteral("en");
    auto harness = std::make_unique<testkit::PageHarness>(options);
    QString errors;
    QTextStream err(&errors);
    if (!harness->started() || !testkit::seedDemoData(harness->api(), testkit::demoDataFolder(), err)) {
        std::fprintf(stderr, "the fake host did not start: %s\n", qPrintable(errors));
        return nullptr;
    }
    return harness;
}
