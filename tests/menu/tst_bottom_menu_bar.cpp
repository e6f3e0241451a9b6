#include "testkit/TestRegistry.h"
#include "MenuFixture.h"
#include "core/Preferences.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/home/MoreMenuPage.h"
#include "screens/partials/MessageBar.h"

#include <QAccessible>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A page that shows the bar, as the main pages do.
QWidget *pageWithBar(const RouteSettings &s, int index)
{
    // The page is returned without a parent, so it belongs to whoever calls the route's builder.
    auto *page = new QWidget;
    page->setObjectName(s.name);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare height and pushes the bar to the bottom edge;
    // aMessageStandsAboveTheMenu counts on finding it there.
    column->addStretch(1);
    column->addWidget(new BottomMenuBar(index, page));
    return page;
}
}

class BottomMenuBarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>(menutest::options(testkit::SessionStart::SignedOut));
        RouteTable::instance().add(QStringLiteral("/home"), [](const RouteSettings &s) { return pageWithBar(s, 0); });
    }
    // QTest calls this after each test and each data row, also after a failed one. The AppRoot of
    // a test is a local variable and is gone by then.
    void cleanup() { m_harness.reset(); }

    void labelsComeFromTheLanguageFile()
    {
        // Set before the bar is built, so that its labels are made with French in force.
        Preferences::instance().setString(QStringLiteral("language"), QStringLiteral("fr"));
        BottomMenuBar bar(1, nullptr);
        QCOMPARE(bar.button(0)->text(), QStringLiteral("Tableau de bord"));
        QCOMPARE(bar.button(4)->accessibleName(), QStringLiteral("Plus"));
        QVERIFY(bar.button(1)->isChecked() && !bar.button(0)->isChecked());
    }

    void missingLanguageFileShowsKeys()
    {
        // There is no language file for "xx", so a label falls back to its key and the button
        // still has a text.
        Preferences::instance().setString(QStringLiteral("language"), QStringLiteral("xx"));
        BottomMenuBar bar(0, nullptr);
        QCOMPARE(bar.button(2)->text(), QStringLiteral("menu.quotes"));
    }

    void tapsReplaceTheRouteAfterTheCallback_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("route");
        // Item 0 is the one already marked on /home; its row makes sure that a tap on it is not
        // ignored.
        QTest::newRow("dashboard again") << 0 << "/home";
        QTest::newRow("invoices") << 1 << "/invoicing/invoices/out";
        QTest::newRow("quotes") << 2 << "/sales/quotes";
        QTest::newRow("partners") << 3 << "/crm/partners";
    }
    void tapsReplaceTheRouteAfterTheCallback()
    {
        QFETCH(int, index);
        QFETCH(QString, route);
        AppRoot root;
        Navigator *nav = root.navigator();
        QVERIFY(nav->pushNamed(QStringLiteral("/start")));
        QVERIFY(nav->pushNamed(QStringLiteral("/home")));
        // A QPointer, because the replaced page may be deleted by the click. It then reads null,
        // and the last comparison still holds.
        QPointer<QWidget> home = nav->currentPage();
        auto *bar = home->findChild<BottomMenuBar *>();
        QStringList seen;
        // Notes the item together with the route current at that moment. For invoices the entry
        // has to be "1@/home": the signal comes before the navigation, while the old route is
        // still on top.
        connect(bar, &BottomMenuBar::tapped, this,
                [&](int i) { seen << QString::number(i) + QLatin1Char('@') + nav->currentRouteName(); });
        bar->button(index)->click();
        QCOMPARE(seen, QStringList{QString::number(index) + QStringLiteral("@/home")});
        // Two entries and not three: the tap replaces /home and leaves /start below it.
        QCOMPARE(nav->routeNames(), (QStringList{QStringLiteral("/start"), route}));
        QVERIFY(nav->currentPage() != home.data());  // a fresh page, also for the item already selected
    }

    // A message stands above the menu for its seconds, never over the way to the other areas: a
    // click on a tab goes where it goes.
    void aMessageStandsAboveTheMenu()
    {
        AppRoot root;
        root.resize(400, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        Navigator *nav = root.navigator();
        QVERIFY(nav->pushNamed(QStringLiteral("/home")));
        QWidget *home = nav->currentPage();
        auto *bar = home->findChild<BottomMenuBar *>();
        // The layout places the bar only once events run. A top edge below 300 in a window 700
        // high shows that it has reached its place.
        QTRY_VERIFY(bar->isVisible() && bar->mapTo(&root, QPoint(0, 0)).y() > 300);
        MessageBar::show(home, QStringLiteral("A message long enough to take the whole width of a narrow window"));
        auto *message = root.findChild<MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(message && message->isVisible());
        // Mapped to the root's coordinates, to be set against the message's geometry.
        // QRect::bottom() is the last row inside, so a message that ends right at the menu passes:
        // bottom 639 against top 640.
        const QRect menu(bar->mapTo(&root, QPoint(0, 0)), bar->size());
        QVERIFY2(message->geometry().bottom() < menu.top(),
                 qPrintable(QStringLiteral("%1 over %2").arg(message->geometry().bottom()).arg(menu.top())));
        QToolButton *partners = bar->button(3);
        // Sent to the window and not to the button, so that the position decides who receives it.
        // A message lying over the tab would take the click, which partners->click() would not
        // show.
        QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, partners->mapTo(&root, partners->rect().center()));
        QTRY_COMPARE(nav->currentRouteName(), QStringLiteral("/crm/partners"));
    }

    void moreOpensTheMenuOnTop()
    {
        AppRoot root;
        Navigator *nav = root.navigator();
        QVERIFY(nav->pushNamed(QStringLiteral("/home")));
        QWidget *home = nav->currentPage();
        // More pushes its page and leaves /home alive below, so a plain pointer is enough here and
        // pop() must bring back the very same widget.
        home->findChild<BottomMenuBar *>()->button(4)->click();
        QVERIFY(qobject_cast<MoreMenuPage *>(nav->currentPage()));
        QCOMPARE(nav->routeNames().size(), 2);
        QVERIFY(nav->pop());
        QCOMPARE(nav->currentPage(), home);
    }

    // Assistive technology activates an item through its actions: any of them goes where a
    // click goes, and never leaves an item checked that is not the page shown.
    void accessibleActionsNavigate_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("toggle");
        QTest::newRow("press invoices") << 1 << false;
        QTest::newRow("toggle invoices") << 1 << true;
        QTest::newRow("toggle more") << 4 << true;
    }
    void accessibleActionsNavigate()
    {
        QFETCH(int, index);
        QFETCH(bool, toggle);
        AppRoot root;
        Navigator *nav = root.navigator();
        QVERIFY(nav->pushNamed(QStringLiteral("/home")));
        QPointer<QWidget> home = nav->currentPage();
        auto *bar = home->findChild<BottomMenuBar *>();
        // The interface belongs to the button. Once an action has replaced the page the button may
        // be gone, so item is not used after doAction.
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(bar->button(index));
        QVERIFY(item && item->actionInterface());
        QCOMPARE(item->role(), QAccessible::PageTab);
        QCOMPARE(item->text(QAccessible::Name), bar->button(index)->text());
        QVERIFY(!item->state().checked);
        const QString action = toggle ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction();
        QVERIFY(item->actionInterface()->actionNames().contains(action));
        item->actionInterface()->doAction(action);
        // Waits, since the action may take effect only when events run.
        QTRY_VERIFY(nav->currentPage() != home.data());
        if (index == 4)
            QVERIFY(qobject_cast<MoreMenuPage *>(nav->currentPage()));
        else
            QCOMPARE(nav->currentRouteName(), QStringLiteral("/invoicing/invoices/out"));
        // More leaves the bar alive under its page, and there the toggle must not have left button
        // 4 checked. For invoices the page may already be deleted, hence the test of the pointer.
        if (home) {
            // Left below the menu: still only the dashboard marked.
            for (int i = 0; i < 5; ++i)
                QCOMPARE(bar->button(i)->isChecked(), i == 0);
        }
    }
};

TARVEL_TEST(BottomMenuBarTest)
#include "tst_bottom_menu_bar.moc"
