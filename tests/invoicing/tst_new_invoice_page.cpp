// The invoice editor against the fake host: what a new document loads and saves, failures that
// keep what was typed, the accounts gate, a failed load of an existing document, the screen of a
// paid document in edit mode, the due date, and the partner picker with its silent save.
#include "testkit/JsonText.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/invoicing/NewInvoicePage.h"
#include "screens/invoicing/PartnerSelector.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;

// Drives the invoice editor through its own widgets against a scripted host and checks both what
// the screen shows and what the request bodies carry. The init slot builds a fresh harness and
// scripts default answers; a test that needs another load replaces that answer before it opens the
// page, then acts and waits on a condition with a time limit, since answers come asynchronously.
// The open helper gives null when the editor does not appear or keeps loading, so callers check
// the page before they use it. Saves are judged by the recorded JSON and by the text in
// MessageBar, whose history is static and therefore shared between tests until it is cleared.
void registerInvoicingRoutes(RouteTable &table);

namespace {
const QString kNewInvoiceRoute = QStringLiteral("/invoicing/invoice/new");
const QString kInvoiceLoad = QStringLiteral("/invoicing/getinvoice");
// Differs from the load path by the closing slash alone. Dropping the slash would make the save
// scripts and the save counts below land on the load requests.
const QString kInvoiceSave = QStringLiteral("/invoicing/getinvoice/");
const QString kPartners = QStringLiteral("/crm/partners");

// COD comes first with 0 days and NET30 second with 30; the due date test picks its term by that
// position. The currency here is the one expected in front of shown amounts.
const char *const kLinkBody = "{'user':{'id':1,'org_id':9},'organisation':{'currency':'ZAR','product_sales':10},"
                          "'paymentterms':[{'code':'COD','paylabel':'Cash','days':0},{'code':'NET30','paylabel':'30 days','days':30}]}";
// One revenue account (10) and one receivable account (30), so the expected defaults are
// unambiguous. The taxes must not be empty, or the editor sends the user off to set up accounts
// instead of opening.
const char *const kAccounts = "{'coa':[{'name':'Chart','tree':[{'id':10,'code':'4000','name':'Sales','user_type_id':'revenue'},"
                              "{'id':30,'code':'1100','name':'Debtors','user_type_id':'receivable'}]}],"
                              "'journals':[{'name':'Journals','tree':[{'id':1,'code':'INV','name':'Invoices','type':'Sale'}]}],"
                              "'taxes':[{'name':'Taxes','tree':[{'id':1,'amount':15}]}]}";
// One line of 100 at 15 percent, so the total is 115.00. The partner has an e-mail address and no
// phone number, which the checks on the contact buttons depend on.
const char *const kPaidInvoice = "{'id':70,'invoicenumber':'INV-70','invoicestatus':'paid','invoicedatetime':'2024-02-01',"
                                 "'partner':{'id':5,'partnername':'Acme','email':'a@acme.test'},"
                                 "'items':[{'price':100,'quantity':1,'tax':{'amount':15}}]}";
} // namespace

class NewInvoicePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;

    // The reference belongs to the harness of the running test and is gone once cleanup has reset
    // it.
    testkit::FakeApiHost &api() { return m_harness->api(); }

    // Opens the editor route, with an argument for an existing document or without one for a new
    // document, and returns the page once its loading has ended.
    NewInvoicePage *open(const QVariant &argument = {})
    {
        // The cast gives null when the route ended on another kind of page, so a redirect shows up
        // as a failed check in the test and not as a crash.
        auto *page = qobject_cast<NewInvoicePage *>(m_harness->open(kNewInvoiceRoute, argument));
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000))
            return nullptr;
        m_harness->settle();
        return page;
    }

    // Wraps the invoice under the key "invoice", the shape in which the editor is handed an
    // existing document. The editor thus knows its fields before the load is answered, and even
    // when the load fails.
    static QVariant invoiceArgument(const char *invoice)
    {
        Json argument = Json::object();
        argument["invoice"] = js(invoice);
        return QVariant::fromValue(argument);
    }

