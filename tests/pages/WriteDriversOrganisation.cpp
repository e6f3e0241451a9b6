// The organisation's writes as its owner and its members send them.
#include "pages/WriteModes.h"
#include "testkit/FakeAttachmentServices.h"
#include "testkit/HomeSamples.h"
#include "testkit/JsonText.h"

#include "api/WriteCatalog.h"
#include "core/Http.h"
#include "core/PreferenceKeys.h"
#include "screens/auth/SignUpPage.h"
#include "screens/home/HomePage.h"
#include "screens/home/SettingsPage.h"
#include "screens/partials/CustomRichTextEditor.h"
#include "screens/organisation/EditUserPage.h"
#include "screens/organisation/NewOrganisationPage.h"
#include "screens/organisation/OrganisationsPage.h"
#include "screens/organisation/TemplatesPage.h"
#include "screens/organisation/UsersPage.h"
#include "screens/partials/MessageBar.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::js;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

namespace organisationdrivers {

namespace {
// The user's organisations as "/users/link/" lists them: the current one (the one the request
// names) whole, and every one.
Json organisationsListed(const QList<Json> &records, const Json &body)
{
    const QString current = json::str(body, "org_id");
    Json reply = js("{'invites':[]}");
    reply["user"] = Json{{"org_id", current.toStdString()}};
    reply["allorgs"] = Json::array();
    reply["organisation"] = Json::object();
    for (const Json &organisation : records) {
        reply["allorgs"].push_back(organisation);
        if (json::str(organisation, "id") == current)
            reply["organisation"] = organisation;
    }
    return reply;
}
} // namespace

// The templates page's Save: the organisation read again holds the nine settings sent.
WRITE_DRIVER(templatesSave)
{
    Driver d(api::declared::saveTemplates, QStringLiteral("/templates"), QStringLiteral("/organisation/update/info"),
             QStringLiteral("/users/link/"), "allorgs");
    d.recordOf = [](const Json &sent, qint64) {
        Json organisation = json::at(sent, "info");
        organisation["id"] = json::at(sent, "org_id");
        organisation["currency"] = "ZAR";
        return organisation;
    };
    d.listReply = organisationsListed;
    d.setUp = [](Scene &s) {
        prefs::orgId.set(QStringLiteral("3"));
        // The organisation with its nine settings, as the host lists it.
        s.book().hold(js("{'id':3,'currency':'ZAR','sales_template':'classic','invoice_template':'classic',"
                         "'currency_format':'R {0.00}','date_format':'%d/%m/%Y','sales_notes':'Thank you',"
                         "'purchase_notes':'','invoice_notes':'','email_template':'','sms_template':''}"));
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Saved'}"); });
        s.api().reply(QStringLiteral("/organisation/gettemplates"), testkit::ScriptedReply::json(200, js("{'sales':[],'invoicing':[],'purchase':[],'credit':[]}")));
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *page = qobject_cast<TemplatesPage *>(s.open(QStringLiteral("/templates")));
        if (!page || !QTest::qWaitFor([page] { return !page->isFetching(); }, 10000))
            return nullptr;
        return page;
    };
    // The sales notes extended, as a user adds to them, and saved.
    d.press = [](Scene &, QWidget *page) {
        auto *notes = page->findChild<CustomRichTextEditor *>(QStringLiteral("sales_notesEditor"));
        QVERIFY2(notes, "the sales notes are shown");
        notes->field()->moveCursor(QTextCursor::End);
        if (!notes->field()->toPlainText().endsWith(QLatin1String("for your order")))
            QTest::keyClicks(notes->field(), QStringLiteral(" for your order"));
        auto *save = page->findChild<QToolButton *>(QStringLiteral("saveTemplates"));
        QVERIFY2(save && save->isEnabled(), "Save is offered");
        QTest::mouseClick(save, Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *templates = qobject_cast<TemplatesPage *>(page);
        auto *save = page->findChild<QToolButton *>(QStringLiteral("saveTemplates"));
        return templates && !templates->isLoading() && save && save->isEnabled() && save->isVisible();
    };
    return d;
}

namespace {
QString kUsersPath() { return QStringLiteral("/organisation/users/"); }

// Ann (the signed-in user) and Bob, a member whose invoicing level is "User (Own Records)".
Json ann() { return js("{'id':4,'email':'ann@example.com','first_name':'Ann','last_name':'Lee'}"); }
Json bob() { return js("{'id':7,'email':'bob@example.com','first_name':'Bob','perms':[{'invoicing':'1'}]}"); }

// The users as "/organisation/users/" lists them: the signed-in one apart, and every one.
Json usersListed(const QList<Json> &records, const Json &)
{
    Json reply = Json::object();
    reply["myuser"] = Json::array();
    reply["allusers"] = Json::array();
    for (const Json &user : records) {
        if (json::str(user, "id") == QLatin1String("4"))
            reply["myuser"].push_back(user);
        reply["allusers"].push_back(user);
    }
    return reply;
}

template <typename Page>
QWidget *loaded(Page *page)
{
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 10000))
        return nullptr;
    return page;
}

QPushButton *shownButton(QWidget *page, const char *name)
{
    auto *button = page ? page->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}
} // namespace

