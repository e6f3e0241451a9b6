// The organisation list against the fake host: the lists and their empty states, the grid,
// switching, the session end on a 403, joining by id and by invitation, the chart-of-accounts
// row and a reload after the wizard closes.
#include "testkit/ScreenReaderActions.h"
#include "testkit/Await.h"
#include "testkit/PageHarness.h"
#include "screens/partials/Theme.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "core/DatabaseHelper.h"
#include "core/PreferenceKeys.h"
#include "screens/accounting/ChartOfAccountsPage.h"
#include "screens/organisation/NewOrganisationPage.h"
#include "screens/organisation/OrganisationRows.h"
#include "screens/organisation/OrganisationsPage.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/MessageBar.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testkit::ScriptedReply;

void registerOrganisationRoutes(RouteTable &table);
void registerAccountingRoutes(RouteTable &table);

namespace {
const QString kListPath = QStringLiteral("/users/link/");
const QString kJoinPath = QStringLiteral("/organisation/users/acceptinvitation");

// The ids come in both forms, the number 7 and the text "3", and the last entry has nothing but an
// id. The tests rely on the order: row 0 is the one to switch to, row 1 is the organisation init()
// makes current, and row 2 shows the title used when there is no name. The invitation is for
// organisation 41.
Json threeOrganisations()
{
    return Json::parse(R"({"allorgs":[{"id":7,"name":"Acme Trading","country":"South Africa"},
                                      {"id":"3","name":"Beta Works"},
                                      {"id":9}],
                           "invites":[{"inviter":"Bo Ng","organisation":"41"}]})");
}

// An item view takes mouse events on its viewport, and the point is in the viewport's coordinates,
// the same that organisationRowRect() returns, so the two go together without conversion.
void clickOrganisationRow(QListView *view, const QPoint &at) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); }

QRect organisationRowRect(QListView *view, int row) { return view->visualRect(view->model()->index(row, 0)); }
} // namespace

