// A business's lists grow past the 16 MiB that an ordinary reply may have: every list page, served
// its list grown from the demo data to a 20 MiB reply, holds all of its rows and shows no error.
#include "testkit/ListPages.h"
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/MessageBar.h"

#include <QLabel>
#include <QTest>

class LargeListsTest : public QObject {
    Q_OBJECT
private slots:
    void pagesReadTheirWholeList_data()
    {
        QTest::addColumn<int>("index");
        const QList<testkit::ListPage> pages = testkit::listPages();
        for (int i = 0; i < pages.size(); ++i)
            QTest::newRow(qPrintable(pages.at(i).name())) << i;
    }
    void pagesReadTheirWholeList()
    {
        QFETCH(int, index);
        const testkit::ListPage page = testkit::listPages().at(index);
        testkit::PageHarness harness(pages::options(QSize(1000, 700)));
        QVERIFY(harness.started());
        QString errors;
        QVERIFY2(pages::seedDemoData(harness, errors), qPrintable(errors));
        constexpr qint64 size = 20 * 1024 * 1024;
        const auto served = testkit::serveGrownList(harness.api(), page, testkit::Growth{0, size});
        MessageBar::clearHistory();

        QWidget *opened = testkit::openListPage(harness, page);
        QVERIFY(opened);
        QVERIFY(harness.settle(100, 120000));
        QVERIFY2(served->rows > 0, "the page never read its list");
        QVERIFY(served->body.size() >= size);
        // What the page said: its message bars, and the texts of a failure shown in its place.
        const auto told = [opened] {
            QStringList said = MessageBar::history();
            for (QLabel *label : opened->findChildren<QLabel *>())
                if (label->isVisible() && label->text().contains(QLatin1String("rror")))
                    said << label->text();
            return said.join(QStringLiteral(" / "));
        };
        // The rows arrive with the request's end; a page may lay them out a moment later.
        QVERIFY2(QTest::qWaitFor([&] { return page.rows(opened) == served->rows; }, 30000),
                 qPrintable(QStringLiteral("%1 of %2 rows; told: %3").arg(page.rows(opened)).arg(served->rows).arg(told())));
        QVERIFY2(!MessageBar::kindHistory().contains(MessageBar::Kind::Error), qPrintable(told()));
    }
};
TARVEL_TEST(LargeListsTest)

#include "tst_large_lists.moc"
