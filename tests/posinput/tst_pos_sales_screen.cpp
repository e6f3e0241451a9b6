// The sales screen: opened by session id, tabs over the open sales, adding from the grid (an
// out-of-stock tile takes no press) and by scanner, the keypad edit, and an empty cart refusing
// checkout.
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "app/RouteRegistration.h"

void registerPosRoutes(RouteTable &table);
#include "core/Preferences.h"
#include "core/pos/SaleTabs.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/PosCartPanel.h"
#include "screens/pos/PosSalesScreen.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;

namespace {
Json catalogue()
{
    return Json::parse(R"({
        "products":[
          {"id":1,"productname":"Lamp","sellingPrice":"100","stockQuantity":5,"barcode":"6001","category":1},
          {"id":2,"productname":"Shade","sellingPrice":25.5,"stockQuantity":0,"barcode":"6002","category":1},
          {"id":3,"productname":"Bulb","sellingPrice":10,"stockQuantity":40,"sku":"BLB","category":2}],
        "categories":[{"id":1,"categoryname":"Lighting","parent_id":""},{"id":2,"categoryname":"Bulbs","parent_id":1}],
        "users":[{"id":7,"first_name":"Thandi","last_name":"Mokoena","email":"t@example.com","pos_pin":"1234"}],
        "taxes":[], "paymentMethods":[], "config":{}})");
}
} // namespace

class PosSalesScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;

    PosSalesScreen *open(qint64 session = 12)
    {
        auto *screen = qobject_cast<PosSalesScreen *>(m_harness->open(QStringLiteral("/pos/session"), QVariant::fromValue(session)));
        m_harness->settle();
        return screen;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerPosRoutes};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("17"));
        Preferences::instance().remove(QStringLiteral("pos_multi_tabs_cache"));
        Preferences::instance().remove(QStringLiteral("pos_multi_tabs_next_id"));
        m_harness->api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, catalogue()));
        MessageBar::clearHistory();
    }

    void opensForTheSessionAndSells()
    {
        PosSalesScreen *screen = open();
        QVERIFY(screen);
        QTRY_VERIFY2(!screen->isLoading(), qPrintable(MessageBar::history().join(u'|')));
        const auto labels = screen->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text() == QStringLiteral("Multi-Tab POS - Session 12"); }));
        auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
        QCOMPARE(grid->model()->rowCount(), 3);

        // An out-of-stock tile takes no press; an in-stock one adds, a second press counts one more.
        screen->addTile(1);
        QVERIFY(screen->tabs().cart().isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        screen->addTile(0);
        QCOMPARE(screen->tabs().cart().count(), 1);
        QCOMPARE(screen->tabs().cart().lines().front().quantity, 2);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("total"))->text(), QStringLiteral("R 200.00"));

        // The scanner adds even the out-of-stock product, by its barcode.
        grid->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6002"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen->tabs().cart().count(), 2);

        // The keypad edit: select the first line, open its quantity, type 5, apply.
        screen->tabs().cart().select(0);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editQty")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("key5")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("applyEdit")), Qt::LeftButton);
        QCOMPARE(screen->tabs().cart().lines().front().quantity, 5);

        // A second tab starts empty; the first keeps its sale.
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("newTab")), Qt::LeftButton);
        auto *tabs = screen->findChild<QTabBar *>(QStringLiteral("saleTabs"));
        QCOMPARE(tabs->count(), 2);
        QVERIFY(screen->tabs().cart().isEmpty());
        QVERIFY(!screen->findChild<PosCartPanel *>()->checkoutButton()->isEnabled());
        screen->tabs().switchTo(0);
        QCOMPARE(screen->tabs().cart().count(), 2);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void emptyCartRefusesCheckout()
    {
        PosSalesScreen *screen = open();
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        screen->checkout();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Cart is empty"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
    }

    void missingDefaultsAskForConfiguration()
    {
        PosSalesScreen *screen = open();
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        screen->addTile(0);
        screen->checkout();
        QTRY_VERIFY(QApplication::activeModalWidget() || !screen->findChildren<QDialog *>().isEmpty());
        for (QDialog *d : screen->findChildren<QDialog *>())
            d->reject();
        m_harness->settle();
    }
};

TARVEL_TEST(PosSalesScreenTest)
#include "tst_pos_sales_screen.moc"