// The users page's "Send Invitation" to new@example.com. The host lists no invitations: one
// whose answer never came is kept and shown with "Send again", and the next send asks first.
WRITE_DRIVER(userInvite)
{
    Driver d(api::declared::inviteUser, QStringLiteral("/users, invitation"), QStringLiteral("/organisation/users/invite/"),
             QStringLiteral("/organisation/users/invite/"), "invitations");
    d.isRead = [](const Json &) { return false; };
    d.setUp = [](Scene &s) {
        s.api().reply(kUsersPath(), testkit::ScriptedReply::json(200, usersListed({ann()}, Json::object())));
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Invitation sent'}"); });
    };
    d.open = [](Scene &s) { return loaded(qobject_cast<UsersPage *>(s.open(QStringLiteral("/users")))); };
    d.press = [](Scene &, QWidget *page) {
        auto *email = page->findChild<QLineEdit *>(QStringLiteral("inviteEmail"));
        QVERIFY(email);
        email->clear();
        QTest::keyClicks(email, QStringLiteral("new@example.com"));
        QPushButton *send = shownButton(page, "sendInvitation");
        QVERIFY2(send, "Send Invitation is offered");
        QTest::mouseClick(send, Qt::LeftButton);
    };
    const auto unresolved = [] {
        return api::PendingWrites::instance().isUnresolved(api::declared::inviteUser, QStringLiteral("invite:new@example.com"));
    };
    // While one is unresolved the next send asks first: nothing goes as a fresh write.
    d.offered = [unresolved](Scene &, QWidget *page) {
        return !unresolved() && !qobject_cast<UsersPage *>(page)->isLoading() && shownButton(page, "sendInvitation");
    };
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("no read lists invitations, so the first is never found: it is only sent "
                                                      "again or said not done (the rows of Send again and It was not done); an "
                                                      "invitation to another address is a write of its own")}};
    return d;
}

