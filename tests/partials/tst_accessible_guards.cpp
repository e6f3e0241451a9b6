// A screen reader that asks a scroll area for a child it no longer has (the scroll bar it counted
// a moment ago has gone) gets nothing, never what lies past the end of Qt's list.
#include "testkit/TestRegistry.h"
#include "screens/partials/AccessibleGuards.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
class PageScroll : public QScrollArea {
    Q_OBJECT
};
} // namespace

class AccessibleGuardsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installAccessibleGuards(); }

    void aScrollAreaAnswersNothingPastItsChildren_data()
    {
        QTest::addColumn<bool>("subclass");
        QTest::newRow("scroll area") << false;
        QTest::newRow("a page's own scroll area") << true;
    }
    void aScrollAreaAnswersNothingPastItsChildren()
    {
        QFETCH(bool, subclass);
        std::unique_ptr<QScrollArea> area(subclass ? new PageScroll : new QScrollArea);
        auto *content = new QLabel(QStringLiteral("Sales"));
        content->setMinimumSize(600, 900);
        area->setWidget(content);
        area->resize(300, 300);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(area.get());
        QVERIFY(iface);
        // The viewport and both scroll bars' containers.
        QTRY_COMPARE(iface->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(iface->child(i));
            QCOMPARE(iface->indexOfChild(iface->child(i)), i);
        }
        QVERIFY(!iface->child(-1));
        QVERIFY(!iface->child(iface->childCount() + 3));
        QVERIFY(!iface->child(1000));

        // The scroll bars go when the area grows: what was child 2 is asked for once more.
        const int before = iface->childCount();
        area->resize(1000, 1200);
        QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
        QCOMPARE(iface->childCount(), 1);
        QVERIFY(!iface->child(before - 1));
        QCOMPARE(iface->child(0)->object(), area->viewport());
    }
};
TARVEL_TEST(AccessibleGuardsTest)

#include "tst_accessible_guards.moc"
