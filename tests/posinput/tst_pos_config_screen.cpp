// The point of sale's configuration page as a manager uses it: what a stored record and the data
// load show, editing flags, receipts, methods, denominations and defaults, saving (once, closing
// the page), a failed load that refuses to save, and the pages the last tab opens.
#include "testkit/PosLoad.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/admin/PaymentAcquirersScreen.h"
#include "screens/pos/admin/PosConfigScreen.h"
#include "screens/pos/admin/PosConfigTabs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// Drives the configuration page against a scripted host and checks both what the page shows and
// the exact requests it sends. Two replies feed the page: the stored record from the config path
// and the choice lists from the load path. Each test may swap either reply before the page asks
// for it, then opens the page, acts on its widgets and looks at the draft, the message bar, the
// recorded requests or the navigator. The page is opened over a dashboard entry, so that a
// successful save has somewhere to return to.
void registerPosRoutes(RouteTable &table);

using testkit::ScriptedReply;
using testkit::js;

namespace {
// Reads and updates share this path; the "type" in the body tells them apart, both in the handler
// set by init() and in updates().
const QString kConfig = QStringLiteral("/pointofsale/config");
const QString kPosLoad = QStringLiteral("/pointofsale/load");

// The gaps and odd shapes are deliberate. There is no 'allow_discount', 'restaurant_mode' or list
// of denominations, so the tests see what the page assumes for them, and 'default_warehouse' is
// the text '1' where the load has the number 1.
Json storedRecord()
{
    return js("{'config':{'allow_price_change':true,'receipt_header':'Demo Trading','payment_methods':[2],'allow_pay_later':false,"
              "'discount_auth_threshold':25,'require_auth_price_change':false,"
              "'default_warehouse':'1','default_location':2,'default_sales_journal':4,'default_coa_account':10}}");
}

// Method 3 has nothing but an id, to exercise the placeholder texts. Locations 1 and 2 belong to
// warehouse 1 and location 5 to warehouse 2, so changing the warehouse visibly changes the list of
// locations.
Json loadReply()
{
    return testkit::posLoad(js("{'payment_methods':[{'id':1,'name':'Cash','type':'cash','code':'cash','allowed_in_pos':true},"
              "{'id':2,'name':'Card','type':'bank','code':'card','allowed_in_pos':true},{'id':3}],"
              "'warehouses':[{'id':1,'name':'Main warehouse'},{'id':2,'name':'Depot'}],"
              "'locations':[{'id':1,'name':'Stock','code':'WH','wh':1},{'id':2,'name':'Shop floor','code':'SHOP','wh':1},"
              "{'id':5,'name':'Depot stock','code':'DP','wh':2}],"
              "'sales_journals':[{'id':4,'name':'Point of sale','code':'POS'}],'coa_fields':[{'id':10,'name':'Sales','code':'4000'}]}"));
}
} // namespace

