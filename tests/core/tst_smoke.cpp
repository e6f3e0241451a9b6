/*
 * Passes whenever a registered test class can be built and run.
 */
#include "testkit/TestRegistry.h"
#include <QTest>
class SmokeTest : public QObject { Q_OBJECT private slots: void runs() { QVERIFY(true); } };
TARVEL_TEST(SmokeTest)
#include "tst_smoke.moc"
