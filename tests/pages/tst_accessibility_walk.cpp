// A screen reader reads the widget tree while pages load: every few milliseconds it walks from
// the window down (name, role, text, state of every child), keeps the ids of what it saw, and
// looks them up again later, as the AT-SPI bridge does with the object paths a client holds. Each
// route opens with the demo data (so its lists fill), opens again over itself, and closes, with
// the reader running all the while. An object that goes without telling the accessibility cache
// shows up here as a crash, or as a report under the sanitizers.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"

#include <QAccessible>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

class ScreenReader : public QObject {
public:
    explicit ScreenReader(QWidget *window) : m_window(window)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &ScreenReader::read);
    }
    ~ScreenReader() override { stop(); }

    void start()
    {
        // What the platform does when a screen reader connects: accessibility is on, and every
        // change the widgets announce reaches the reader, which asks about its object at once.
        QAccessible::setActive(true);
        s_reader = this;
        m_previousHandler = QAccessible::installUpdateHandler(&ScreenReader::announced);
        m_timer.start();
    }
    void stop()
    {
        if (s_reader != this)
            return;
        m_timer.stop();
        QAccessible::installUpdateHandler(m_previousHandler);
        s_reader = nullptr;
    }
    int nodesRead() const { return m_nodes; }
    int eventsHeard() const { return m_events; }

private:
    static void announced(QAccessibleEvent *event)
    {
        if (!s_reader)
            return;
        ++s_reader->m_events;
        if (QAccessibleInterface *iface = event->accessibleInterface()) {
            s_reader->m_known.insert(QAccessible::uniqueId(iface));
            s_reader->touch(iface);
        }
    }

    void read()
    {
        // Ids seen before first: the objects may have gone since.
        const QSet<QAccessible::Id> known = m_known;
        for (QAccessible::Id id : known) {
            QAccessibleInterface *iface = QAccessible::accessibleInterface(id);
            if (!iface || !iface->isValid()) {
                m_known.remove(id);
                continue;
            }
            touch(iface);
        }
        if (m_window)
            walk(QAccessible::queryAccessibleInterface(m_window), 0);
    }

    void walk(QAccessibleInterface *iface, int depth)
    {
        if (!iface || !iface->isValid() || depth > 40)
            return;
        m_known.insert(QAccessible::uniqueId(iface));
        touch(iface);
        // A list of thousands of rows is read a screenful at a time, as a reader does.
        const int children = std::min(iface->childCount(), 60);
        for (int i = 0; i < children; ++i)
            walk(iface->child(i), depth + 1);
    }

    void touch(QAccessibleInterface *iface)
    {
        ++m_nodes;
        (void)iface->object();
        (void)iface->role();
        (void)iface->state();
        (void)iface->text(QAccessible::Name);
        (void)iface->text(QAccessible::Description);
        (void)iface->text(QAccessible::Value);
        (void)iface->rect();
        if (QAccessibleInterface *parent = iface->parent())
            (void)parent->indexOfChild(iface);
        if (QAccessibleTextInterface *text = iface->textInterface())
            (void)text->characterCount();
    }

    static inline ScreenReader *s_reader = nullptr;
    QPointer<QWidget> m_window;
    QTimer m_timer;
    QSet<QAccessible::Id> m_known;
    QAccessible::UpdateHandler m_previousHandler = nullptr;
    int m_nodes = 0;
    int m_events = 0;
};

} // namespace

class AccessibilityWalkTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QAccessible::setActive(false); }

    void pagesCanBeReadWhileTheyLoad_data()
    {
        pages::addPageRows();
    }

    void pagesCanBeReadWhileTheyLoad()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        testkit::PageHarness harness(pages::options(QSize(1200, 800)));
        QVERIFY(harness.started());
        QString error;
        QVERIFY2(pages::seedDemoData(harness, error), qPrintable(error));

        ScreenReader reader(&harness.window());
        reader.start();
        QString why;
        QVERIFY2(pages::open(harness, {route, argument}, why), qPrintable(why));
        QVERIFY(harness.settle());
        // The same page again over the first (a second load, new rows), then both closed.
        QVERIFY2(pages::open(harness, {route, argument}, why), qPrintable(why));
        QVERIFY(harness.settle());
        harness.navigator().pop();
        QVERIFY(harness.settle());
        harness.navigator().pop();
        QVERIFY(harness.settle());
        reader.stop();
        QVERIFY(reader.nodesRead() > 0);
    }
};
TARVEL_TEST(AccessibilityWalkTest)

#include "tst_accessibility_walk.moc"