// init() puts one handler on each of the two paths, and a test steers the host by assigning to
// m_link or m_join: before open() for the first load, and again between actions for what follows.
class OrganisationsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // The handlers read these two when a request arrives, not when they are installed, so an
    // assignment changes the next answer. The object lives through all the tests, so init() puts
    // the empty answers back.
    ScriptedReply m_link = ScriptedReply::json(200, Json::object());
    ScriptedReply m_join = ScriptedReply::json(200, Json::object());

    // Opens the page by its route and waits for its first load to end. Returns nullptr if the
    // route gives another kind of page or the load takes more than ten seconds, so callers check
    // the result before use.
    OrganisationsPage *open()
    {
        auto *page = qobject_cast<OrganisationsPage *>(m_harness->open(QStringLiteral("/organisations")));
        if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 10000))
            return nullptr;
        return page;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerOrganisationRoutes, registerAccountingRoutes};
        options.standIns = {QStringLiteral("/"), QStringLiteral("/login")};
        options.size = QSize(1000, 800);
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        prefs::orgId.set(QStringLiteral("3"));
        prefs::userId.set(QStringLiteral("5"));
        MessageBar::clearHistory();
        m_link = ScriptedReply::json(200, Json::object());
        m_join = ScriptedReply::json(200, Json::object());
        m_harness->api().handle(kListPath, [this](const testkit::RecordedRequest &) { return m_link; });
        m_harness->api().handle(kJoinPath, [this](const testkit::RecordedRequest &) { return m_join; });
    }
    void cleanup() { m_harness.reset(); }

    void emptyReplyShowsTheEmptyCards()
    {
        OrganisationsPage *page = open();
        QVERIFY(page);
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("noOrganisations"))->isVisible());
        QVERIFY(!page->findChild<OrganisationRows *>(QStringLiteral("organisationRows"))->isVisible());
        QVERIFY(!page->findChild<ClickableFrame *>(QStringLiteral("chartOfAccountsSetup"))->isVisible());
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("invitationRows"))->isVisible());
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("joinPicture"))->isVisible());
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("organisationsCard"))->height(), 400);
        // A user with no names stored still sends them, as empty strings, and both ids go as text.
        // The comparison is on the bytes, so the order of the keys counts too.
        QCOMPARE(json::dump(*m_harness->api().requests(kListPath).first().json),
                 QByteArray(R"({"id":"5","username":"ann@example.com","last_name":"","email":"ann@example.com",)"
                            R"("first_name":"","org_id":"3"})"));
    }

    void rowsGridAndCurrentOrganisation()
    {
        m_link = ScriptedReply::json(200, threeOrganisations());
        OrganisationsPage *page = open();
        QVERIFY(page);
        auto *rows = page->findChild<OrganisationRows *>(QStringLiteral("organisationRows"));
        QCOMPARE(rows->count(), 3);
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("joinCard"))->height(), 420);
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("joinPicture"))->isVisible());
        QCOMPARE(OrganisationRows::title(rows->organisationAt(2)), QStringLiteral("Unnamed Organization"));
        QCOMPARE(OrganisationRows::switchTip(rows->organisationAt(1)), QStringLiteral("Current Default Organisation"));
        QCOMPARE(OrganisationRows::switchTip(rows->organisationAt(0)), QStringLiteral("Switch to Acme Trading"));

        // Both sides of each limit: three columns from 1201 up, two from 501 to 1200, one at 500
        // and below.
        const struct { int width, columns; } widths[] = {{1201, 3}, {1200, 2}, {501, 2}, {500, 1}};
        for (const auto &w : widths)
            QCOMPARE(OrganisationsPage::columnsFor(w.width), w.columns);
        // The function above is given its widths directly; this checks that the page itself
        // follows its size, as 420 is under the 500 limit. The new layout comes with later events,
        // so the count is waited for.
        m_harness->resize(QSize(420, 800));
        QTRY_COMPARE(page->columns(), 1);
    }

    void switchingStoresTheIdAsTextAndOpensTheDashboard()
    {
        m_link = ScriptedReply::json(200, threeOrganisations());
        OrganisationsPage *page = open();
        QVERIFY(page);
        auto *rows = page->findChild<OrganisationRows *>(QStringLiteral("organisationRows"));
        // The switch mark sits left of the pen.
        clickOrganisationRow(rows, OrganisationRows::penArea(organisationRowRect(rows, 0)).center() - QPoint(48, 0));
        // Checked without a wait, so the id has to be stored during the click itself and not once
        // the dashboard has opened. The host sent the number 7; the preference holds it as text.
        QCOMPARE(prefs::orgId.get(), QStringLiteral("7"));
        QTRY_COMPARE(m_harness->navigator().currentRouteName(), QStringLiteral("/"));
        // The dashboard is the one route left, so the list isn't underneath it to go back to.
        QCOMPARE(m_harness->navigator().routeNames(), QStringList{QStringLiteral("/")});
    }

    // A screen reader's press switches, as a click on the card does, and its "Edit" is the pen.
    void aScreenReaderSwitchesAndEditsThroughTheRowsActions()
    {
        m_link = ScriptedReply::json(200, threeOrganisations());
        OrganisationsPage *page = open();
        QVERIFY(page);
        auto *rows = page->findChild<OrganisationRows *>(QStringLiteral("organisationRows"));
        // Accessible children count from 0, as rows do, so child 1 is Beta Works. The interface is
        // asked for after the load, when the rows exist.
        QAccessibleInterface *second = QAccessible::queryAccessibleInterface(rows)->child(1);
        QVERIFY(second && second->actionInterface());
        QCOMPARE(second->actionInterface()->actionNames(),
                 (QStringList{QAccessibleActionInterface::pressAction(), QStringLiteral("Edit")}));
        QVERIFY(testkit::takeAccessibleAction(second, QStringLiteral("Edit")));
        QTRY_VERIFY(qobject_cast<NewOrganisationPage *>(m_harness->currentPage()));
        QCOMPARE(json::str(*qobject_cast<NewOrganisationPage *>(m_harness->currentPage())->organisation(), "name"),
                 QStringLiteral("Beta Works"));
        m_harness->navigator().pop();
        // Coming back from the wizard loads the list again. The press has to wait for that, or it
        // could act on rows about to be replaced.
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(testkit::pressRowAccessibly(rows, 0));
        QCOMPARE(prefs::orgId.get(), QStringLiteral("7"));
        QTRY_COMPARE(m_harness->navigator().currentRouteName(), QStringLiteral("/"));
    }

    void chartOfAccountsOpensForTheCurrentOrganisationOnly()
    {
        m_link = ScriptedReply::json(200, threeOrganisations());
        // Makes Acme Trading current instead of Beta Works, since it is the entry with a country,
        // and the country is checked in the page's argument below. It is set before open() so that
        // the page loads with it.
        prefs::orgId.set(QStringLiteral("7"));
        OrganisationsPage *page = open();
        QVERIFY(page);
        // The row stands out on its tint of the primary colour, not on the card's own colour.
        auto *chartRow = page->findChild<ClickableFrame *>(QStringLiteral("chartOfAccountsSetup"));
        const QImage drawn = chartRow->grab().toImage();
        const QColor middle = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        QVERIFY2(middle != Theme::color(Theme::Role::Card) && middle.blue() > middle.red(), qPrintable(middle.name()));
        emit chartRow->activated();
        QTRY_COMPARE(m_harness->navigator().currentRouteName(), QStringLiteral("/accounting/chart-of-accounts"));
        QVERIFY(qobject_cast<ChartOfAccountsPage *>(m_harness->currentPage()));
        const Json argument = m_harness->navigator().currentArgument().value<Json>();
        QCOMPARE(json::str(argument, "country"), QStringLiteral("South Africa"));
        m_harness->navigator().pop();

        // No organisation in the list has the id 8, so there is none to open the accounts for: the
        // signal is sent, and the page must stay.
        prefs::orgId.set(QStringLiteral("8"));
        emit page->findChild<ClickableFrame *>(QStringLiteral("chartOfAccountsSetup"))->activated();
        QCOMPARE(m_harness->currentPage(), page);
    }

    void forbiddenEndsTheSessionKeepingTheLoginList()
    {
        // Settings that serve the next login and must outlive the session; the ids of the
        // organisation and the user must not.
        prefs::username.set(QStringLiteral("ann@example.com"));
        prefs::useBiometrics.set(true);
        prefs::language.set(QStringLiteral("fr"));
        m_link = ScriptedReply::json(403, Json::parse(R"({"message":"Forbidden"})"));
        // Opens through the harness and not through open(), because that would watch isLoading()
        // on a page the 403 is about to replace.
        m_harness->open(QStringLiteral("/organisations"));
        QTRY_COMPARE(m_harness->navigator().currentRouteName(), QStringLiteral("/login"));
        QVERIFY(!prefs::orgId.isSet());
        QVERIFY(!prefs::userId.isSet());
        QCOMPARE(prefs::username.get(), QStringLiteral("ann@example.com"));
        QCOMPARE(prefs::useBiometrics.get(), true);
        QCOMPARE(prefs::language.get(), QStringLiteral("fr"));
        QVERIFY_THROWS_EXCEPTION(std::exception, testkit::await(DatabaseHelper::instance().fetchUserbyid()));
    }

    void refusedLoadKeepsTheListsAndSaysSo()
    {
        m_link = ScriptedReply::json(200, threeOrganisations());
        OrganisationsPage *page = open();
        QVERIFY(page);
        // The first load succeeded and filled the lists; the failure hits the second, so there is
        // something to lose. The three organisations and the current id must both remain.
        m_link = ScriptedReply::json(500, Json::object());
        page->_loadOrganisations();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading organisations: Exception: Failed to load organizations"));
        QCOMPARE(page->organisations().size(), 3);
        QCOMPARE(prefs::orgId.get(), QStringLiteral("3"));
    }

    void joiningByTypedId()
    {
        OrganisationsPage *page = open();
        QVERIFY(page);
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("organisationId"));
        auto *request = page->findChild<QPushButton *>(QStringLiteral("requestAccess"));

        // Blanks count as empty: the message comes at once and nothing is sent.
        field->setText(QStringLiteral("   "));
        request->click();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Please enter an organization ID"));
        QVERIFY(m_harness->api().requests(kJoinPath).isEmpty());

        m_join = ScriptedReply::json(400, Json::object());
        field->setText(QStringLiteral("  12 "));
        request->click();
        QTRY_VERIFY(!page->isLoading());
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error: Exception: Failed to accept invitation"));
        // The spaces are cut for the request, which carries "12", but the field keeps what was
        // typed so that the user can try again. The list isn't read again after a refusal: the
        // single read is the one made at opening.
        QCOMPARE(field->text(), QStringLiteral("  12 "));
        QCOMPARE(m_harness->api().requests(kListPath).size(), 1);
        QCOMPARE(json::dump(*m_harness->api().requests(kJoinPath).first().json),
                 QByteArray(R"({"org_id":"12","useremail":"ann@example.com"})"));

        m_join = ScriptedReply::json(200, Json::object());
        // Has to be set before the click, as the second attempt starts with a read of the list.
        // That list has 7, 3 and 9 but not 12, so the join isn't found to be done already and is
        // sent again.
        m_link = ScriptedReply::json(200, threeOrganisations());
        request->click();
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("Request accepted successfully")));
        QTRY_VERIFY(!page->isLoading());
        // Refused once, the join is looked for first (the host may have joined before it refused),
        // then sent; the list is read again once it is answered.
        QTRY_COMPARE(m_harness->api().requests(kListPath).size(), 3);
        // Two joins in all, the refused one and the accepted one; the three list reads above are
        // the opening, the look before the second join, and the load after it.
        QCOMPARE(m_harness->api().requests(kJoinPath).size(), 2);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(page->organisations().size(), 3);
    }

    void acceptingAnInvitationSendsItsOrganisation()
    {
        m_link = ScriptedReply::json(200, threeOrganisations());
        m_join = ScriptedReply::json(200, Json::parse(R"({"message":"Welcome aboard"})"));
        OrganisationsPage *page = open();
        QVERIFY(page);
        auto *invites = page->findChild<InvitationRows *>(QStringLiteral("invitationRows"));
        QVERIFY(invites->isVisible());
        clickOrganisationRow(invites, QPoint(organisationRowRect(invites, 0).left() + 40, organisationRowRect(invites, 0).center().y()));
        QVERIFY(m_harness->api().requests(kJoinPath).isEmpty());  // only the accept mark accepts
        clickOrganisationRow(invites, InvitationRows::acceptArea(organisationRowRect(invites, 0)).center());
        QTRY_COMPARE(m_harness->api().requests(kJoinPath).size(), 1);
        QCOMPARE(json::str(*m_harness->api().requests(kJoinPath).first().json, "org_id"), QStringLiteral("41"));
        // The host's own message is shown here, where a join answered with an empty body shows the
        // page's standard text.
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("Welcome aboard")));
        QTRY_COMPARE(m_harness->api().requests(kListPath).size(), 2);
    }

    void editingOpensTheWizardAndReloadsAfter()
    {
        m_link = ScriptedReply::json(200, threeOrganisations());
        OrganisationsPage *page = open();
        QVERIFY(page);
        auto *rows = page->findChild<OrganisationRows *>(QStringLiteral("organisationRows"));
        clickOrganisationRow(rows, OrganisationRows::penArea(organisationRowRect(rows, 1)).center());
        QTRY_VERIFY(qobject_cast<NewOrganisationPage *>(m_harness->currentPage()));
        auto *wizard = qobject_cast<NewOrganisationPage *>(m_harness->currentPage());
        QCOMPARE(json::str(*wizard->organisation(), "name"), QStringLiteral("Beta Works"));
        QCOMPARE(prefs::orgId.get(), QStringLiteral("3"));
        m_harness->navigator().pop();
        QTRY_COMPARE(m_harness->api().requests(kListPath).size(), 2);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(m_harness->currentPage(), page);
    }
};
TARVEL_TEST(OrganisationsPageTest)

#include "tst_organisations_page.moc"
