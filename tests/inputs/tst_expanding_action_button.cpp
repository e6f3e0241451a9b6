/*
 * Checks a round button that unfolds a stack of actions, runs the chosen one and folds up again,
 * using simulated keys and clicks on a shown page. Each test builds its own page as the button's
 * parent, so the button is deleted with it and nothing carries over.
 */
#include "testkit/TestRegistry.h"
#include "screens/partials/ExpandingActionButton.h"
#include "screens/partials/Icons.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class ExpandingActionButtonTest : public QObject {
    Q_OBJECT
private slots:
    void expandsChoosesOnceAndCollapses()
    {
        QWidget page;
        page.resize(500, 400);
        int products = 0, partners = 0;
        auto *fab = new ExpandingActionButton(&page, {{Icons::Plus, QStringLiteral("New product"), [&] { ++products; }},
                                                      {Icons::UserPlus, QStringLiteral("New partner"), [&] { ++partners; }}});
        page.show();
        // A child of a hidden page is never visible, so without waiting here the check that the
        // actions start hidden would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // QRect::bottomRight() is the last pixel inside the rectangle, hence the extra 1: with a
        // 16 pixel margin, 500 by 400 gives (483, 383).
        QCOMPARE(fab->geometry().bottomRight(), QPoint(500 - 16 - 1, 400 - 16 - 1));
        QVERIFY(!fab->actionButtons().first()->isVisible());

        QTest::keyClick(fab->mainButton(), Qt::Key_Space);
        QVERIFY(fab->isExpanded());
        QToolButton *product = fab->actionButtons().first();
        QVERIFY(product->isVisible());
        QCOMPARE(product->accessibleName(), QStringLiteral("New product"));
        QCOMPARE(product->focusPolicy(), Qt::StrongFocus);
        // Stacked above the round button, and the whole stack still ends at the corner.
        QVERIFY(product->geometry().bottom() < fab->mainButton()->geometry().top());
        QCOMPARE(fab->geometry().bottomRight(), QPoint(500 - 16 - 1, 400 - 16 - 1));

        QTest::mouseClick(product, Qt::LeftButton);
        QCOMPARE(products, 1);
        QCOMPARE(partners, 0);
        QVERIFY(!fab->isExpanded());
        QVERIFY(!product->isVisible());
    }

    void collapsesOnSecondActivationAndEscapeAndFollowsResizes()
    {
        QWidget page;
        page.resize(300, 300);
        auto *fab = new ExpandingActionButton(&page, {{Icons::Receipt, QStringLiteral("New invoice"), [] {}}});
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy changes(fab, &ExpandingActionButton::expandedChanged);

        QTest::mouseClick(fab->mainButton(), Qt::LeftButton);
        QTest::mouseClick(fab->mainButton(), Qt::LeftButton);
        QVERIFY(!fab->isExpanded());
        QTest::mouseClick(fab->mainButton(), Qt::LeftButton);
        // Escape goes to an action button, not the main one, so it has to work from wherever the
        // focus is in the open stack.
        QTest::keyClick(fab->actionButtons().first(), Qt::Key_Escape);
        QVERIFY(!fab->isExpanded());
        // Open, closed by the second click, open, closed by Escape: one signal for each change and
        // none besides.
        QCOMPARE(changes.size(), 4);

        page.resize(640, 480);
        QTRY_COMPARE(fab->geometry().bottomRight(), QPoint(640 - 16 - 1, 480 - 16 - 1));
    }
};
TARVEL_TEST(ExpandingActionButtonTest)

#include "tst_expanding_action_button.moc"
