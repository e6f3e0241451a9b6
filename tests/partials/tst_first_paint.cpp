// Work a window does not need in order to show itself waits for its first paint, and is never
// lost: a widget that is not shown runs it on the next turn, one that is gone runs nothing.
#include "testkit/TestRegistry.h"
#include "screens/partials/FirstPaint.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace {
class CountedPaints : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};
} // namespace

class FirstPaintTest : public QObject {
    Q_OBJECT
private slots:
    void runsOnceTheShownWindowHasPainted()
    {
        CountedPaints window;
        window.resize(200, 100);
        window.show();
        int paintsWhenRun = -1;
        int runs = 0;
        afterFirstPaint(&window, [&] {
            paintsWhenRun = window.paints;
            ++runs;
        });
        QCOMPARE(runs, 0);  // never inside the call
        QVERIFY(QTest::qWaitFor([&] { return runs > 0; }));
        QVERIFY(paintsWhenRun >= 1);
        window.update();
        QVERIFY(QTest::qWaitFor([&] { return window.paints > paintsWhenRun; }));
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);  // a later paint runs nothing again
    }

    void aWidgetNotShownRunsItOnTheNextTurn()
    {
        QWidget widget;
        bool ran = false;
        afterFirstPaint(&widget, [&] { ran = true; });
        QVERIFY(!ran);
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    void aWidgetGoneRunsNothing()
    {
        bool ran = false;
        {
            QWidget widget;
            afterFirstPaint(&widget, [&] { ran = true; });
        }
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};
TARVEL_TEST(FirstPaintTest)

#include "tst_first_paint.moc"
