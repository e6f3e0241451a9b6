// The support ticket as a user files it.
#include "pages/WriteModes.h"

#include "api/WriteCatalog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using writemodes::Driver;
using writemodes::Scene;

// "New Ticket": the subject and the description typed, "Create Ticket" pressed.
WRITE_DRIVER(ticketCreate)
{
    Driver d(api::declared::createTicket, QStringLiteral("/support-tickets"), QStringLiteral("/help/create"),
             QStringLiteral("/help/ticket"), "tickets");
    d.recordOf = [](const Json &sent, qint64 id) {
        Json ticket = Json::object();
        ticket["id"] = id;
        for (const char *key : {"subject", "description", "priority", "category"})
            ticket[key] = json::at(sent, key);
        ticket["status_type"] = "open";
        return ticket;
    };
    d.setUp = [](Scene &s) {
        s.book().hold(Json{{"id", 3}, {"subject", "Login fails"}, {"description", "Since Monday"}, {"priority", "high"}});
        // The help desk answers a new ticket with its own words, never the ticket.
        s.book().setAnswerOf([](const Json &) { return Json{{"message", "Ticket created successfully"}}; });
    };
    d.open = [](Scene &s) { return s.open(QStringLiteral("/support-tickets")); };
    d.press = [](Scene &, QWidget *page) {
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newTicketTab")), Qt::LeftButton);
        auto *subject = page->findChild<QLineEdit *>(QStringLiteral("subjectField"));
        auto *description = page->findChild<QPlainTextEdit *>(QStringLiteral("descriptionField"));
        // A ticket not known yet keeps what was typed; the press then only looks.
        if (subject->text().isEmpty()) {
            QTest::keyClicks(subject, QStringLiteral("Scanner  offline after the update"));
            QTest::keyClicks(description, QStringLiteral("Every scan  fails since Monday"));
        }
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("createTicketButton")), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) { return page->findChild<QPushButton *>(QStringLiteral("createTicketButton"))->isEnabled(); };
    // Another ticket, on a second page of tickets opened while the first is not known.
    d.pressOther = [](Scene &, QWidget *page) {
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newTicketTab")), Qt::LeftButton);
        auto *subject = page->findChild<QLineEdit *>(QStringLiteral("subjectField"));
        auto *description = page->findChild<QPlainTextEdit *>(QStringLiteral("descriptionField"));
        QVERIFY2(subject->text().isEmpty() && description->toPlainText().isEmpty(), "a second new ticket opens empty");
        QTest::keyClicks(subject, QStringLiteral("Printer jams on page two"));
        QTest::keyClicks(description, QStringLiteral("Since the new toner"));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("createTicketButton")), Qt::LeftButton);
    };
    // A ticket not known yet heads the list of tickets, whose row opens it again.
    d.draftsRoute = QStringLiteral("/support-tickets");
    return d;
}
