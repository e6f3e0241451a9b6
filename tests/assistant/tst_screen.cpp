/*
 * Runs the assistant page inside a real Navigator, with fake HTTP and WebSocket hosts and a fake
 * URL launcher around it, and checks what the user sees and can click. init() builds the hosts
 * first and then a shown navigator with a home page; a test pushes the assistant page on top, lets
 * the socket host answer or stay silent, and finds widgets by object name. The routes and the
 * message bar's history are shared by all tests, so the routes are added once and the history is
 * cleared before each test.
 */
#include "testkit/TestRegistry.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakeSocketHost.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "app/Navigator.h"
#include "screens/assistant/AiRequests.h"
#include "screens/assistant/MessageBubble.h"
#include "screens/partials/MessageBar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Declared by hand, so the signature has to match the definition the test is linked with.
void registerAssistantRoutes(RouteTable &table);

using namespace std::chrono_literals;
using assistant::LaunchArguments;
using assistant::MessageAction;

namespace {
// Supplies the first name that the greeting test expects in "Hello Ann!". The organisation is
// present but empty.
Json linkReply()
{
    Json user = Json::object();
    user["org_id"] = "7";
    user["first_name"] = "Ann";
    Json reply = Json::object();
    reply["user"] = user;
    reply["organisation"] = Json::object();
    return reply;
}

// Lists the sender labels in findChildren() order, which the tests take as the order of the
// conversation. Labels of bubbles that have been removed but not yet deleted would be listed too.
QStringList senders(QWidget *page)
{
    QStringList out;
    for (auto *label : page->findChildren<QLabel *>(QStringLiteral("senderLabel")))
        out << label->text();
    return out;
}
} // namespace

class AiRequestsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::FakeApiHost> api;
    // Declared before the navigator, so that it also outlives it if the members are destroyed
    // without cleanup().
    std::unique_ptr<testkit::FakeSocketHost> socket;
    std::unique_ptr<Navigator> nav;

    // The conversation exists as soon as the page is constructed, so its timings can be set before
    // push() puts the page on screen. The pointer is good only while the page stays in the
    // navigator.
    AiRequests *openPage(LaunchArguments launch)
    {
        auto *page = new AiRequests(std::move(launch));
        page->conversation()->setTimings({10s, 100ms, 5s, 1s});
        nav->push(page);
        return page;
    }

    // Null when the top page is of another type, such as the plain home widget.
    AiRequests *currentPage() { return qobject_cast<AiRequests *>(nav->currentPage()); }

    // The page opened on a topic with a first question, which the host takes and leaves for the
    // test to answer; null when the question never arrives.
    AiRequests *askUnanswered(const QString &scope, const QString &question)
    {
        // Must come before the page opens, because the launch text is sent without further input
        // and the host would otherwise be free to answer it.
        socket->setSilent(true);
        LaunchArguments launch;
        launch.scope = scope;
        launch.text = question;
        AiRequests *page = openPage(launch);
        return socket->waitForQuestions(1) ? page : nullptr;
    }