// Bob's invoicing level raised to "Manager" in the user editor, opened from the users page.
WRITE_DRIVER(userEdit)
{
    Driver d(api::declared::editUser, QStringLiteral("user editor"), QStringLiteral("/organisation/useredit/"), kUsersPath(),
             "allusers");
    d.recordOf = [](const Json &sent, qint64) {
        Json user = bob();
        user["perms"] = Json::array({json::at(sent, "permissions")});
        return user;
    };
    d.listReply = usersListed;
    d.setUp = [](Scene &s) {
        s.book().hold(ann());
        s.book().hold(bob());
        s.book().setAnswerOf([](const Json &) { return js("{'message':'User updated'}"); });
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *page = new EditUserPage(bob());
        s.harness().push(page, QStringLiteral("/users/edit"));
        s.harness().settle();
        return page;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *level = page->findChild<QComboBox *>(QStringLiteral("level_invoicing"));
        QVERIFY(level);
        // An arrow key opens the list; the row is chosen there, as a user does.
        if (level->currentIndex() != 3) {
            level->setFocus();
            QTest::keyClick(level, Qt::Key_Down);
            QAbstractItemView *list = level->view();
            QTRY_VERIFY(list->isVisible());
            for (int row = list->currentIndex().row(); row < 3; ++row)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QTRY_COMPARE(level->currentIndex(), 3);
        }
        QPushButton *save = shownButton(page, "saveButton");
        QVERIFY2(save, "Save is offered");
        QTest::mouseClick(save, Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        return !qobject_cast<EditUserPage *>(page)->isLoading() && shownButton(page, "saveButton");
    };
    return d;
}

// "Request Access" to organisation 42 on the organisations page: joined, the host lists it among
// the user's organisations.
WRITE_DRIVER(organisationJoin)
{
    Driver d(api::declared::acceptInvitation, QStringLiteral("/organisations, request access"),
             QStringLiteral("/organisation/users/acceptinvitation"), QStringLiteral("/users/link/"), "allorgs");
    d.recordOf = [](const Json &sent, qint64) { return Json{{"id", json::at(sent, "org_id")}, {"name", "Beta Works"}}; };
    d.listReply = organisationsListed;
    d.setUp = [](Scene &s) {
        prefs::orgId.set(QStringLiteral("3"));
        s.book().hold(js("{'id':3,'name':'Acme'}"));
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Welcome aboard'}"); });
    };
    d.open = [](Scene &s) { return loaded(qobject_cast<OrganisationsPage *>(s.open(QStringLiteral("/organisations")))); };
    d.press = [](Scene &, QWidget *page) {
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("organisationId"));
        QVERIFY(field);
        field->clear();
        QTest::keyClicks(field, QStringLiteral("42"));
        QPushButton *request = shownButton(page, "requestAccess");
        QVERIFY2(request, "Request Access is offered");
        QTest::mouseClick(request, Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        return !qobject_cast<OrganisationsPage *>(page)->isLoading() && shownButton(page, "requestAccess");
    };
    return d;
}

// The home page's reminder to confirm the e-mail: "Send" pressed. No read shows a mail sent:
// one whose answer never came is kept, and goes again only at the user's word.
WRITE_DRIVER(emailConfirm)
{
    Driver d(api::declared::confirmEmail, QStringLiteral("/home, e-mail confirmation"), QStringLiteral("/auth/confirm-email"),
             QStringLiteral("/auth/confirm-email"), "mails");
    d.isRead = [](const Json &) { return false; };
    d.setUp = [](Scene &s) {
        s.api().reply(QStringLiteral("/users/link/"),
                      testkit::ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Check your inbox'}"); });
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *page = qobject_cast<HomePage *>(s.open(QStringLiteral("/home")));
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->findChild<QWidget *>(QStringLiteral("dashboard")); }))
            return nullptr;
        return page;
    };
    d.press = [](Scene &, QWidget *page) {
        QPushButton *send = shownButton(page, "sendConfirmation");
        QVERIFY2(send, "the confirmation is offered");
        QTest::mouseClick(send, Qt::LeftButton);
    };
    const auto unresolved = [] { return !api::PendingWrites::instance().records(api::declared::confirmEmail).isEmpty(); };
    // While one is unresolved "Send" asks first ("Send Again?"): nothing goes as a fresh write.
    d.offered = [unresolved](Scene &, QWidget *page) {
        return !unresolved() && !qobject_cast<HomePage *>(page)->isLoading() && shownButton(page, "sendConfirmation");
    };
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("the confirmation is the signed-in user's one mail: the home page has no "
                                                      "second form of it, and no read shows a mail sent")}};
    return d;
}

namespace {
// The settings page's language box set to a language, as a user chooses it from the list.
void chooseLanguage(QWidget *page, const QString &code)
{
    auto *box = page->findChild<QComboBox *>(QStringLiteral("languageBox"));
    QVERIFY2(box && box->isEnabled(), "the language is offered");
    const int index = box->findData(code);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
}
} // namespace

// The settings page: a language chosen sends the user's settings at once. The users' read lists
// no settings: one whose answer never came is shown with "Send again" and "It was not done".
WRITE_DRIVER(settingsSave)
{
    Driver d(api::declared::saveSettings, QStringLiteral("/settings, language"), QStringLiteral("/organisation/useredit/"),
             QStringLiteral("/organisation/useredit/"), "settings");
    d.isRead = [](const Json &) { return false; };
    d.setUp = [](Scene &s) {
        s.api().reply(QStringLiteral("/users/link/"),
                      testkit::ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Settings saved'}"); });
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *page = qobject_cast<SettingsPage *>(s.open(QStringLiteral("/settings")));
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 10000))
            return nullptr;
        return page;
    };
    d.press = [](Scene &, QWidget *page) { chooseLanguage(page, QStringLiteral("fr")); };
    // While one is unresolved, a choice of the same settings is shown its check, never sent as new.
    d.offered = [](Scene &, QWidget *page) {
        auto *settings = qobject_cast<SettingsPage *>(page);
        return settings && !settings->isLoading() && api::PendingWrites::instance().records(api::declared::saveSettings).isEmpty();
    };
    // Another language chosen while the first choice's save is out: sent once that save is decided.
    d.changeWhileOut = [](Scene &, QWidget *page) -> std::optional<QString> {
        chooseLanguage(page, QStringLiteral("zh"));
        return QStringLiteral("\"userlanguage\":\"zh\"");
    };
    return d;
}

