// The home dashboard's state and decisions, without widgets: what shows for each answer of the
// session refresh, which prompt follows it, the reminder's preferences, the logo's reloads, and
// the opening pass against the fake host.
#include "testkit/HomeSamples.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "testkit/TestRegistry.h"
#include "api/home/HomeController.h"
#include "core/Preferences.h"

#include <QSignalSpy>
#include <QTest>

using testkit::ScriptedReply;

namespace {

// Builds a session answer. With nullopt the organisation key is left out altogether, while an
// optional holding a null Json would store the key with null, so callers must choose between the
// two. The invites key is written in either case.
Json reply(const std::optional<Json> &organisation, const Json &invites = Json::array())
{
    Json r = Json::object();
    if (organisation)
        r["organisation"] = *organisation;
    r["invites"] = invites;
    return r;
}

// The shown sections as one line, for comparing against a literal.
QString shown(const HomeController &c)
{
    // The parts are added in a fixed order, so an expected literal must name its sections as card,
    // join, invitations, reminder, shortcuts. A different order fails even when the same sections
    // show.
    const HomeController::Sections s = c.sections();
    QStringList parts;
    if (s.organisationCard)
        parts << QStringLiteral("card");
    if (s.join)
        parts << QStringLiteral("join");
    if (s.invitations)
        parts << QStringLiteral("invitations");
    if (s.emailReminder)
        parts << QStringLiteral("reminder");
    if (s.shortcuts)
        parts << QStringLiteral("shortcuts");
    return parts.join(QLatin1Char(' '));
}
} // namespace

// Qt Test carries data columns as QVariant, so this type must be declared to the meta-type system
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::optional<Json>)

class HomeControllerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each data row as well as each plain test, so no row depends on the session
        // or replies of the one before.
        testkit::freshSignedInSession();
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void refreshAnswerDecidesTheDashboard_data()
    {
        QTest::addColumn<std::optional<Json>>("organisation");  // nothing: no refresh answer yet
        QTest::addColumn<Json>("invites");
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("prompt");
        QTest::addColumn<int>("inviteCount");

        Json invites = Json::array();
        // Of these two entries just the object counts as an invitation, which is why the rows that
        // use the list expect 1 and not 2.
        invites.push_back(Json{{"inviter", "Bob"}, {"organisation", 42}});
        invites.push_back("not a record");
        Json unnamed = Json::object();
        // The null name makes the title fall back to home.finish_setup, as it does without an
        // organisation. The prompt still differs: the object exists, so the user is asked to
        // complete the set-up, not to create one.
        unnamed["name"] = nullptr;
        unnamed["tax"] = true;
        using P = HomeController::Prompt;
        // No answer is applied for this row, so it checks the state straight after construction:
        // the join section, an empty title and the prompt to create an organisation.
        QTest::newRow("before any answer") << std::optional<Json>() << Json() << "join" << "" << int(P::CreateOrganisation) << 0;
        QTest::newRow("no organisation, invitations")
            << std::optional<Json>(Json()) << invites << "card join invitations" << "home.finish_setup"
            << int(P::CreateOrganisation) << 1;
        // A string where an object belongs is treated like a missing organisation, and its text
        // "Acme" never becomes the title.
        QTest::newRow("organisation of another type")
            << std::optional<Json>(Json("Acme")) << Json::array() << "card join" << "home.finish_setup"
            << int(P::CreateOrganisation) << 0;
        // The invitation is still counted here, but its section stays hidden because the user
        // already has an organisation.
        QTest::newRow("complete organisation") << std::optional<Json>(homekit::completeOrganisation()) << invites
                                               << "card reminder shortcuts" << "Acme" << int(P::None) << 1;
        QTest::newRow("unnamed, set-up missing") << std::optional<Json>(unnamed) << Json::array()
                                                 << "card reminder shortcuts" << "home.finish_setup"
                                                 << int(P::CompleteSetup) << 0;
    }

    void refreshAnswerDecidesTheDashboard()
    {
        QFETCH(std::optional<Json>, organisation);
        QFETCH(Json, invites);
        QFETCH(QString, sections);
        QFETCH(QString, title);
        QFETCH(int, prompt);
        QFETCH(int, inviteCount);
        HomeController c(nullptr);
        if (organisation) {
            // A null organisation stands for an answer without one.
            c.applyUserData(reply(organisation->is_null() ? std::nullopt : organisation, invites));
            // Reading the flag clears it, so the first call gives true and the second false. An
            // applied answer sets it even when its invites list is empty, as in the rows with an
            // empty array.
            QVERIFY(c.takeInvitesChanged());
            QVERIFY(!c.takeInvitesChanged());
        }
        QCOMPARE(shown(c), sections);
        QCOMPARE(c.organisationTitle(), title);
        QCOMPARE(int(c.promptAfterRefresh()), prompt);
        QCOMPARE(int(c.invites().size()), inviteCount);
    }

    // An organisation that holds nothing while the user belongs to one could not be read: the
    // page never takes it for "no organisation" and asks to create one.
    void anEmptyOrganisationOfAMemberCouldNotBeRead()
    {
        // With no listed organisations and a null org_id, an empty organisation object really
        // means that the user has none, so it is not reported as unreadable.
        Json none = reply(Json::object());
        none["allorgs"] = Json::array();
        none["user"] = Json{{"id", 4}, {"org_id", nullptr}};
        QVERIFY(!HomeController::organisationUnreadable(none));
        Json listed = none;
        // Being listed is enough to count as a member: the two entries hold nothing themselves,
        // yet the same empty organisation now counts as unreadable.
        listed["allorgs"] = Json::array({Json::object(), Json::object()});
        QVERIFY(HomeController::organisationUnreadable(listed));
        Json whole = listed;
        // Filling in the organisation settles it, although the listed entries are still empty.
        whole["organisation"] = homekit::completeOrganisation();
        QVERIFY(!HomeController::organisationUnreadable(whole));

        m_host.reply(QStringLiteral("/users/link/"), testkit::ScriptedReply::json(200, listed));
        HomeController c(nullptr);
        // The same answer now goes through a real refresh. The await returns normally, and the
        // problem shows in loadError and in the withheld create prompt, not as an exception.
        testkit::await(c.refresh());
        QCOMPARE(c.loadError(), QStringLiteral("The organisation could not be read"));
        QVERIFY(c.promptAfterRefresh() != HomeController::Prompt::CreateOrganisation);
    }

    void missingSetupItemsInOrder()
    {
        HomeController c(nullptr);
        Json o = Json::object();
        o["name"] = "Acme";
        // A bare tax flag does not complete the tax item, which is still expected among the
        // missing ones. The blank email likewise leaves contact missing.
        o["tax"] = true;
        o["email"] = "";
        c.applyUserData(reply(o));
        QStringList names;
        for (OrganisationSetup::Item item : c.missingSetupItems())
            names << QString::fromLatin1(OrganisationSetup::name(item));
        // A list comparison checks the order as well as the content, so reordering the items
        // changes the result.
        QCOMPARE(names, QStringList({"contact", "address", "logo", "tax"}));
        QVERIFY(c.organisationHasName());
    }

    void emailReminder_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<bool>("shows");
        // The reminder needs three things at once: no provider, an unconfirmed address and no
        // earlier dismissal. The other rows each change one of them, and that alone hides it.
        QTest::newRow("unconfirmed") << "" << false << false << true;
        QTest::newRow("web sign-in") << "google" << false << false << false;
        QTest::newRow("confirmed") << "" << true << false << false;
        QTest::newRow("dismissed") << "" << false << true << false;
    }

    void emailReminder()
    {
        QFETCH(QString, provider);
        QFETCH(bool, confirmed);
        QFETCH(bool, dismissed);
        QFETCH(bool, shows);
        Preferences &prefs = Preferences::instance();
        // All three preferences are written for every row, so the outcome does not rest on what
        // the session set-up left in them.
        prefs.setString(QStringLiteral("social_provider"), provider);
        prefs.setBool(QStringLiteral("email_confirmed"), confirmed);
        prefs.setBool(QStringLiteral("email_reminder_dismissed"), dismissed);
        HomeController c(nullptr);
        c.applyUserData(reply(homekit::completeOrganisation()));
        QCOMPARE(c.sections().emailReminder, shows);
        // The spy is attached after the answer is applied, so the signals that come from applying
        // it are not counted.
        QSignalSpy changed(&c, &HomeController::changed);
        // Dismissing emits changed exactly once even when the reminder was already hidden, as in
        // the last three rows.
        c.dismissEmailReminder();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!c.sections().emailReminder);
    }

    void logoLoadsOncePerRefresh()
    {
        HomeController c(nullptr);
        // Before an answer there is no address at all, which is different from an empty string.
        QCOMPARE(c.logoAddress(), std::nullopt);
        c.applyUserData(reply(homekit::completeOrganisation()));
        const QString address = QStringLiteral("http://127.0.0.1:1/logo.png");
        QCOMPARE(c.logoAddress(), std::optional<QString>(address));
        // The first call for an address claims its load, and a repeat is turned down. A different
        // address is granted at once.
        QVERIFY(c.takeLogoReload(address));
        QVERIFY(!c.takeLogoReload(address));
        QVERIFY(c.takeLogoReload(QStringLiteral("http://127.0.0.1:1/other.png")));
        // A new answer allows one more load of an unchanged address, so a picture replaced under
        // the same address is fetched again.
        c.applyUserData(reply(homekit::completeOrganisation()));
        QVERIFY(c.takeLogoReload(QStringLiteral("http://127.0.0.1:1/other.png")));

        Json noLogo = homekit::completeOrganisation();
        // A null logo_url has to clear the address taken from the earlier answers, not leave the
        // old logo in place.
        noLogo["logo_url"] = nullptr;
        c.applyUserData(reply(noLogo));
        QCOMPARE(c.logoAddress(), std::nullopt);
    }

    void openingPassLoadsTheSession()
    {
        Json link = reply(homekit::completeOrganisation());
        link["user"] = homekit::user();
        m_host.reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, link));
        HomeController c(nullptr);
        // Both spies must exist before initialize runs, or signals sent during the opening pass
        // would be missed.
        QSignalSpy refreshed(&c, &HomeController::refreshed);
        QSignalSpy gone(&c, &HomeController::sessionGone);
        testkit::await(c.initialize());
        QVERIFY(!c.isLoading());
        QVERIFY(c.showsDashboard());
        QCOMPARE(c.currentUser().username, QStringLiteral("ann@example.com"));
        QCOMPARE(c.organisationTitle(), QStringLiteral("Acme"));
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(gone.size(), 0);
        // The whole opening pass must fetch the session with a single request, so a second refresh
        // added to it would fail here.
        QCOMPARE(m_host.requests(QStringLiteral("/users/link/")).size(), 1);
    }

    void openingPassWithoutSessionEndsIt()
    {
        // Undoes the signed-in session that init has just made, so that the controller starts with
        // none.
        testkit::resetSession();
        testkit::installMemorySecrets();
        // Planted so that the last check can show the user's stored details being removed when the
        // session ends.
        Preferences::instance().setString(QStringLiteral("first_name"), QStringLiteral("Ann"));
        // A complete answer stands ready, so the session cannot be ending because of a bad reply:
        // the missing sign-in has to be the cause.
        m_host.reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, reply(homekit::completeOrganisation())));
        HomeController c(nullptr);
        QSignalSpy gone(&c, &HomeController::sessionGone);
        testkit::await(c.initialize());
        QCOMPARE(gone.size(), 1);
        QVERIFY(c.sessionEnded());
        QVERIFY(!c.showsDashboard());
        QCOMPARE(Preferences::instance().getString(QStringLiteral("first_name")), std::nullopt);
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(HomeControllerTest)

#include "tst_home_controller.moc"
