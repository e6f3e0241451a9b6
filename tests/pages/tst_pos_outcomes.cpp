// The point of sale's writes whose answer never came: the configuration's save, a table added,
// changed or deleted in the table editor, the floor's layout, a member's points added or removed
// and a voucher deactivated, each read back before it is offered again.
#include "pages/OutcomeScenario.h"
#include "screens/partials/WriteCheckView.h"
#include "testkit/PosLoad.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "core/Preferences.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/admin/PaymentAcquirersScreen.h"
#include "screens/pos/PosScreens.h"
#include "screens/pos/admin/PosConfigScreen.h"
#include "screens/pos/cashup/CashUpCounting.h"
#include "screens/pos/cashup/PosCashupScreen.h"
#include "screens/pos/rewards/LoyaltyManagerScreen.h"
#include "screens/pos/rewards/RewardDialogs.h"
#include "screens/pos/rewards/VoucherCreateForm.h"
#include "screens/pos/rewards/VoucherManagerScreen.h"
#include "screens/restaurant/PosRestaurantFloor.h"
#include "screens/restaurant/PosTableManagement.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using outcomes::Way;
using testkit::js;
using testkit::ScriptedReply;

// startPos() hands this to start(), and the tests then open pages by their route, such as
// /pos/config and /pos/session.
void registerPosRoutes(RouteTable &table);

