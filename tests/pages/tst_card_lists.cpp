// Lists of cards fit their width: on every route, at 400 and at 1200 px, with the demo data, no
// list view scrolls sideways (a card wider than its list clips its right edge).
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"

#include <QListView>
#include <QScrollBar>
#include <QTest>

class CardListsTest : public QObject {
    Q_OBJECT
private slots:
    void noListScrollsSideways_data()
    {
        pages::addPageColumns();
        QTest::addColumn<int>("width");
        for (const pages::PageCase &page : pages::allPages())
            for (int width : {400, 1200})
                pages::addPageRow(page, QStringLiteral(" %1").arg(width)) << width;
    }

    void noListScrollsSideways()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(int, width);
        testkit::PageHarness harness(pages::options(QSize(width, 800)));
        QVERIFY(harness.started());
        QString error;
        QVERIFY2(pages::seedDemoData(harness, error), qPrintable(error));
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
