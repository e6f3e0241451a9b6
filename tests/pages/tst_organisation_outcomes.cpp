// The organisation and user writes whose answer never came: an organisation created, a step of
// its wizard, a request to join one, a user's changes and an invitation, each read back (or, for
// the invitation the host cannot be asked about, asked about) before it is offered again.
#include "api/WriteCatalog.h"
#include "api/Writes.h"
#include "pages/OutcomeScenario.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "core/PreferenceKeys.h"
#include "screens/organisation/EditUserPage.h"
#include "screens/organisation/NewOrganisationPage.h"
#include "screens/organisation/OrganisationsPage.h"
#include "screens/organisation/UsersPage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using outcomes::Way;
using testkit::js;
using testkit::ScriptedReply;

namespace {
const QStringList kOrganisationFailures{QStringLiteral("Error"), QStringLiteral("Failed")};

// The wizard's prompt once a step is saved: while it shows, the step is not offered again.
QDialog *setupPrompt()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == QLatin1String("setupPrompt") && d->isVisible())
            return d;
    return nullptr;
}

// The user's organisations, as the host lists them; the list's reply also serves the refresh of
// the current one (the organisation whose id the request names).
void serveOrganisations(testkit::FakeApiHost &api, std::shared_ptr<Json> organisations)
{
    api.handle(QStringLiteral("/users/link/"), [organisations](const testkit::RecordedRequest &r) {
        const QString current = json::str(r.json.value_or(Json::object()), "org_id");
        Json reply = Json{{"allorgs", *organisations}, {"invites", Json::array()}, {"user", Json{{"org_id", current.toStdString()}}}};
        for (const Json &o : *organisations)
            if (json::str(o, "id") == current)
                reply["organisation"] = o;
        return ScriptedReply::json(200, reply);
    });
}
} // namespace

class OrganisationOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    static void clickIfOffered(QWidget *page, const char *name)
    {
        if (auto *button = page ? page->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
            button && button->isVisible() && button->isEnabled())
            button->click();
    }

