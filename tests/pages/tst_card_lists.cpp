// Lists of cards fit their width: on every route, at 400 and at 1200 px, with the demo data, no
// list view scrolls sideways (a card wider than its list clips its right edge).
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"

#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>

namespace {
// Which scroll bars of the page's lists show.
QString scrollBarsShown(QWidget *page)
{
    QString shown;
    for (QListView *list : page->findChildren<QListView *>())
        shown += QStringLiteral("%1%2").arg(list->horizontalScrollBar()->isVisible() ? u'h' : u'-')
                     .arg(list->verticalScrollBar()->isVisible() ? u'v' : u'-');
    return shown;
}

// A list that adjusts to its width lays out again on a timer after each resize, and showing or
// hiding a scroll bar (queued after the layout) resizes it: lay the lists out until their scroll
// bars stop changing, without waiting on the timer.
void settleLayouts(QWidget *page)
{
    QString before;
    for (int round = 0; round < 8; ++round) {
        for (QListView *list : page->findChildren<QListView *>())
            list->doItemsLayout();
        QCoreApplication::processEvents();
        const QString now = scrollBarsShown(page);
        if (round > 0 && now == before)
            return;
        before = now;
    }
}
} // namespace

class CardListsTest : public QObject {
    Q_OBJECT
private slots:
    void noListScrollsSideways_data() { pages::addPageRowsAtWidths({400, 1200}); }

    void noListScrollsSideways()
    {
        std::unique_ptr<testkit::PageHarness> harness;
        QString why;
        QWidget *page = pages::openSeededRow(harness, why);
        QVERIFY2(page, qPrintable(why));
        settleLayouts(page);
        QStringList sideways;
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
