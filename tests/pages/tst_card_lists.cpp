// Lists of cards fit their width: on every route, at 400 and at 1200 px, with the demo data, no
// list view scrolls sideways (a card wider than its list clips its right edge).
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "testkit/DemoData.h"

#include <QListView>
#include <QScrollBar>
#include <QTest>

class CardListsTest : public QObject {
    Q_OBJECT
private slots:
    void noListScrollsSideways_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<int>("width");
        for (const pages::PageCase &page : pages::allPages())
            for (int width : {400, 1200})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(page.label()).arg(width))) << page.route << page.argument << width;
    }

    void noListScrollsSideways()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(int, width);
        testkit::PageHarness harness(pages::options(QSize(width, 800)));
        QVERIFY(harness.started());
        QString error;
        QTextStream err(&error);
        QVERIFY2(testkit::seedDemoData(harness.api(), testkit::demoDataFolder(), err), qPrintable(error));
        QString why;
        QVERIFY2(pages::open(harness, {route, argument}, why), qPrintable(why));
        QVERIFY(harness.settle());
        QWidget *page = harness.currentPage();
        QVERIFY(page);
        QStringList sideways;
        QTest::qWait(150);  // lists lay out again after their scroll bars settle
        for (QListView *list : page->findChildren<QListView *>()) {
            if (!list->isVisibleTo(page) || list->model() == nullptr || list->model()->rowCount() == 0)
                continue;
            if (list->horizontalScrollBar()->isVisible())
                sideways << list->objectName() + QStringLiteral(" (") + list->accessibleName() + QLatin1Char(')');
        }
        QVERIFY2(sideways.isEmpty(), qPrintable(sideways.join(QStringLiteral(", "))));
    }
};
TARVEL_TEST(CardListsTest)

#include "tst_card_lists.moc"