private slots:
    void cleanup()
    {
        if (QDialog *prompt = setupPrompt())
            prompt->close();
        m_harness.reset();
    }

    // Read again, the organisation listed since with the name sent is the one made: it becomes the
    // current one, its name is locked, and Save no longer creates.
    void createOrganisation_data() { outcomes::addWays(); }
    void createOrganisation()
    {
        QFETCH(Way, way);
        start();
        prefs::orgId.set(QStringLiteral("3"));
        auto organisations = std::make_shared<Json>(js("[{'id':3,'name':'Acme'}]"));
        serveOrganisations(api(), organisations);
        api().handle(QStringLiteral("/organisation/create"), [organisations, way](const testkit::RecordedRequest &r) {
            organisations->push_back(Json{{"id", 42}, {"name", json::str(*r.json, "name").toStdString()}});
            return outcomes::afterBooking(way, js("{'company':{'id':42}}"));
        });
        auto *page = new NewOrganisationPage;
        m_harness->push(page, QStringLiteral("wizard"));
        QVERIFY(m_harness->settle());
        // The same name as an organisation the user already has: only the one listed since is it.
        page->findChild<QLineEdit *>(QStringLiteral("companyName"))->setText(QStringLiteral("Acme"));
        const auto press = [page] {
            if (!page->nameLocked())
                clickIfOffered(page, "saveStep0");
        };
        const auto made = [page] {
            QTRY_VERIFY(page->nameLocked());
            QCOMPARE(json::str(*page->organisation(), "id"), QStringLiteral("42"));
            QCOMPARE(prefs::orgId.get(), QStringLiteral("42"));
        };
        run(way, {.press = press,
                  .sent = [this] { return outcomes::arrivals(api(), QStringLiteral("/organisation/create")); },
                  .pressAgain = press,
                  .answered = made,
                  .reread = [&] {
                      made();
                      QVERIFY(!outcomes::toldFailure(kOrganisationFailures));
                  }});
    }

    // A step of the wizard (the contact details): read again, the organisation holds what was
    // sent, so it is told saved and the set-up prompt follows, as when the host answers.
    void wizardStep_data() { outcomes::addWays(); }
    void wizardStep()
    {
        QFETCH(Way, way);
        start();
        auto organisations = std::make_shared<Json>(js("[{'id':5,'name':'Acme'}]"));
        serveOrganisations(api(), organisations);
        api().handle(QStringLiteral("/organisation/update/info"), [organisations, way](const testkit::RecordedRequest &r) {
            const Json info = json::at(*r.json, "info");
            for (auto it = info.begin(); it != info.end(); ++it)
                (*organisations)[0][it.key()] = it.value();
            return outcomes::afterBooking(way, js("{'message':'Saved'}"));
        });
        auto *page = new NewOrganisationPage(js("{'id':5,'name':'Acme'}"));
        m_harness->push(page, QStringLiteral("wizard"));
        QVERIFY(m_harness->settle());
        page->setCurrentStep(NewOrganisationPage::ContactInformation);
        page->findChild<QLineEdit *>(QStringLiteral("email"))->setText(QStringLiteral("office@acme.example"));
        page->findChild<QLineEdit *>(QStringLiteral("phone"))->setText(QStringLiteral("5551234567"));
        const auto press = [page] {
            if (!setupPrompt())
                clickIfOffered(page, "saveStep1");
        };
        run(way, {.press = press,
                  .sent = [this] { return outcomes::arrivals(api(), QStringLiteral("/organisation/update/info")); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(setupPrompt()); },
                  .reread = [&] {
                      // The routine's words for a change found saved.
                      QTRY_VERIFY(outcomes::told(api::WriteRoutine::text(api::Told::Saved)));
                      QVERIFY(!outcomes::toldFailure(kOrganisationFailures));
                      QTRY_VERIFY(setupPrompt());
                  }});
    }

    // A step left unresolved is that step's alone: the address saved meanwhile goes out as a write
    // of its own, never told saved (or not saved) by the look for the contact details.
    void aStepLeftUnresolvedIsNotTakenForAnother()
    {
        start();
        // The organisation cannot be read, so the contact details stay unresolved.
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(500, js("{'message':'Try later'}")));
        api().handle(QStringLiteral("/organisation/update/info"), [](const testkit::RecordedRequest &r) {
            if (json::at(*r.json, "info").contains("street"))
                return ScriptedReply::json(200, js("{'message':'Saved'}"));
            return ScriptedReply::dropped();
        });
        auto *page = new NewOrganisationPage(js("{'id':5,'name':'Acme'}"));
        m_harness->push(page, QStringLiteral("wizard"));
        QVERIFY(m_harness->settle());
        page->setCurrentStep(NewOrganisationPage::ContactInformation);
        page->findChild<QLineEdit *>(QStringLiteral("email"))->setText(QStringLiteral("office@acme.example"));
        clickIfOffered(page, "saveStep1");
        WriteCheckView *check = nullptr;
        QTRY_VERIFY((check = page->findChild<WriteCheckView *>()) && check->shows() == WriteCheckView::Shows::CheckAgain);
        QVERIFY(m_harness->settle());

        page->setCurrentStep(NewOrganisationPage::Address);
        page->findChild<QLineEdit *>(QStringLiteral("street"))->setText(QStringLiteral("1 Main Road"));
        clickIfOffered(page, "saveStep2");
        QTRY_COMPARE(outcomes::arrivals(api(), QStringLiteral("/organisation/update/info"), "info"), 2);
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("Saved")));
        QCOMPARE(api().requests(QStringLiteral("/organisation/update/info")).last().json->at("info").value("street", ""), "1 Main Road");
        QVERIFY(!MessageBar::history().contains(api::WriteRoutine::text(api::Told::Saved)));
        QVERIFY(!MessageBar::history().contains(api::WriteRoutine::text(api::Told::NotSaved)));
        // The contact details stay as unknown as they were.
        page->setCurrentStep(NewOrganisationPage::ContactInformation);
        clickIfOffered(page, "saveStep1");
        QVERIFY(m_harness->settle());
        QCOMPARE(outcomes::arrivals(api(), QStringLiteral("/organisation/update/info"), "info"), 2);
        QTRY_VERIFY(check->shows() == WriteCheckView::Shows::CheckAgain);
    }

    // A request to join: read again, the organisation is listed, so it is told taken and the
    // typed id is cleared; while it is not known, Request Access is withheld and nothing asks twice.
    void acceptInvitation_data() { outcomes::addWays(); }
    void acceptInvitation()
    {
        QFETCH(Way, way);
        start();
        auto organisations = std::make_shared<Json>(js("[{'id':9,'name':'Demo'}]"));
        serveOrganisations(api(), organisations);
        api().handle(QStringLiteral("/organisation/users/acceptinvitation"), [organisations, way](const testkit::RecordedRequest &) {
            organisations->push_back(js("{'id':42,'name':'Beta'}"));
            return outcomes::afterBooking(way, js("{'message':'Welcome aboard'}"));
        });
        auto *page = new OrganisationsPage;
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("organisationId"));
        field->setText(QStringLiteral("42"));
        const auto press = [page, field] {
            if (!field->text().isEmpty())
                clickIfOffered(page, "requestAccess");
        };
        run(way, {.press = press,
                  .sent = [this] { return outcomes::arrivals(api(), QStringLiteral("/organisation/users/acceptinvitation")); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(field->text().isEmpty()); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Request accepted successfully")));
                      QVERIFY(!outcomes::toldFailure(kOrganisationFailures));
                      QVERIFY(field->text().isEmpty());
                  }});
    }

    // Another member's levels changed: read again, the member holds them, so the change is told
    // saved and the editor closes as when the host answers.
    void editUser_data() { outcomes::addWays(); }
    void editUser()
    {
        QFETCH(Way, way);
        start();
        auto users = std::make_shared<Json>(js("[{'id':4,'email':'ann@example.com','first_name':'Ann','last_name':'Lee'},"
                                               "{'id':7,'email':'bob@example.com','first_name':'Bob','perms':[{'invoicing':'1'}]}]"));
        api().handle(QStringLiteral("/organisation/users/"), [users](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, Json{{"myuser", Json::array({(*users)[0]})}, {"allusers", *users}});
        });
        api().handle(QStringLiteral("/organisation/useredit/"), [users, way](const testkit::RecordedRequest &r) {
            (*users)[1]["perms"] = Json::array({json::at(*r.json, "permissions")});
            return outcomes::afterBooking(way, js("{'message':'User updated'}"));
        });
        m_harness->push(new QWidget, QStringLiteral("below"));
        QPointer<EditUserPage> page = new EditUserPage((*users)[1]);
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        auto *level = page->findChild<QComboBox *>(QStringLiteral("level_invoicing"));
        QVERIFY(level);
        level->setCurrentIndex(3);
        emit level->activated(3);
        const auto press = [&page] { clickIfOffered(page, "saveButton"); };
        run(way, {.press = press,
                  .sent = [this] { return outcomes::arrivals(api(), QStringLiteral("/organisation/useredit/")); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(m_harness->currentPage() != page.data()); },
                  .reread = [&] {
                      QTRY_VERIFY(outcomes::told(api::WriteRoutine::text(api::Told::Saved)));
                      QVERIFY(!outcomes::toldFailure(kOrganisationFailures));
                      QTRY_VERIFY(m_harness->currentPage() != page.data());
                  }});
    }

    // The host lists no invitations, so an invitation without an answer is asked about: a second
    // press asks "Send Again?", and declining sends nothing.
    void inviteUser_data() { outcomes::addWays(); }
    void inviteUser()
    {
        QFETCH(Way, way);
        start();
        api().reply(QStringLiteral("/organisation/users/"),
                    ScriptedReply::json(200, js("{'myuser':[{'id':4,'email':'ann@example.com'}],'allusers':[{'id':4,'email':'ann@example.com'}]}")));
        api().handle(QStringLiteral("/organisation/users/invite/"), [way](const testkit::RecordedRequest &) {
            return outcomes::afterBooking(way, js("{'message':'Invitation sent'}"));
        });
        auto *page = new UsersPage;
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        auto *email = page->findChild<QLineEdit *>(QStringLiteral("inviteEmail"));
        email->setText(QStringLiteral("new@example.com"));
        const auto press = [page] { clickIfOffered(page, "sendInvitation"); };
        run(way, {.press = press,
                  .sent = [this] { return outcomes::arrivals(api(), QStringLiteral("/organisation/users/invite/")); },
                  .pressAgain = [&] {
                      press();
                      if (way == Way::Slow)
                          return;
                      auto *question = testkit::openDialog<QMessageBox>();
                      QVERIFY(question);
                      QCOMPARE(question->objectName(), QStringLiteral("resendQuestion"));
                      question->reject();
                  },
                  .answered = [&] { QTRY_VERIFY(email->text().isEmpty()); },
                  .reread = [&] {
                      QVERIFY(!outcomes::toldFailure(kOrganisationFailures));
                      QCOMPARE(email->text(), QStringLiteral("new@example.com"));
                  }});
    }
};

TARVEL_SCENARIOS(OrganisationOutcomesTest)
#include "tst_organisation_outcomes.moc"