namespace {
// Shared by the handler and by the counts of what was sent, so both look at the same path.
const QString kTables = QStringLiteral("/pointofsale/table");
const QStringList kPosFailures{QStringLiteral("Error"), QStringLiteral("Failed"), QStringLiteral("No points")};

// The floor's tables as the host keeps them, answering the list and booking each write.
void serveTables(testkit::FakeApiHost &api, Way way, std::shared_ptr<Json> tables)
{
    // The one floor has the id 1, the floor_id that the tests' tables carry.
    api.handle(QStringLiteral("/pointofsale/floor"),
               [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'floors':[{'id':1,'name':'Main Dining'}]}")); });
    // The list and the writes share one path and are told apart by type; what is not list,
    // save_layout, delete or update is booked as a new table. The pointer is captured by value, so
    // the test and the handler work on the same rows.
    api.handle(kTables, [way, tables](const testkit::RecordedRequest &r) {
        const Json body = r.json.value_or(Json::object());
        const std::string type = r.bodyText("type");
        // A row is matched by either table_id or id, so a request may name its table under one or
        // the other.
        const auto byId = [&](const Json &t) { return json::str(t, "id") == json::str(body, "table_id") || json::str(t, "id") == json::str(body, "id"); };
        if (type == "list")
            return ScriptedReply::json(200, Json{{"tables", *tables}});
        // The layout replaces the whole list. A table drawn on the floor is therefore stored by
        // being in the layout, and one left out of it would be gone.
        if (type == "save_layout") {
            *tables = body["tables"];
        } else if (type == "delete") {
            tables->erase(std::remove_if(tables->begin(), tables->end(), byId), tables->end());
        } else if (type == "update") {
            // An update changes these four keys on the matching row and leaves its id and position
            // alone; if no row matches, nothing changes.
            for (Json &t : *tables)
                if (byId(t))
                    for (const char *key : {"table_name", "capacity", "pos_status", "floor_id"})
                        t[key] = body[key];
        } else {
            // A new table gets the fixed id 31 and the four keys the editor sends. Two creates
            // would leave two rows with that id.
            Json made = Json::object();
            made["id"] = 31;
            for (const char *key : {"table_name", "capacity", "pos_status", "floor_id"})
                made[key] = body[key];
            tables->push_back(made);
        }
        // The write is booked before the Way decides about the answer, so a later list shows it
        // even when the answer is lost.
        return outcomes::afterBooking(way, js("{'message':'done'}"));
    });
}
} // namespace

// The tests that take a Way follow one pattern: a handler books the write into shared state, the
// page is opened and loaded, and run() gets the callbacks that press, count and check. The other
// tests script the answer themselves, as dropped, held back, refused after booking or lacking the
// record, and then walk through what WriteCheckView offers. The count of arrivals at the host is
// what proves that nothing was sent twice.
class PosOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    void startPos()
    {
        // start() comes first because it sets up the harness used below. The dashboard is pushed
        // under the page being tested, so that closing that page makes another one current, which
        // is what gone() looks for.
        start({registerPosRoutes});
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("17"));
        m_harness->push(new QLabel(QStringLiteral("below")), QStringLiteral("/pos/dashboard"));
    }
    // Counts the requests on a path with the given type, so reads on the same path do not add to
    // the number.
    int sent(const QString &path, const char *type) { return outcomes::arrivals(api(), path, "type", type); }
    // A null, hidden or disabled button is passed over without failing. A test can press again at
    // a moment when the page should offer nothing and let the count of requests show that nothing
    // went out.
    static void pressIfOffered(QAbstractButton *button)
    {
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    }
    // True when the page has been deleted, its QPointer then giving null, and also when it still
    // exists but is no longer the current one. Checking for deletion alone would depend on when
    // the widget is freed.
    bool gone(QWidget *page) { return !page || m_harness->currentPage() != page; }
    // An acquirer's form's "Save".
    static QPushButton *saveOf(QWidget *form)
    {
        // The button is found by its text, and the first match is taken.
        for (QPushButton *b : form->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Save"))
                return b;
        return nullptr;
    }
    // The sessions page with a float of 75.00 typed for its till, before Start Session.
    QWidget *sessionsWithFloat()
    {
        // Returns nullptr when the route opens no page; the field is cleared before typing so that
        // 75 is not joined to a float already filled in. Start Session is left to the caller.
        QWidget *page = m_harness->open(QStringLiteral("/pos/session"));
        if (!page)
            return nullptr;
        auto *cash = page->findChild<QLineEdit *>(QStringLiteral("cashFloat"));
        cash->clear();
        QTest::keyClicks(cash, QStringLiteral("75"));
        return page;
    }

private slots:
    // Each data row gets a harness of its own, as startPos() sets one up again.
    void cleanup() { m_harness.reset(); }

    // Read again, the configuration holds what was sent: saved, and the page closes as when told so.
    void savePosConfig_data() { outcomes::addWays(); }
    void savePosConfig()
    {
        QFETCH(Way, way);
        startPos();
        // The configuration as the host holds it, shared with the handler so that a read after the
        // save shows what was booked.
        auto stored = std::make_shared<Json>(js("{'receipt_header':'Demo Trading','payment_methods':[1]}"));
        api().handle(QStringLiteral("/pointofsale/config"), [stored, way](const testkit::RecordedRequest &r) {
            // A request that is not an update is a read and gets the configuration as it stands at
            // that moment.
            if (r.bodyText("type") != "update")
                return ScriptedReply::json(200, Json{{"config", *stored}});
            // Copies the sent settings over the stored ones. The three skipped keys address the
            // request and are not settings; stored, they would come back to the page as part of
            // the configuration.
            for (auto it = r.json->begin(); it != r.json->end(); ++it)
                if (it.key() != "action" && it.key() != "type" && it.key() != "org_id")
                    (*stored)[it.key()] = it.value();
            return outcomes::afterBooking(way, js("{'fields_saved':13}"));
        });
        // The payment method offered here has the id 1, the one the stored configuration has
        // chosen.
        api().reply(QStringLiteral("/pointofsale/load"),
                    ScriptedReply::json(200, testkit::posLoad(js("{'payment_methods':[{'id':1,'name':'Cash','type':'cash','code':'cash','allowed_in_pos':true}]}"))));
        // Held in a QPointer because the page closes after a save, while press and gone() may
        // still run with it.
        QPointer<QWidget> screen = m_harness->open(QStringLiteral("/pos/config"));
        QVERIFY(screen && m_harness->settle());
        // One setting is changed before the save, so there is something new for the host to store.
        screen->findChild<QCheckBox *>(QStringLiteral("allowPayLater"))->click();
        // Each tab has its own Save: the one shown is pressed.
        const auto press = [&screen] {
            if (screen)
                for (QPushButton *save : screen->findChildren<QPushButton *>(QStringLiteral("saveConfiguration")))
                    if (save->isVisible() && save->isEnabled()) {
                        // Stops after one click: pressing on through the list would send a second
                        // save, and the buttons in it may not outlive the first.
                        save->click();
                        return;
                    }
        };
        run(way, {.press = press,
                  .sent = [this] { return sent(QStringLiteral("/pointofsale/config"), "update"); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(gone(screen.data())); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Configuration saved successfully")));
                      QVERIFY(!outcomes::toldFailure(kPosFailures));
                      // The page may close a moment after the message is shown, so this waits for
                      // it.
                      QTRY_VERIFY(gone(screen.data()));
                  }});
    }

    // Read again, the floor lists the table made, the change or no longer the table: told so,
    // and the editor closes as when the host said so.
    void tableEditor_data() { outcomes::addWays({QStringLiteral("add"), QStringLiteral("change"), QStringLiteral("delete")}); }
    void tableEditor()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        startPos();
        // The table starts with other values than those typed below, so a read can tell the change
        // from the old state.
        auto tables = std::make_shared<Json>(js("[{'id':11,'table_name':'Table 1','floor_id':1,'capacity':4,'pos_status':'available'}]"));
        serveTables(api(), way, tables);
        // Left empty, the editor makes a new table; with a row it edits that one.
        std::optional<Json> table;
        if (scenario != u"add")
            table = (*tables)[0];
        // The editor closes when its write is done, so it is held in a QPointer and press checks
        // it before each use.
        QPointer<PosTableManagement> editor = new PosTableManagement(table);
        m_harness->push(editor);
        // The form is filled in after loading has ended; text typed earlier could be overwritten
        // by what the load brings.
        QVERIFY(QTest::qWaitFor([&editor] { return !editor->isLoading(); }) && m_harness->settle());
        const bool remove = scenario == u"delete";
        if (!remove) {
            auto *name = editor->findChild<QLineEdit *>(QStringLiteral("tableName"));
            name->clear();
            QTest::keyClicks(name, QStringLiteral("Patio 4"));
            auto *capacity = editor->findChild<QLineEdit *>(QStringLiteral("tableCapacity"));
            capacity->clear();
            QTest::keyClicks(capacity, QStringLiteral("6"));
        }
        const auto press = [&editor, remove] {
            if (!editor)
                return;
            // Add and change go through the Save button; a delete calls remove() and answers its
            // question.
            if (!remove) {
                pressIfOffered(editor->findChild<QPushButton *>(QStringLiteral("saveTable")));
                return;
            }
            editor->remove();
            // The question may not come up when a delete is already out, so a missing box is
            // accepted here and not treated as a failure.
            if (auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                question->findChild<QPushButton *>(QStringLiteral("Delete"))->click();
        };
        // The type under which serveTables books the write, and by which its arrivals are counted.
        const char *type = remove ? "delete" : scenario == u"add" ? "create" : "update";
        // Each scenario expects its own text when the write was found by reading again. The one
        // for a new table ends with the typed name, the other two name no table.
        const QString told = remove                ? QStringLiteral("The connection dropped, but it was done.")
                             : scenario == u"add" ? QStringLiteral("The connection dropped, but it was done: Patio 4")
                                                  : QStringLiteral("The connection dropped, but the changes were saved.");
        run(way, {.press = press,
                  .sent = [this, type] { return sent(kTables, type); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(gone(editor.data())); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(told));
                      QVERIFY(!outcomes::toldFailure(kPosFailures));
                      QTRY_VERIFY(gone(editor.data()));
                  }});
    }

    // Read again, the floor's tables stand where they were sent: the layout was saved.
    void saveLayout_data() { outcomes::addWays(); }
    void saveLayout()
    {
        QFETCH(Way, way);
        startPos();
        // Values kept under pos_ by an earlier row or test are removed before the floor is built,
        // so that it starts from the host's table alone.
        for (const QString &key : Preferences::instance().keysWithPrefix(QStringLiteral("pos_")))
            Preferences::instance().remove(key);
        // One table at 40, 40, so the floor starts with a known count.
        auto tables = std::make_shared<Json>(js("[{'id':11,'table_name':'Table 1','floor_id':1,'capacity':4,'pos_status':'available',"
                                                "'x_position':40,'y_position':40}]"));
        serveTables(api(), way, tables);
        auto *floor = new PosRestaurantFloor(12);
        m_harness->push(floor);
        // Waits for the host's table to be on the plan; a table added earlier would make the count
        // of 2 at the end unreliable.
        QVERIFY(QTest::qWaitFor([floor] { return floor->plan().tables().size() == 1; }) && m_harness->settle());
        // Design mode is switched on first, then a second table is drawn. That table is the change
        // the layout has to carry.
        floor->findChild<QToolButton *>(QStringLiteral("designMode"))->click();
        floor->findChild<QPushButton *>(QStringLiteral("addTable"))->click();
        const auto press = [floor] { pressIfOffered(floor->findChild<QPushButton *>(QStringLiteral("saveLayout"))); };
        run(way, {.press = press,
                  .sent = [this] { return sent(kTables, "save_layout"); },
                  .pressAgain = [&] {
                      // Pressed again just while the first save is out. In the other cases nothing
                      // is pressed, and the count stays with the first press.
                      if (way == Way::Slow)
                          press();
                  },
                  .answered = [&] { QVERIFY(outcomes::told(QStringLiteral("Layout saved successfully"))); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Layout saved successfully")));
                      QVERIFY(!outcomes::toldFailure(kPosFailures));
                      // The host's own table and the one drawn here. Had the layout been lost, the
                      // list read again would hold one.
                      QCOMPARE(floor->plan().tables().size(), 2);
                  }});
    }

    // Read again, the member's points moved by what was sent: done, never sent twice.
    void adjustPoints_data() { outcomes::addWays({QStringLiteral("add"), QStringLiteral("redeem")}); }
    void adjustPoints()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        const bool add = scenario == u"add";
        startPos();
        auto members = std::make_shared<Json>(js("[{'id':41,'name':'Lerato Mokoena','email':'lerato@example.com','points':20}]"));
        api().handle(QStringLiteral("/pointofsale"), [members, way](const testkit::RecordedRequest &r) {
            const std::string type = r.bodyText("type");
            // The two writes are picked out by type, and any other request on this path is
            // answered with the members as they stand.
            if (type != "add_points" && type != "redeem_points")
                return ScriptedReply::json(200, Json{{"members", *members}});
            // The points arrive as a positive number and the type gives the sign: from 20, adding
            // 5 gives 25 and redeeming 5 gives 15.
            const qint64 points = json::toInt(json::at(*r.json, "points"));
            (*members)[0]["points"] = json::toInt((*members)[0]["points"]) + (type == "add_points" ? points : -points);
            return outcomes::afterBooking(way, js("{'message':'ok'}"));
        });
        auto *page = new LoyaltyManagerScreen;
        m_harness->push(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }) && m_harness->settle());
        // Goes through the dialog as a user would. value(0) gives an empty value when there are no
        // members, where an index would run past the end.
        const auto press = [page, add] {
            page->_showAdjustPointsDialog(page->members().value(0), add);
            auto *dialog = testkit::openDialog<AdjustPointsDialog>();
            QTest::keyClicks(dialog->pointsField(), QStringLiteral("5"));
            dialog->confirmButton()->click();
        };
        const char *type = add ? "add_points" : "redeem_points";
        // These are the balances after one booking. A second one would give 30 or 10, so the
        // balance shows a double write as well as the count does.
        const qint64 expected = add ? 25 : 15;
        run(way, {.press = press,
                  .sent = [this, type] { return sent(QStringLiteral("/pointofsale"), type); },
                  // Only while the first is out: once read again, another adjustment is a new one.
                  // While it is out the member's adjustment is not asked for again.
                  .pressAgain = [&] {
                      if (way != Way::Slow)
                          return;
                      page->_showAdjustPointsDialog(page->members().value(0), add);
                      // A dialog that does not open is accepted here. If one opens after all, it
                      // is filled in and confirmed, so that a second request would be sent and
                      // show up in the count.
                      if (auto *dialog = qobject_cast<AdjustPointsDialog *>(QApplication::activeModalWidget())) {
                          QTest::keyClicks(dialog->pointsField(), QStringLiteral("5"));
                          dialog->confirmButton()->click();
                      }
                  },
                  .answered = [&] { QCOMPARE(json::toInt(json::at(page->members().value(0), "points")), expected); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(add ? QStringLiteral("Points added successfully") : QStringLiteral("Points removed successfully")));
                      QVERIFY(!outcomes::toldFailure(kPosFailures));
                      QCOMPARE(json::toInt(json::at(page->members().value(0), "points")), expected);
                  }});
    }

    // The host books the points while a sale moves the member's balance too: read again, the
    // balance moved by something other than the points sent. That is not known: the member is
    // shown with the balance before and now, and only the user's word decides. Said not added,
    // "Send again" sends them; said added, nothing more goes out. Never added twice unasked.
    void pointsAmongOtherMoves_data()
    {
        // The row's value is the answer the user gives when shown the member; both rows start from
        // the same lost answer.
        QTest::addColumn<bool>("added");
        QTest::newRow("the user says they were added") << true;
        QTest::newRow("the user says they were not") << false;
    }
    void pointsAmongOtherMoves()
    {
        QFETCH(bool, added);
        startPos();
        auto members = std::make_shared<Json>(js("[{'id':41,'name':'Lerato Mokoena','email':'lerato@example.com','points':20}]"));
        // Counts the bookings, so the handler can treat the first differently from a second.
        auto adds = std::make_shared<int>(0);
        api().handle(QStringLiteral("/pointofsale"), [members, adds](const testkit::RecordedRequest &r) {
            const std::string type = r.bodyText("type");
            // Anything but add_points is a read and shows the balance after whatever has been
            // booked so far.
            if (type != "add_points")
                return ScriptedReply::json(200, Json{{"members", *members}});
            // Booked with a sale's 10 points besides; the first answer is lost.
            (*members)[0]["points"] = json::toInt((*members)[0]["points"]) + json::toInt(json::at(*r.json, "points")) + (*adds == 0 ? 10 : 0);
            // The first booking makes 20 + 50 + 10 = 80 and its answer is dropped; a second adds
            // 50 alone, giving 130, and is answered.
            return ++*adds == 1 ? ScriptedReply::dropped() : ScriptedReply::json(200, js("{'message':'ok'}"));
        });
        auto *page = new LoyaltyManagerScreen;
        m_harness->push(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }) && m_harness->settle());
        page->_showAdjustPointsDialog(page->members().value(0), true);
        auto *dialog = testkit::openDialog<AdjustPointsDialog>();
        QTest::keyClicks(dialog->pointsField(), QStringLiteral("50"));
        dialog->confirmButton()->click();
        // One request has arrived; the steps below show whether another follows.
        QTRY_COMPARE(sent(QStringLiteral("/pointofsale"), "add_points"), 1);
        QVERIFY(m_harness->settle());
        WriteCheckView *view = nullptr;
        // The view is looked up anew on each try, because it may not exist yet when the waiting
        // starts. Once this passes, the pointer is set for the rest of the test.
        QTRY_VERIFY((view = page->findChild<WriteCheckView *>()) && view->isVisible());
        QCOMPARE(view->shows(), WriteCheckView::Shows::Candidates);
        const QString shown = view->candidateList()->item(0)->text();
        // The balance rose by 60 where 50 was sent, so the read alone cannot settle it. Both
        // figures have to be in the text for the user to judge by.
        QVERIFY2(shown.contains(u"20 points before") && shown.contains(u"80 now"), qPrintable(shown));
        if (added) {
            // The row is chosen first, so that the button has a candidate to confirm.
            view->candidateList()->setCurrentRow(0);
            view->findChild<QPushButton *>(QStringLiteral("thisIsIt"))->click();
        } else {
            view->findChild<QPushButton *>(QStringLiteral("noneOfThese"))->click();
            // Turning down the candidates does not send anything by itself. The view moves on to
            // NotFoundYet, and it takes a second press to send the points again.
            QTRY_COMPARE(view->shows(), WriteCheckView::Shows::NotFoundYet);
            view->findChild<QPushButton *>(QStringLiteral("sendAgain"))->click();
        }
        QVERIFY(m_harness->settle());
        QTRY_VERIFY(!view->isVisible());
        // Confirming the candidate leaves the one request; asking to send again makes it two.
        QCOMPARE(sent(QStringLiteral("/pointofsale"), "add_points"), added ? 1 : 2);
        QVERIFY(outcomes::told(QStringLiteral("Points added successfully")));
    }

    // The host lists its configured acquirers by their name only: no read shows what a save
    // stored. A save whose answer was lost is told as not known with "Send again" the user's word,
    // never left "could not be read" for good, and the acquirer's Edit and Delete stay offered.
    void anAcquirerListedByNameOnly()
    {
        startPos();
        // Counts the configure requests, so that the first can be dropped and the next answered.
        auto configures = std::make_shared<int>(0);
        api().handle(QStringLiteral("/pointofsale"), [configures](const testkit::RecordedRequest &r) {
            const std::string type = r.bodyText("type");
            if (type == "get_acquirer_templates")
                return ScriptedReply::json(200, js("{'templates':[{'name':'yoco','displayName':'Yoco','description':'Card machines',"
                                                   "'fields':[{'key':'terminal_id','label':'Terminal ID'}]}]}"));
            // This list stays the same whatever is saved, so reading it again can neither confirm
            // nor rule out the save.
            if (type == "get_acquirers")
                return ScriptedReply::json(200, js("{'acquirers':[{'name':'yoco'}]}"));
            return ++*configures == 1 ? ScriptedReply::dropped() : ScriptedReply::json(200, js("{'message':'saved'}"));
        });
        auto *page = new PaymentAcquirersScreen;
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        auto *edit = page->findChild<QPushButton *>(QStringLiteral("configureAcquirer"));
        // The text shows that the page knows yoco as configured, so this is a change to an
        // acquirer and not its first setup.
        QCOMPARE(edit->text(), QStringLiteral("Edit"));
        edit->click();
        // Held in a QPointer because the form may be deleted once it is closed further down.
        QPointer<AcquirerConfigDialog> form = testkit::openDialog<AcquirerConfigDialog>();
        // The template has a single field, so the first line edit is the terminal's.
        QLineEdit *terminal = form->findChildren<QLineEdit *>().value(0);
        terminal->clear();
        QTest::keyClicks(terminal, QStringLiteral("T-9"));
        saveOf(form)->click();
        QTRY_COMPARE(sent(QStringLiteral("/pointofsale"), "configure_acquirer"), 1);
        QVERIFY(m_harness->settle());
        WriteCheckView *view = form->checkView();
        QTRY_VERIFY(view->isVisible());
        // With nothing in the list to compare, the view offers to send again without first naming
        // candidates.
        QCOMPARE(view->shows(), WriteCheckView::Shows::SendAgainOnly);
        QVERIFY(!outcomes::toldFailure(kPosFailures));
        // The form is closed with the save still undecided. The question must not disappear with
        // it, which the checks on the page below make sure of.
        form->reject();
        // Closed may mean hidden or already deleted, and both are accepted.
        QTRY_VERIFY(!form || !form->isVisible());
        QVERIFY(m_harness->settle());
        QVERIFY(edit->isEnabled());
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("deleteAcquirer"))->isEnabled());
        WriteCheckView *shown = nullptr;
        // Several views can hang below the page, so the visible one is picked out. It carries the
        // open question now that the form is closed.
        for (WriteCheckView *v : page->findChildren<WriteCheckView *>())
            if (v->isVisible())
                shown = v;
        QVERIFY(shown && shown->shows() == WriteCheckView::Shows::SendAgainOnly);
        // Sent from the page, without opening the form or typing the terminal again.
        shown->findChild<QPushButton *>(QStringLiteral("sendAgain"))->click();
        QTRY_VERIFY(outcomes::told(QStringLiteral("yoco configuration saved")));
        // One request from the form and one from the page.
        QCOMPARE(sent(QStringLiteral("/pointofsale"), "configure_acquirer"), 2);
    }

    // A voucher, a loyalty member or a session the host makes, answered 200 without the record
    // ({}, a message alone, the record's key null or a text): no answer. The look finds the one
    // made, told found by its name; never "Failed…", never "created" without the record, never
    // made twice.
    void aCreateAnsweredWithoutItsRecordIsLookedFor_data()
    {
        // Three kinds of record with four answers each make twelve rows. All of the answers come
        // with status 200, so the status alone cannot tell the page that the record is lacking.
        QTest::addColumn<QString>("what");
        QTest::addColumn<Json>("answer");
        // The first of each pair names the row, the second is the key under which the host's
        // answer would hold the record.
        for (const auto &[what, key] : {std::pair{"voucher", "voucher"}, std::pair{"member", "member"}, std::pair{"session", "session"}}) {
            QTest::addRow("%s: {}", what) << QString::fromLatin1(what) << Json::object();
            QTest::addRow("%s: a message alone", what) << QString::fromLatin1(what) << js("{'message':'ok'}");
            QTest::addRow("%s: its key null", what) << QString::fromLatin1(what) << Json{{key, nullptr}};
            QTest::addRow("%s: its key a text", what) << QString::fromLatin1(what) << Json{{key, "created"}};
        }
    }
    void aCreateAnsweredWithoutItsRecordIsLookedFor()
    {
        QFETCH(QString, what);
        QFETCH(Json, answer);
        startPos();
        auto records = std::make_shared<Json>(Json::array());
        // Sessions have a path of their own; vouchers and members share one.
        const QString path = what == u"session" ? QStringLiteral("/pointofsale/session") : QStringLiteral("/pointofsale");
        // Vouchers and sessions are both made with "create", members with "create_member"; the
        // handler and the counts below use the same value.
        const std::string create = what == u"voucher" ? "create" : what == u"member" ? "create_member" : "create";
        const std::string listKey = what == u"voucher" ? "vouchers" : what == u"member" ? "members" : "sessions";
        api().handle(path, [records, answer, create, listKey](const testkit::RecordedRequest &r) {
            // Reads return the records under the key of their list, so the look that follows the
            // answer finds what was just booked.
            if (r.bodyText("type") != create)
                return ScriptedReply::json(200, Json{{listKey, *records}});
            Json made = *r.json;
            // The request's own addressing is removed and the rest becomes the record. The type
            // has to go before the next step, where a voucher gets a type of its own.
            for (const char *envelope : {"action", "type", "org_id"})
                made.erase(envelope);
            // The id stands in the list but not in the answer, so "session #31" in the text below
            // can only come from reading the list.
            made["id"] = 31;
            // A voucher is sent with discount_type but listed with type, so the value is copied to
            // where the list has it.
            if (made.contains("discount_type"))
                made["type"] = made["discount_type"];
            made["pos_status"] = listKey == "vouchers" ? "active" : "open";
            // Booked before the incomplete answer goes back: the record exists although the answer
            // does not show it.
            records->push_back(made);
            return ScriptedReply::json(200, answer);
        });
        QPointer<QWidget> page;
        // Each kind is made on a different page, so its steps are kept in a function that the
        // common part below calls.
        std::function<void()> press;
        if (what == u"voucher") {
            auto *screen = new VoucherManagerScreen;
            page = screen;
            press = [screen] {
                VoucherCreateForm *form = screen->createForm();
                // The tab with the form is brought to the front first, as pressIfOffered() passes
                // over a button that is not visible.
                screen->tabs()->setCurrentIndex(1);
                // The fields are filled once; if they already hold the voucher, pressing again
                // sends the same one and does not lengthen its code.
                if (form->codeField()->text().isEmpty()) {
                    QTest::keyClicks(form->codeField(), QStringLiteral("SPRING20"));
                    QTest::keyClicks(form->descriptionField(), QStringLiteral("Spring special"));
                    QTest::keyClicks(form->valueField(), QStringLiteral("20"));
                }
                pressIfOffered(form->createButton());
            };
        } else if (what == u"member") {
            auto *screen = new LoyaltyManagerScreen;
            page = screen;
            press = [screen] {
                // A disabled button means that no further member can be added at the moment, and
                // press leaves it at that.
                if (!screen->addMemberButton()->isEnabled())
                    return;
                screen->addMemberButton()->click();
                auto *dialog = qobject_cast<AddMemberDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                QTest::keyClicks(dialog->nameField(), QStringLiteral("Thandi Nkosi"));
                QTest::keyClicks(dialog->emailField(), QStringLiteral("thandi@example.com"));
                pressIfOffered(dialog->addButton());
            };
        }
        if (page) {
            m_harness->push(page);
        } else {
            // sessionsWithFloat() opens its page by route, so this one is not pushed a second
            // time.
            page = sessionsWithFloat();
            press = [page] { pressIfOffered(page->findChild<QPushButton *>(QStringLiteral("startSession"))); };
        }
        QVERIFY(m_harness->settle());
        press();
        QTRY_COMPARE(outcomes::arrivals(api(), path, "type", create.c_str()), 1);
        QVERIFY(m_harness->settle());
        const QString name = what == u"voucher" ? QStringLiteral("SPRING20") : what == u"member" ? QStringLiteral("Thandi Nkosi")
                                                                                                : QStringLiteral("session #31");
        // Vouchers and members are named by what was typed, the session by its number.
        QTRY_VERIFY(outcomes::told(QStringLiteral("The connection dropped, but it was done: ") + name));
        QVERIFY(!outcomes::toldFailure(kPosFailures));
        QVERIFY(m_harness->settle());
        // Counted again after everything has settled, to catch a create that is sent late.
        QCOMPARE(outcomes::arrivals(api(), path, "type", create.c_str()), 1);
        // The host's side of the same check: one record was booked.
        QCOMPARE(records->size(), size_t(1));
    }

    // The host lists its sessions, vouchers and members without ids. Nothing is written or opened
    // with a null, "null", 0 or empty id: a session found among them is told where to be found,
    // never opened as record 0; a voucher offers no deactivation; a member's points do not go.
    void rowsWithoutIdsOfferNothingThatNeedsOne()
    {
        startPos();
        // A closed session of another till is there from the start. It has no id either and must
        // not be taken for the one about to be made.
        auto sessions = std::make_shared<Json>(js("[{'pos_id':'Back till','pos_status':'closed','cash_float':'50'}]"));
        api().handle(QStringLiteral("/pointofsale/session"), [sessions](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") != "create")
                return ScriptedReply::json(200, Json{{"sessions", *sessions}});
            // Booked without an id, as this host lists them, but with the till that was sent,
            // which is what the session can be recognised by. Its answer is then dropped.
            Json made = js("{'pos_status':'open','cash_float':'75'}");
            made["pos_id"] = json::at(*r.json, "pos_id");
            sessions->push_back(made);
            return ScriptedReply::dropped();
        });
        api().handle(QStringLiteral("/pointofsale"), [](const testkit::RecordedRequest &r) {
            // Vouchers and members share this path and are told apart by action. The voucher's id
            // is a real null, the member's is the text "null"; both have to count as no id.
            if (r.bodyText("action") == "voucher")
                return ScriptedReply::json(200, js("{'vouchers':[{'id':null,'code':'SAVE10','type':'percentage','value':10,'pos_status':'active'}]}"));
            return ScriptedReply::json(200, js("{'members':[{'id':'null','name':'Lerato Mokoena','email':'lerato@example.com','points':20}]}"));
        });
        QPointer<QWidget> page = sessionsWithFloat();
        QVERIFY(page && m_harness->settle());
        page->findChild<QPushButton *>(QStringLiteral("startSession"))->click();
        WriteCheckView *view = nullptr;
        // All three conditions are tried together until the view offers its candidates; the
        // session is not settled without the user, as there is no id to open it by.
        QTRY_VERIFY((view = page->findChild<WriteCheckView *>()) && view->isVisible() && view->shows() == WriteCheckView::Shows::Candidates);
        // Shown by its till's name, never "Session #0".
        QVERIFY2(view->candidateList()->item(0)->text().startsWith(QStringLiteral("Session POS-1 · ")),
                 qPrintable(view->candidateList()->item(0)->text()));
        // Chosen and confirmed by the user, the session counts as made, and yet there is no number
        // with which to open it.
        view->candidateList()->setCurrentRow(0);
        view->findChild<QPushButton *>(QStringLiteral("thisIsIt"))->click();
        QVERIFY(m_harness->settle());
        // The sessions page is still the current one, so no session page was opened in its place.
        QCOMPARE(m_harness->currentPage(), page.data());
        QVERIFY(!MessageBar::history().filter(QStringLiteral("Session created. The server did not give its number")).isEmpty());

        auto *vouchers = new VoucherManagerScreen;
        m_harness->push(vouchers);
        QVERIFY(QTest::qWaitFor([vouchers] { return !vouchers->isLoading(); }) && m_harness->settle());
        // Called directly, because the page is expected to refuse an id of null itself and not
        // rely on a hidden button.
        vouchers->_deactivateVoucher(vouchers->vouchers().value(0));
        auto *members = new LoyaltyManagerScreen;
        m_harness->push(members);
        QVERIFY(QTest::qWaitFor([members] { return !members->isLoading(); }) && m_harness->settle());
        // The same for the member, whose id is the text "null"; a check for null alone would let
        // it through.
        members->_showAdjustPointsDialog(members->members().value(0), true);
        QVERIFY(m_harness->settle());
        // Neither call has opened a dialog.
        QVERIFY(!qobject_cast<QDialog *>(QApplication::activeModalWidget()));
        // Goes through each request that reached the path: not even a voucher_id or partner_id
        // with an empty value may be in one of them.
        for (const testkit::RecordedRequest &r : api().requests(QStringLiteral("/pointofsale")))
            for (const char *key : {"voucher_id", "partner_id"})
                QVERIFY2(!r.json || !r.json->contains(key), key);
        QCOMPARE(outcomes::arrivals(api(), QStringLiteral("/pointofsale/session"), "type", "create"), 1);
    }

    // A Start Session the host books, then refuses with its own message: told so, and the next
    // Start of the same till looks first, finds the session, and opens no second one.
    void aSessionBookedThenRefusedIsNeverOpenedTwice()
    {
        startPos();
        // Starts empty, so a session listed later is the one booked by this test.
        auto sessions = std::make_shared<Json>(Json::array());
        api().handle(QStringLiteral("/pointofsale/session"), [sessions](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") != "create")
                return ScriptedReply::json(200, Json{{"sessions", *sessions}});
            // The session is stored with id 31 and the till from the request. The next start can
            // recognise it by that till.
            Json made = js("{'id':31,'pos_status':'open','cash_float':'75'}");
            made["pos_id"] = json::at(*r.json, "pos_id");
            sessions->push_back(made);
            // Unlike a dropped answer this one arrives, and it says the write failed although the
            // session is already stored.
            return ScriptedReply::json(500, js("{'message':'The drawer could not be opened'}"));
        });
        QPointer<QWidget> page = sessionsWithFloat();
        QVERIFY(page && m_harness->settle());
        page->findChild<QPushButton *>(QStringLiteral("startSession"))->click();
        // The host's own message is shown as an error. This is the difference from a lost answer,
        // where the page would look first.
        QTRY_VERIFY(outcomes::toldError(QStringLiteral("The drawer could not be opened")));
        QVERIFY(m_harness->settle());
        // The same button is pressed again for the same till, provided the page is still there and
        // offers it.
        if (page)
            pressIfOffered(page->findChild<QPushButton *>(QStringLiteral("startSession")));
        QVERIFY(m_harness->settle());
        // The second press reads the sessions first and names the one it finds, in words that take
        // back the earlier refusal.
        QTRY_VERIFY(outcomes::told(QStringLiteral("It was not done when last told, but it is done now: session #31")));
        // Still one create, although Start Session was pressed twice.
        QCOMPARE(outcomes::arrivals(api(), QStringLiteral("/pointofsale/session"), "type", "create"), 1);
    }

    // The cash-up's completion the host books, then refuses with its own message: told so, and the
    // next "Complete Cash Up" looks first, finds the session complete, and sends nothing more.
    void aCashUpBookedThenRefusedIsNeverCompletedTwice()
    {
        startPos();
        // The stage of the cash-up, shared by the handler that completes it and the one that lists
        // the session.
        auto stage = std::make_shared<std::string>("in_progress");
        api().handle(QStringLiteral("/pointofsale/manager"),
                     [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'is_manager':true}")); });
        api().handle(QStringLiteral("/pointofsale/config"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'config':{}}")); });
        api().handle(QStringLiteral("/pointofsale/order"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'orders':[]}")); });
        // Builds the row anew on each call, so a read after the completion shows "completed" in
        // cashup_pos_status while the rest stays as it was.
        const auto session = [stage] {
            Json row = js("{'id':12,'pos_id':'Till 1','pos_status':'open','cash_float':'150','total_sales':'1250.5','order_count':3,"
                          "'total_cash':'200.00'}");
            row["cashup_pos_status"] = *stage;
            return row;
        };
        api().handle(QStringLiteral("/pointofsale/session"), [session](const testkit::RecordedRequest &r) {
            // A single session comes under "session", the list under "sessions"; both are made
            // from the same row and cannot disagree.
            if (r.bodyText("type") == "get")
                return ScriptedReply::json(200, Json{{"session", session()}});
            return ScriptedReply::json(200, Json{{"sessions", Json::array({session()})}});
        });
        // The stage is set before the refusal goes out, so the cash-up is complete at the host
        // even as the page is told that it failed.
        api().handle(QStringLiteral("/pointofsale/cashup"), [stage](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") != "complete")
                return ScriptedReply::json(200, js("{}"));
            *stage = "completed";
            return ScriptedReply::json(500, js("{'message':'The report could not be printed'}"));
        });
        // The session number is the id of the row served above, so the page's reads and the host's
        // row belong together.
        QWidget *page = PosScreens::cashUpFactory()(12, js("{'id':12,'pos_id':'Till 1'}"));
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        auto *screen = qobject_cast<PosCashupScreen *>(page);
        QVERIFY(screen);
        // One total is entered in place of a count. The field belongs to this choice, so the
        // choice is made first.
        screen->counting()->findChild<QRadioButton *>(QStringLiteral("enterTotalAmount"))->click();
        screen->counting()->manualField()->clear();
        // The same amount as the row's total_cash of 200.00.
        QTest::keyClicks(screen->counting()->manualField(), QStringLiteral("200"));
        const auto complete = [page] { pressIfOffered(page->findChild<QPushButton *>(QStringLiteral("completeCashUp"))); };
        complete();
        QTRY_VERIFY(!MessageBar::history().filter(QStringLiteral("The report could not be printed")).isEmpty());
        QVERIFY(m_harness->settle());
        // Pressed a second time after the refusal; the page has to read the session before it
        // sends anything.
        complete();
        QVERIFY(m_harness->settle());
        QTRY_VERIFY(outcomes::told(QStringLiteral("It was not done when last told, but it is done now.")));
        // One completion has arrived for two presses.
        QCOMPARE(sent(QStringLiteral("/pointofsale/cashup"), "complete"), 1);
    }

    // A change typed while a save is out is never lost: the form is read-only until the save is
    // decided, so what the host holds once told saved is what the page shows, and nothing typed
    // is closed over unsent.
    void aChangeTypedWhileTheSaveIsOutIsNeverLost_data()
    {
        // Each row names a form, and the branches below prepare it: they set up the host, type a
        // first change and press its Save. What follows is common to all three.
        QTest::addColumn<QString>("form");
        QTest::newRow("the configuration's footer") << "configuration";
        QTest::newRow("the table editor's name") << "table";
        QTest::newRow("an acquirer's terminal") << "acquirer";
    }
    void aChangeTypedWhileTheSaveIsOutIsNeverLost()
    {
        QFETCH(QString, form);
        startPos();
        // What the host holds for the form under test. The handlers change it and the end of the
        // test compares it with the field.
        auto stored = std::make_shared<Json>(Json::object());
        QPointer<QWidget> page;
        // The field that was typed in, kept so that the common part can type into it again. A
        // QPointer, as its form may close after the save.
        QPointer<QWidget> typedIn;
        QString path;
        const char *type = "";
        if (form == u"configuration") {
            path = QStringLiteral("/pointofsale/config");
            type = "update";
            *stored = js("{'receipt_header':'Demo Trading','receipt_footer':'','payment_methods':[1]}");
            api().handle(path, [stored](const testkit::RecordedRequest &r) {
                if (r.bodyText("type") != "update")
                    return ScriptedReply::json(200, Json{{"config", *stored}});
                (*stored)["receipt_footer"] = json::at(*r.json, "receipt_footer");
                // The footer is stored but the answer is held back until answerHeld() further
                // down. In between, the save is out.
                return ScriptedReply::held();
            });
            api().reply(QStringLiteral("/pointofsale/load"),
                        ScriptedReply::json(200, testkit::posLoad(js("{'payment_methods':[{'id':1,'name':'Cash','type':'cash','code':'cash','allowed_in_pos':true}]}"))));
            page = m_harness->open(QStringLiteral("/pos/config"));
            QVERIFY(page && m_harness->settle());
            auto *footer = page->findChild<QPlainTextEdit *>(QStringLiteral("receiptFooter"));
            // The footer gets the focus before typing, so the keys land in it and not in another
            // field.
            footer->setFocus();
            QTest::keyClicks(footer, QStringLiteral("Thank you"));
            page->findChild<QToolButton *>(QStringLiteral("saveIcon"))->click();
            typedIn = footer;
        } else if (form == u"table") {
            path = kTables;
            type = "update";
            api().handle(QStringLiteral("/pointofsale/floor"),
                         [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'floors':[{'id':1,'name':'Main Dining'}]}")); });
            *stored = js("{'id':11,'table_name':'Table 1','floor_id':1,'capacity':4,'pos_status':'available'}");
            api().handle(kTables, [stored](const testkit::RecordedRequest &r) {
                if (r.bodyText("type") == "list")
                    return ScriptedReply::json(200, Json{{"tables", Json::array({*stored})}});
                (*stored)["table_name"] = json::at(*r.json, "table_name");
                return ScriptedReply::held();
            });
            // The editor gets a copy of the row, so what is typed in it does not touch the host's
            // state.
            auto *editor = new PosTableManagement(*stored);
            page = editor;
            m_harness->push(editor);
            QVERIFY(QTest::qWaitFor([editor] { return !editor->isLoading(); }) && m_harness->settle());
            auto *name = editor->findChild<QLineEdit *>(QStringLiteral("tableName"));
            // Cleared first, so that "Bar 3" replaces the old name.
            name->clear();
            QTest::keyClicks(name, QStringLiteral("Bar 3"));
            editor->findChild<QPushButton *>(QStringLiteral("saveTable"))->click();
            typedIn = name;
        } else {
            path = QStringLiteral("/pointofsale");
            type = "configure_acquirer";
            *stored = js("{'name':'yoco','config':{'terminal_id':'T-1'}}");
            api().handle(path, [stored](const testkit::RecordedRequest &r) {
                const std::string asked = r.bodyText("type");
                if (asked == "get_acquirer_templates")
                    return ScriptedReply::json(200, js("{'templates':[{'name':'yoco','displayName':'Yoco','description':'Card machines',"
                                                       "'fields':[{'key':'terminal_id','label':'Terminal ID'}]}]}"));
                if (asked == "get_acquirers")
                    return ScriptedReply::json(200, Json{{"acquirers", Json::array({*stored})}});
                (*stored)["config"] = json::at(*r.json, "config");
                return ScriptedReply::held();
            });
            auto *acquirers = new PaymentAcquirersScreen;
            page = acquirers;
            m_harness->push(acquirers);
            QVERIFY(m_harness->settle());
            acquirers->findChild<QPushButton *>(QStringLiteral("configureAcquirer"))->click();
            auto *dialog = testkit::openDialog<AcquirerConfigDialog>();
            // The template has one field, so the first line edit is the terminal's.
            QLineEdit *terminal = dialog->findChildren<QLineEdit *>().value(0);
            terminal->clear();
            QTest::keyClicks(terminal, QStringLiteral("T-3"));
            saveOf(dialog)->click();
            typedIn = terminal;
        }
        // From here on the request has arrived and its answer is held, whichever form it came
        // from.
        QTRY_COMPARE(sent(path, type), 1);
        // Typed while the save is out: the field takes nothing.
        const auto text = [&typedIn] {
            // The footer is a plain text edit, the other two are line edits, and each kind has its
            // own way to read the text.
            if (auto *line = qobject_cast<QLineEdit *>(typedIn.data()))
                return line->text();
            return qobject_cast<QPlainTextEdit *>(typedIn.data())->toPlainText();
        };
        // Taken before the extra typing, so it is the text that went out with the save.
        const QString sentText = text();
        typedIn->setFocus();
        QTest::keyClicks(typedIn, QStringLiteral(" more"));
        // A field that took the keys would now end in " more", text that the save already sent
        // does not contain.
        QCOMPARE(text(), sentText);
        // Releases the held answer, and there must be exactly one: a second save would be held
        // here too.
        QVERIFY(api().answerHeld(ScriptedReply::json(200, js("{'message':'saved'}"))) == 1);
        QVERIFY(m_harness->settle());
        QVERIFY(!outcomes::toldFailure(kPosFailures));
        // Read from the host's state and not from the field, since the form may be closed by now.
        const Json held = form == u"configuration" ? json::at(*stored, "receipt_footer")
                        : form == u"table"         ? json::at(*stored, "table_name")
                                                   : json::at(json::at(*stored, "config"), "terminal_id");
        QCOMPARE(json::text(held), sentText);
        // No further save was sent after the first was answered.
        QCOMPARE(sent(path, type), 1);
    }

    // An acquirer's new key (the host masks keys), and the first acquirer on a host that lists
    // acquirers by their name alone: no read shows what such a save stored. Without an answer it
    // is told as not known at once, with "Send again" and the user's word that it was not done,
    // never "Check again" alone; said not done, Edit and the form's Save are offered again.
    void aSaveNoReadShowsIsUnknownAtOnce_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("booked");
        // Here the save is not stored. The list keeps showing the masked key, and that says
        // nothing about whether a new one arrived.
        QTest::newRow("a new key") << "[{'name':'yoco','config':{'terminal_id':'T-1','api_key':'****'}}]" << false;
        // Here the save is stored, but the list shows no more than the name, so the terminal and
        // the key cannot be compared.
        QTest::newRow("the first acquirer, listed by name") << "[]" << true;
    }
    void aSaveNoReadShowsIsUnknownAtOnce()
    {
        QFETCH(QString, listed);
        QFETCH(bool, booked);
        startPos();
        // The row's text is parsed into the list that the handler shares, and that a booked save
        // replaces.
        auto acquirers = std::make_shared<Json>(js(listed.toUtf8().constData()));
        api().handle(QStringLiteral("/pointofsale"), [acquirers, booked](const testkit::RecordedRequest &r) {
            const std::string type = r.bodyText("type");
            if (type == "get_acquirer_templates")
                return ScriptedReply::json(200, js("{'templates':[{'name':'yoco','displayName':'Yoco','description':'Card machines',"
                                                   "'fields':[{'key':'terminal_id','label':'Terminal ID'},"
                                                   "{'key':'api_key','label':'API key','type':'password'}]}]}"));
            if (type == "get_acquirers")
                return ScriptedReply::json(200, Json{{"acquirers", *acquirers}});
            // Both rows lose their answer; the difference is whether the list changes first.
            if (booked)
                *acquirers = js("[{'name':'yoco'}]");
            return ScriptedReply::dropped();
        });
        auto *page = new PaymentAcquirersScreen;
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        page->findChild<QPushButton *>(QStringLiteral("configureAcquirer"))->click();
        QPointer<AcquirerConfigDialog> form = testkit::openDialog<AcquirerConfigDialog>();
        // The echo mode tells the key's field from the terminal's. The terminal gets T-1, the
        // value already listed in the first row, so the key is the one thing that changes there.
        for (QLineEdit *field : form->findChildren<QLineEdit *>()) {
            field->clear();
            QTest::keyClicks(field, field->echoMode() == QLineEdit::Password ? QStringLiteral("sk_live_9") : QStringLiteral("T-1"));
        }
        saveOf(form)->click();
        QTRY_COMPARE(sent(QStringLiteral("/pointofsale"), "configure_acquirer"), 1);
        QVERIFY(m_harness->settle());
        WriteCheckView *view = form->checkView();
        QTRY_VERIFY(view->isVisible());
        // Either state will do, as long as the user can send again and say that it was not done;
        // the checks below look for both buttons.
        QVERIFY(view->shows() == WriteCheckView::Shows::SendAgainOnly || view->shows() == WriteCheckView::Shows::CheckAgain);
        QVERIFY(view->findChild<QPushButton *>(QStringLiteral("sendAgain"))->isVisible());
        auto *notDone = view->findChild<QPushButton *>(QStringLiteral("saidNotDone"));
        QVERIFY(notDone->isVisible());
        QVERIFY(!outcomes::toldFailure(kPosFailures));
        // Saying that it was not done sends nothing. It closes the question and gives the form
        // back for another try.
        notDone->click();
        QVERIFY(m_harness->settle());
        QVERIFY(!view->isVisible());
        QVERIFY(saveOf(form)->isEnabled());
        // The question was settled in the form, so the page has nothing left to ask and offers the
        // acquirer again.
        form->reject();
        QVERIFY(m_harness->settle());
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("configureAcquirer"))->isEnabled());
        // One request in all: neither the user's word nor closing the form sent another.
        QCOMPARE(sent(QStringLiteral("/pointofsale"), "configure_acquirer"), 1);
    }

    // Read again, the voucher no longer active was deactivated.
    void deactivateVoucher_data() { outcomes::addWays(); }
    void deactivateVoucher()
    {
        QFETCH(Way, way);
        startPos();
        // The voucher starts active; the handler turns it inactive, and the page learns of it by
        // reading the list.
        auto vouchers = std::make_shared<Json>(js("[{'id':7,'code':'SAVE10','description':'Ten off','type':'percentage','value':10,"
                                                  "'pos_status':'active'}]"));
        api().handle(QStringLiteral("/pointofsale"), [vouchers, way](const testkit::RecordedRequest &r) {
            // Any other type is a read and shows the voucher's status at that moment.
            if (r.bodyText("type") != "deactivate")
                return ScriptedReply::json(200, Json{{"vouchers", *vouchers}});
            (*vouchers)[0]["pos_status"] = "inactive";
            return outcomes::afterBooking(way, js("{'message':'ok'}"));
        });
        auto *page = new VoucherManagerScreen;
        m_harness->push(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }) && m_harness->settle());
        const auto press = [page] {
            // Taken from the page on each press and not kept, so a second press sees the status
            // the page has now.
            const Json voucher = page->vouchers().value(0);
            if (json::str(voucher, "pos_status") != QLatin1String("active"))
                return;  // a voucher shown inactive offers nothing to deactivate
            page->_deactivateVoucher(voucher);
            auto *dialog = testkit::openDialog<DeactivateVoucherDialog>();
            // Pressed through the dialog, and passed over if the dialog does not offer its button.
            pressIfOffered(dialog->deactivateButton());
            if (dialog->isVisible() && !dialog->deactivateButton()->isEnabled())
                return;
        };
        run(way, {.press = press,
                  .sent = [this] { return sent(QStringLiteral("/pointofsale"), "deactivate"); },
                  .pressAgain = [&] {
                      if (way == Way::Slow) {
                          // While the first is out the question is not asked again.
                          page->_deactivateVoucher(page->vouchers().value(0));
                          // Should the question come up after all, it is confirmed, so that a
                          // second request would be sent and counted.
                          if (auto *dialog = qobject_cast<DeactivateVoucherDialog *>(QApplication::activeModalWidget()))
                              pressIfOffered(dialog->deactivateButton());
                          return;
                      }
                      // In the other cases the voucher is shown inactive by now, and press returns
                      // before it asks.
                      press();
                  },
                  .answered = [&] { QVERIFY(outcomes::told(QStringLiteral("Voucher deactivated successfully"))); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Voucher deactivated successfully")));
                      QVERIFY(!outcomes::toldFailure(kPosFailures));
                      // The page's own list has the new status, so the voucher is not offered for
                      // deactivation again.
                      QCOMPARE(json::str(page->vouchers().value(0), "pos_status"), QStringLiteral("inactive"));
                  }});
    }
};

TARVEL_SCENARIOS(PosOutcomesTest)
#include "tst_pos_outcomes.moc"