private slots:
    void initTestCase()
    {
        registerAssistantRoutes(RouteTable::instance());
        // A plain widget under a known name gives the action links a route that exists. Registered
        // once, as the route table is a singleton that outlives each test.
        RouteTable::instance().add(QStringLiteral("/assistant_target"),
                                   [](const RouteSettings &) -> QWidget * { return new QWidget; });
    }

    void init()
    {
        testkit::freshSignedInSession();
        testkit::installFakeUrlLauncher();
        // The history is static, so a message from an earlier test would upset the checks on its
        // size and last entry.
        MessageBar::clearHistory();
        api = std::make_unique<testkit::FakeApiHost>();
        QVERIFY(api->start());
        api->reply(QStringLiteral("/users/link/"), testkit::ScriptedReply::json(200, linkReply()));
        socket = std::make_unique<testkit::FakeSocketHost>();
        QVERIFY(socket->start());
        nav = std::make_unique<Navigator>();
        nav->resize(800, 700);
        // The home page gives the exit button something to return to, and its name is what the
        // tests expect when a link opened nothing.
        nav->push(new QWidget, QStringLiteral("/home"));
        // isVisible() is false for widgets in a window that isn't shown, so the visibility checks
        // depend on this.
        nav->show();
    }

    void cleanup()
    {
        // The navigator goes first, taking the pages and their conversations with it while both
        // hosts still run. In another order a live page would see its host vanish and could report
        // an error.
        nav.reset();
        socket.reset();
        api.reset();
    }

    void routeOpensTheTopicGrid()
    {
        // Opened by name without arguments, so no topic is set: the grid shows and the input is
        // locked until a topic is picked.
        QVERIFY(nav->pushNamed(QStringLiteral("/ai_chat")));
        AiRequests *page = currentPage();
        QVERIFY(page);
        auto *input = page->findChild<QLineEdit *>(QStringLiteral("messageInput"));
        auto *send = page->findChild<QToolButton *>(QStringLiteral("sendButton"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("scopeSelector"))->isVisible());
        QCOMPARE(input->placeholderText(), QStringLiteral("Please select a topic first..."));
        QVERIFY(!input->isEnabled());
        QVERIFY(!send->isEnabled());
        QVERIFY(socket->waitForConnections(1));  // connected all the same
        QTRY_COMPARE(page->findChild<QLabel *>(QStringLiteral("connectionText"))->text(),
                     QStringLiteral("Connected to server"));

        // Picking a tile only selects the topic. The chat area appears and the input unlocks, but
        // there is neither a greeting nor a question, unlike when the topic comes with the launch
        // arguments.
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("topic_sales")), Qt::LeftButton);
        QCOMPARE(page->conversation()->selectedScope(), QStringLiteral("sales"));
        QCOMPARE(input->placeholderText(), QStringLiteral("Type your message..."));
        QVERIFY(input->isEnabled());
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("chatMessages"))->isVisible());
        QVERIFY(page->findChildren<MessageBubble *>().isEmpty());  // no greeting
        // Time for a question sent by mistake to reach the host before the list is checked for
        // being empty.
        QTest::qWait(100);
        QVERIFY(socket->questions().isEmpty());  // nothing sent
    }

    void topicGreetingAndConnectingState()
    {
        LaunchArguments launch;
        launch.scope = QStringLiteral("reports");
        AiRequests *page = openPage(launch);
        auto *input = page->findChild<QLineEdit *>(QStringLiteral("messageInput"));
        // Proves that the slot below really met the connecting state; without it the checks inside
        // could be skipped and the test still pass.
        bool sawConnecting = false;
        // Connected after the page is pushed, which works because connecting goes on in the event
        // loop. A failed check in the lambda leaves only the lambda, but Qt Test still marks the
        // test as failed.
        connect(page->conversation(), &assistant::AssistantConversation::changed, this, [&] {
            if (page->conversation()->isConnecting() && !page->conversation()->isConnected()) {
                sawConnecting = true;
                QVERIFY(!input->isEnabled());
                QCOMPARE(page->findChild<QLabel *>(QStringLiteral("connectionText"))->text(),
                         QStringLiteral("Connecting..."));
            }
        });
        // Launched with a topic and no text, the page shows exactly one bubble, the greeting.
        QTRY_COMPARE(page->findChildren<MessageBubble *>().size(), 1);
        QVERIFY(sawConnecting);
        QVERIFY(input->isEnabled());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("Hello Ann! How may I help you?"));
        QCOMPARE(senders(page), QStringList{"Tarvel"});
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("avatar"))->text(), QStringLiteral("T"));
    }

    void firstQuestionAnswerActionsAndSuggestions()
    {
        // Follows one exchange from the launch question through the answer to its suggestion chip
        // and action button.
        AiRequests *page = askUnanswered(QStringLiteral("helptopics"), QStringLiteral("How do I invoice?"));
        QVERIFY(page);
        QCOMPARE(json::str(socket->questions().first(), "prompt"), QStringLiteral("How do I invoice?"));
        QCOMPARE(senders(page), QStringList{"You"});  // the question, no greeting
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("thinkingPanel"))->isVisible());

        socket->send(R"({"type":"response","data":"Use the invoice list.","timestamp":"2024-05-01T09:05:00Z",)"
                     R"("actions":[{"display":"Open invoices","app_link":"/assistant_target"}],)"
                     R"("queries":["And credit notes?"]})");
        QTRY_COMPARE(page->findChildren<MessageBubble *>().size(), 2);
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("thinkingPanel"))->isVisible());
        QCOMPARE(senders(page), (QStringList{"You", "Tarvel"}));
        // The answer's time is shown as the hour and minute in the frame: 09:05:00Z gives 09:05.
        QCOMPARE(page->findChildren<QLabel *>(QStringLiteral("messageTime")).last()->text(), QStringLiteral("09:05"));
        const auto actions = page->findChildren<QPushButton *>(QStringLiteral("actionButton"));
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->accessibleName(), QStringLiteral("Open invoices"));
        const auto chips = page->findChildren<QPushButton *>(QStringLiteral("suggestionChip"));
        QCOMPARE(chips.size(), 1);
        // A repeat of the launch question would reach the host within this time and raise the
        // count to 2.
        QTest::qWait(100);
        QCOMPARE(socket->questions().size(), 1);  // the first question went once

        // A chip sends its own text as the next question, with nothing typed into the input.
        QTest::mouseClick(chips.first(), Qt::LeftButton);
        QVERIFY(socket->waitForQuestions(2));
        QCOMPARE(json::str(socket->questions().at(1), "prompt"), QStringLiteral("And credit notes?"));

        // The button was looked up before the second question was added, so this click also relies
        // on the answer's bubble being kept, not rebuilt, when messages are added.
        QTest::mouseClick(actions.first(), Qt::LeftButton);
        QCOMPARE(nav->currentRouteName(), QStringLiteral("/assistant_target"));
    }

    // A bubble grows with its text up to 70 % of the screen's width, in a wide window as in a
    // narrow one, and a short message keeps a short bubble.
    void bubblesGrowWithTheirTextUpToSeventyPercent()
    {
        nav->resize(1200, 700);
        AiRequests *page = askUnanswered(QStringLiteral("sales"), QStringLiteral("Totals?"));
        QVERIFY(page);
        // Long enough to need several lines even in the wide window, so its bubble is pressed
        // against the upper limit. It goes into the JSON unescaped and must stay free of quotes
        // and backslashes.
        const QString answer = QStringLiteral("Your sales this month come to R 182,340.00 over 412 invoices, 9 per cent above "
                                              "last month; the largest customer is Protea Home Goods with R 31,200.00, and "
                                              "three invoices of R 12,400.00 in all are overdue by more than thirty days.");
        socket->send(QStringLiteral(R"({"type":"response","data":"%1","timestamp":"2024-05-01T09:05:00Z"})").arg(answer).toUtf8());
        QTRY_COMPARE(page->findChildren<MessageBubble *>().size(), 2);
        const auto bubbles = page->findChildren<QFrame *>(QStringLiteral("bubble"));
        QCOMPARE(bubbles.size(), 2);
        // The same two bubbles are measured after each resize, so the narrow pass also shows that
        // a bubble laid out wide can shrink again.
        for (int width : {1200, 400}) {
            nav->resize(width, 700);
            QTRY_COMPARE(page->width(), width);
            QTRY_VERIFY(bubbles.last()->isVisible());
            // Every layout laid out at this width, nested ones too, before the bubbles are measured.
            for (int pass = 0; pass < 4; ++pass)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // 1200 gives 840 and 400 gives 280. The long bubble must be wider than 70 % of that,
            // 588 or 196, and no wider than the limit itself.
            const int widest = int(width * 0.7);
            QVERIFY2(bubbles.last()->width() > widest * 0.7 && bubbles.last()->width() <= widest,
                     qPrintable(QStringLiteral("%1 of at most %2").arg(bubbles.last()->width()).arg(widest)));
            // Stays under 200 pixels at both widths, so the short question doesn't stretch along
            // with the window.
            QVERIFY2(bubbles.first()->width() < 200, qPrintable(QString::number(bubbles.first()->width())));
        }
    }

    void errorReplyShowsNoActionsOrSuggestions()
    {
        LaunchArguments launch;
        launch.scope = QStringLiteral("sales");
        launch.text = QStringLiteral("Totals?");
        // The frame carries data, a query and an action beside the error, so the checks below show
        // that the error text alone is displayed. It is scripted before the page opens, since the
        // launch question goes out unprompted.
        socket->reply("{\"type\":\"response\",\"error\":\"Quota exceeded\",\"data\":\"x\","
                      "\"timestamp\":\"2024-05-01T09:00:00\",\"queries\":[\"Again\"],"
                      "\"actions\":[{\"display\":\"Open\",\"web_link\":\"https://x.test\"}]}");
        AiRequests *page = openPage(launch);
        QTRY_COMPARE(page->findChildren<MessageBubble *>().size(), 2);
        QCOMPARE(senders(page), (QStringList{"You", "Error"}));
        QCOMPARE(page->findChildren<QLabel *>(QStringLiteral("avatar")).last()->text(), QStringLiteral("!"));
        QCOMPARE(page->findChildren<QLabel *>(QStringLiteral("messageText")).last()->text(),
                 QStringLiteral("Quota exceeded"));
        QVERIFY(page->findChildren<QPushButton *>(QStringLiteral("actionButton")).isEmpty());
        QVERIFY(page->findChildren<QPushButton *>(QStringLiteral("suggestionChip")).isEmpty());
    }

    // Each row gives the two links of an action, then the route expected on top and the address
    // expected at the launcher. An app link decides alone: even an unknown route doesn't fall back
    // to the web link. Of the web links, http and https are launched, while file and javascript
    // are not.
    void actionLinks_data()
    {
        QTest::addColumn<QString>("appLink");  // "-" for none
        QTest::addColumn<QString>("webLink");
        QTest::addColumn<QString>("route");    // the route on top afterwards
        QTest::addColumn<QString>("launched");
        QTest::newRow("route") << "/assistant_target" << "-" << "/assistant_target" << "";
        QTest::newRow("route wins over web") << "/assistant_target" << "https://tarvel.app/a" << "/assistant_target" << "";
        QTest::newRow("unknown route does nothing") << "/nowhere" << "https://tarvel.app/a" << "/home" << "";
        QTest::newRow("https") << "-" << "https://tarvel.app/help" << "/home" << "https://tarvel.app/help";
        QTest::newRow("http") << "-" << "http://tarvel.app/help" << "/home" << "http://tarvel.app/help";
        QTest::newRow("file") << "-" << "file:///etc/passwd" << "/home" << "";
        QTest::newRow("javascript") << "-" << "javascript:alert(1)" << "/home" << "";
        QTest::newRow("no links") << "-" << "-" << "/home" << "";
    }
    void actionLinks()
    {
        QFETCH(QString, appLink);
        QFETCH(QString, webLink);
        QFETCH(QString, route);
        QFETCH(QString, launched);
        // Installed again for each row and kept by reference, so that its list of opened addresses
        // can be read after the action.
        auto &launcher = testkit::installFakeUrlLauncher();
        MessageAction action;
        action.display = QStringLiteral("Go");
        // "-" leaves the optional link unset, which is not the same as setting it to an empty
        // string.
        if (appLink != QLatin1String("-"))
            action.appLink = appLink;
        if (webLink != QLatin1String("-"))
            action.webLink = webLink;
        // Called directly with the current page as its context, so no bubble, conversation or
        // click is needed.
        MessageBubble::_handleAction(nav->currentPage(), action);
        QCOMPARE(nav->currentRouteName(), route);
        QCOMPARE(launcher.opened.isEmpty() ? QString() : launcher.opened.first().toString(), launched);
    }

    void closingWhileWaitingShowsNothingLate()
    {
        socket->setSilent(true);
        LaunchArguments launch;
        launch.scope = QStringLiteral("sales");
        launch.text = QStringLiteral("Anyone?");
        AiRequests *page = openPage(launch);
        QVERIFY(socket->waitForQuestions(1));
        QVERIFY(page->conversation()->isWaiting());
        // A QPointer turns null when its object is destroyed, so it can be tested after the page
        // has gone, where a plain pointer would dangle.
        const QPointer<assistant::AssistantConversation> conversation = page->conversation();
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("exitButton")), Qt::LeftButton);
        QCOMPARE(nav->currentRouteName(), QStringLiteral("/home"));
        // The conversation goes with its page, and its answer limit with it: nothing can come late.
        QTRY_VERIFY(conversation.isNull());
        QVERIFY(!MessageBar::history().contains(QStringLiteral("No response received from server")));
    }

    void exitDoesNothingWithoutAPageBelow()
    {
        // A navigator of its own, because the shared one always has the home page underneath.
        Navigator alone;
        auto *page = new AiRequests(LaunchArguments{});
        alone.push(page, QStringLiteral("/ai_chat"));
        alone.show();
        auto *exit = page->findChild<QToolButton *>(QStringLiteral("exitButton"));
        // isVisibleTo() asks whether the button itself is hidden within the page, whether or not
        // the window is on screen yet.
        QTRY_VERIFY(!exit->isVisibleTo(page));
        // click() triggers the button's handler even while it is hidden, which a simulated mouse
        // click is no good test of. The page must stay and the window remain open.
        exit->click();
        QCOMPARE(alone.currentPage(), page);
        QVERIFY(alone.isVisible());
    }

    // With no stored session there is nothing to connect with: one message, and no attempt after it.
    void reconnectWithoutASessionIsNotRepeated()
    {
        // Undoes the sign-in from init() before the page is made, so the conversation starts
        // without a session.
        testkit::resetSession();
        testkit::installMemorySecrets();
        LaunchArguments launch;
        launch.scope = QStringLiteral("sales");
        QPointer<AiRequests> page = openPage(launch);
        const std::chrono::milliseconds period = 10ms;
        // Cuts the reconnect delay to 10 ms, so that a repeated attempt would happen many times
        // within the wait below.
        page->conversation()->setTimings({10s, period, 5s, 1s});
        page->findChild<QToolButton *>(QStringLiteral("reconnectButton"))->click();
        QTRY_COMPARE(MessageBar::history().size(), 1);
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QVERIFY(page);
        QVERIFY(!page->conversation()->isReconnectScheduled());
        // 20 * 10 ms is 200 ms, or twenty reconnect delays. Any repeat in that time would add a
        // second message or leave a reconnection scheduled.
        QTest::qWait(int(20 * period.count()));
        QCOMPARE(MessageBar::history().size(), 1);
        QVERIFY(!page->conversation()->isReconnectScheduled());
        QCOMPARE(socket->connectionCount(), 0);
    }

    void answerTimeoutIsShown()
    {
        socket->setSilent(true);
        LaunchArguments launch;
        launch.scope = QStringLiteral("sales");
        launch.text = QStringLiteral("Anyone?");
        AiRequests *page = openPage(launch);
        // Brings the answer limit down from 5 s to 200 ms; QTRY_COMPARE itself gives up after 5 s
        // by default, so the longer limit would leave it no margin.
        page->conversation()->setTimings({10s, 100ms, 200ms, 1s});
        QVERIFY(socket->waitForQuestions(1));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("No response received from server"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("thinkingPanel"))->isVisible());
    }

    void topicTilesFollowTheScreenWidth_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("maxTile");
        QTest::newRow("wide") << 900 << 260;
        // 400 / 2 - 24 is 176, so two tiles fit side by side with room to spare. In the wide row
        // the limit is a fixed 260.
        QTest::newRow("narrow") << 400 << 400 / 2 - 24;
    }
    void topicTilesFollowTheScreenWidth()
    {
        QFETCH(int, screenWidth);
        QFETCH(int, maxTile);
        nav->resize(screenWidth, 700);
        QVERIFY(nav->pushNamed(QStringLiteral("/ai_chat")));
        auto *tile = currentPage()->findChild<QToolButton *>(QStringLiteral("topic_sales"));
        QVERIFY(tile);
        // Before its first layout a tile doesn't have its final size, so the width is polled until
        // it is plausible.
        QTRY_VERIFY(tile->width() > 40);  // once the layout has run
        QVERIFY2(tile->width() <= maxTile, qPrintable(QString::number(tile->width())));
        // The height follows the actual width, cut to a whole pixel: a tile 176 wide is 146 high,
        // as 176 / 1.2 is 146.67.
        QCOMPARE(tile->height(), int(tile->width() / 1.2));
    }
};

// Adds the class to the same runner as the other tests, and the include below brings in the
// generated code its Q_OBJECT needs.
TARVEL_TEST(AiRequestsTest)
#include "tst_screen.moc"
