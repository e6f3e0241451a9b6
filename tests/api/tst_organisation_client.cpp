// The organisation clients against the fake host: the wizard's saves, the list with its session
// end, the template catalogue and the settings body; and the wizard's telephone rules.
#include "testkit/WriteOutcomes.h"
#include "testkit/FailureText.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/organisation/Membership.h"
#include "api/organisation/OrganisationWizard.h"
#include "api/organisation/Organisations.h"
#include "api/organisation/Templates.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/PreferenceKeys.h"
#include "core/SessionEvents.h"

#include <QSignalSpy>
#include <QTest>

using namespace api::organisation;
using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;

// Exercises the organisation clients through a fake host, and the wizard's phone, email and format
// rules as plain function calls. A client test scripts a reply for a path, runs the read with
// testkit::await or the write with testkit::sent, then compares the answer or the error text, and
// often the recorded request. The tests share m_host and the stored preferences, so init() signs
// in afresh and resets the host before each of them. Within a test, reset() separates one scripted
// exchange from the next.
class OrganisationClientTest : public QObject {
    Q_OBJECT
private slots:
    // The organisation id stored here is relied on later: listReadsOrganisationsAndInvites expects
    // "3" to be picked as the current one, and the 403 test expects it to be gone.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"));
        prefs::orgId.set(QStringLiteral("3"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void createStoresNothingAndAnswersTheIdAsSent()
    {
        m_host.reply(QStringLiteral("/organisation/create"), ScriptedReply::json(200, js("{'company':{'id':42}}")));
        // The answer is the id inside "company", compared as a JSON number, so the string "42"
        // would not match.
        QCOMPARE(testkit::sent(createWrite(QStringLiteral("Acme"), QStringLiteral("a@b.co"))), Json(42));
        const auto sent = m_host.requests(QStringLiteral("/organisation/create")).first();
        QCOMPARE(sent.body, qb("{'name':'Acme','email':'a@b.co'}"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-7"));
    }

    void createFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // An empty object and a body that is not JSON end alike: the failure is still Refused, and
        // the client's own text stands in for the missing message.
        QTest::newRow("400 without message") << ScriptedReply::json(400, js("{}")) << int(api::Failure::Refused)
                                              << "Failed to create organisation";
        QTest::newRow("400 html") << ScriptedReply::raw(400, "<html/>") << int(api::Failure::Refused)
                                  << "Failed to create organisation";
        QTest::newRow("409 with message") << ScriptedReply::json(409, js("{'message':'Name taken'}"))
                                          << int(api::Failure::Refused) << "Name taken";
    }
    void createFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        m_host.reply(QStringLiteral("/organisation/create"), reply);
        // QFAIL records the failure and leaves the function, so an accepted create cannot pass
        // unnoticed. Catching ApiError alone means that another kind of exception fails the test
        // as well.
        try {
            testkit::sent(createWrite(QStringLiteral("Acme"), QStringLiteral("a@b.co")));
            QFAIL("the create was accepted");
        } catch (const api::ApiError &e) {
            QCOMPARE(int(e.kind()), kind);
            QCOMPARE(e.message(), message);
        }
    }

    void stepBodiesKeepTheirOrderAndTheIdAsItCame()
    {
        ContactInfo contact;
        contact.tax = true;
        contact.taxNumber = QStringLiteral("VAT1");
        // The outer spaces go, the inner one stays and the country's code is put in front: "  55
        // 123 " becomes "+155 123". The mobile " 12 " yields no number and is sent as null, not as
        // an empty string.
        contact.phone = sanitizePhoneNumber(QStringLiteral("  55 123 "), unitedStates());
        contact.mobile = sanitizePhoneNumber(QStringLiteral(" 12 "), unitedStates());
        contact.website = QStringLiteral("w");
        contact.email = QStringLiteral("e@x.io");
        QCOMPARE(json::dump(contactInfoBody(Json(7), contact)),
                 qb("{'org_id':7,'info':{'tax':true,'taxnumber':'VAT1','phone':'+155 123','mobile':null,"
                    "'website':'w','email':'e@x.io'}}"));
        // Unlike the phone numbers, address text is not trimmed: the blank second street line goes
        // out as " ". The id is the string "7" here and the number 7 above, and each keeps its
        // kind in the body.
        const AddressInfo address{QStringLiteral("1 Main"), QStringLiteral(" "), QStringLiteral("Durban"),
                                  QStringLiteral("KZN"), QStringLiteral("4001"), QStringLiteral("South Africa")};
        QCOMPARE(json::dump(addressBody(Json("7"), address)),
                 qb("{'org_id':'7','info':{'street':'1 Main','street1':' ','city':'Durban','stateorprovince':'KZN',"
                    "'zip':'4001','country':'South Africa'}}"));
    }

    void logoIsBase64WithoutLineBreaks()
    {
        // Base64 turns every 3 bytes into 4 characters, a last partial group included: 4194304
        // bytes make 1398102 groups, so 5592408 characters. Three 0xff bytes are 24 set bits, four
        // times the value 63, which is written "/"; hence the eight slashes below.
        const QByteArray bytes(logoSizeLimit, '\xff');
        const std::string sent = logoBody(Json(1), bytes)["logo"].get<std::string>();
        QCOMPARE(qsizetype(sent.size()), qsizetype(5592408));  // 4 MiB in Base64 with padding
        QVERIFY(sent.find('\n') == std::string::npos);
        QCOMPARE(QByteArray::fromStdString(sent.substr(0, 8)), QByteArray("////////"));
        // No bytes at all give an empty string, so the member is present and not null.
        QCOMPARE(logoBody(Json(1), {})["logo"], Json(""));
    }

    void stepRepliesAndRefusalsCarryTheHostsMessage_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A status of -1 in a row means that the step has to throw; the message is then the
        // error's text instead of the reply's.
        QTest::newRow("200") << ScriptedReply::json(200, js("{'message':'Saved'}")) << 200 << "Saved";
        // A refusal is the host's word that the step was not saved, in its own words.
        QTest::newRow("400") << ScriptedReply::json(400, js("{'message':'Bad phone'}")) << -1 << "Exception: Bad phone";
        // Answers the step cannot read say nothing of it: the organisation is read again.
        // The host's 200 is its word that it was done, whatever else it says: only looked for. A
        // reply that is not the host's JSON object is nobody's word.
        QTest::newRow("no message") << ScriptedReply::json(200, js("{}")) << -1 << "Exception: the write is unresolved: booked";
        QTest::newRow("not an object") << ScriptedReply::json(200, js("[1]")) << -1 << "Exception: the write is unresolved: unknown";
    }
    void stepRepliesAndRefusalsCarryTheHostsMessage()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        m_host.reply(QStringLiteral("/organisation/update/logo"), reply);
        // Either way out is checked against the row. A step that returns where -1 was expected
        // fails on its status, and one that throws where 200 was expected fails on the comparison
        // with -1.
        try {
            const StepReply r = testkit::sent(logoWrite(Json(1), "x", QString()));
            QCOMPARE(r.status, status);
            QCOMPARE(r.message, message);
        } catch (const std::exception &e) {
            QCOMPARE(-1, status);
            QCOMPARE(errorText(e), message);
        }
    }