// Qt Test runs init() before each test function, and the functions share one object, so whatever a
// test changes in the members has to be set again there.
class PosConfigScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // The config handler reads these two members when a request arrives, so a test can assign a
    // new reply even after the page is open, and the next request gets it.
    ScriptedReply m_get = ScriptedReply::json(200, storedRecord());
    ScriptedReply m_update = ScriptedReply::json(200, js("{'fields_saved':13}"));

    // Picks the saves out of everything sent to the config path, in the order recorded. The check
    // of r.json comes before it is dereferenced, so a request without a JSON body is skipped.
    QList<testkit::RecordedRequest> updates()
    {
        QList<testkit::RecordedRequest> found;
        for (const auto &r : m_harness->api().requests(kConfig))
            if (r.json && json::str(*r.json, "type") == QLatin1String("update"))
                found << r;
        return found;
    }

    // Goes through the route, as the application does, and settles the harness so that callers
    // find the page after its first reads. The result is null if the route opened some other kind
    // of page.
    PosConfigScreen *open()
    {
        auto *screen = qobject_cast<PosConfigScreen *>(m_harness->open(QStringLiteral("/pos/config")));
        m_harness->settle();
        return screen;
    }

    // Finds a widget at any depth by its object name. The result is null when the name or the type
    // does not match, and most callers dereference it at once, so renaming a widget in the page
    // means changing it here too.
    template <typename T>
    T *child(QWidget *screen, const char *name) { return screen->findChild<T *>(QLatin1String(name)); }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerPosRoutes};
        // From the second test on, the new harness is built before the assignment destroys the
        // previous one, so for a moment both exist.
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        // The update is expected to carry this organisation as the text "17", not as a number.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("17"));
        m_get = ScriptedReply::json(200, storedRecord());
        m_update = ScriptedReply::json(200, js("{'fields_saved':13}"));
        m_harness->api().handle(kConfig, [this](const testkit::RecordedRequest &r) {
            return json::str(*r.json, "type") == QLatin1String("update") ? m_update : m_get;
        });
        m_harness->api().reply(kPosLoad, ScriptedReply::json(200, loadReply()));
        // The page under this one: after a save closes the configuration, this route is the only
        // one left on the navigator.
        m_harness->navigator().push(new QWidget, QStringLiteral("/pos/dashboard"));
        // The message history is static and would otherwise carry messages over from the test
        // before.
        MessageBar::clearHistory();
    }

    void showsTheStoredRecord()
    {
        PosConfigScreen *screen = open();
        QVERIFY(screen->isLoaded());
        QVERIFY(child<QCheckBox>(screen, "allowPriceChange")->isChecked());
        // The record does not mention discounts or restaurant mode: the first counts as on when
        // absent, the second as off.
        QVERIFY(child<QCheckBox>(screen, "allowDiscount")->isChecked());
        QVERIFY(!child<QCheckBox>(screen, "restaurantMode")->isChecked());
        QCOMPARE(child<QPlainTextEdit>(screen, "receiptHeader")->toPlainText(), QStringLiteral("Demo Trading"));
        auto *methods = child<QListWidget>(screen, "paymentMethods");
        QCOMPARE(methods->count(), 3);
        // Rows follow the order of the load, while the ticks come from the record: its [2] ticks
        // the second row, Card.
        QCOMPARE(methods->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(methods->item(1)->checkState(), Qt::Checked);
        QCOMPARE(methods->item(2)->text(), QStringLiteral("Unnamed\nType: N/A | Code: N/A"));
        // The record's '1' is text, yet it must find the warehouse whose id is the number 1.
        QCOMPARE(child<ChoiceBox>(screen, "warehouse")->currentText(), QStringLiteral("Main warehouse"));
        QCOMPARE(child<ChoiceBox>(screen, "location")->currentText(), QStringLiteral("Shop floor (SHOP)"));
        QCOMPARE(child<ChoiceBox>(screen, "salesJournal")->currentText(), QStringLiteral("Point of sale (POS)"));
        // isHidden() asks only whether the widget itself was hidden, so the check holds even while
        // its tab is not the current one.
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("issuedFrom"))->isHidden());
    }

    void editsAreSentInOneUpdateAndThePageCloses()
    {
        PosConfigScreen *screen = open();
        child<QCheckBox>(screen, "restaurantMode")->click();
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("restaurantNote"))->isVisibleTo(screen));
        auto *footer = child<QPlainTextEdit>(screen, "receiptFooter");
        footer->setFocus();
        QTest::keyClicks(footer, QStringLiteral("Thanks "));
        // Cash is ticked after card: the order of ticking is the order sent.
        auto *methods = child<QListWidget>(screen, "paymentMethods");
        methods->item(0)->setCheckState(Qt::Checked);
        QVERIFY(methods->item(0)->text().endsWith(QStringLiteral("Denominations enabled")));

        // Another warehouse clears the location and the note that names it.
        m_harness->currentPage()->findChild<QTabWidget *>()->setCurrentIndex(2);
        auto *warehouse = child<ChoiceBox>(screen, "warehouse");
        warehouse->setCurrentIndex(1);
        // The signal is emitted by hand after the index is set, so whoever handles it already
        // finds Depot chosen.
        emit warehouse->activated(1);
        // The stored location 2 belongs to warehouse 1. Under Depot only location 5 remains, so
        // the list has one entry and none is chosen; the update then sends null for the location.
        QCOMPARE(child<ChoiceBox>(screen, "location")->currentIndex(), -1);
        QCOMPARE(child<ChoiceBox>(screen, "location")->count(), 1);
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("issuedFrom"))->isVisibleTo(screen));

        QTest::mouseClick(child<QToolButton>(screen, "saveIcon"), Qt::LeftButton);
        m_harness->settle();
        QCOMPARE(updates().size(), 1);
        // The body is compared byte for byte, so the order of the keys and the form of the numbers
        // count as well. Methods [2] became [2,1] by ticking Cash, the footer keeps its trailing
        // space, and the ten denominations are the page's own, as the record has none.
        QCOMPARE(updates().first().body,
                 QByteArray(R"({"action":"config","type":"update","org_id":"17","restaurant_mode":true,"allow_pay_later":false,)"
                            R"("allow_discount":true,"allow_price_change":true,"receipt_header":"Demo Trading",)"
                            R"("receipt_footer":"Thanks ","auto_print_receipt":false,"payment_methods":[2,1],)"
                            R"("cash_denominations":[0.1,0.2,0.5,1.0,2.0,5.0,10.0,20.0,50.0,100.0],"enable_denominations":true,)"
                            R"("default_warehouse":2,"default_location":null,"default_sales_journal":4,"default_coa_account":10})"));
        // The 13 is the 'fields_saved' of the scripted reply.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Configuration saved successfully (13 fields)"));
        QCOMPARE(m_harness->navigator().routeNames(), QStringList{"/pos/dashboard"});
    }

    void denominationsAreAddedInOrderOnce()
    {
        PosConfigScreen *screen = open();
        screen->findChild<QTabWidget *>()->setCurrentIndex(1);
        auto *tab = screen->findChild<ConfigMethodsTab *>();
        // Types an amount into a fresh dialog and presses Add. The returned pointer is meant for
        // refused amounts, where the dialog is still open; after an accepted amount the callers
        // ignore it.
        auto add = [&](const QString &typed) {
            QTest::mouseClick(child<QToolButton>(tab, "addDenomination"), Qt::LeftButton);
            auto *dialog = testkit::openDialog<DenominationDialog>();
            QTest::keyClicks(dialog->amount(), typed);
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("Add"))
                    b->click();
            QTest::qWait(50);
            return dialog;
        };
        // Nothing above 0: the dialog stays open.
        for (const QString &typed : {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("abc"), QString()}) {
            DenominationDialog *dialog = add(typed);
            QVERIFY2(dialog->isVisible(), qPrintable(typed));
            // Closed by hand so that the next round opens and finds its own dialog.
            dialog->reject();
            QTest::qWait(20);
        }
        add(QStringLiteral("0.25"));
        m_harness->settle();
        // 0.25 belongs between 0.20 and 0.50, which is index 2 in 0.10, 0.20, 0.25, and the ten
        // amounts become eleven.
        QCOMPARE(screen->draft().config.cashDenominations.at(2), Money::fromCents(25));
        QCOMPARE(screen->draft().config.cashDenominations.size(), 11);
        // 5 is already in the list as 5.00, so the count stays at eleven.
        add(QStringLiteral("5"));
        m_harness->settle();
        QCOMPARE(screen->draft().config.cashDenominations.size(), 11);
        // A chip's delete mark removes it; turning denominations off hides the chips only.
        QToolButton *remove = nullptr;
        // The chips are told apart by their accessible names, so this also pins the wording a
        // screen reader gets.
        for (QToolButton *b : tab->findChildren<QToolButton *>())
            if (b->accessibleName() == QLatin1String("Remove R0.25"))
                remove = b;
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(screen->draft().config.cashDenominations.size(), 10);
        child<QCheckBox>(tab, "enableDenominations")->click();
        QVERIFY(!child<QToolButton>(tab, "addDenomination")->isVisibleTo(tab));
        QCOMPARE(screen->draft().config.cashDenominations.size(), 10);
    }

    void aSecondPressWhileSavingSendsNothing()
    {
        // The reply is held back, so the save stays under way for the rest of the test. That is
        // why the test waits for the request to arrive and does not settle the harness.
        m_update = ScriptedReply::held();
        PosConfigScreen *screen = open();
        QTest::mouseClick(child<QPushButton>(screen, "saveConfiguration"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return updates().size() == 1; }));
        QVERIFY(!child<QToolButton>(screen, "saveIcon")->isEnabled());
        // A direct call goes past the disabled button and shows that saveConfig() itself refuses a
        // second save.
        screen->saveConfig();
        // Leaves time for a wrongly sent second request to reach the host before the count is
        // taken.
        QTest::qWait(100);
        QCOMPARE(updates().size(), 1);
    }

    void failedSaveKeepsThePage_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        // Only the beginning of the message is compared, so a row gives just the part that has to
        // match.
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << ScriptedReply::json(500, js("{}")) << "Failed to save configuration";
        // A page for an answer says nothing of the save: the configuration is read again.
        QTest::newRow("not json") << ScriptedReply::raw(200, "<html>") << "The server did not answer";
    }
    void failedSaveKeepsThePage()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        m_update = reply;
        PosConfigScreen *screen = open();
        // The record has pay later off, so this click makes the draft differ from what the host
        // keeps.
        child<QCheckBox>(screen, "allowPayLater")->click();
        QTest::mouseClick(child<QPushButton>(screen, "saveConfiguration"), Qt::LeftButton);
        m_harness->settle();
        QVERIFY2(MessageBar::lastText().startsWith(message), qPrintable(MessageBar::lastText()));
        QCOMPARE(m_harness->currentPage(), screen);
        // The host's record still says false here, so a draft replaced by the stored values would
        // fail this check.
        QVERIFY(screen->draft().config.allowPayLater);
        QVERIFY(child<QPushButton>(screen, "saveConfiguration")->isEnabled());
    }

    // A configuration that did not load is never saved over what the host keeps.
    void failedLoadRefusesToSave()
    {
        // Only the load fails; the record itself is still answered. One of the two reads failing
        // is enough to block saving.
        m_harness->api().handle(kPosLoad, [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, js("{}")); });
        PosConfigScreen *screen = open();
        QVERIFY2(MessageBar::lastText().startsWith(QStringLiteral("Error loading configuration: ")), qPrintable(MessageBar::lastText()));
        QVERIFY(!child<QPushButton>(screen, "saveConfiguration")->isEnabled());
        screen->saveConfig();
        m_harness->settle();
        QVERIFY(updates().isEmpty());
    }

    // A shop without warehouses, locations, journals or accounts (or an organisation record) is
    // configured all the same: the load without them opens the page, its choices empty.
    void aLoadWithoutTheListsItMayLackOpensThePage()
    {
        Json load = loadReply();
        for (const char *key : {"warehouses", "locations", "sales_journals", "coa_fields", "organisation"})
            load.erase(key);
        m_harness->api().handle(kPosLoad, [load](const testkit::RecordedRequest &) { return ScriptedReply::json(200, load); });
        PosConfigScreen *screen = open();
        QVERIFY(screen->isLoaded());
        QVERIFY2(!MessageBar::kindHistory().contains(MessageBar::Kind::Error), qPrintable(MessageBar::history().join(u'\n')));
        // The record still names warehouse '1', but with no list to find it in the choice stays
        // empty, and saving is allowed all the same.
        QCOMPARE(child<ChoiceBox>(screen, "warehouse")->count(), 0);
        QCOMPARE(child<QListWidget>(screen, "paymentMethods")->count(), 3);
        QVERIFY(child<QToolButton>(screen, "saveIcon")->isEnabled());
    }

    // A reply without the configuration stands for no configuration of defaults: the page says it
    // could not be read and offers Retry in place of the tabs, and saves nothing until a read
    // succeeds.
    void configurationWithoutItsRecordIsNeverSavedOver()
    {
        // The status is 200 and the JSON is valid, so only the absence of 'config' can tell the
        // page that this is not a record.
        m_get = ScriptedReply::json(200, js("{'message':'Server busy'}"));
        PosConfigScreen *screen = open();
        QVERIFY(!screen->isLoaded());
        auto *failed = screen->findChild<LoadFailedView *>();
        QVERIFY(failed && failed->isVisible());
        QCOMPARE(failed->errorText(), QStringLiteral("Error loading configuration: Exception: Unexpected reply from the server"));
        QVERIFY(!child<QTabWidget>(screen, "configTabs")->isVisible());
        QVERIFY(!child<QToolButton>(screen, "saveIcon")->isEnabled());
        // Saving is tried both ways, through the disabled icon and by calling the method, and
        // neither may send an update.
        QTest::mouseClick(child<QToolButton>(screen, "saveIcon"), Qt::LeftButton);
        screen->saveConfig();
        m_harness->settle();
        QVERIFY(updates().isEmpty());

        // Retry asks the host again, and the handler now answers with the full record.
        m_get = ScriptedReply::json(200, storedRecord());
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        m_harness->settle();
        QVERIFY(screen->isLoaded());
        QVERIFY(!failed->isVisible());
        QVERIFY(child<QTabWidget>(screen, "configTabs")->isVisible());
        QCOMPARE(child<QPlainTextEdit>(screen, "receiptHeader")->toPlainText(), QStringLiteral("Demo Trading"));
        QVERIFY(child<QToolButton>(screen, "saveIcon")->isEnabled());
    }

    void lastTabOpensWhatIsInstalled()
    {
        PosConfigScreen *screen = open();
        // registerPosRoutes is the only route function given to this harness; with it the printer
        // tile is off and the loyalty tile is on.
        QVERIFY(!child<ClickableFrame>(screen, "printerManager")->isEnabled());
        QVERIFY(child<ClickableFrame>(screen, "loyaltySettings")->isEnabled());
        // Answers whatever the acquirers page asks for on this path; an empty object is enough, as
        // only the type of the page is checked.
        m_harness->api().handle(QStringLiteral("/pointofsale"),
                                [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{}")); });
        emit child<ClickableFrame>(screen, "paymentAcquirers")->activated();
        QVERIFY(qobject_cast<PaymentAcquirersScreen *>(m_harness->currentPage()));
        m_harness->settle();
        m_harness->navigator().pop();
        // Coming back leaves the working copy as it was: nothing is read again.
        QCOMPARE(m_harness->currentPage(), screen);
        // The one request is the read made on opening; a reload on return would make it two.
        QCOMPARE(m_harness->api().requests(kConfig).size(), 1);
    }
};

TARVEL_TEST(PosConfigScreenTest)
#include "tst_pos_config_screen.moc"
