// The sessions screen: the list as the host sends it, the checks of the opening form, opening a
// session (which puts selling in this screen's place), and closing one after the cashier confirms.
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "api/WriteCatalog.h"
#include "app/Navigator.h"
#include "core/WriteOutcome.h"
#include "core/Preferences.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/pos/till/PosSessionList.h"
#include "screens/pos/till/PosSessionScreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;

namespace {
const QString kSessions = QStringLiteral("/pointofsale/session");

Json twoSessions()
{
    return Json::parse(R"({"sessions":[
        {"id":"12","pos_id":"POS-1","pos_status":"open","opened_at":"2024-03-05T08:00:00","closed_at":null,
         "cash_float":"150","total_sales":"250.5","orders_count":"4"},
        {"id":9,"pos_id":"Teller 2","pos_status":"closed","opened_at":"2024-03-04T08:00:00",
         "closed_at":"2024-03-04T17:00:00","cash_float":100,"total_sales":"oops","orders_count":2}]})");
}

} // namespace

class PosSessionScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    Json m_list = twoSessions();
    int m_listStatus = 200;
    ScriptedReply m_create = ScriptedReply::json(200, Json::object());
    ScriptedReply m_close = ScriptedReply::json(200, Json::object());

    QList<testkit::RecordedRequest> sent(const std::string &type)
    {
        QList<testkit::RecordedRequest> found;
        for (const auto &r : m_harness->api().requests(kSessions))
            if (r.bodyText("type") == type)
                found << r;
        return found;
    }

    PosSessionScreen *open()
    {
        auto *screen = qobject_cast<PosSessionScreen *>(m_harness->open(QStringLiteral("/pos/session")));
        m_harness->settle();
        return screen;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        // Selling stands in as a label named by the session, so the hand-over can be seen.
        options.routes = {[](RouteTable &table) {
            table.add(QStringLiteral("/pos/session"), [](const RouteSettings &s) -> QWidget * {
                if (!s.argument.isValid())
                    return new PosSessionScreen;
                auto *selling = new QLabel;
                selling->setObjectName(QStringLiteral("selling %1").arg(s.argument.toLongLong()));
                return selling;
            });
        }};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("17"));
        Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        m_list = twoSessions();
        m_listStatus = 200;
        m_create = ScriptedReply::json(200, Json::object());
        m_close = ScriptedReply::json(200, Json::object());
        m_harness->api().handle(kSessions, [this](const testkit::RecordedRequest &r) {
            const std::string type = r.bodyText("type");
            if (type == "create")
                return m_create;
            if (type == "close")
                return m_close;
            return ScriptedReply::json(m_listStatus, m_list);
        });
        m_harness->navigator().push(new QWidget, QStringLiteral("/pos/dashboard"));
    }

    void listsSessionsInReplyOrder()
    {
        PosSessionScreen *screen = open();
        QVERIFY(screen);
        QCOMPARE(screen->sessions().size(), 2);
        auto *list = screen->findChild<PosSessionList *>();
        QCOMPARE(list->current()->id, 12);  // the text "12" reads as the id
        const QString card = list->view()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
        QVERIFY2(card.contains(QStringLiteral("Status: OPEN")) && card.contains(QStringLiteral("Total Sales R 250.50"))
                     && card.contains(QStringLiteral("Orders 4")) && !card.contains(QStringLiteral("Closed")),
                 qPrintable(card));
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("goToSales"))->isVisibleTo(screen));

        // A closed session offers nothing to do; takings that do not read show as nothing taken.
        list->view()->setCurrentIndex(list->view()->model()->index(1, 0));
        const QString closed = list->view()->model()->index(1, 0).data(Qt::AccessibleTextRole).toString();
        QVERIFY2(closed.contains(QStringLiteral("Closed ")) && closed.contains(QStringLiteral("Total Sales R 0.00")),
                 qPrintable(closed));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("closeSession"))->isVisibleTo(screen));

        // In a narrow list each figure has a line of its own: the closing time makes the closed
        // session's card one line taller.
        QListView *view = list->view();
        view->setFixedWidth(CardDelegate::narrowWidth / 2);
        QStyleOptionViewItem option;
        option.widget = view;
        const auto height = [view, &option](int row) { return view->itemDelegate()->sizeHint(option, view->model()->index(row, 0)).height(); };
        QCOMPARE(height(1) - height(0), QFontMetrics(view->font()).height() + 4);

        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("goToSales")), Qt::LeftButton);  // hidden: nothing
        list->view()->setCurrentIndex(list->view()->model()->index(0, 0));
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("goToSales")), Qt::LeftButton);
        QCOMPARE(m_harness->navigator().routeNames(), (QStringList{"/pos/dashboard", "/pos/session", "/pos/session"}));
        QCOMPARE(m_harness->currentPage()->objectName(), QStringLiteral("selling 12"));
    }

    // A list the host would not give is an error with "Retry", never "No sessions found" beside
    // "Start Session" (which would invite a second session).
    void aFailedListSaysWhyAndIsReadAgain()
    {
        m_listStatus = 500;
        m_list = Json{{"message", "Database unavailable"}};
        PosSessionScreen *screen = open();
        QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("noSessions"))->isVisibleTo(screen));
        auto *error = screen->findChild<QLabel *>(QStringLiteral("loadError"));
        QVERIFY(error->isVisibleTo(screen));
        QCOMPARE(error->text(), QStringLiteral("Error loading sessions: Exception: Database unavailable"));
        m_listStatus = 200;
        m_list = twoSessions();
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
        QTRY_COMPARE(screen->sessions().size(), 2);
        QVERIFY(!error->isVisibleTo(screen));
        // Listed sessions stay when a later read fails; the error bar says why.
        m_listStatus = 500;
        MessageBar::clearHistory();
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("refreshSessions")), Qt::LeftButton);
        QVERIFY(m_harness->settle());
        QVERIFY(screen->findChild<PosSessionList *>()->view()->isVisibleTo(screen));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading sessions: Exception: Failed to load sessions"));
    }

    void emptyListSaysSo_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty") << R"({"sessions":[]})";
        QTest::newRow("null") << R"({"sessions":null})";
    }
    void emptyListSaysSo()
    {
        QFETCH(QString, reply);
        m_list = Json::parse(reply.toStdString());
        PosSessionScreen *screen = open();
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("noSessions"))->isVisibleTo(screen));
    }

    void formIsCheckedBeforeSending_data()
    {
        QTest::addColumn<QString>("posId");
        QTest::addColumn<QString>("cashFloat");
        QTest::addColumn<QString>("posIdError");
        QTest::addColumn<QString>("floatError");
        QTest::newRow("no till") << "" << "75" << "Please enter POS ID" << "";
        QTest::newRow("no float") << "POS-1" << "" << "" << "Please enter cash float";
        QTest::newRow("letters") << "POS-1" << "abc" << "" << "Please enter a valid number";
        QTest::newRow("a negative float") << "POS-1" << "-50" << "" << "Please enter a valid number";
        QTest::newRow("both") << "" << "x" << "Please enter POS ID" << "Please enter a valid number";
    }
    void formIsCheckedBeforeSending()
    {
        QFETCH(QString, posId);
        QFETCH(QString, cashFloat);
        QFETCH(QString, posIdError);
        QFETCH(QString, floatError);
        PosSessionScreen *screen = open();
        screen->findChild<QLineEdit *>(QStringLiteral("posId"))->setText(posId);
        QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("cashFloat")), cashFloat);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("startSession")), Qt::LeftButton);
        m_harness->settle();
        auto *idError = screen->findChild<QLabel *>(QStringLiteral("posIdError"));
        auto *amountError = screen->findChild<QLabel *>(QStringLiteral("cashFloatError"));
        QCOMPARE(idError->isVisibleTo(screen) ? idError->text() : QString(), posIdError);
        QCOMPARE(amountError->isVisibleTo(screen) ? amountError->text() : QString(), floatError);
        QVERIFY(sent("create").isEmpty());
    }

    void openingASessionHandsOverToSelling()
    {
        m_create = ScriptedReply::json(200, Json::parse(R"({"session":{"id":31,"pos_status":"open"}})"));
        PosSessionScreen *screen = open();
        screen->findChild<QLineEdit *>(QStringLiteral("posId"))->setText(QStringLiteral(" POS-2"));
        QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("cashFloat")), QStringLiteral(" 75 "));
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("startSession")), Qt::LeftButton);
        m_harness->settle();
        QCOMPARE(sent("create").size(), 1);
        QCOMPARE(sent("create").first().body,
                 QByteArray(R"({"action":"session","type":"create","org_id":"17","pos_id":" POS-2","cash_float":75.0})"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Session created successfully"));
        // Replaced, not pushed: going back from selling leads to the dashboard.
        QCOMPARE(m_harness->navigator().routeNames(), (QStringList{"/pos/dashboard", "/pos/session"}));
        QCOMPARE(m_harness->currentPage()->objectName(), QStringLiteral("selling 31"));
        // The page's own read, and the one just before the session was opened: what a look after a
        // lost answer tells the new session from.
        QCOMPARE(sent("list").size(), 2);
    }

    void openingReplies_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<MessageBar::Kind>("kind");
        // A 200 without the session it made is the host's word that it opened one, naming none: the
        // sessions are read again, and until one shows it is only looked for, never opened again
        // (nor told failed).
        const QString booked = outcome::bookedText();
        QTest::newRow("no session named") << ScriptedReply::json(200, Json::object()) << booked << MessageBar::Kind::Info;
        QTest::newRow("a message only") << ScriptedReply::json(200, Json::parse(R"({"message":"ok"})")) << booked
                                        << MessageBar::Kind::Info;
        QTest::newRow("the session null") << ScriptedReply::json(200, Json::parse(R"({"session":null})")) << booked
                                          << MessageBar::Kind::Info;
        QTest::newRow("the session a text") << ScriptedReply::json(200, Json::parse(R"({"session":"31"})")) << booked
                                            << MessageBar::Kind::Info;
        QTest::newRow("refused with a message") << ScriptedReply::json(400, Json::parse(R"({"message":"Till already open"})"))
                                                << "Till already open" << MessageBar::Kind::Error;
        QTest::newRow("refused") << ScriptedReply::json(500, Json::object()) << "Error creating session"
                                 << MessageBar::Kind::Error;
        // A page for an answer says nothing of the opening: the sessions are read again.
        QTest::newRow("not json") << ScriptedReply::raw(200, "<html>") << "The server did not answer" << MessageBar::Kind::Info;
    }
    void openingReplies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        QFETCH(MessageBar::Kind, kind);
        m_create = reply;
        PosSessionScreen *screen = open();
        QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("cashFloat")), QStringLiteral("75"));
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("startSession")), Qt::LeftButton);
        m_harness->settle();
        QVERIFY2(MessageBar::lastText().startsWith(message), qPrintable(MessageBar::lastText()));
        QCOMPARE(MessageBar::lastKind(), kind);
        QCOMPARE(m_harness->currentPage(), screen);  // stays, with what was typed
        QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("cashFloat"))->text(), QStringLiteral("75"));
    }

    void aSecondPressSendsNothing()
    {
        m_create = ScriptedReply::held();
        PosSessionScreen *screen = open();
        QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("cashFloat")), QStringLiteral("75"));
        auto *start = screen->findChild<QPushButton *>(QStringLiteral("startSession"));
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return sent("create").size() == 1; }));
        QVERIFY(!start->isEnabled());
        screen->createSession();
        QTest::qWait(100);
        QCOMPARE(sent("create").size(), 1);
        // Answered at last, so that nothing of it outlives the test.
        m_harness->api().answerHeld(ScriptedReply::json(200, Json::parse(R"({"session":{"id":31,"pos_status":"open"}})")));
        m_harness->settle();
    }

    // An opening whose answer never came is kept with the till across a restart: the screen
    // opened again withholds Start and shows it. A colleague then opens the same till with another
    // float: the look does not take that session for ours, and it is offered to the cashier, who
    // says it is the one to sell in. Nothing opens a second session of the till.
    void anUnknownOpeningIsKeptAndATillsNewSessionIsOffered()
    {
        m_list = Json::parse(R"({"sessions":[{"id":9,"pos_id":"Teller 2","pos_status":"closed","cash_float":100}]})");
        m_create = ScriptedReply::dropped();
        m_harness->api().setKeepAlive(true);
        QPointer<PosSessionScreen> screen = open();
        QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("cashFloat")), QStringLiteral("50"));
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("startSession")), Qt::LeftButton);
        QTRY_COMPARE(sent("create").size(), 1);
        m_harness->settle();
        const auto check = [](QWidget *page) -> WriteCheckView * {
            for (WriteCheckView *view : page->findChildren<WriteCheckView *>())
                if (view->isVisible())
                    return view;
            return nullptr;
        };
        QTRY_VERIFY(check(screen) && check(screen)->shows() == WriteCheckView::Shows::NotFoundYet);

        // The program starts again.
        m_harness->navigator().popPage(screen);
        QTRY_VERIFY(!screen || m_harness->currentPage() != screen.data());
        api::PendingWrites::instance().reload();
        screen = open();
        QTRY_VERIFY(check(screen));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("startSession"))->isEnabled());
        QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("posId"))->text(), QStringLiteral("POS-1"));

        // A colleague's session of the same till, with another float.
        m_list["sessions"].push_back(Json::parse(R"({"id":20,"pos_id":"POS-1","pos_status":"open","opened_at":"2024-03-05T08:00:00","cash_float":80})"));
        check(screen)->findChild<QPushButton *>(QStringLiteral("checkAgain"))->click();
        QTRY_VERIFY(check(screen) && check(screen)->shows() == WriteCheckView::Shows::Candidates);
        WriteCheckView *view = check(screen);
        QCOMPARE(view->candidates().size(), size_t(1));
        QCOMPARE(json::text(json::at(view->candidates().front(), "id")), QStringLiteral("20"));
        view->candidateList()->setCurrentRow(0);
        view->findChild<QPushButton *>(QStringLiteral("thisIsIt"))->click();
        QTRY_COMPARE(m_harness->currentPage()->objectName(), QStringLiteral("selling 20"));
        m_harness->api().setKeepAlive(false);
        QCOMPARE(sent("create").size(), 1);
        QVERIFY(api::PendingWrites::instance().records(api::declared::startSession).isEmpty());
    }

    void closingAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("closes");
        QTest::addColumn<int>("lists");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancel") << "Cancel" << ScriptedReply::json(200, Json::object()) << 0 << 1 << "";
        QTest::newRow("closed") << "Close Session" << ScriptedReply::json(200, Json::object()) << 1 << 2
                                << "Session closed successfully";
        // A refusal leaves the session listed as open, told not closed (in the host's words when it gives any).
        QTest::newRow("refused") << "Close Session" << ScriptedReply::json(500, Json::object()) << 1 << 1 << "Failed to close session";
        QTest::newRow("refused in its words") << "Close Session" << ScriptedReply::json(400, js("{'message':'Orders are still open'}")) << 1
                                              << 1 << "Failed to close session: Orders are still open";
        // Without an answer the sessions are read again: they show whether it closed.
        QTest::newRow("no answer") << "Close Session" << ScriptedReply::dropped() << 1 << 2 << outcome::notDoneText();
    }
    void closingAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(ScriptedReply, reply);
        QFETCH(int, closes);
        QFETCH(int, lists);
        QFETCH(QString, message);
        m_close = reply;
        PosSessionScreen *screen = open();
        MessageBar::show(screen, QString());
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("closeSession")), Qt::LeftButton);
        auto *box = testkit::openDialog<QMessageBox>();
        QCOMPARE(box->windowTitle(), QStringLiteral("Close Session"));
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to close this session?"));
        QVERIFY(testkit::pressButton(box, answer));
        m_harness->settle();
        QCOMPARE(sent("close").size(), closes);
        if (closes)
            QCOMPARE(json::toInt(json::at(*sent("close").first().json, "session_id")), 12);
        QCOMPARE(sent("list").size(), lists);
        if (message.isEmpty())
            QCOMPARE(MessageBar::lastText(), QString());
        else
            QVERIFY2(MessageBar::lastText().startsWith(message), qPrintable(MessageBar::lastText()));
    }
};

TARVEL_TEST(PosSessionScreenTest)
#include "tst_pos_session_screen.moc"