    void phoneSplitting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("onOpening");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("text");
        // Without a plus no calling code is looked for: the number is only trimmed, its leading
        // zero kept, and the country passed in remains.
        QTest::newRow("no plus stays whole, country kept") << " 0821234567 " << true << "US" << "0821234567";
        QTest::newRow("first matching code in list order") << "+27821234567" << true << "ZA" << "821234567";
        // Several countries share code 1, and the first in the list wins, even though the United
        // States was passed in as the current country.
        QTest::newRow("code 1 picks the first entry with it") << "+15551234567" << false << "CA" << "5551234567";
        // No country has the code 999, so the pattern splits the digits into 999 and 123. The code
        // is dropped and the country stays as it was.
        QTest::newRow("unknown code, digits") << "+999123" << false << "US" << "123";
        // The space and the letter keep the pattern from matching, so the text is left whole, plus
        // sign included.
        QTest::newRow("unknown code, not digits") << "+99 9x" << false << "US" << "+99 9x";
        // On opening, a code with nothing after it is read by the pattern instead: "+2" and "7".
        QTest::newRow("code alone on opening") << "+27" << true << "US" << "7";
        // The same input as the row above with the flag off: here the code is taken even with
        // nothing after it, which leaves ZA and an empty text.
        QTest::newRow("code alone after a create") << "+27" << false << "ZA" << "";
    }
    void phoneSplitting()
    {
        QFETCH(QString, stored);
        QFETCH(bool, onOpening);
        QFETCH(QString, iso);
        QFETCH(QString, text);
        const PhoneField field = splitStoredNumber(stored, unitedStates(), onOpening);
        QCOMPARE(field.country.isoCode, iso);
        QCOMPARE(field.text, text);
    }

    void typedCallingCodes()
    {
        // A plus with no digits yet, or digits with no plus, gives no result, which tells the
        // caller that there is no code to take.
        QVERIFY(!takeTypedCallingCode(QStringLiteral("+"), unitedStates()));
        QVERIFY(!takeTypedCallingCode(QStringLiteral("0821"), unitedStates()));
        // A bare code is enough while typing: the text left is empty. More than one country uses
        // 7, and the check is on the code, not on which of them was picked.
        const auto seven = takeTypedCallingCode(QStringLiteral("+7"), unitedStates());
        QVERIFY(seven);
        QCOMPARE(seven->text, QString());
        QCOMPARE(seven->country.callingCode, QStringLiteral("7"));
        // For a pasted number the code and the spaces around the rest are removed, while the
        // spaces between its digits stay.
        const auto pasted = takeTypedCallingCode(QStringLiteral("+27 82 123 4567 "), unitedStates());
        QCOMPARE(pasted->country.isoCode, QStringLiteral("ZA"));
        QCOMPARE(pasted->text, QStringLiteral("82 123 4567"));
        // Choosing a country strips that country's code from a number already typed with it, so
        // "+44 20 7946" does not carry the code twice.
        const PhoneField chosen = withChosenCountry(QStringLiteral("+44 20 7946"), *CountryCodes::find(QStringLiteral("GB")));
        QCOMPARE(chosen.text, QStringLiteral("20 7946"));
    }

    void phoneValidation_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // An empty number passes, so leaving the field blank is allowed.
        QTest::newRow("empty") << "US" << "" << true;
        // The length needed depends on the calling code: ten digits pass for 1 and nine do not,
        // while nine pass for 27.
        QTest::newRow("code 1, ten digits") << "US" << "5551234567" << true;
        QTest::newRow("code 1, nine digits") << "US" << "555123456" << false;
        // Ten digits, but the space makes it fail: validation does not strip spaces first.
        QTest::newRow("space inside") << "US" << "555 1234567" << false;
        QTest::newRow("code 27, nine digits") << "ZA" << "821234567" << true;
    }
    void phoneValidation()
    {
        QFETCH(QString, iso);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The result of find() is dereferenced unchecked, so a new row needs an iso code that
        // CountryCodes holds.
        QCOMPARE(isValidPhoneNumber(text, *CountryCodes::find(iso)), valid);
    }

    void emailAndPendingItems()
    {
        // The answer is the text to show, and an empty string means there is no problem. "a@b"
        // fails for want of a dot in the domain.
        QCOMPARE(emailProblem(QString()), QStringLiteral("Email is required"));
        QCOMPARE(emailProblem(QStringLiteral("a@b")), QStringLiteral("Invalid email format"));
        QCOMPARE(emailProblem(QStringLiteral("a.b@c.co")), QString());

        WizardFields f;
        QCOMPARE(pendingItems(f).size(), 3);
        // The values go in by position, so reordering the members of WizardFields changes what
        // this tests. Of the three items pending for blank fields only the tax number is left, and
        // it belongs to step 1.
        f = {QStringLiteral("e"), QString(), QStringLiteral(" "), QStringLiteral("s"), QStringLiteral("c"),
             QStringLiteral("k"), QString(), true, true};
        const auto onlyTax = pendingItems(f);
        QCOMPARE(onlyTax.size(), 1);
        QCOMPARE(pendingItemTitle(onlyTax.first()), QStringLiteral("Tax Number"));
        QCOMPARE(stepOf(onlyTax.first()), 1);
    }

    void listReadsOrganisationsAndInvites()
    {
        prefs::userId.set(QStringLiteral("5"));
        prefs::firstName.set(QStringLiteral("Ann"));
        // The ids come as a number and as a string. The stored organisation id is "3", so
        // currentOrganisation has to find the second entry.
        m_host.reply(QStringLiteral("/users/link/"),
                     ScriptedReply::json(200, js("{'allorgs':[{'id':7,'name':'A'},{'id':'3'}],"
                                                 "'invites':[{'inviter':'Bo','organisation':'9'}]}")));
        const OrganisationList list = testkit::await(listOrganisations(this));
        QCOMPARE(list.organisations.size(), 2);
        QCOMPARE(list.invites.size(), 1);
        QCOMPARE(testkit::keysOf(*m_host.requests(QStringLiteral("/users/link/")).first().json),
                 QStringList({"id", "username", "last_name", "email", "first_name", "org_id"}));
        QCOMPARE(json::str(*currentOrganisation(list.organisations), "id"), QStringLiteral("3"));

        m_host.reset();
        // An empty list and a null one both read as nothing to show, without an error.
        m_host.reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'allorgs':[],'invites':null}")));
        QVERIFY(testkit::await(listOrganisations(this)).organisations.isEmpty());
        // A reply without the lists is no "no organisations".
        m_host.reset();
        m_host.reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'message':'Server busy'}")));
        QCOMPARE(testkit::failureText(listOrganisations(this)), QStringLiteral("Exception: Unexpected reply from the server"));
    }

    void listForbiddenEndsTheSessionKeepingTheLoginList()
    {
        prefs::username.set(QStringLiteral("me@x.io"));
        prefs::language.set(QStringLiteral("fr"));
        prefs::useBiometrics.set(true);
        // A spy counts only signals emitted after it is built, so it has to exist before the
        // request that ends the session.
        QSignalSpy ended(&SessionEvents::instance(), &SessionEvents::ended);
        m_host.reply(QStringLiteral("/users/link/"), ScriptedReply::json(403, js("{'message':'no'}")));
        try {
            testkit::await(listOrganisations(this));
            QFAIL("a 403 was accepted");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), QStringLiteral("Exception: Failed to load organizations"));
        }
        // The session ends exactly once. The organisation goes with it, while the username,
        // language and biometrics choice survive for the next sign-in.
        QCOMPARE(ended.count(), 1);
        QVERIFY(!prefs::orgId.isSet());
        QCOMPARE(prefs::username.get(), QStringLiteral("me@x.io"));
        QCOMPARE(prefs::language.get(), QStringLiteral("fr"));
        QCOMPARE(prefs::useBiometrics.get(), true);
        // The stored user is no longer available either: fetching it throws after the session has
        // ended.
        QVERIFY_THROWS_EXCEPTION(std::exception, testkit::await(DatabaseHelper::instance().fetchUserbyid()));
    }

    void listRefusalsAndShapes()
    {
        // The error text is the same as for a 403, so the signal tells the two apart: a 500 must
        // leave the session running.
        m_host.reply(QStringLiteral("/users/link/"), ScriptedReply::json(500, js("{}")));
        QSignalSpy ended(&SessionEvents::instance(), &SessionEvents::ended);
        try {
            testkit::await(listOrganisations(this));
            QFAIL("a 500 was accepted");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), QStringLiteral("Exception: Failed to load organizations"));
        }
        QCOMPARE(ended.count(), 0);
        m_host.reset();
        // A map in the list's place is refused with an ApiError, even under a 200, and not taken
        // for an empty list.
        m_host.reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'allorgs':{}}")));
        QVERIFY_THROWS_EXCEPTION(api::ApiError, testkit::await(listOrganisations(this)));
    }

    void joiningSendsTheOrganisationAndAddress()
    {
        const QString path = QStringLiteral("/organisation/users/acceptinvitation");
        m_host.reply(path, ScriptedReply::json(200, js("{}")));
        // An accepted invitation answers with an empty string when the host sends no message.
        QCOMPARE(testkit::sent(acceptInvitationWrite(QStringLiteral("12"), QStringLiteral("ann@example.com"))), QString());
        QCOMPARE(m_host.requests(path).first().body, qb("{'org_id':'12','useremail':'ann@example.com'}"));

        m_host.reset();
        m_host.reply(path, ScriptedReply::json(400, js("{'message':'Unknown organisation'}")));
        try {
            testkit::sent(acceptInvitationWrite(QStringLiteral("99"), QStringLiteral("ann@example.com")));
            QFAIL("a refusal was accepted");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), QStringLiteral("Exception: Unknown organisation"));
        }
        m_host.reset();
        // Another invitation: the same one refused is looked for before it goes again.
        m_host.reply(path, ScriptedReply::json(500, js("{}")));
        try {
            testkit::sent(acceptInvitationWrite(QStringLiteral("98"), QStringLiteral("ann@example.com")));
            QFAIL("a refusal was accepted");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), QStringLiteral("Exception: Failed to accept invitation"));
        }
    }

    void templatesCatalogue()
    {
        m_host.reply(QStringLiteral("/organisation/gettemplates"),
                     ScriptedReply::json(200, js("{'sales':[{'name':'Modern','url':'u','type':'Sales','pdf':'p'}],"
                                                 "'invoicing':[],'purchase':[],'credit':[]}")));
        const TemplateCatalogue c = testkit::await(fetchTemplates(Json(3)));
        QCOMPARE(c.sales.size(), 1);
        // The type is kept as the host spelt it, capital letter included.
        QCOMPARE(c.sales.first().type, QStringLiteral("Sales"));
        QCOMPARE(m_host.requests(QStringLiteral("/organisation/gettemplates")).first().body, qb("{'org_id':3}"));

        m_host.reset();
        // This entry has no "pdf". One such entry refuses the whole catalogue; it is not skipped.
        m_host.reply(QStringLiteral("/organisation/gettemplates"),
                     ScriptedReply::json(200, js("{'sales':[{'name':'M','url':'u','type':'sales'}],'invoicing':[],"
                                                 "'purchase':[],'credit':[]}")));
        QVERIFY_THROWS_EXCEPTION(api::ApiError, testkit::await(fetchTemplates(Json(3))));
        m_host.reset();
        m_host.reply(QStringLiteral("/organisation/gettemplates"), ScriptedReply::json(500, js("{}")));
        try {
            testkit::await(fetchTemplates(Json(3)));
            QFAIL("a 500 was accepted");
        } catch (const api::ApiError &e) {
            // message() gives the bare text; the "Exception: " prefix seen in other tests comes
            // with errorText().
            QCOMPARE(e.message(), QStringLiteral("Error fetching templates"));
        }
    }

    void templateSettingsDefaultsAndFormats()
    {
        // A QHash keeps no order, so the key order checked below has to come from
        // templateSettingsBody itself.
        QHash<QString, QString> settings;
        for (const char *key : templateSettingKeys)
            settings.insert(QLatin1String(key), templateSettingDefault(QLatin1String(key)));
        const Json body = templateSettingsBody(Json(3), settings);
        QCOMPARE(testkit::keysOf(body["info"]),
                 QStringList({"sales_template", "invoice_template", "currency_format", "date_format", "sales_notes",
                              "purchase_notes", "invoice_notes", "email_template", "sms_template"}));
        QCOMPARE(body["info"]["currency_format"], Json("R {0.00}"));
        // The placeholders are sent unfilled, and the line break before the link is part of the
        // text.
        QCOMPARE(body["info"]["sms_template"],
                 Json("Hi. {{company}}, your document #{{reference}} for {{amount}} is ready. Due date: {{date}}. \n {{ link }}."));
        QVERIFY(templateSettingDefault(QStringLiteral("email_template")).endsWith(QStringLiteral("contact us.\n")));
        QCOMPARE(templateSettingDefault(QStringLiteral("invoice_notes")).count(u'\n'), 5);

        QCOMPARE(currencySymbol(QStringLiteral("ZAR")), QStringLiteral("R"));
        // A currency code without a known symbol is returned unchanged, so there is still
        // something to print.
        QCOMPARE(currencySymbol(QStringLiteral("XQQ")), QStringLiteral("XQQ"));
        const QList<FormatChoice> zar = moneyFormatChoices(QStringLiteral("R"), QStringLiteral("ZAR"));
        QCOMPARE(zar.at(0).format, QStringLiteral("R {0.00}"));
        QCOMPARE(zar.at(3).sample, QStringLiteral("100.00 ZAR"));
        // With neither symbol nor code the separating space remains, before the amount in one
        // choice and after it in the other.
        const QList<FormatChoice> none = moneyFormatChoices(QString(), QString());
        QCOMPARE(none.at(0).format, QStringLiteral(" {0.00}"));
        QCOMPARE(none.at(1).format, QStringLiteral("{0.00} "));

        QCOMPARE(dateFormatChoices().size(), 10);
        // The sample is a fixed date, 13 March 2025, so the result does not depend on the day the
        // test runs. A pattern it does not know, such as "%j", comes back as it was given.
        QCOMPARE(dateFormatSample(QStringLiteral("%d-%b-%Y")), QStringLiteral("13-Mar-2025"));
        QCOMPARE(dateFormatSample(QStringLiteral("%j")), QStringLiteral("%j"));
    }

private:
    // Lives as long as the test object, so scripts and recorded requests would carry over from one
    // test to the next without the reset in init().
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(OrganisationClientTest)

#include "tst_organisation_client.moc"
