#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakeRecordBook.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "testkit/PageHarness.h"
#include "testkit/ScreenReaderActions.h"

#include "app/Navigator.h"
#include "core/Http.h"
#include "core/Preferences.h"
#include "screens/help/TicketsPage.h"
#include "screens/help/TicketRows.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/WriteCheckView.h"

#include <QAccessible>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include "core/WriteOutcome.h"
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;

void registerHelpRoutes(RouteTable &table);


using testkit::parsed;
namespace {
const QString kList = QStringLiteral("/help/ticket");
const QString kCreate = QStringLiteral("/help/create");
const QString kNotJson = QStringLiteral("Error: Exception: The reply is not JSON");
const QString kUnreadable = QStringLiteral("Error: Exception: Unexpected reply from the server");


// A full ticket, one with every key but its id missing, one with values the help desk may
// invent, and one with a null date.
Json fourTickets()
{
    return parsed(R"({"tickets": [
            {"subject": "Printer jams", "description": "Every morning", "priority": "high",
             "status_type": "pending", "created_at": "2024-03-05T09:15:00Z"},
            {"id": 2},
            {"subject": 17, "priority": "someday", "status_type": "escalated", "created_at": "last week"},
            {"subject": "Invoice PDF", "priority": "urgent", "status_type": "closed", "created_at": null}
        ]})");
}

Json oneTicket()
{
    return parsed(R"({"tickets": [{"subject": "Printer jams", "description": "Every morning",
        "priority": "high", "status_type": "pending", "created_at": "2024-03-05T09:15:00Z"}]})");
}
}

class TicketsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    testkit::FakeApiHost *m_host = nullptr;
    Navigator *m_nav = nullptr;

    TicketsPage *open()
    {
        if (!m_nav->pushNamed(QStringLiteral("/support-tickets")))
            return nullptr;
        return qobject_cast<TicketsPage *>(m_nav->currentPage());
    }

    template <typename T>
    static T *child(QWidget *page, const char *name)
    {
        T *found = page->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }

    // A button's text colour as drawn: of its pixels, the one that stands out most from the most
    // frequent one (its face).
    static QColor inkOf(QPushButton *button)
    {
        const QImage image = button->grab().toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y) | 0xFF000000];
        QRgb face = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(face))
                face = it.key();
        QRgb ink = face;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (Theme::contrast(QColor(it.key()), QColor(face)) > Theme::contrast(QColor(ink), QColor(face)))
                ink = it.key();
        return QColor(ink);
    }

    static QString errorShown(TicketsPage *page)
    {
        auto *failed = child<LoadFailedView>(page, "ticketsFailed");
        return failed && failed->isVisible() ? failed->errorText() : QString();
    }
    // What a screen reader hears of it.
    static QString errorSpoken(TicketsPage *page)
    {
        auto *failed = child<LoadFailedView>(page, "ticketsFailed");
        return failed ? failed->errorLabel()->accessibleName() : QString();
    }

    static void fill(TicketsPage *page, const QString &subject, const QString &description)
    {
        child<QLineEdit>(page, "subjectField")->setText(subject);
        child<QPlainTextEdit>(page, "descriptionField")->setPlainText(description);
    }

