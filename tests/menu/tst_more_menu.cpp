/*
 * Checks MoreMenuPage as its user meets it: entries that open routes, the unread badge, the two
 * layouts and the logout. Buttons are found through entry by their label key, and the outcome is
 * read from the Navigator, the page's child widgets or Preferences. The badge follows the
 * NotificationProvider singleton, which keeps its counts from test to test and is therefore set to
 * zero in init. The logout test fills Preferences and an in-memory secret store, cancels once,
 * confirms once, and then compares what is left with a fixed list.
 */
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "MenuFixture.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "screens/home/MoreMenuPage.h"
#include "services/NotificationProvider.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// Looks at the labelKey property and not at the visible text, so the language does not matter. A
// route narrows the search when several entries share a label; without one the first match wins.
// The result is null when nothing matches, and the tests click it unchecked, so the key has to be
// on the page.
QPushButton *entry(QWidget *page, const QString &labelKey, const QString &route = {})
{
    for (auto *b : page->findChildren<QPushButton *>(QStringLiteral("menuEntry")))
        if (b->property("labelKey").toString() == labelKey && (route.isEmpty() || b->property("route").toString() == route))
            return b;
    return nullptr;
}

QString typed(const QString &key)
{
    const QVariant v = Preferences::instance().value(key);
    return QString::fromLatin1(v.metaType().name()) + QLatin1Char(':') + v.toStringList().join(QLatin1Char(','));
}
}

class MoreMenuTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>(menutest::options(testkit::SessionStart::SignedOut));
        // The provider outlives the harness. Counts left by an earlier test would show the badge
        // before unreadBadge has set any.
        NotificationProvider::instance().updateUnreadCounts(0, 0);
    }
    void cleanup() { m_harness.reset(); }

    void partnerTypeFromTheLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("type");
        QTest::newRow("customers") << "Customers" << "customer";
        QTest::newRow("suppliers") << "Suppliers" << "supplier";
        // The word may stand anywhere in the label and in any case. "Fournisseurs" in the next row
        // holds neither English word and gives "all".
        QTest::newRow("upper case") << "MY CUSTOMER LIST" << "customer";
        QTest::newRow("neither word") << "Fournisseurs" << "all";
    }
    void partnerTypeFromTheLabel()
    {
        QFETCH(QString, label);
        QFETCH(QString, type);
        QCOMPARE(MoreMenuPage::partnerTypeFor(label), type);
    }

    void entriesOpenTheirRoutes()
    {
        AppRoot root;
        Navigator *nav = root.navigator();
        nav->pushNamed(QStringLiteral("/start"));
        // Pushed as a widget and not by route name, so the test keeps its pointer and can come
        // back to the same page after each pop.
        auto *page = new MoreMenuPage;
        nav->push(page);
        entry(page, QStringLiteral("xpmenu.items.suppliers"))->click();
        QCOMPARE(nav->currentRouteName(), QStringLiteral("/crm/partners"));
        // The type travels as a JSON map. Comparing the dumped text also rules out extra keys.
        QCOMPARE(json::dump(nav->currentArgument().value<Json>()), QByteArray(R"({"partner_type":"supplier"})"));
        nav->pop();
        entry(page, QStringLiteral("xpmenu.items.categories"))->click();  // no such route: the menu stays
        QCOMPARE(nav->currentPage(), page);
        // Opened by the space bar, so the notifications button has to work from the keyboard as
        // well. The key event goes straight to the widget; root is never shown here.
        page->findChild<QWidget *>(QStringLiteral("notificationsButton"))->setFocus();
        QTest::keyClick(page->findChild<QWidget *>(QStringLiteral("notificationsButton")), Qt::Key_Space);
        QCOMPARE(nav->currentRouteName(), QStringLiteral("/crm/messaging"));
    }

    void unreadBadge()
    {
        MoreMenuPage page;
        page.show();
        QVERIFY(page.unreadBadge()->isHidden());
        // The badge shows the second count: 3 and 12 give "12". Back at zero it hides again.
        NotificationProvider::instance().updateUnreadCounts(3, 12);
        QVERIFY(!page.unreadBadge()->isHidden());
        QCOMPARE(page.unreadBadge()->text(), QStringLiteral("12"));
        NotificationProvider::instance().updateUnreadCounts(0, 0);
        QVERIFY(page.unreadBadge()->isHidden());
    }

    void sidePanelAbove600Pixels()
    {
        MoreMenuPage page;
        page.show();
        // The side panel starts strictly above 600: 601 has it, 600 does not. Both sides of the
        // limit are tried so that a shift by one pixel is noticed.
        page.resize(601, 700);
        QTRY_VERIFY(page.isDesktopLayout());
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("dashboardIcon"))->isVisible());
        // The card is 280 wide beside the panel; in the narrow layout it takes nearly the whole
        // page, over 500 of 600.
        QCOMPARE(page.findChild<QWidget *>(QStringLiteral("menuCard"))->width(), 280);
        page.resize(600, 700);
        QTRY_VERIFY(!page.isDesktopLayout());
        QVERIFY(!page.findChild<QWidget *>(QStringLiteral("dashboardIcon"))->isVisible());
        QTRY_VERIFY(page.findChild<QWidget *>(QStringLiteral("menuCard"))->width() > 500);
    }

    void logoutKeepsOnlyTheKeepList()
    {
        // Installed before signIn, so that whatever signing in stores lands in this map, where the
        // last checks look for the token.
        auto &secrets = testkit::installMemorySecrets();
        testkit::signIn();
        secrets.entries.insert(QStringLiteral("token"), QStringLiteral("web-token"));
        secrets.entries.insert(QStringLiteral("token_refresh"), QStringLiteral("web-refresh"));
        // The one secret that has to survive the logout; both tokens above must go.
        secrets.entries.insert(QStringLiteral("password"), QStringLiteral("remembered"));
        Preferences &p = Preferences::instance();
        p.setString(QStringLiteral("username"), QStringLiteral("ann@example.com"));
        p.setString(QStringLiteral("language"), QStringLiteral("en"));
        p.setBool(QStringLiteral("usebiometrics"), false);
        // An empty list is a stored value too: after the logout it must come back as an empty list
        // and not as a missing key.
        p.setStringList(QStringLiteral("quick_actions"), {});
        p.setBool(QStringLiteral("isDarkMode"), true);
        // Larger than a signed 32-bit integer can hold (2147483647), so it also shows that the
        // number survives in 64 bits.
        p.setInt(QStringLiteral("primaryColor"), 4280391411);
        for (const char *k : {"enable_in_app_notifications", "enable_push_notifications", "enable_email_notifications",
                              "enable_message_notifications", "enable_system_notifications",
                              "enable_sound_notifications", "enable_vibration"})
            p.setBool(QLatin1String(k), true);
        p.setString(QStringLiteral("native_printer_config"), QStringLiteral("{}"));
        p.setString(QStringLiteral("selected_native_printer"), QStringLiteral("{\"id\":1}"));
        // "discovered_native_printers" never written: it must stay absent.
        p.setString(QStringLiteral("org_id"), QStringLiteral("7"));
        // This key and the next two, like org_id above, are not in the expected list, so the
        // logout has to remove them.
        p.setString(QStringLiteral("userid"), QStringLiteral("5"));
        p.setString(QStringLiteral("first_name"), QStringLiteral("Ann"));
        p.setBool(QStringLiteral("email_reminder_dismissed"), true);

        AppRoot root;
        root.show();
        Navigator *nav = root.navigator();
        nav->pushNamed(QStringLiteral("/start"));
        // Built after first_name was stored, since the page shows that name.
        auto *page = new MoreMenuPage;
        nav->push(page);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("userName"))->text(), QStringLiteral("Ann"));

        // Cancelling changes nothing.
        entry(page, QStringLiteral("common.logout"))->click();
        // click() returned with the dialog still open, so it does not block, and the test can
        // press the dialog's buttons itself.
        QVERIFY(page->confirmation());
        page->confirmation()->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        // Waits for the dialog to go, so that the next confirmation() is the one opened by the
        // second click.
        QTRY_VERIFY(!page->confirmation());
        QCOMPARE(nav->currentPage(), page);
        QVERIFY(p.containsKey(QStringLiteral("org_id")));

        entry(page, QStringLiteral("common.logout"))->click();
        page->confirmation()->findChild<QPushButton *>(QStringLiteral("logoutButton"))->click();
        // The menu gives way to /login while /start stays below. The checks that follow need the
        // logout to be finished, and this wait is what holds them back.
        QTRY_COMPARE(nav->routeNames(), (QStringList{QStringLiteral("/start"), QStringLiteral("/login")}));

        QStringList keys = p.keys();
        keys.sort();
        QStringList expected = {"username", "language", "usebiometrics", "quick_actions", "isDarkMode", "primaryColor",
                                "enable_in_app_notifications", "enable_push_notifications", "enable_email_notifications",
                                "enable_message_notifications", "enable_system_notifications",
                                "enable_sound_notifications", "enable_vibration", "native_printer_config",
                                "selected_native_printer"};
        expected.sort();
        // Compared as whole sorted lists, which catches a key that was lost as well as one that
        // was left over or written anew, such as an empty "discovered_native_printers".
        QCOMPARE(keys, expected);
        QCOMPARE(p.getString(QStringLiteral("username")), std::optional<QString>(QStringLiteral("ann@example.com")));
        // The getters return an optional, so a stored false differs from a key that is gone.
        QCOMPARE(p.getBool(QStringLiteral("usebiometrics")), std::optional<bool>(false));
        QCOMPARE(p.getBool(QStringLiteral("isDarkMode")), std::optional<bool>(true));
        QCOMPARE(p.getStringList(QStringLiteral("quick_actions")), std::optional<QStringList>(QStringList()));
        QCOMPARE(p.getInt(QStringLiteral("primaryColor")), std::optional<qint64>(4280391411));
        QCOMPARE(p.getBool(QStringLiteral("enable_vibration")), std::optional<bool>(true));
        QCOMPARE(p.getString(QStringLiteral("selected_native_printer")), std::optional<QString>(QStringLiteral("{\"id\":1}")));

        // With the session ended, fetching the user has to fail with an AppError and not return
        // the earlier user.
        QVERIFY_THROWS_EXCEPTION(AppError, testkit::await(DatabaseHelper::instance().fetchUserbyid()));
        QVERIFY(!secrets.entries.contains(QStringLiteral("token")));
        QVERIFY(!secrets.entries.contains(QStringLiteral("token_refresh")));
        QCOMPARE(secrets.entries.value(QStringLiteral("password")), QStringLiteral("remembered"));
        // Searches the values under every key, in case the session's token was kept under another
        // name.
        QVERIFY(!secrets.entries.values().contains(QStringLiteral("test-token")));
    }
};

TARVEL_TEST(MoreMenuTest)
#include "tst_more_menu.moc"
