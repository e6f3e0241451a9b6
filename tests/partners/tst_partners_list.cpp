// The partners list against the fake host: what a load sends, the grid and the tile list by
// width, the actions sheet, and deleting.
#include "testkit/JsonText.h"
#include "testkit/PageHarness.h"
#include "testkit/ScreenReaderActions.h"
#include "testkit/TestRegistry.h"
#include "core/list/RecordTableModel.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/crm/PartnersPage.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using testkit::ScriptedReply;

// Declared by hand for init(), which gives it to the harness as the source of the real list and
// form routes.
void registerCrmRoutes(RouteTable &table);

using testkit::js;
using testkit::qb;

namespace {

// Each row has a purpose. The first has all contact fields, the second has only a display_name and
// no contacts, and the third repeats the first id as the string '1' where the first has the number
// 1, which the delete test relies on.
const char *kRows = "{'partners':[{'id':1,'partnername':'Acme','partner_type':'customer','phone':'011','email':'a@x.test',"
                    "'address':'1 Main Rd','mobile':'082 1','total_sales':10.5},"
                    "{'id':2,'display_name':'Bare Supplies','partner_type':'supplier'},"
                    "{'id':'1','partnername':'Acme again'}]}";
} // namespace

// Each slot starts from the three rows of kRows in a fresh harness and opens the list through its
// route. Tests that need other data reset the fake host and script it before calling openList(),
// because the first load starts with the page. Later loads are awaited through isLoading() or the
// count of recorded requests.
class PartnersListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;

    testkit::PageHarness &h() { return *m_harness; }
    PartnersPage *page() { return qobject_cast<PartnersPage *>(h().currentPage()); }
    // The body of each list request so far, oldest first. It dereferences the recorded JSON, so it
    // relies on each of these requests having a JSON body.
    QList<Json> loads()
    {
        QList<Json> bodies;
        for (const auto &r : h().api().requests(QStringLiteral("/crm/partners")))
            bodies << *r.json;
        return bodies;
    }
    // Returns once the first load has ended. The result is null when the route did not lead to a
    // PartnersPage or when loading takes more than ten seconds.
    PartnersPage *openList()
    {
        h().open(QStringLiteral("/crm/partners"));
        PartnersPage *p = page();
        if (p && !QTest::qWaitFor([p] { return !p->isLoading(); }, 10000))
            return nullptr;
        return p;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions o;
        o.window = testkit::WindowKind::Navigator;
        o.routes = {registerCrmRoutes};
        o.standIns = {QStringLiteral("/home")};
        // Narrow enough for a single column of cards; columnsAndTilesByWidth resizes the window
        // itself.
        o.size = QSize(400, 800);
        m_harness = std::make_unique<testkit::PageHarness>(o);
        QVERIFY(h().started());
        h().api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js(kRows)));
        // Paths without a reply of their own get 200 and an empty object.
        // deleteRemovesEveryRowWithTheId depends on this, as it scripts nothing for the delete
        // request.
        h().api().setFallback([](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json::object()); });
        h().open(QStringLiteral("/home"));
        MessageBar::clearHistory();
    }
    void cleanup() { m_harness.reset(); }

    void loadsSendSearchAndFilter()
    {
        PartnersPage *p = openList();
        QVERIFY(p);
        QCOMPARE(p->partners().size(), size_t(3));
        QCOMPARE(loads().size(), 1);
        QCOMPARE(loads().first()["filter"], Json("all"));
        QCOMPARE(loads().first()["search_key"], Json(""));

        p->setSearchShown(true);
        // The blanks around the word are there to be trimmed: "  acme " must be sent as "acme".
        QTest::keyClicks(p->searchField(), QStringLiteral("  acme "));
        QVERIFY(h().settle());
        QCOMPARE(loads().size(), 1);  // typing alone loads nothing
        QTest::keyClick(p->searchField(), Qt::Key_Return);
        QTRY_COMPARE(loads().size(), 2);
        QCOMPARE(loads().last()["search_key"], Json("acme"));
        QTRY_VERIFY(!p->isLoading());

        // Two calls but only one more request: hiding the field loads nothing, and the filter
        // change brings the count from two to three.
        p->setSearchShown(false);
        p->setFilter(QStringLiteral("supplier"));
        QTRY_COMPARE(loads().size(), 3);
        QCOMPARE(loads().last()["filter"], Json("supplier"));
        QCOMPARE(loads().last()["search_key"], Json("acme"));  // a hidden field's text still counts
    }

    void emptyAndFailedLoads()
    {
        // Drops the rows from init(), leaving two replies to be used in order: the opening load
        // gets the empty list and the explicit reload gets the 500.
        h().api().reset();
        h().api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners':[]}")));
        h().api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(500, Json::object()));
        PartnersPage *p = openList();
        QVERIFY(p->findChild<QWidget *>(QStringLiteral("emptyPanel"))->isVisible());
        p->_loadPartners();
        QTRY_VERIFY(!p->isLoading());
        // The failed reply has no message in its body, so the page's own "Failed to load partners"
        // takes its place.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading partners: Exception: Failed to load partners"));
        QCOMPARE(MessageBar::kindHistory().last(), MessageBar::Kind::Error);
    }

    // A first load that fails, or brings nothing but entries that are no record, shows the error
    // with Retry, never "No partners found"; good rows beside bad ones are shown, the bad ones
    // counted on the error bar.
    void aFailedFirstLoadIsToldAndRowsThatAreNoRecordAreNamed()
    {
        h().api().reset();
        ScriptedReply answer = ScriptedReply::json(200, js("{'partners':[['a'],5,null]}"));
        // The handler holds answer by reference, so assigning to answer later in the test changes
        // what the next load receives.
        h().api().handle(QStringLiteral("/crm/partners"), [&answer](const testkit::RecordedRequest &) { return answer; });
        PartnersPage *p = openList();
        QVERIFY(p);
        auto *failed = p->findChild<LoadFailedView *>();
        QVERIFY(failed->isVisible());
        // An array, a number and a null: none is an object, so all three are counted and no row is
        // left to show.
        QCOMPARE(failed->errorText(), QStringLiteral("3 partner(s) could not be read"));
        QVERIFY(!p->findChild<QWidget *>(QStringLiteral("emptyPanel"))->isVisible());

        // Three good rows and one array. Retry must show the three and report the one, so the
        // error view gives way to the list while the bar still tells of the loss.
        Json mixed = js(kRows);
        mixed["partners"].push_back(Json::array({"not", "a", "record"}));
        answer = ScriptedReply::json(200, mixed);
        MessageBar::clearHistory();
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!p->isLoading());
        QCOMPARE(p->partners().size(), size_t(3));
        QVERIFY(p->view()->isVisible());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("1 partner(s) could not be read"));
        QCOMPARE(MessageBar::kindHistory().last(), MessageBar::Kind::Error);

        // A later failure keeps the rows shown.
        answer = ScriptedReply::dropped();
        p->_loadPartners();
        QTRY_VERIFY(!p->isLoading());
        QVERIFY(p->view()->isVisible());
        QCOMPARE(p->partners().size(), size_t(3));
    }

    // A card reads as it shows (name, kind, contacts, total), and a partner's picture is fetched
    // for its avatar.
    void cardsReadInFullAndFetchTheirPictures()
    {
        Json rows = js(kRows);
        // The picture's address must point at the fake host for the request to be recorded, and
        // the host's base address is known only once the harness runs. That is why the rows are
        // changed here and scripted anew.
        rows["partners"][0]["imageUrl"] = (h().api().baseUrl() + QStringLiteral("/media/acme.png")).toStdString();
        h().api().reset();
        h().api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, rows));
        // The empty body is enough, because the test checks that the picture is requested and not
        // that it is drawn.
        h().api().reply(QStringLiteral("/media/acme.png"), ScriptedReply::raw(200, QByteArray(), "image/png"));
        PartnersPage *p = openList();
        QVERIFY(p);
        auto *view = p->findChild<QListView *>(QStringLiteral("partnerRows"));
        QVERIFY(view);
        // Renders the list straight away, so a fetch that starts with painting does not depend on
        // when the window next repaints.
        view->grab();
        QVERIFY(h().api().waitForRequest(QStringLiteral("/media/acme.png"), 5000));
        const QString spoken = view->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
        for (const char *part : {"Acme", "Customer", "a@x.test", "011"})
            QVERIFY2(spoken.contains(QLatin1String(part)), qPrintable(spoken));
    }

    void columnsAndTilesByWidth()
    {
        PartnersPage *p = openList();
        auto *view = p->findChild<QListView *>(QStringLiteral("partnerRows"));
        QVERIFY(view);
        // The cards of the first row, as laid out: as many as the columns (or the cards).
        const auto firstRow = [view] {
            int count = 0;
            // Each comparison adds 1 when the card's top equals that of card 0, so the sum is the
            // number of cards on the first line.
            for (int i = 0; i < view->model()->rowCount(); ++i)
                count += view->visualRect(view->model()->index(i, 0)).top() == view->visualRect(view->model()->index(0, 0)).top();
            return count;
        };
        // The pairs sit on both sides of the steps at 500, 1000 and 1500. With three rows, a width
        // of 1499 gives four columns but only three cards on the first line, hence the std::min
        // below.
        for (auto [width, columns] : {std::pair{499, 1}, {500, 2}, {760, 2}, {999, 2}, {1000, 3}, {1499, 4}, {1500, 6}}) {
            h().resize(QSize(width, 700));
            QTRY_COMPARE(p->gridColumnCount(), columns);
            QTRY_COMPARE(firstRow(), std::min(columns, view->model()->rowCount()));
        }
        // The window is still 1500 wide from the last pass of the loop, which leaves room for
        // tiles. With tiles shown, the column count is reported as 0.
        p->setListView(true);
        QVERIFY(p->showsTiles());
        QCOMPARE(p->gridColumnCount(), 0);
        h().resize(QSize(599, 700));
        QTRY_VERIFY(!p->showsTiles());
        // Too narrow for tiles, the page falls back to cards but keeps the user's choice; only the
        // toggle is hidden.
        QVERIFY(p->isListView());
        QVERIFY(!p->findChild<QWidget *>(QStringLiteral("viewToggle"))->isVisible());
    }

    void aScreenReadersPressOpensThePartner()
    {
        PartnersPage *p = openList();
        QVERIFY(p);
        auto *view = p->findChild<QListView *>(QStringLiteral("partnerRows"));
        QVERIFY(view);
        QVERIFY(testkit::pressRowAccessibly(view, 1));
        QTRY_VERIFY(qobject_cast<PartnerFormPage *>(h().currentPage()));
        // This row has no partnername, so the form's name has to come from its display_name.
        QCOMPARE(qobject_cast<PartnerFormPage *>(h().currentPage())->draft().name, QStringLiteral("Bare Supplies"));
    }

    void actionsSheetFollowsTheRow()
    {
        PartnersPage *p = openList();
        // The second row has no phone, email or address. Comparing the whole list of buttons means
        // any extra entry offered for such a row fails the test.
        p->_showPartnerActions(p->partners().at(1));
        auto *sheet = p->findChild<QDialog *>(QStringLiteral("partnerActions"));
        QVERIFY(sheet);
        QStringList entries;
        for (QPushButton *b : sheet->findChildren<QPushButton *>())
            entries << b->text();
        QCOMPARE(entries, (QStringList{"Edit / View Partner", "Delete Partner"}));
        sheet->findChild<QPushButton *>(QStringLiteral("editAction"))->click();
        QTRY_VERIFY(qobject_cast<PartnerFormPage *>(h().currentPage()));
        auto *form = qobject_cast<PartnerFormPage *>(h().currentPage());
        QVERIFY(!form->isEditing());  // opened from the list: view mode first
        QCOMPARE(form->draft().name, QStringLiteral("Bare Supplies"));
    }

    void deleteRemovesEveryRowWithTheId()
    {
        PartnersPage *p = openList();
        // Copied before the delete, because the list it is read from is about to change.
        const Json left = p->partners().at(1);
        p->_confirmDeletePartner(p->partners().front());
        auto *ask = p->findChild<QMessageBox *>(QStringLiteral("deletePartnerQuestion"));
        QVERIFY(ask);
        QCOMPARE(ask->text(), QStringLiteral("Are you sure you want to delete Acme?"));
        ask->findChild<QPushButton *>(QStringLiteral("confirmDeletePartner"))->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Partner deleted successfully"));
        // Deleting id 1 also removes 'Acme again', whose id is the string '1', so ids are matched
        // across the two types and three rows become one.
        QCOMPARE(p->partners().size(), size_t(1));
        // The row left is the one listed, whole.
        QCOMPARE(p->partners().front(), left);
        const auto sent = h().api().requests(QStringLiteral("/crm/editpatner"));
        QCOMPARE(sent.size(), 1);
        // One request covers both rows, and the id goes out as the number it had in the chosen
        // row.
        QCOMPARE(sent.first().json->at("partner"), js("{'id':1,'delete':true}"));
    }

    void refusedDeleteKeepsTheRow()
    {
        h().api().reply(QStringLiteral("/crm/editpatner"), ScriptedReply::json(500, Json::object()));
        PartnersPage *p = openList();
        // Called directly, which passes over the question that _confirmDeletePartner() would ask.
        p->_deletePartner(p->partners().front());
        // The loading state also covers the delete. The message is read without waiting
        // afterwards, so it must be set by the time loading ends.
        QTRY_VERIFY(!p->isLoading());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error deleting partner: Exception: Failed to delete partner"));
        QCOMPARE(p->partners().size(), size_t(3));
    }
};
TARVEL_TEST(PartnersListTest)

#include "tst_partners_list.moc"