private slots:
    // Qt Test runs this before each test slot. The harness has to come first because api()
    // dereferences it, and the answers must be in place before a page is opened.
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerInvoicingRoutes};
        // Targets outside the registered invoicing routes. The test of an organisation without
        // taxes needs the first one to arrive somewhere.
        options.standIns = {QStringLiteral("/organisations"), QStringLiteral("/crm/partners/new"),
                            QStringLiteral("/crm/partners/edit")};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        // A failed check here makes Qt Test skip the test slot, so no test runs on a harness that
        // did not start.
        QVERIFY(m_harness->started());
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(kLinkBody)));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(kAccounts)));
        // The id and number a new document takes on: 57 turns up again in the save body and
        // INV-0057 in the title.
        api().reply(kInvoiceLoad, ScriptedReply::json(200, js("{'invoice':{'id':57,'invoicenumber':'INV-0057'}}")));
        api().reply(kPartners, ScriptedReply::json(200, js("{'partners':[{'id':5,'partnername':'Acme','billing_address':8}]}")));
        // Without this, a message from the previous test could satisfy a wait or a check in the
        // next one.
        MessageBar::clearHistory();
    }
    // Runs after a failed test too, so the next init starts without a page or harness left over.
    void cleanup() { m_harness.reset(); }

    void newDocumentLoadsWithItsPrefixAndSavesTheHeader()
    {
        NewInvoicePage *page = open();
        QVERIFY(page);
        const Json load = *api().requests(kInvoiceLoad).first().json;
        // The joined text is empty only if both parts are, so one comparison covers the partner
        // and the id.
        QCOMPARE(json::str(load, "partner") + json::str(load, "id"), QString());
        QCOMPARE(json::str(load, "invoice_prefix"), QStringLiteral("INV-"));
        QCOMPARE(json::str(load, "invoicetype"), QStringLiteral("invoiceout"));
        QCOMPARE(page->title(), QStringLiteral("New INV-0057"));
        QVERIFY(page->isEditing() && page->canEdit());
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("dateField"))->text(), today);
        // The starting term is COD with 0 days, so the due date equals the document date.
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("dueField"))->text(), today);
        // Defaults of the advanced section on the sales side.
        QCOMPARE(page->header().account, QStringLiteral("10"));
        // Account 10 is the one revenue entry in kAccounts and 30 the one receivable entry.
        QCOMPARE(page->header().tradeAccount, QStringLiteral("30"));

        // Scripted before the click so the save finds it. The status in this answer is "sent",
        // while the document is still a draft when it goes out.
        api().reply(kInvoiceSave, ScriptedReply::json(200, js("{'invoice':{'id':57,'invoicenumber':'INV-0057','invoicestatus':'sent'}}")));
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        QVERIFY(api().waitForRequest(kInvoiceSave));
        // The request reaching the host does not mean the page has its answer; the end of edit
        // mode does, so the checks below wait for that.
        QVERIFY(QTest::qWaitFor([page] { return !page->isEditing(); }, 10000));
        const Json save = *api().requests(kInvoiceSave).first().json;
        // Pins the size of the header body, so a field added or dropped by accident fails here
        // even if no check names it.
        QCOMPARE(testkit::keysOf(save).size(), 23);
        QCOMPARE(json::str(save, "id"), QStringLiteral("57"));
        QCOMPARE(json::str(save, "invoicetatus"), QStringLiteral("draft"));
        // A document without lines still sends its total, as text with two decimals.
        QCOMPARE(json::str(save, "invoicetotal"), QStringLiteral("0.00"));
        QCOMPARE(json::str(save, "chartofaccounts"), QStringLiteral("10"));
        // The page has taken over the status "sent" from the answer, and with it editing is no
        // longer offered.
        QVERIFY(!page->canEdit());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Invoice saved successfully"));
    }

    // An account the chart lists without a code or a name is no choice: never offered, never the
    // default, and named.
    void anAccountThatShowsNothingIsNamedNotChosen()
    {
        Json accounts = js(kAccounts);
        Json &tree = accounts["coa"][0]["tree"];
        // Placed first and typed as receivable, so it would become the trade account if it were
        // not skipped. The expected 30 comes from the entry further down the chart.
        tree.insert(tree.begin(), js("{'id':29,'user_type_id':'receivable','parent':{'id':1}}"));
        // The handler holds its own copy of the accounts, taken here, so the insertion has to come
        // before this line.
        api().handle(QStringLiteral("/accounting/coa"), [accounts](const testkit::RecordedRequest &) { return ScriptedReply::json(200, accounts); });
        NewInvoicePage *page = open();
        QVERIFY(page);
        QCOMPARE(page->header().tradeAccount, QStringLiteral("30"));
        QVERIFY2(MessageBar::history().contains(QStringLiteral("1 of the chart's accounts, journals and taxes could not be read")),
                 qPrintable(MessageBar::history().join(u'|')));
    }

    // A stored invoice's save whose answer never came (its lines make 249.99 of the 200.00 it
    // held), read back with a subtotal that is neither what was sent nor what was there (the host
    // made it 0.00): told with what differs, Save withheld; "Send again" sends it once more, and
    // once answered Save is offered again.
    void aSaveReadOtherwiseIsSentAgain()
    {
        // The host's stored record, shared by both handlers and the test. Its subtotal of 200.00
        // differs from the 249.99 its one line makes, so the old, the sent and the read back
        // figures can be told apart.
        auto held = std::make_shared<Json>(js("{'id':70,'invoicenumber':'INV-70','invoicestatus':'draft','invoicetype':'invoiceout',"
                                              "'invoicedatetime':'2024-02-01','invoicedue':'2024-02-01','invoicereference':'PO 6',"
                                              "'subtotal':'200.00','tax_amount':'0.00','invoicetotal':'200.00',"
                                              "'chartofaccounts':10,'invoicejournal':1,'tradeaccount':30,"
                                              "'partner':{'id':5,'partnername':'Acme'},"
                                              "'items':[{'id':901,'name':'Lamp','price':249.99,'quantity':1,'tax':{'amount':0}}]}"));
        auto saves = std::make_shared<int>(0);
        // Answers with the record as it is at the moment of the request, so a read after the
        // dropped save sees what that save left behind.
        api().handle(kInvoiceLoad, [held](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json{{"invoice", *held}}); });
        // Takes over the reference on both saves. The first save sets the amounts to 0.00, the
        // second keeps the amounts sent, so after the first one the amounts differ and the
        // reference does not.
        api().handle(kInvoiceSave, [held, saves](const testkit::RecordedRequest &r) {
            (*held)["invoicereference"] = json::at(*r.json, "invoicereference");
            if (++*saves == 1) {
                (*held)["subtotal"] = "0.00";
                (*held)["invoicetotal"] = "0.00";
                // The record has already changed, but the page gets no answer and can learn the
                // outcome only by reading the document back.
                return ScriptedReply::dropped();
            }
            (*held)["subtotal"] = json::at(*r.json, "subtotal");
            (*held)["invoicetotal"] = json::at(*r.json, "invoicetotal");
            return ScriptedReply::json(200, Json{{"invoice", *held}});
        });
        NewInvoicePage *page = open(QVariant::fromValue(Json{{"invoice", *held}}));
        QVERIFY(page);
        page->setEditing(true);
        auto *reference = m_harness->find<QLineEdit>(QStringLiteral("referenceField"));
        // Selecting first makes the typing replace "PO 6" instead of adding to it.
        reference->selectAll();
        QTest::keyClicks(reference, QStringLiteral("PO 9"));
        auto *save = m_harness->find<QToolButton>(QStringLiteral("saveButton"));
        save->click();
        WriteCheckView *check = nullptr;
        // The macro evaluates the whole expression again on each try, so the view is looked up
        // until it exists, and the null check guards the call behind it.
        QTRY_VERIFY((check = page->findChild<WriteCheckView *>()) && check->shows() == WriteCheckView::Shows::Differs);
        QVERIFY(MessageBar::history().join(u'|').contains(QStringLiteral("subtotal: sent \u201C249.99\u201D, the server holds \u201C0.00\u201D")));
        // Reading back must not have sent the save a second time; that is left to the button.
        QCOMPARE(*saves, 1);
        // Hidden or disabled both count as withheld, whichever way the page does it.
        QVERIFY(!save->isEnabled() || !save->isVisible());

        check->findChild<QPushButton *>(QStringLiteral("sendAgain"))->click();
        QTRY_COMPARE(*saves, 2);
        QTRY_COMPARE(check->shows(), WriteCheckView::Shows::Nothing);
        QCOMPARE(json::str(*held, "invoicereference"), QStringLiteral("PO 9"));
        // An answered save ends edit mode, so it is switched on again before looking for the Save
        // button.
        page->setEditing(true);
        QTRY_VERIFY(save->isVisible() && save->isEnabled());
        QVERIFY(m_harness->settle());
        // Counted after settling, so a late repeat of the save would be seen.
        QCOMPARE(*saves, 2);
    }

    void refusedSaveKeepsEverythingTyped()
    {
        NewInvoicePage *page = open();
        QVERIFY(page);
        auto *reference = m_harness->find<QLineEdit>(QStringLiteral("referenceField"));
        QTest::keyClicks(reference, QStringLiteral("PO 8"));
        m_harness->find<QPlainTextEdit>(QStringLiteral("commentsField"))->setPlainText(QStringLiteral("Thanks"));
        api().reply(kInvoiceSave, ScriptedReply::json(500, js("{'message':'db down'}")));
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        // The reason in the message is taken from the body of the refusal, not from the status
        // code.
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Error saving invoice: db down"); }, 10000));
        // Shows that the typed text did reach the host, so keeping it afterwards is a matter of
        // the failure and not of a save that never left.
        QCOMPARE(json::str(*api().requests(kInvoiceSave).first().json, "invoicereference"), QStringLiteral("PO 8"));
        QVERIFY(page->isEditing());
        QCOMPARE(reference->text(), QStringLiteral("PO 8"));
        QCOMPARE(m_harness->find<QPlainTextEdit>(QStringLiteral("commentsField"))->toPlainText(), QStringLiteral("Thanks"));
    }

    void organisationWithoutTaxesIsSentToSetUp()
    {
        api().handle(QStringLiteral("/accounting/coa"), [](const testkit::RecordedRequest &) {
            // The chart and the journals have a group with an empty tree, while the taxes have no
            // group at all.
            return ScriptedReply::json(200, js("{'coa':[{'name':'Chart','tree':[]}],'journals':[{'name':'Journals','tree':[]}],'taxes':[]}"));
        });
        // Opened through the harness and not the helper, because the editor is not expected to
        // stay; the change of route is what the test waits for.
        m_harness->open(kNewInvoiceRoute);
        QVERIFY(QTest::qWaitFor([this] { return m_harness->navigator().currentRouteName() == QLatin1String("/organisations"); }, 20000));
        QVERIFY(MessageBar::history().contains(
            QStringLiteral("Please set up your organization accounts and taxes first, in Chart of Accounts")));
    }

    void failedLoadKeepsTheDocumentsDatesAndRefusesToSave()
    {
        api().handle(kInvoiceLoad, [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, js("{'message':'gone'}")); });
        // The load is refused, so these dates can reach the fields only from the argument, not
        // from the host.
        NewInvoicePage *page = open(invoiceArgument("{'id':70,'invoicestatus':'draft','invoicedatetime':'2024-02-01',"
                                                    "'invoicedue':'2024-03-02','invoicenumber':'INV-70'}"));
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("Edit INV-70"));
        QVERIFY(!page->isEditing());
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("dateField"))->text(), QStringLiteral("2024-02-01"));
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("dueField"))->text(), QStringLiteral("2024-03-02"));
        m_harness->find<QToolButton>(QStringLiteral("editButton"))->click();
        // Called directly to bypass the button: the refusal has to come from the save itself and
        // not merely from a disabled control.
        page->_saveinvoice();
        // Gives a save sent by mistake time to arrive before the count is checked for none.
        m_harness->settle();
        QVERIFY(api().requests(kInvoiceSave).isEmpty());
        QVERIFY(MessageBar::lastText().contains(QStringLiteral("cannot be saved")));
    }

    void paidDocumentInEditMode()
    {
        api().handle(kInvoiceLoad, [](const testkit::RecordedRequest &) {
            Json reply = Json::object();
            reply["invoice"] = js(kPaidInvoice);
            return ScriptedReply::json(200, reply);
        });
        // The argument and the scripted load hold the same document, so the answer changes nothing
        // the checks look at.
        NewInvoicePage *page = open(invoiceArgument(kPaidInvoice));
        QVERIFY(page);
        QVERIFY(m_harness->find<QWidget>(QStringLiteral("statusCard"))->isVisible());
        QVERIFY(!m_harness->find<QToolButton>(QStringLiteral("saveButton"))->isVisible());
        m_harness->find<QToolButton>(QStringLiteral("editButton"))->click();
        QVERIFY(page->isEditing());
        QVERIFY(m_harness->find<QToolButton>(QStringLiteral("saveButton"))->isVisible());
        // In edit mode the button is shown but disabled for this paid document; before that it was
        // hidden.
        QVERIFY(!m_harness->find<QToolButton>(QStringLiteral("saveButton"))->isEnabled());
        QVERIFY(!m_harness->find<QPushButton>(QStringLiteral("addLineButton"))->isVisible());
        QVERIFY(m_harness->find<QPlainTextEdit>(QStringLiteral("commentsField"))->isEnabled());
        QVERIFY(m_harness->find<QComboBox>(QStringLiteral("accountChoice"))->isEnabled());
        QVERIFY(!m_harness->find<QLineEdit>(QStringLiteral("dateField"))->isEnabled());
        // The partner's details may still be edited, while choosing another partner is not
        // offered.
        QVERIFY(m_harness->find<QPushButton>(QStringLiteral("editPartnerButton"))->isVisible());
        QVERIFY(!m_harness->find<QPushButton>(QStringLiteral("pickPartnerButton"))->isVisible());
        // 100 times 1 is 100.00, 15 percent of it is 15.00, together 115.00.
        QCOMPARE(m_harness->find<QLabel>(QStringLiteral("totalAmount"))->text(), QStringLiteral("ZAR 115.00"));
        // Only the e-mail is known: one contact line and only the e-mail button.
        QVERIFY(m_harness->find<QToolButton>(QStringLiteral("emailButton")));
        // The lookup also finds hidden widgets, as with the Save button above, so null means the
        // button was not created.
        QVERIFY(!m_harness->find<QToolButton>(QStringLiteral("callButton")));
    }

    void dueDateFollowsTheTermAndRefusesUnreadableDates()
    {
        NewInvoicePage *page = open();
        QVERIFY(page);
        auto *date = m_harness->find<QLineEdit>(QStringLiteral("dateField"));
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("2024-01-31"));
        auto *terms = m_harness->find<QComboBox>(QStringLiteral("termsChoice"));
        // A new document without a partner starts on "COD".
        QCOMPARE(terms->currentText(), QStringLiteral("Cash"));
        terms->setCurrentIndex(1);
        // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit terms->activated(1);
        // 30 days from 31 January 2024: day 29 is 29 February, as 2024 is a leap year, and day 30
        // is 1 March.
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("dueField"))->text(), QStringLiteral("2024-03-01"));
        QCOMPARE(page->header().terms, QStringLiteral("NET30"));

        // The first date was typed key by key and may have left the same error behind; the check
        // below must see a new one.
        MessageBar::clearHistory();
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("2024-0"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error calculating due date"));
        // An unreadable date leaves the last computed due date standing instead of emptying the
        // field.
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("dueField"))->text(), QStringLiteral("2024-03-01"));
    }

    void pickingAPartnerClosesTheSheetAndSavesSilently()
    {
        NewInvoicePage *page = open();
        QVERIFY(page);
        api().reply(kInvoiceSave, ScriptedReply::json(200, js("{'invoice':{'id':57,'invoicenumber':'INV-0057'}}")));
        m_harness->find<QPushButton>(QStringLiteral("pickPartnerButton"))->click();
        auto *sheet = page->findChild<PartnerSheet *>();
        QVERIFY(sheet);
        // The sheet loads its partners by itself; there is no row to activate until the scripted
        // one has arrived.
        QVERIFY(QTest::qWaitFor([sheet] { return sheet->selector()->partners().size() == 1; }, 10000));
        QListView *rows = sheet->selector()->view();
        QVERIFY(rows->isVisible());
        // Emitted directly because the gesture that activates a row, a single or a double click,
        // depends on the platform.
        emit rows->activated(rows->model()->index(0, 0));
        QVERIFY(QTest::qWaitFor([page] { return !page->findChild<PartnerSheet *>(); }, 5000));
        QCOMPARE(json::str(page->header().partner, "partnername"), QStringLiteral("Acme"));
        // Comes from the billing_address of the picked row, where it is the number 8; the header
        // holds it as text.
        QCOMPARE(page->header().billingAddressId, QStringLiteral("8"));
        // No save button was pressed, so this request can only come from the pick.
        QVERIFY(api().waitForRequest(kInvoiceSave));
        m_harness->settle();
        const Json save = *api().requests(kInvoiceSave).first().json;
        QCOMPARE(json::str(save, "partner"), QStringLiteral("5"));
        QCOMPARE(json::str(save, "billing_address_id"), QStringLiteral("8"));
        // The silent save leaves the editor in edit mode.
        QVERIFY(page->isEditing());
    }

    void silentSaveWaitsForTheRunningSave()
    {
        NewInvoicePage *page = open();
        QVERIFY(page);
        // Each save notes how many saves had been answered when it arrived.
        QList<qsizetype> answeredBefore;
        api().handle(kInvoiceSave, [&answeredBefore](const testkit::RecordedRequest &) {
            // The loud save reports success once it is answered, so counting that message tells
            // whether it had finished when this request arrived.
            answeredBefore << MessageBar::history().count(QStringLiteral("Invoice saved successfully"));
            // The delay keeps the first save unanswered while the silent one is asked for; an
            // immediate answer could hide a missing wait.
            return ScriptedReply::json(200, js("{'invoice':{'id':57,'invoicenumber':'INV-0057'}}")).after(200);
        });
        page->_saveinvoice();
        QVERIFY(api().waitForRequest(kInvoiceSave));
        page->_saveinvoice_silent();
        QVERIFY(QTest::qWaitFor([this] { return api().requests(kInvoiceSave).size() == 2; }, 10000));
        m_harness->settle();
        // Sent side by side, the saves would give 0 and 0. The extra parentheses keep the comma of
        // the list from splitting the macro's arguments.
        QCOMPARE(answeredBefore, (QList<qsizetype>{0, 1}));
    }

    void pickerAsksOnceTypingPauses()
    {
        int picked = 0;
        Json chosen;
        // Stands alone without the editor. The type "invoicein" makes it search suppliers, seen
        // both in the placeholder and in the filter that is sent.
        PartnerSelector selector([&](const Json &row) { ++picked; chosen = row; }, QStringLiteral("invoicein"));
        QCOMPARE(selector.searchBox()->placeholderText(), QStringLiteral("Search suppliers..."));
        QVERIFY(QTest::qWaitFor([&selector] { return !selector.isLoading(); }, 10000));
        // The first request goes out before anything is typed, so the counts below start from one.
        QCOMPARE(api().requests(kPartners).size(), 1);
        QTest::keyClicks(selector.searchBox(), QStringLiteral("acm"));
        QVERIFY(QTest::qWaitFor([this] { return api().requests(kPartners).size() == 2; }, 10000));
        // Waits 100 ms longer than the search delay, so a second request for the same three keys
        // would have been counted.
        m_harness->settle(PartnerSelector::searchDelay.count() + 100);
        QCOMPARE(api().requests(kPartners).size(), 2);
        const Json body = *api().requests(kPartners).last().json;
        QCOMPARE(json::str(body, "search_key"), QStringLiteral("acm"));
        QCOMPARE(json::str(body, "filter"), QStringLiteral("supplier"));

        // A refusal keeps the rows shown and hides the spinner.
        api().handle(kPartners, [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, Json::object()); });
        // Emptying the box starts a search as well, with an empty key, and that one meets the
        // refusal.
        selector.searchBox()->clear();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText().startsWith(QLatin1String("Error loading partners: ")); }, 10000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading partners: Exception: Failed to load partners"));
        QCOMPARE(json::str(*api().requests(kPartners).last().json, "search_key"), QString());
        QVERIFY(!selector.isLoading());
        QCOMPARE(selector.partners().size(), size_t(1));
        emit selector.view()->activated(selector.view()->model()->index(0, 0));
        // The row kept after the refusal can still be picked, so its data is kept along with its
        // text.
        QCOMPARE(picked, 1);
        QCOMPARE(json::str(chosen, "billing_address"), QStringLiteral("8"));
    }

    void avatarCharacters()
    {
        // An empty partnername counts as missing and the display_name takes over. The letter keeps
        // its case: "z", not "Z".
        QCOMPARE(PartnerSelector::avatarText(js("{'partnername':'','display_name':'zeta'}")), QStringLiteral("z"));
        QCOMPARE(PartnerSelector::avatarText(js("{'partnername':'Acme'}")), QStringLiteral("A"));
        // Without any name a question mark stands in, so the avatar is not blank.
        QCOMPARE(PartnerSelector::avatarText(Json::object()), QStringLiteral("?"));
    }
};
TARVEL_TEST(NewInvoicePageTest)

#include "tst_new_invoice_page.moc"
