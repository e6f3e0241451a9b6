/*
 * Drives the help page inside a navigator and checks what leaves it: routes pushed, a question
 * reaching the fake socket host, addresses handed to a fake launcher. Before each case init()
 * builds a new harness, swaps the tickets page for a recording stub and opens /help as the only
 * page. The route table is shared by the whole process, so cleanup() puts the real routes back.
 * The website setting cases do not touch the page; they change an environment variable and read
 * the resulting base address.
 */
#include "testkit/TestRegistry.h"
#include "testkit/FakeSocketHost.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "testkit/PageHarness.h"

#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "core/Json.h"
#include "screens/assistant/AiRequests.h"
#include "screens/help/HelpPage.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/MessageBar.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Declared by hand, so the signature has to match the definition or the tests no longer link.
void registerHelpRoutes(RouteTable &table);


// The help page: questions handed to the assistant, the tickets tile and the web links.
class HelpPageTest : public QObject {
    Q_OBJECT

    struct Opened {
        QString route;
        QVariant argument;
    };
    // Filled by the stub routes when they are opened and emptied in init(), so it holds the
    // current case's visits only.
    QList<Opened> m_opened;
    // Owns the navigator and the socket host; the raw pointers below are borrowed from it and are
    // valid only until cleanup() resets it.
    std::unique_ptr<testkit::PageHarness> m_harness;
    testkit::FakeSocketHost *m_socket = nullptr;
    Navigator *m_nav = nullptr;
    HelpPage *m_page = nullptr;

    // Stand-ins for the pages the help page opens, recording what they were given.
    void recordRoute(const QString &name)
    {
        // The stored function captures this test object, yet the table outlives it. The stub must
        // therefore be replaced before the object goes, which cleanup() does by registering the
        // real routes again.
        RouteTable::instance().add(name, [this](const RouteSettings &s) -> QWidget * {
            m_opened << Opened{s.name, s.argument};
            return new QWidget;
        });
    }

private slots:
    void initTestCase()
    {
        // Nothing here may reach a real host.
        AppConfig::overrideBases(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("ws://127.0.0.1:9"));
        registerHelpRoutes(RouteTable::instance());
    }

    void init()
    {
        testkit::HarnessOptions options;
        options.window = testkit::WindowKind::Navigator;
        options.size = QSize(480, 800);
        options.socketHost = true;
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        m_socket = &m_harness->socket();
        m_opened.clear();
        MessageBar::clearHistory();
        // Has to come after the real routes are registered, since the later entry for a name takes
        // the place of the earlier one.
        recordRoute(QStringLiteral("/support-tickets"));
        m_nav = &m_harness->navigator();
        QVERIFY(m_nav->pushNamed(QStringLiteral("/help")));
        // The navigator creates the page from its route, so the test fetches it back and checks
        // its type before using it.
        m_page = qobject_cast<HelpPage *>(m_nav->currentPage());
        QVERIFY(m_page);
    }

    void cleanup()
    {
        m_harness.reset();
        m_nav = nullptr;
        m_socket = nullptr;
        registerHelpRoutes(RouteTable::instance());
    }

    void backArrowLeadsBackOnlyWhenThereIsAPageBelow()
    {
        auto *back = m_page->findChild<QToolButton *>(QStringLiteral("backButton"));
        // Asks whether the button would show inside its page, whatever the state of the window
        // around it.
        QTRY_VERIFY(!back->isVisibleTo(m_page));
        // click() works on a hidden button too, so this checks that the handler itself stays put
        // when there is no page below.
        back->click();
        QCOMPARE(m_nav->currentPage(), m_page);

        // Opening the same route again gives a second, separate page, whose arrow now has
        // somewhere to lead.
        QVERIFY(m_nav->pushNamed(QStringLiteral("/help")));
        QWidget *above = m_nav->currentPage();
        QVERIFY(above != m_page);
        auto *aboveBack = above->findChild<QToolButton *>(QStringLiteral("backButton"));
        QTRY_VERIFY(aboveBack->isVisibleTo(above));
        aboveBack->click();
        QCOMPARE(m_nav->currentPage(), m_page);
    }

    void emptyQuestionOpensNothing()
    {
        auto *send = m_page->findChild<QToolButton *>(QStringLiteral("sendButton"));
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(m_page->askedQuestions().isEmpty());
        QVERIFY(m_opened.isEmpty());
        // The recorder knows only the tickets route, so it is the route name that shows the
        // assistant was not opened.
        QCOMPARE(m_nav->currentRouteName(), QStringLiteral("/help"));
    }