namespace {
// The wizard opened as the dashboard opens it: on a new organisation, or on one to complete.
QWidget *openWizard(Scene &s, std::optional<Json> organisation = std::nullopt)
{
    auto *page = new NewOrganisationPage(std::move(organisation));
    s.harness().push(page, QStringLiteral("/organisation-wizard"));
    s.harness().settle();
    return page;
}

void typeInto(QWidget *page, const char *name, const QString &text)
{
    auto *field = page->findChild<QLineEdit *>(QLatin1String(name));
    QVERIFY2(field, name);
    field->clear();
    QTest::keyClicks(field, text);
}

void clickShown(QWidget *page, const char *name)
{
    QPushButton *button = shownButton(page, name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The wizard offers the step's Save as a fresh write: nothing of it is out or unresolved (while
// one is, Save looks for it instead of sending).
bool stepOffered(QWidget *page, const char *save, const api::WriteDecl &decl, const QString &record)
{
    auto *wizard = qobject_cast<NewOrganisationPage *>(page);
    return wizard && !wizard->isSaving() && shownButton(page, save) && !api::PendingWrites::instance().isUnresolved(decl, record);
}

// Organisation 5, whose details the wizard completes, as the host lists it before any step.
Json acme()
{
    return js("{'id':5,'name':'Acme','email':'','phone':null,'mobile':null,'website':'','tax':false,'taxnumber':'','logo_url':''}");
}

QString kAcmeKey() { return QStringLiteral("organisation:5"); }
QString kAcmeContactKey() { return QStringLiteral("organisation:5/contact"); }
} // namespace

// The wizard's first step on a new organisation: "Save" creates it by the name typed. Found, it
// becomes the current organisation and the wizard goes on with it.
WRITE_DRIVER(organisationCreate)
{
    Driver d(api::declared::createOrganisation, QStringLiteral("organisation wizard, create"), QStringLiteral("/organisation/create"),
             QStringLiteral("/users/link/"), "allorgs");
    d.recordOf = [](const Json &sent, qint64 id) { return Json{{"id", id}, {"name", json::at(sent, "name")}}; };
    d.listReply = organisationsListed;
    d.setUp = [](Scene &s) {
        prefs::orgId.set(QStringLiteral("3"));
        s.book().hold(js("{'id':3,'name':'Acme'}"));
        s.book().setAnswerOf([](const Json &record) { return Json{{"company", {{"id", json::at(record, "id")}}}}; });
    };
    d.open = [](Scene &s) { return openWizard(s); };
    d.press = [](Scene &, QWidget *page) {
        typeInto(page, "companyName", QStringLiteral("Beta Works  Trading"));
        clickShown(page, "saveStep0");
    };
    // Its Save, while this wizard's own creation is neither out nor unresolved.
    d.offered = [](Scene &, QWidget *page) {
        auto *wizard = qobject_cast<NewOrganisationPage *>(page);
        return wizard && !wizard->nameLocked() && !wizard->isSaving() && !wizard->createUnresolved() && shownButton(page, "saveStep0");
    };
    // The form goes on editing what it made.
    d.editsWhatItMade = true;
    // Another organisation, in a second wizard opened while the first's creation is not known.
    d.pressOther = [](Scene &, QWidget *page) {
        auto *name = page->findChild<QLineEdit *>(QStringLiteral("companyName"));
        QVERIFY2(name && name->text().isEmpty(), "a second wizard opens empty");
        typeInto(page, "companyName", QStringLiteral("Gamma Supplies"));
        clickShown(page, "saveStep0");
    };
    // A creation not known yet heads the organisations page, whose row opens it in the wizard again.
    d.draftsRoute = QStringLiteral("/organisations");
    return d;
}

// The wizard's contact step on organisation 5: the e-mail and telephone typed, "Save".
WRITE_DRIVER(organisationDetails)
{
    Driver d(api::declared::organisationInfo, QStringLiteral("organisation wizard, contact step"),
             QStringLiteral("/organisation/update/info"), QStringLiteral("/users/link/"), "allorgs");
    d.recordOf = [](const Json &sent, qint64) {
        Json organisation = acme();
        const Json &info = json::at(sent, "info");
        for (auto it = info.begin(); it != info.end(); ++it)
            organisation[it.key()] = it.value();
        return organisation;
    };
    d.listReply = organisationsListed;
    d.setUp = [](Scene &s) {
        prefs::orgId.set(QStringLiteral("5"));
        s.book().hold(acme());
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Saved'}"); });
    };
    d.open = [](Scene &s) { return openWizard(s, acme()); };
    d.press = [](Scene &, QWidget *page) {
        clickShown(page, "stepHeader1");
        typeInto(page, "email", QStringLiteral("Office@Acme.example"));
        typeInto(page, "phone", QStringLiteral("5551234567"));
        clickShown(page, "saveStep1");
    };
    d.offered = [](Scene &, QWidget *page) { return stepOffered(page, "saveStep1", api::declared::organisationInfo, kAcmeContactKey()); };
    return d;
}

// The wizard's logo step on organisation 5, which has none yet: a picture picked, "Finish".
WRITE_DRIVER(organisationLogo)
{
    Driver d(api::declared::organisationLogo, QStringLiteral("organisation wizard, logo step"),
             QStringLiteral("/organisation/update/logo"), QStringLiteral("/users/link/"), "allorgs");
    d.recordOf = [](const Json &, qint64 id) {
        Json organisation = acme();
        organisation["logo_url"] = QStringLiteral("https://media.example/logos/%1.png").arg(id).toStdString();
        return organisation;
    };
    d.listReply = organisationsListed;
    d.setUp = [](Scene &s) {
        static QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("logo.png"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\x89PNG\r\n\x1a\n-logo-") > 0);
        testkit::installFakeImagePicker().next = picture;
        prefs::orgId.set(QStringLiteral("5"));
        s.book().hold(acme());
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Logo uploaded'}"); });
    };
    d.open = [](Scene &s) { return openWizard(s, acme()); };
    d.press = [](Scene &, QWidget *page) {
        clickShown(page, "stepHeader3");
        // A picture picked before (a refused upload keeps it) is sent as it is.
        if (!qobject_cast<NewOrganisationPage *>(page)->logoFile()) {
            clickShown(page, "selectLogo");
            QTRY_VERIFY(qobject_cast<NewOrganisationPage *>(page)->logoFile().has_value());
        }
        clickShown(page, "saveStep3");
    };
    d.offered = [](Scene &, QWidget *page) { return stepOffered(page, "saveStep3", api::declared::organisationLogo, kAcmeKey()); };
    return d;
}

namespace {
const char *const kSignInReply = "{'token':'tok-1','token_refresh':'ref-1','user':{'id':42,'email':'ann@example.com',"
                                 "'first_name':'Ann','last_name':'Lee','phone':'+27821234567','userlanguage':'en'}}";
}

// The sign-up page: the account asked for with an address, telephone and password. Without an
// answer it is looked for by signing in with what was sent; made, the page signs in and goes home.
WRITE_DRIVER(signUp)
{
    Driver d(api::declared::signUp, QStringLiteral("/signup"), QStringLiteral("/accounts/newaccount/"), QStringLiteral("/accounts/login/"),
             "accounts");
    d.listReply = [](const QList<Json> &, const Json &) { return js(kSignInReply); };
    // Secrets are the host's own: it signs in with the password it keeps, whatever it lists.
    d.masked = {QStringLiteral("password"), QStringLiteral("password2")};
    d.setUp = [](Scene &s) {
        testkit::FakeRecordBook &book = s.book();
        // Signing in with an address and password the host holds no account for is refused.
        book.setPassOn([&book](const testkit::RecordedRequest &r) -> std::optional<testkit::ScriptedReply> {
            // A host whose reads fail fails this one too: the book answers it so.
            if (r.path != QLatin1String("/accounts/login/") || book.readFails())
                return std::nullopt;
            const Json body = r.json.value_or(Json::object());
            for (const Json &account : book.records())
                if (json::str(account, "email").compare(json::str(body, "email"), Qt::CaseInsensitive) == 0
                    && json::str(account, "password") == json::str(body, "password"))
                    return std::nullopt;
            return testkit::ScriptedReply::json(403, js("{'error':'Invalid credentials'}"));
        });
        book.setAnswerOf([](const Json &) { return js("{'message':'Account created'}"); });
        s.api().reply(QStringLiteral("/users/link/"),
                      testkit::ScriptedReply::json(200, homekit::linkReply(homekit::completeOrganisation())));
    };
    d.open = [](Scene &s) { return s.open(QStringLiteral("/signup")); };
    d.press = [](Scene &, QWidget *page) {
        typeInto(page, "email", QStringLiteral("ann@example.com"));
        typeInto(page, "phone", QStringLiteral("0821234567"));
        typeInto(page, "password", QStringLiteral("secret1"));
        typeInto(page, "password2", QStringLiteral("secret1"));
        auto *terms = page->findChild<QCheckBox *>(QStringLiteral("terms"));
        QVERIFY(terms);
        if (!terms->isChecked())
            QTest::mouseClick(terms, Qt::LeftButton, {}, QPoint(2, terms->height() / 2));
        QVERIFY(terms->isChecked());
        clickShown(page, "signup");
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *signUp = qobject_cast<SignUpPage *>(page);
        return signUp && !signUp->isLoading() && shownButton(page, "signup");
    };
    // The page has no timed reload.
    return d;
}

} // namespace organisationdrivers
