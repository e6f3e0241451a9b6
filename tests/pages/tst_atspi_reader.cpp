// A real screen reader's load, through the accessibility bus: tests/pages/run-atspi-reader.sh
// starts a virtual display and the accessibility bus, then this check with the desktop platform,
// and the check starts tests/pages/atspi-reader.py, which listens to the program's events and
// walks its whole tree over and over across D-Bus, as a screen reader does. Each route opens
// with the demo data, again over itself, and closes, while the reader reads; an object that goes
// while the bridge still hands it out shows up as a crash. Without the script's set-up (no bus,
// the offscreen platform) there is nothing to read through, and the check is skipped.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

class AtSpiReaderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QProcess m_reader;

    QString countFile() const { return m_folder.filePath(QStringLiteral("walks")); }
    QString stopFile() const { return m_folder.filePath(QStringLiteral("stop")); }

    int walks() const
    {
        QFile f(countFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

    // Runs the program's event loop until the condition holds or the bound passes. A real event
    // loop, not a test wait that sleeps between rounds: the reader's every call is answered at
    // once, as in the program.
    static bool runUntil(const std::function<bool()> &done, int boundMs)
    {
        if (done())
            return true;
        QEventLoop loop;
        QTimer look;
        connect(&look, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        look.start(20);
        QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }

    // The reader has gone through the whole tree once more since now: what the page shows was read
    // while it was there. A minute is only a bound for a reader that stopped reading.
    bool oneMoreWalk() { return walksEnded(2); }
    // A walk ended since now: the one under way went on over the new page (its events were read
    // as they came), which is what a page that opens while a reader reads meets.
    bool aWalkEnded() { return walksEnded(1); }
    bool walksEnded(int count)
    {
        const int start = walks();
        runUntil([&] { return walks() >= start + count || m_reader.state() == QProcess::NotRunning; }, 60000);
        return walks() >= start + count && m_reader.state() == QProcess::Running;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariable("TARVEL_ATSPI_READER").isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("needs the accessibility bus and a display: run through tests/pages/run-atspi-reader.sh");
        QVERIFY(m_folder.isValid());
        m_reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_reader.start(QStringLiteral("/usr/bin/python3"),
                       {qEnvironmentVariable("TARVEL_ATSPI_READER"), QGuiApplication::applicationDisplayName(), countFile(), stopFile()});
        QVERIFY2(m_reader.waitForStarted(), qPrintable(m_reader.errorString()));
    }

    void cleanupTestCase()
    {
        if (m_reader.state() == QProcess::NotRunning)
            return;  // skipped
        // What the last page left is read once more before the reader stops.
        QVERIFY2(oneMoreWalk(), "the reader stopped");
        QFile(stopFile()).open(QIODevice::WriteOnly);
        if (!runUntil([&] { return m_reader.state() == QProcess::NotRunning; }, 30000))
            m_reader.kill();
    }

    void pagesCanBeReadThroughTheBusWhileTheyLoad_data()
    {
        pages::addPageRows();
    }

    void pagesCanBeReadThroughTheBusWhileTheyLoad()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        testkit::PageHarness harness(pages::options(QSize(1200, 800)));
        QVERIFY(harness.started());
        QString why;
        QVERIFY2(pages::openSeeded(harness, {route, argument}, why), qPrintable(why));
        QVERIFY2(aWalkEnded(), "the reader stopped");
        // The same page again over the first (a second load, new rows), then both closed, while
        // the reader goes on.
        QVERIFY2(pages::open(harness, {route, argument}, why), qPrintable(why));
        QVERIFY(harness.settle());
        harness.navigator().pop();
        QVERIFY(harness.settle());
        harness.navigator().pop();
        QVERIFY(harness.settle());
    }

    // Scroll bars that come and go while the reader walks: the point-of-sale dashboard (a page of
    // scroll areas) resized back and forth across the size at which its scroll bars appear, so the
    // reader asks for children that have just gone.
    void scrollBarsThatComeAndGoCanBeRead()
    {
        testkit::PageHarness harness(pages::options(QSize(1200, 800)));
        QVERIFY(harness.started());
        QString error;
        QVERIFY2(pages::seedDemoData(harness, error), qPrintable(error));
        QString why;
        QVERIFY2(pages::open(harness, {QStringLiteral("/pos/dashboard"), QVariant()}, why), qPrintable(why));
        QVERIFY(harness.settle());
        const QList<QSize> sizes{{1200, 900}, {400, 300}, {1200, 260}, {400, 900}, {800, 420}};
        for (int round = 0; round < 12; ++round) {
            for (const QSize &size : sizes) {
                harness.resize(size);
                QVERIFY2(runUntil([&] { return m_reader.state() == QProcess::NotRunning; }, 40) == false, "the reader stopped");
            }
            QVERIFY2(aWalkEnded(), "the reader stopped");
        }
    }

    // One window through every page in turn, each over the ones before it (which stay in the tree,
    // hidden, and go on answering their loads), then back down to the first: a road such as a
    // cashier's from the dashboard to the till and back.
    void aRoadThroughEveryPageCanBeRead()
    {
        testkit::PageHarness harness(pages::options(QSize(1200, 800)));
        QVERIFY(harness.started());
        QString error;
        QVERIFY2(pages::seedDemoData(harness, error), qPrintable(error));
        int opened = 0;
        for (const pages::PageCase &page : pages::allPages()) {
            QString why;
            if (!pages::open(harness, page, why))
                continue;
            ++opened;
            QVERIFY(harness.settle());
            QVERIFY2(runUntil([&] { return m_reader.state() == QProcess::NotRunning; }, 100) == false, "the reader stopped");
        }
        QVERIFY2(oneMoreWalk(), "the reader stopped");
        for (int i = 0; i < opened; ++i) {
            harness.navigator().pop();
            QVERIFY(harness.settle());
        }
        QVERIFY2(oneMoreWalk(), "the reader stopped");
    }
};
TARVEL_TEST(AtSpiReaderTest)

#include "tst_atspi_reader.moc"