private slots:
    void initTestCase() { registerHelpRoutes(RouteTable::instance()); }

    void init()
    {
        testkit::HarnessOptions options;
        options.token = QStringLiteral("tok-123");
        m_harness = std::make_unique<testkit::PageHarness>(options);
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("42"));
        MessageBar::clearHistory();
        QVERIFY(m_harness->started());
        m_host = &m_harness->api();
        m_nav = new Navigator;
        m_nav->resize(600, 800);
        m_nav->show();
    }

    void cleanup()
    {
        delete m_nav;
        m_nav = nullptr;
        m_harness.reset();
        m_host = nullptr;
        Timeouts::setDivisorForTests(1);
    }

    void listRequestAndCards()
    {
        m_host->reply(kList, ScriptedReply::json(200, fourTickets()));
        TicketsPage *page = open();
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading());

        const auto requests = m_host->requests(kList);
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].json);
        QCOMPARE(json::dump(*requests[0].json), QByteArray(R"({"org_id":"42","action":"list"})"));
        QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer tok-123"));

        struct Expected {
            QString subject, status;
            QColor pill;
            QString priority;
            QColor priorityColor;
            TicketsPage::StatusIcon icon;
            QString date;
        };
        // The help desk's colours, in the light theme (as dark as an icon needs on the window).
        const QColor blue(0x19, 0x76, 0xd2);
        const QColor orange(0xe6, 0x51, 0x00);
        const QColor red(0xd3, 0x2f, 0x2f);
        const QColor grey(0x75, 0x75, 0x75);
        QCOMPARE(TicketsPage::_getPriorityColor(QStringLiteral("low")), QColor(0x38, 0x8e, 0x3c));
        QCOMPARE(TicketsPage::_getStatusColor(QStringLiteral("resolved")), QColor(0x38, 0x8e, 0x3c));
        QCOMPARE(TicketsPage::_getStatusColor(QStringLiteral("open")), blue);
        QCOMPARE(TicketsPage::_getStatusColor(QStringLiteral("pending")), orange);
        // The tabs: a list of tickets, and a new one.
        QCOMPARE(child<QPushButton>(page, "myTicketsTab")->property("glyph").toUInt(), 0xF03Au);
        QCOMPARE(child<QPushButton>(page, "newTicketTab")->property("glyph").toUInt(), 0x2Bu);
        const Expected expected[] = {
            {"Printer jams", "PENDING", orange, "HIGH", orange, TicketsPage::StatusIcon::Clock, "Mar 5, 2024"},
            // Every key but its id missing: the defaults.
            {"No Subject", "OPEN", blue, "MEDIUM", blue, TicketsPage::StatusIcon::EmptyCircle, ""},
            // Values the help desk may invent: grey, a question mark, the date text as it came.
            {"17", "ESCALATED", grey, "SOMEDAY", grey, TicketsPage::StatusIcon::Question, "last week"},
            {"Invoice PDF", "CLOSED", grey, "URGENT", red, TicketsPage::StatusIcon::CrossCircle, ""},
        };
        TicketRows *rows = page->rows();
        QCOMPARE(rows->count(), 4);
        QCOMPARE(page->tickets().size(), 4);
        for (int i = 0; i < 4; ++i) {
            const Expected &e = expected[i];
            const TicketRows::Card card = TicketRows::cardFor(rows->ticketAt(i));
            QCOMPARE(card.subject, e.subject);
            QCOMPARE(card.status, e.status);
            QCOMPARE(card.statusColor, e.pill);
            QCOMPARE(card.priority, e.priority);
            QCOMPARE(card.priorityColor, e.priorityColor);
            QCOMPARE(int(card.icon), int(e.icon));
            QCOMPARE(card.date, e.date);
        }

        // A click on a card and Enter on the focused one both open its details.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Ticket details: Printer jams"));
        rows->setFocus();
        rows->setCurrentIndex(rows->model()->index(3, 0));
        QTest::keyClick(rows, Qt::Key_Return);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Ticket details: Invoice PDF"));
    }

    void emptyListShowsTheHint()
    {
        m_host->reply(kList, ScriptedReply::json(200, parsed(R"({"tickets": []})")));
        TicketsPage *page = open();
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->tickets().empty());
        QVERIFY(!page->error());
        QTRY_VERIFY(child<QWidget>(page, "ticketsEmpty")->isVisible());
    }

    void loadFailuresShowTheirMessageAndRetry_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("expected");  // empty: any platform text after "Error: "
        QTest::newRow("403 without message") << ScriptedReply::json(403, parsed("{}"))
                                             << "Error: Exception: Failed to load tickets";
        QTest::newRow("500 with message") << ScriptedReply::json(500, parsed(R"({"message": "Help desk offline"})"))
                                          << "Error: Exception: Help desk offline";
        QTest::newRow("html page") << ScriptedReply::raw(200, "<html><body>Bad gateway</body></html>") << kNotJson;
        QTest::newRow("html 502") << ScriptedReply::raw(502, "<html>Bad gateway</html>") << kNotJson;
        QTest::newRow("empty body") << ScriptedReply::raw(200, "", "application/json") << kNotJson;
        QTest::newRow("tickets is a number") << ScriptedReply::json(200, parsed(R"({"tickets": 5})")) << kUnreadable;
        QTest::newRow("tickets of numbers") << ScriptedReply::json(200, parsed(R"({"tickets": [1, 2]})"))
                                            << "Error: Exception: 2 of the list's entries could not be read";
        QTest::newRow("no tickets at all") << ScriptedReply::json(200, parsed(R"({"message": "Server busy"})")) << kUnreadable;
        QTest::newRow("a bare list") << ScriptedReply::json(200, parsed("[]")) << kUnreadable;
        QTest::newRow("dropped connection") << ScriptedReply::dropped() << QString();
    }

    void loadFailuresShowTheirMessageAndRetry()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, expected);
        m_host->reply(kList, reply);
        TicketsPage *page = open();
        QTRY_VERIFY(!page->isLoading());
        QTRY_VERIFY(!errorShown(page).isEmpty());
        if (expected.isEmpty())
            QVERIFY2(errorShown(page).startsWith(QStringLiteral("Error: ")) && errorShown(page).size() > 7,
                     qPrintable(errorShown(page)));
        else
            QCOMPARE(errorShown(page), expected);
        QCOMPARE(errorSpoken(page), errorShown(page));
        QVERIFY(page->tickets().empty());

        // The form keeps working while the list is broken.
        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        QCOMPARE(page->selectedTab(), 1);
        QTest::mouseClick(child<QPushButton>(page, "myTicketsTab"), Qt::LeftButton);

        m_host->reset();
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()));
        QTest::mouseClick(child<QPushButton>(page, "retryButton"), Qt::LeftButton);
        QTRY_COMPARE(page->rows()->count(), 1);
        QVERIFY(!page->error());
        QCOMPARE(m_host->requests(kList).size(), 1);
    }

    // The tabs read as one choice of two and follow a screen reader's "Toggle" (a checkable
    // button acting on its click would not): the form is reached, and the list again.
    void aScreenReaderReachesTheFormAndTheList()
    {
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()));
        auto *page = qobject_cast<TicketsPage *>(m_harness->open(QStringLiteral("/support-tickets")));
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading());
        auto *myTickets = child<QPushButton>(page, "myTicketsTab");
        auto *newTicket = child<QPushButton>(page, "newTicketTab");
        QCOMPARE(QAccessible::queryAccessibleInterface(newTicket)->role(), QAccessible::RadioButton);
        QVERIFY(testkit::toggleAccessibly(newTicket));
        QCOMPARE(page->selectedTab(), 1);
        QVERIFY(child<QLineEdit>(page, "subjectField")->isVisible());
        QVERIFY(newTicket->isChecked() && !myTickets->isChecked());
        QVERIFY(testkit::toggleAccessibly(newTicket));  // the chosen tab stays chosen
        QCOMPARE(page->selectedTab(), 1);
        QVERIFY(testkit::toggleAccessibly(myTickets));
        QCOMPARE(page->selectedTab(), 0);
        QVERIFY(page->rows()->isVisible());
    }

    // A withheld "Create Ticket" is drawn in the disabled text colour, not the colour of one that
    // can be pressed (drawn after enabled buttons of the same colours, it once took theirs).
    void aWithheldCreateTicketLooksWithheld()
    {
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()));
        auto *page = qobject_cast<TicketsPage *>(m_harness->open(QStringLiteral("/support-tickets")));
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        auto *create = child<QPushButton>(page, "createTicketButton");
        const QColor pressable = inkOf(create);
        create->setEnabled(false);
        const QColor withheld = inkOf(create);
        QVERIFY2(Theme::contrast(withheld, create->palette().color(QPalette::Disabled, QPalette::ButtonText)) < 1.1,
                 qPrintable(withheld.name()));
        QVERIFY2(Theme::contrast(withheld, pressable) > 1.3, qPrintable(withheld.name() + u' ' + pressable.name()));
    }

    void loadTimesOut()
    {
        Timeouts::setDivisorForTests(45);  // 45 s become 1 s; no reply ever comes
        m_host->reply(kList, ScriptedReply::held());
        TicketsPage *page = open();
        QTRY_COMPARE(errorShown(page), QStringLiteral("Error: Exception: Request timed out"));
    }

    void incompleteFormSendsNothing_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("description");
        QTest::newRow("subject of spaces") << "   " << "The printer jams";
        QTest::newRow("no description") << "Printer" << "";
        QTest::newRow("description of blanks") << "Printer" << " \n\t ";
    }

    void incompleteFormSendsNothing()
    {
        QFETCH(QString, subject);
        QFETCH(QString, description);
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()));
        TicketsPage *page = open();
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        fill(page, subject, description);
        QTest::mouseClick(child<QPushButton>(page, "createTicketButton"), Qt::LeftButton);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Please fill in all required fields"));
        QVERIFY(m_host->settle());
        QVERIFY(m_host->requests(kCreate).isEmpty());
        QCOMPARE(child<QLineEdit>(page, "subjectField")->text(), subject);
    }

    void createdTicketResetsTheFormAndReloads()
    {
        m_host->reply(kList, ScriptedReply::json(200, parsed(R"({"tickets": []})")));
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()));
        m_host->reply(kCreate, ScriptedReply::json(200, parsed(R"({"message": "Ticket 7 created"})")));
        TicketsPage *page = open();
        QTRY_VERIFY(!page->isLoading());

        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        fill(page, QStringLiteral("  Printer jams  "), QStringLiteral("\n It jams.\nEvery time. "));
        auto *priority = child<QComboBox>(page, "priorityBox");
        priority->setFocus();
        QTest::keyClick(priority, Qt::Key_Down);  // Medium → High
        QCOMPARE(page->priority(), QStringLiteral("high"));
        auto *category = child<QComboBox>(page, "categoryBox");
        QTest::keyClick(category, Qt::Key_Down);
        QTest::keyClick(category, Qt::Key_Down);  // General → Billing
        QCOMPARE(page->category(), QStringLiteral("billing"));

        // A look at the list keeps the half-typed ticket.
        QTest::mouseClick(child<QPushButton>(page, "myTicketsTab"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(page, "subjectField")->text(), QStringLiteral("  Printer jams  "));

        QTest::mouseClick(child<QPushButton>(page, "createTicketButton"), Qt::LeftButton);
        QVERIFY(m_host->waitForRequest(kCreate));
        const auto sent = m_host->requests(kCreate);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].json);
        QCOMPARE(json::dump(*sent[0].json),
                 QByteArray(R"({"org_id":"42","action":"create","subject":"Printer jams",)"
                            R"("description":"It jams.\nEvery time.","priority":"high","category":"billing"})"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-123"));

        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Ticket 7 created"));
        QCOMPARE(child<QLineEdit>(page, "subjectField")->text(), QString());
        QCOMPARE(child<QPlainTextEdit>(page, "descriptionField")->toPlainText(), QString());
        QCOMPARE(page->priority(), QStringLiteral("medium"));
        QCOMPARE(page->category(), QStringLiteral("general"));
        QCOMPARE(priority->currentText(), QStringLiteral("Medium"));
        QCOMPARE(category->currentText(), QStringLiteral("General"));
        QCOMPARE(page->selectedTab(), 0);
        QTRY_COMPARE(page->rows()->count(), 1);
        // Opening, the tickets listed before it went out, and the reload after it was created.
        QCOMPARE(m_host->requests(kList).size(), 3);
    }

    void createReplies_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("expected");  // empty: any platform text after "Error: "
        QTest::newRow("200 without message") << ScriptedReply::json(200, parsed("{}")) << true
                                             << "Ticket created successfully";
        QTest::newRow("refused with message") << ScriptedReply::json(400, parsed(R"({"message": "Subject too long"})"))
                                              << false << "Error: Exception: Subject too long";
        QTest::newRow("500 without message") << ScriptedReply::json(500, parsed("{}")) << false
                                             << "Error: Exception: Failed to create ticket";
        // Answers that are not the desk's say nothing of the ticket: it is looked for.
        QTest::newRow("html page") << ScriptedReply::raw(200, "<html>oops</html>") << false
                                   << "The server did not answer. Not found yet: if the server is slow it may still arrive.";
        QTest::newRow("empty 500") << ScriptedReply::raw(500, "", "text/plain") << false
                                   << "The server did not answer. Not found yet: if the server is slow it may still arrive.";
        // The ticket went out and nobody answered: it may exist, so the list is read again, and
        // a ticket not listed since is not found yet (never "not created").
        QTest::newRow("dropped connection") << ScriptedReply::dropped() << false
                                            << "The server did not answer. Not found yet: if the server is slow it may still arrive.";
    }

    void createReplies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, created);
        QFETCH(QString, expected);
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()));
        m_host->reply(kCreate, reply);
        TicketsPage *page = open();
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        fill(page, QStringLiteral("Printer jams"), QStringLiteral("Every morning"));
        QTest::keyClick(child<QComboBox>(page, "priorityBox"), Qt::Key_Down);
        MessageBar::clearHistory();
        QTest::mouseClick(child<QPushButton>(page, "createTicketButton"), Qt::LeftButton);
        QTRY_VERIFY(!MessageBar::history().isEmpty());
        if (expected.isEmpty())
            QVERIFY2(MessageBar::lastText().startsWith(QStringLiteral("Error: ")) && MessageBar::lastText().size() > 7,
                     qPrintable(MessageBar::lastText()));
        else
            QCOMPARE(MessageBar::history().first(), expected);

        if (created) {
            QCOMPARE(child<QLineEdit>(page, "subjectField")->text(), QString());
            QCOMPARE(page->selectedTab(), 0);
            QTRY_COMPARE(m_host->requests(kList).size(), 3);
        } else {
            // Nothing typed is lost and the list is left alone.
            QCOMPARE(child<QLineEdit>(page, "subjectField")->text(), QStringLiteral("Printer jams"));
            QCOMPARE(child<QPlainTextEdit>(page, "descriptionField")->toPlainText(), QStringLiteral("Every morning"));
            QCOMPARE(page->priority(), QStringLiteral("high"));
            QCOMPARE(page->selectedTab(), 1);
            QVERIFY(m_host->settle());
            // Opening and the tickets listed before it went out; unanswered, the look after it.
            const bool unanswered = expected.startsWith(QLatin1String("The server did not answer"));
            QCOMPARE(m_host->requests(kList).size(), unanswered ? 3 : 2);
            // A ticket not found yet is not filed afresh: "Create Ticket" waits for its check.
            QCOMPARE(child<QPushButton>(page, "createTicketButton")->isEnabled(), !unanswered);
        }
    }

    // The help desk books the ticket with its texts collapsed and cut to its columns, and the
    // answer is lost: the ticket listed since with what was sent, as the desk keeps it, is the
    // one filed; it is told filed with its subject, and nothing goes out twice.
    // The desk keeps a ticket's texts shortened: only the start of what was sent is never taken
    // for the ticket, but offered; the user says it is, and it is told done once.
    void aTicketTheDeskKeepsShortenedIsOfferedOnce()
    {
        testkit::FakeRecordBook book(*m_host, kCreate, kList, "tickets");
        book.hold(json::at(oneTicket(), "tickets").front());
        book.setNormalises(true, 12);
        book.setWrite(testkit::FakeRecordBook::Write::LoseAnswer);
        TicketsPage *page = open();
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        fill(page, QStringLiteral("Scanner  offline after update"), QStringLiteral("Since Monday  morning"));
        MessageBar::clearHistory();
        QTest::mouseClick(child<QPushButton>(page, "createTicketButton"), Qt::LeftButton);
        QTRY_VERIFY(MessageBar::history().contains(outcome::chooseText()));
        auto *check = page->findChild<WriteCheckView *>();
        QVERIFY(check && check->shows() == WriteCheckView::Shows::Candidates);
        QCOMPARE(check->candidates().size(), size_t(1));
        check->candidateList()->setCurrentRow(0);
        QTest::mouseClick(check->findChild<QPushButton *>(QStringLiteral("thisIsIt")), Qt::LeftButton);
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done: Scanner offl")));
        QCOMPARE(child<QLineEdit>(page, "subjectField")->text(), QString());
        QVERIFY(child<QPushButton>(page, "createTicketButton")->isEnabled());
        QVERIFY(m_host->settle());
        QCOMPARE(book.writes(), 1);
        for (const QString &shown : MessageBar::history())
            QVERIFY2(!shown.startsWith(QLatin1String("Error")) && (shown == outcome::chooseText() || !shown.contains(QLatin1String("not"))),
                     qPrintable(shown));
    }

    // A ticket not found yet is kept with the organisation's unresolved writes: the page opened
    // again shows it, withholds "Create Ticket", and "Check again" finds it once the desk lists it.
    void aTicketNotFoundYetIsShownWhenThePageOpensAgain()
    {
        testkit::FakeRecordBook book(*m_host, kCreate, kList, "tickets");
        book.setWrite(testkit::FakeRecordBook::Write::BookLate);
        QVERIFY(open());  // the page below
        TicketsPage *page = open();
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        fill(page, QStringLiteral("Scanner offline"), QStringLiteral("Since Monday"));
        QTest::mouseClick(child<QPushButton>(page, "createTicketButton"), Qt::LeftButton);
        QVERIFY(m_host->waitForRequest(kCreate));
        QVERIFY(m_host->settle());
        QTRY_VERIFY(page->findChild<WriteCheckView *>() && page->findChild<WriteCheckView *>()->isVisible());
        m_nav->popPage(page);
        // Opened again, the page offers a new ticket at once; the one not known yet heads its list,
        // and opens its form with what was sent and its check.
        TicketsPage *again = open();
        QVERIFY(again);
        QTRY_VERIFY(!again->isLoading());
        QVERIFY(child<QPushButton>(again, "createTicketButton")->isEnabled());
        QVERIFY(!again->findChild<WriteCheckView *>() || !again->findChild<WriteCheckView *>()->isVisible());
        auto *draft = again->findChild<ClickableFrame *>(QStringLiteral("unresolvedDraft"));
        QVERIFY(draft && draft->isVisible());
        QVERIFY2(draft->accessibleName().contains(u"Scanner offline"), qPrintable(draft->accessibleName()));
        // A ticket typed meanwhile is never replaced by the earlier one: it is submitted or cleared first.
        QTest::mouseClick(child<QPushButton>(again, "newTicketTab"), Qt::LeftButton);
        fill(again, QStringLiteral("Till drawer stuck"), QString());
        MessageBar::clearHistory();
        QTest::mouseClick(draft, Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(again, "subjectField")->text(), QStringLiteral("Till drawer stuck"));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Submit or clear the ticket you are writing, then open the earlier one.")));
        child<QLineEdit>(again, "subjectField")->clear();
        QTest::mouseClick(draft, Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(again, "subjectField")->text(), QStringLiteral("Scanner offline"));
        auto *view = again->findChild<WriteCheckView *>();
        QTRY_VERIFY(view && view->isVisible() && view->shows() == WriteCheckView::Shows::NotFoundYet);
        QVERIFY(!child<QPushButton>(again, "createTicketButton")->isEnabled());
        // Listed only after a look found nothing, it may be a colleague's: offered, and the user
        // says it is theirs.
        book.bookLate();
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("checkAgain")), Qt::LeftButton);
        QTRY_VERIFY(view->shows() == WriteCheckView::Shows::Candidates);
        QVERIFY(child<QPushButton>(again, "createTicketButton")->isEnabled() == false);
        view->candidateList()->setCurrentRow(0);
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("thisIsIt")), Qt::LeftButton);
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done: Scanner offline")));
        QVERIFY(child<QPushButton>(again, "createTicketButton")->isEnabled());
        QCOMPARE(book.writes(), 1);
    }

    // A second press while the first ticket is on its way sends nothing, on a host that keeps its
    // connections alive as a real one does.
    void aDoublePressSendsOneTicket()
    {
        m_host->setKeepAlive(true);
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()));
        m_host->reply(kCreate, ScriptedReply::json(200, parsed(R"({"message": "Ticket 7 created"})")).after(200));
        TicketsPage *page = open();
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(child<QPushButton>(page, "newTicketTab"), Qt::LeftButton);
        fill(page, QStringLiteral("Printer jams"), QStringLiteral("Every morning"));
        auto *create = child<QPushButton>(page, "createTicketButton");
        QTest::mouseClick(create, Qt::LeftButton);
        QTest::mouseClick(create, Qt::LeftButton);
        QTest::keyClick(create, Qt::Key_Space);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Ticket 7 created"));
        QCOMPARE(m_host->requests(kCreate).size(), 1);
        m_host->setKeepAlive(false);
    }

    void backArrowLeadsBackOnlyWhenThereIsAPageBelow()
    {
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()));
        TicketsPage *alone = open();
        QVERIFY(alone);
        auto *back = child<QToolButton>(alone, "backButton");
        QTRY_VERIFY(!back->isVisibleTo(alone));
        back->click();
        QCOMPARE(m_nav->currentPage(), alone);
        QVERIFY(m_nav->isVisible());

        TicketsPage *above = open();
        QVERIFY(above && above != alone);
        auto *aboveBack = child<QToolButton>(above, "backButton");
        QTRY_VERIFY(aboveBack->isVisibleTo(above));
        aboveBack->click();
        QCOMPARE(m_nav->currentPage(), alone);
    }

    void closingThePageMidRequestIsHarmless()
    {
        m_host->reply(kList, ScriptedReply::json(200, oneTicket()).after(300));
        m_host->reply(kCreate, ScriptedReply::json(200, parsed("{}")).after(300));
        TicketsPage *page = open();
        QVERIFY(m_host->waitForRequest(kList));
        fill(page, QStringLiteral("Printer"), QStringLiteral("Jams"));
        QTest::mouseClick(child<QPushButton>(page, "createTicketButton"), Qt::LeftButton);
        QVERIFY(m_host->waitForRequest(kCreate));
        delete m_nav;
        m_nav = new Navigator;
        QTRY_COMPARE_WITH_TIMEOUT(Http::requestsInFlight(), 0, 10000);  // both late replies have come
        QVERIFY(MessageBar::history().isEmpty());
    }

    void formatDate_data()
    {
        QTest::addColumn<QString>("value");  // JSON text
        QTest::addColumn<QString>("shown");
        QTest::newRow("utc") << R"("2024-03-05T09:15:00Z")" << "Mar 5, 2024";
        // An offset moves the moment to UTC, which may be the next day.
        QTest::newRow("fraction and offset") << R"("2024-03-05T23:30:00.123-05:00")" << "Mar 6, 2024";
        QTest::newRow("blank separator") << R"("2024-12-31 08:00:00")" << "Dec 31, 2024";
        QTest::newRow("date only") << R"("2024-01-09")" << "Jan 9, 2024";
        QTest::newRow("not a date") << R"("soon")" << "soon";
        QTest::newRow("impossible date") << R"("2024-02-30T10:00:00")" << "2024-02-30T10:00:00";
        QTest::newRow("null") << "null" << "";
    }

    void formatDate()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(TicketsPage::_formatDate(Json::parse(value.toStdString())), shown);
    }
};

TARVEL_TEST(TicketsPageTest)
#include "tst_tickets_page.moc"