    void questionsOpenTheAssistantOneEach()
    {
        auto *field = m_page->findChild<QLineEdit *>(QStringLiteral("questionField"));
        // Blanks are a question like any other and go out unchanged.
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        // Sending empties the field, so the next question starts from nothing.
        QCOMPARE(field->text(), QString());
        auto *first = qobject_cast<AiRequests *>(m_nav->currentPage());
        QVERIFY(first);
        QCOMPARE(first->launchArguments().scope, QStringLiteral("helptopics"));
        QCOMPARE(first->launchArguments().text, QStringLiteral("   "));
        QVERIFY(!first->launchArguments().dataScope);
        QVERIFY(!first->launchArguments().dataTable);
        // Returns to the help page, because the second question has to be asked from there and the
        // stack is compared further down.
        m_nav->pop();
        QCOMPARE(m_nav->currentPage(), m_page);

        field->setText(QStringLiteral("How do I add a tax?"));
        QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("sendButton")), Qt::LeftButton);

        // The page remembers its questions across visits to the assistant and shows one message
        // for each.
        QCOMPARE(m_page->askedQuestions(), (QStringList{QStringLiteral("   "), QStringLiteral("How do I add a tax?")}));
        QCOMPARE(m_page->findChildren<help::ChatMessage *>().size(), 2);
        auto *second = qobject_cast<AiRequests *>(m_nav->currentPage());
        QVERIFY(second);
        QCOMPARE(second->launchArguments().text, QStringLiteral("How do I add a tax?"));
        // Just one assistant page is on the stack: the first was popped, and the second question
        // opened a new one.
        QCOMPARE(m_nav->routeNames(), (QStringList{QStringLiteral("/help"), QStringLiteral("/ai_chat")}));
        // The assistant sends the question itself once connected.
        QVERIFY(m_socket->waitForQuestions(1));
        const Json question = m_socket->questions().last();
        QCOMPARE(json::str(question, "scope"), QStringLiteral("helptopics"));
        QCOMPARE(json::str(question, "prompt"), QStringLiteral("How do I add a tax?"));
    }

    void supportTicketsTileOpensTheTicketsRoute()
    {
        auto *tile = m_page->findChild<ClickableFrame *>(QStringLiteral("supportTicketsTile"));
        QVERIFY(tile);
        QCOMPARE(tile->property("glyph").toUInt(), 0xF590u);  // a support agent's headset
        // The tile has to answer the keyboard as well as the mouse.
        QTest::keyClick(tile, Qt::Key_Space);
        QCOMPARE(m_nav->routeNames(), (QStringList{QStringLiteral("/help"), QStringLiteral("/support-tickets")}));
    }

    void linksOpenThroughTheLauncher_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("path");
        QTest::newRow("documentation") << "documentationTile" << "/docs.html";
        QTest::newRow("terms") << "termsTile" << "/terms.html";
        QTest::newRow("privacy") << "privacyTile" << "/privacy.html";
        QTest::newRow("website") << "websiteTile" << "/";
    }

    void linksOpenThroughTheLauncher()
    {
        QFETCH(QString, tile);
        QFETCH(QString, path);
        // A new fake is installed for each row, so its list starts empty and the count of one
        // below belongs to this click.
        auto &launcher = testkit::installFakeUrlLauncher();
        auto *row = m_page->findChild<ClickableFrame *>(tile);
        QVERIFY(row);
        QCOMPARE(row->property("glyph").toUInt(), 0xF0C1u);  // a link
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(launcher.opened.size(), 1);
        const QUrl url = launcher.opened.first();
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.path(), path);
        QCOMPARE(url, QUrl(AppConfig::websiteBase() + path));
    }

    void linkTheSystemCannotOpenDoesNothing()
    {
        auto &launcher = testkit::installFakeUrlLauncher();
        // Makes the launcher refuse, as a system without a browser would.
        launcher.available = false;
        QTest::keyClick(m_page->findChild<ClickableFrame *>(QStringLiteral("documentationTile")), Qt::Key_Return);
        QVERIFY(launcher.opened.isEmpty());
        // The refusal is silent: no message appears and the page stays where it is.
        QVERIFY(MessageBar::history().isEmpty());
        QCOMPARE(m_nav->currentRouteName(), QStringLiteral("/help"));
    }

    void websiteSettingAcceptsOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        // The trailing slash is dropped, so that paths beginning with a slash can be appended
        // directly.
        QTest::newRow("https") << "https://example.org/" << "https://example.org";
        QTest::newRow("http") << "http://example.org" << "http://example.org";
        // Any scheme other than http or https falls back to the built-in address, as an empty
        // setting does.
        QTest::newRow("file") << "file:///etc/passwd" << AppConfig::defaultWebsite;
        QTest::newRow("script") << "javascript:alert(1)" << AppConfig::defaultWebsite;
        QTest::newRow("unset") << "" << AppConfig::defaultWebsite;
    }

    void websiteSettingAcceptsOnlyWebAddresses()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        const QByteArray old = qgetenv("TARVEL_WEBSITE");
        qputenv("TARVEL_WEBSITE", setting.toUtf8());
        const QString base = AppConfig::websiteBase();
        // Restored before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the changed setting to later tests. A variable that was not set
        // comes back empty, which websiteBase() treats the same way.
        qputenv("TARVEL_WEBSITE", old);
        QCOMPARE(base, expected);
    }
};

TARVEL_TEST(HelpPageTest)
#include "tst_help_page.moc"
