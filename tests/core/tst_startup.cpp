/*
 * Drives the application root, its navigator and its link handling inside the test process, with
 * plain labels in place of real pages. Before each test init() clears the preferences and
 * registers the labels as route builders; a test then stores what it needs, constructs an AppRoot,
 * which takes language and theme from the preferences, and calls start() when it needs a page on
 * the stack. Preferences, routes, the launch address, the configured bases and the palette and
 * layout direction belong to the whole process, so order matters and some tests put back what they
 * changed.
 */
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "app/AppRoot.h"
#include "app/LeaveGuard.h"
#include "app/Startup.h"
#include "platform/LaunchAddress.h"
#include "core/AppConfig.h"
#include "core/Preferences.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {
// A guard whose answer the test can change while its page is open: it refuses until stay is set to
// false.
class StayGuard : public LeaveGuard {
public:
    using LeaveGuard::LeaveGuard;
    bool mayLeave() override { return !stay; }
    bool stay = true;
};

QWidget *standIn(const RouteSettings &s)
{
    // The label carries its route name as text and as object name, so one builder can serve every
    // route registered here.
    auto *page = new QLabel(s.name);
    page->setObjectName(s.name);
    return page;
}
}

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Preferences::instance().clear();
        RouteTable::instance().add(QStringLiteral("/"), standIn);
        RouteTable::instance().add(QStringLiteral("/login"), standIn);
        RouteTable::instance().setSocialCallbackBuilder(standIn);
    }

    void emptyLanguageBecomesEnglishAndIsWrittenBack()
    {
        // The key is present but empty, which is not the same as missing: a default for missing
        // keys alone would not catch it.
        Preferences::instance().setString(QStringLiteral("language"), QString());
        AppRoot root;
        QCOMPARE(Preferences::instance().getString(QStringLiteral("language")), std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(root.locale().language(), QLocale::English);
        QVERIFY(!root.isDark());
    }

    void darkOnlyWhenStoredTrue()
    {
        Preferences::instance().setString(QStringLiteral("isDarkMode"), QStringLiteral("true"));
        // The text "true" is not the stored bool true. This root is a temporary, gone at the end
        // of the statement, so it cannot affect the one built after the preference changes.
        QVERIFY(!AppRoot().isDark());
        Preferences::instance().setBool(QStringLiteral("isDarkMode"), true);
        AppRoot root;
        QVERIFY(root.isDark());
        // Lightness runs from 0 to 255, so 128 separates a dark window colour from a light one
        // without fixing the exact shade.
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 128);
        root.updateThemeMode(false);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 128);
    }

    void localeFollowsTheLanguage()
    {
        Preferences::instance().setString(QStringLiteral("language"), QStringLiteral("ar"));
        AppRoot root;
        QCOMPARE(root.locale().language(), QLocale::Arabic);
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        // Going from Arabic to French shows that the right-to-left layout is undone as well as
        // set, and that the default QLocale follows, not just the root's own.
        root.updateLocale(QStringLiteral("fr"));
        QCOMPARE(QLocale().language(), QLocale::French);
        // Qt's own dialogs speak the language too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        // Layout direction and default locale outlive this root, so English is put back for the
        // tests that follow.
        root.updateLocale(QStringLiteral("en"));
    }

    void socialCallbackLinksAndUnknownRoutes()
    {
        AppRoot root;
        root.start();
        Navigator *nav = root.navigator();
        QCOMPARE(nav->routeNames(), QStringList{QStringLiteral("/")});
        QVERIFY(nav->pushNamed(QStringLiteral("/social_callback?token=x")));
        QCOMPARE(nav->currentRouteName(), QStringLiteral("/social_callback?token=x"));
        // The callback route accepts a query but no further path segment. A refused push returns
        // false and leaves the current page in place, which the later name check confirms.
        QVERIFY(!nav->pushNamed(QStringLiteral("/social_callback/x")));
        QVERIFY(!nav->pushNamed(QStringLiteral("/no/such/page")));
        QCOMPARE(nav->currentRouteName(), QStringLiteral("/social_callback?token=x"));
        QVERIFY(nav->pop());
        QVERIFY(!nav->pop());  // the last page stays
    }

    void outsideLinksOpenOnlyTheCallback_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");  // empty: nothing is pushed
        QTest::newRow("settings") << "tarvel-accounting://settings" << "";
        QTest::newRow("home") << "tarvel-accounting://home" << "";
        QTest::newRow("login path") << "tarvel-accounting:/login" << "";
        QTest::newRow("not a link") << "%%" << "";
        QTest::newRow("callback") << "tarvel-accounting://social_callback?token=abc" << "/social_callback?token=abc";
    }
    void outsideLinksOpenOnlyTheCallback()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        // The launch address is static and would otherwise still hold the link of an earlier row.
        LaunchAddress::clear();
        QCOMPARE(routeForLink(link), opened.isEmpty() ? QStringLiteral("/") : opened);
        // Only the callback becomes the address the sign-in reads its token from.
        QCOMPARE(LaunchAddress::current() == QUrl(link), !opened.isEmpty());

        {
            // This root lives in its own block so that it is gone before the running one is built.
            AppRoot root;
            root.start(routeForLink(link));  // at start-up
            QCOMPARE(root.navigator()->currentRouteName(), opened.isEmpty() ? QStringLiteral("/") : opened);
        }
        AppRoot running;
        running.start();
        QCOMPARE(openForwardedLink(running.navigator(), link), !opened.isEmpty());  // passed on by a second start
        // A refused link leaves just "/", one page; the callback is pushed above it, which makes
        // two.
        QCOMPARE(running.navigator()->routeNames().size(), opened.isEmpty() ? 1 : 2);
        LaunchAddress::clear();
    }

    void resultsReachThePusher()
    {
        AppRoot root;
        root.start();
        Navigator *nav = root.navigator();
        // The page is already open when this returns, before anything awaits the task. The value
        // given to pop() is kept for the task, so awaiting it afterwards yields 42.
        auto task = nav->pushNamedForResult(QStringLiteral("/login"));
        QCOMPARE(nav->currentRouteName(), QStringLiteral("/login"));
        nav->pop(42);
        QCOMPARE(testkit::await(std::move(task)).toInt(), 42);
        // An unknown route has to finish with an invalid QVariant at once; a task that never
        // finished would leave the caller waiting.
        QVERIFY(!testkit::await(nav->pushNamedForResult(QStringLiteral("/missing"))).isValid());
        QVERIFY(nav->pushNamedAndRemoveUntil(QStringLiteral("/login")));
        QCOMPARE(nav->routeNames(), QStringList{QStringLiteral("/login")});
    }

    // "Back to Floor": the page below shows again, the pages above close without results, and
    // nothing moves for a page that is not on the stack or one above that may not be left.
    void popUntilShowsAPageBelowAgain()
    {
        AppRoot root;
        root.start();
        Navigator *nav = root.navigator();
        auto *floor = new QLabel(QStringLiteral("floor"));
        nav->push(floor, QStringLiteral("floor"));
        // The sale page alone is pushed for a result, so its task can show what a caller gets when
        // popUntil() closes the page.
        auto sale = nav->pushForResult(new QLabel(QStringLiteral("sale")), QStringLiteral("sale"));
        nav->push(new QLabel(QStringLiteral("checkout")), QStringLiteral("checkout"));
        QLabel stranger;
        QVERIFY(!nav->popUntil(&stranger));
        QVERIFY(!nav->popUntil(nullptr));
        QCOMPARE(nav->routeNames(), (QStringList{"/", "floor", "sale", "checkout"}));

        // The guard sits on the checkout page, the topmost one. Its refusal must keep all four
        // pages, not just its own, so the guards have to be asked before anything closes.
        auto *guard = new StayGuard(nav->currentPage());
        QVERIFY(!nav->popUntil(floor));
        QCOMPARE(nav->routeNames().size(), 4);
        guard->stay = false;

        QVERIFY(nav->popUntil(floor));
        QCOMPARE(nav->routeNames(), (QStringList{"/", "floor"}));
        QCOMPARE(nav->currentPage(), floor);
        QCOMPARE(nav->pages().size(), 2);
        // The caller's task still finishes, with an invalid value, so code awaiting the sale page
        // does not hang.
        QVERIFY(!testkit::await(std::move(sale)).isValid());
        QVERIFY(nav->popUntil(floor));  // already on top: nothing to close
        QCOMPARE(nav->currentPage(), floor);
    }

    void plainTransportOnlyOnLoopback()
    {
        // The second base is encrypted and acceptable; the plain http address on a local network
        // is enough to fail the check.
        AppConfig::overrideBases(QStringLiteral("http://192.168.1.9:8000"), QStringLiteral("wss://ws.example.com"));
        QVERIFY(!AppConfig::validate().isEmpty());
        AppConfig::overrideBases(QStringLiteral("http://127.0.0.1:8000/"), QStringLiteral("ws://localhost:9000"));
        QVERIFY(AppConfig::validate().isEmpty());
        // The base ends with a slash and the path begins with one, yet the result has a single
        // slash between them.
        QCOMPARE(AppConfig::buildApiUrl(QStringLiteral("/auth/google/")).toString(), QStringLiteral("http://127.0.0.1:8000/auth/google/"));
        AppConfig::overrideBases(QString(), QString());
    }
};
TARVEL_TEST(StartupTest)

#include "tst_startup.moc"
