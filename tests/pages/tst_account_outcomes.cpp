// The bookkeeping writes whose answer never came: an invoice cancelled, made pro-forma or
// deleted in its editor, invoices deleted from the list, a bank account's details and settings,
// its bank feed, the accounting defaults, and a cash-up's restart or recalculation, each read back
// before it is offered again. A restart and a recalculation repeat harmlessly: they are told as
// read, never as failed.
#include "pages/OutcomeScenario.h"
#include "banking/BankingHost.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "core/Preferences.h"
#include "screens/accounting/BankAccountForm.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/ChartOfAccountsPage.h"
#include "screens/accounting/ChartDefaultsCard.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/invoicing/InvoicesPage.h"
#include "screens/invoicing/NewInvoicePage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/pos/PosScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using outcomes::Way;
using testkit::js;
using testkit::ScriptedReply;

// Scripts the server side of each bookkeeping write, presses the real buttons, and checks what the
// user is told when the answer is late or lost. In the invoice, bank and accounting tests a
// handler changes a shared document first and only then answers, so a later read shows the write
// as booked; the cash-up handlers answer with fixed figures instead. A test calls start(),
// installs its handlers, opens the page, then hands lambdas for pressing, counting and checking to
// run() or runLooked(). The handlers must be in place before the page opens, because pages read
// while loading. The bulk delete drives its clicks itself.
void registerAccountingRoutes(RouteTable &table);
void registerInvoicingRoutes(RouteTable &table);
void registerPosRoutes(RouteTable &table);

namespace {
// Title words that count as a failure message when handed to outcomes::toldFailure(). The bank
// account and cash-up tests share this list; the others name their own words.
const QStringList kAccountFailures{QStringLiteral("Error"), QStringLiteral("Failed"), QStringLiteral("Exception")};
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one it is named after. The helpers stand above that section so they are not run as tests
// themselves. The harness and api() come from the base class.
class AccountOutcomesTest : public outcomes::Scenarios {
    // As run(), for a write sent through the write routine: without an answer the look decides,
    // and what it found is told; nothing says the write failed or that it must be checked.
    void runLooked(Way way, const outcomes::Scenario &s)
    {
        // A slow write goes through run() unchanged. The path below calls neither pressAgain nor
        // answered itself, so a scenario that relies on those two has them exercised through
        // run().
        if (way == Way::Slow) {
            run(way, s);
            return;
        }
        s.press();
        // A check that fails inside the press lambda returns only from that lambda, so the failure
        // has to be asked for here. Going on would wait for a write that may not have been sent.
        if (QTest::currentTestFailed())
            return;
        // The count must be exactly one: a second copy of the write would make this condition
        // false again, just as a missing one would.
        letItEnd(way, [&] { return s.sent() == 1; });
        // These two checks come before the reread, so a message that leaves the outcome open, or
        // calls it an error, fails the test even if a correct one follows it.
        QVERIFY(!outcomes::toldNoAnswer());
        QVERIFY(!outcomes::toldFailure({QStringLiteral("Error"), QStringLiteral("The server did not answer")}));
        rereadOnce(s);
    }

    Q_OBJECT

    // Draft invoice 70 of partner 5, as the host holds it and lists it.
    std::shared_ptr<Json> serveInvoices(Way way)
    {
        // Held through a shared pointer because the handlers below outlive this function and must
        // all see the same document: what one request changes, the next one reads.
        auto invoice = std::make_shared<Json>(js("{'id':70,'invoicenumber':'INV-70','invoicestatus':'draft','invoicetype':'invoiceout',"
                                                 "'movestock':true,'partner':{'id':5,'partnername':'Acme'},'items':[{'price':200,'quantity':1}]}"));
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(
            "{'user':{'id':1,'org_id':9},'organisation':{'name':'Tarvel Traders','currency':'ZAR'},'paymentterms':[]}")));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(
            "{'coa':[{'name':'Chart','tree':[{'id':10,'code':'4000','name':'Sales'}]}],'journals':[{'name':'Journals','tree':[{'id':1,'name':'Invoices','type':'Sale'}]}],"
            "'taxes':[{'name':'Taxes','tree':[{'id':1,'amount':15}]}]}")));
        // The list is built afresh for each request from the shared document: one row while the
        // invoice exists, an empty array once a delete has set it to null.
        api().handle(QStringLiteral("/invoicing/listinvoices/"), [invoice](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, Json{{"invoices", invoice->is_null() ? Json::array() : Json::array({*invoice})}});
        });
        // One path serves the status changes, the delete and the plain read, told apart by the
        // keys in the body. The change is stored before afterBooking() shapes the answer, so a
        // write whose answer is lost has still taken effect.
        api().handle(QStringLiteral("/invoicing/getinvoice"), [invoice, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            // Only the presence of the key counts, not its value. A body with cancel_invoice turns
            // the status from draft to cancelled; one with create_proforma turns it to proforma.
            for (const auto &[flag, status] : {std::pair{"cancel_invoice", "cancelled"}, std::pair{"create_proforma", "proforma"}})
                if (body.contains(flag)) {
                    (*invoice)["invoicestatus"] = status;
                    return outcomes::afterBooking(way, js("{'message':'Done'}"));
                }
            // The document becomes null while the pointer stays valid, so both handlers can go on
            // testing it: afterwards the list answers with no rows and the read below with an
            // empty object.
            if (body.contains("delete")) {
                *invoice = nullptr;
                return outcomes::afterBooking(way, js("{'message':'Invoice deleted'}"));
            }
            return ScriptedReply::json(200, Json{{"invoice", invoice->is_null() ? Json::object() : *invoice}});
        });
        return invoice;
    }

private slots:
    // Qt Test calls this after every data row, passed or failed. Each test therefore begins with
    // its own start() and finds no page or handler left by the row before.
    void cleanup() { m_harness.reset(); }

    // Read again, the editor's document shows its new status and no longer offers the action; a
    // deleted one, no longer among the partner's invoices, is told so and its editor closes.
    void invoiceStatusChange_data()
    {
        // Each name is also the end of a button's object name, as in statusAction_cancel, and is
        // compared again in the test body, so renaming one here means changing it there too.
        outcomes::addWays({QStringLiteral("cancel"), QStringLiteral("proforma"), QStringLiteral("delete")});
    }
    void invoiceStatusChange()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        start({registerInvoicingRoutes});
        const std::shared_ptr<Json> invoice = serveInvoices(way);
        // A plain page underneath gives the stack something to return to when the editor closes
        // after a delete.
        m_harness->push(new QWidget, QStringLiteral("opener"));
        Json argument = Json::object();
        // The editor receives a copy of the document. A status the server changes later cannot
        // reach it through this argument, only through a fresh read.
        argument["invoice"] = *invoice;
        // A guarded pointer, because a deleted invoice closes its editor and may destroy it. The
        // lambdas below test it before use instead of touching a dead page.
        QPointer<NewInvoicePage> page =
            qobject_cast<NewInvoicePage *>(m_harness->open(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(argument)));
        QVERIFY(page && QTest::qWaitFor([&page] { return !page->isLoading(); }, 20000) && m_harness->settle());
        const QString button = QStringLiteral("statusAction_") + scenario;
        const auto press = [&page, button] {
            if (!page)
                return;
            // A button that is gone, hidden or disabled is left alone, so pressing again after the
            // action has been withdrawn sends nothing.
            if (auto *b = page->findChild<QToolButton *>(button); b && b->isVisible() && b->isEnabled())
                b->click();
            // This relies on click() returning while the question is still open. If no dialog is
            // up, the cast gives null and nothing is confirmed.
            if (auto *question = qobject_cast<ActionConfirmDialog *>(QApplication::activeModalWidget()))
                question->confirmButton()->click();
        };
        // The key that marks this scenario's write in the request body. Counting by it keeps plain
        // reads of the same path out of the total, and it must match the keys serveInvoices()
        // looks for.
        const char *flag = scenario == u"cancel" ? "cancel_invoice" : scenario == u"proforma" ? "create_proforma" : "delete";
        const bool remove = scenario == u"delete";
        run(way, {.press = press,
                  .sent = [this, flag] { return outcomes::arrivals(api(), QStringLiteral("/invoicing/getinvoice"), flag); },
                  // A second press while the first is out sends nothing; whatever is offered afterwards is pressed.
                  .pressAgain = press,
                  .reread = [&] {
                      QVERIFY(!outcomes::toldFailure({QStringLiteral("Error"), QStringLiteral("Failed")}));
                      if (remove) {
                          QVERIFY(outcomes::told(QStringLiteral("The connection dropped, but the invoice was deleted")));
                          // Either the page object is gone or another page is now on top; both
                          // mean the editor has closed.
                          QTRY_VERIFY(!page || m_harness->currentPage() != page.data());
                          return;
                      }
                      // The chip shows the new status only after the editor has loaded the
                      // document again, so the test waits for that load before looking.
                      QVERIFY(QTest::qWaitFor([&page] { return !page->isLoading(); }) && m_harness->settle());
                      QCOMPARE(m_harness->find<QLabel>(QStringLiteral("statusChip"))->text(),
                               scenario == u"cancel" ? QStringLiteral("CANCELLED") : QStringLiteral("PROFORMA"));
                  }});
    }

    // Read again, the partner no longer lists the invoice: told deleted, never failed, and the
    // list reads its rows again.
    void deleteInvoiceFromList_data() { outcomes::addWays(); }
    void deleteInvoiceFromList()
    {
        QFETCH(Way, way);
        start({registerInvoicingRoutes});
        serveInvoices(way);
        auto *list = qobject_cast<InvoicesPage *>(m_harness->open(QStringLiteral("/invoicing/invoices")));
        QVERIFY(list && QTest::qWaitFor([list] { return !list->isLoading(); }) && m_harness->settle());
        // Selects, deletes and confirms in one go. With no rows left it returns at once, since
        // taking the front of an empty list is undefined.
        const auto press = [list] {
            if (list->shownRows().empty())
                return;
            list->setRowSelected(list->shownRows().front(), true);
            if (auto *remove = list->findChild<QToolButton *>(QStringLiteral("deleteSelectedButton")); remove && remove->isEnabled())
                remove->click();
            // The question is looked up as a child of the list, not as the active modal window.
            // The visibility test keeps a box that has already been closed from being answered
            // again.
            if (auto *ask = list->findChild<QMessageBox *>(QStringLiteral("bulkActionQuestion")); ask && ask->isVisible())
                ask->findChild<QPushButton *>(QStringLiteral("bulkYesButton"))->click();
        };
        run(way, {.press = press,
                  .sent = [this] { return outcomes::arrivals(api(), QStringLiteral("/invoicing/getinvoice"), "delete"); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(list->shownRows().empty()); },
                  .reread = [&] {
                      // The ordinary success text is expected here as well, although the server's
                      // own message may not have arrived: the look has settled the matter.
                      QVERIFY(outcomes::told(QStringLiteral("Invoice deleted")));
                      QVERIFY(outcomes::neverTold(QStringLiteral("Failed to process 1 invoice(s)")));
                      QTRY_VERIFY(list->shownRows().empty());
                  }});
    }

    // A bulk delete whose first row's answer is lost and whose look fails: that row is counted
    // apart as not known yet (it may be deleted), never as failed, and the next row's answer
    // leaves its "Check again" in place, which then finds it deleted.
    void bulkDeleteCountsAnUnknownRowApart()
    {
        start({registerInvoicingRoutes});
        auto held = std::make_shared<Json>(js(
            "[{'id':70,'invoicenumber':'INV-70','invoicestatus':'draft','invoicetype':'invoiceout','partner':{'id':5,'partnername':'Acme'}},"
            " {'id':71,'invoicenumber':'INV-71','invoicestatus':'draft','invoicetype':'invoiceout','partner':{'id':5,'partnername':'Acme'}}]"));
        // A one-shot switch shared by the two handlers. Deleting invoice 70 sets it, and the next
        // list read fails and clears it, so exactly that look is spoiled and a later one succeeds.
        auto failNextRead = std::make_shared<bool>(false);
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(
            "{'user':{'id':1,'org_id':9},'organisation':{'name':'Tarvel Traders','currency':'ZAR'},'paymentterms':[]}")));
        api().handle(QStringLiteral("/invoicing/listinvoices/"), [held, failNextRead](const testkit::RecordedRequest &) {
            if (*failNextRead) {
                *failNextRead = false;
                return ScriptedReply::json(500, js("{}"));
            }
            return ScriptedReply::json(200, Json{{"invoices", *held}});
        });
        api().handle(QStringLiteral("/invoicing/getinvoice"), [held, failNextRead](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            if (!body.contains("delete"))
                return ScriptedReply::json(200, Json{{"invoice", Json::object()}});
            // Both ids go through json::str(), so the number 70 in the held row and the id sent
            // are compared as text.
            const QString id = json::str(body, "id");
            held->erase(std::remove_if(held->begin(), held->end(), [&](const Json &row) { return json::str(row, "id") == id; }), held->end());
            // The row has already been erased when the connection drops: the delete is done, but
            // the page cannot know it. Invoice 71 takes the normal answer further down.
            if (id == u"70") {
                *failNextRead = true;
                return ScriptedReply::dropped();
            }
            return ScriptedReply::json(200, js("{'message':'Invoice deleted'}"));
        });
        auto *list = qobject_cast<InvoicesPage *>(m_harness->open(QStringLiteral("/invoicing/invoices")));
        QVERIFY(list && QTest::qWaitFor([list] { return !list->isLoading(); }) && m_harness->settle());
        QCOMPARE(list->shownRows().size(), size_t(2));
        for (const Json &row : list->shownRows())
            list->setRowSelected(row, true);
        list->findChild<QToolButton *>(QStringLiteral("deleteSelectedButton"))->click();
        auto *ask = list->findChild<QMessageBox *>(QStringLiteral("bulkActionQuestion"));
        QVERIFY(ask && ask->isVisible());
        ask->findChild<QPushButton *>(QStringLiteral("bulkYesButton"))->click();
        // One delete for each selected row. The lost one must not be sent a second time, and its
        // unknown outcome must not stop the second from going out.
        QTRY_COMPARE(outcomes::arrivals(api(), QStringLiteral("/invoicing/getinvoice"), "delete"), 2);
        QVERIFY(m_harness->settle());
        QTRY_VERIFY(!list->isLoading());
        // Everything told so far is joined into one text, so that a failing check prints the
        // messages that were actually shown.
        const QString told = MessageBar::history().join(u'|');
        QVERIFY2(!outcomes::toldFailure({QStringLiteral("Failed to process")}), qPrintable(told));
        QVERIFY2(told.contains(QLatin1String("1 deletion(s) not known yet")), qPrintable(told));
        // The offer to check again belongs to invoice 70 and must still stand after the successful
        // answer for 71.
        auto *view = list->findChild<WriteCheckView *>();
        QVERIFY2(view && view->isVisible() && view->shows() == WriteCheckView::Shows::CheckAgain, qPrintable(told));
        view->findChild<QPushButton *>(QStringLiteral("checkAgain"))->click();
        // The switch was cleared by the failed read, so this look gets a real list without invoice
        // 70, and the view can close.
        QTRY_VERIFY(!view->isVisible());
        QVERIFY(outcomes::told(QStringLiteral("The connection dropped, but it was done.")));
        // Still two: checking again only reads and does not repeat the delete.
        QCOMPARE(outcomes::arrivals(api(), QStringLiteral("/invoicing/getinvoice"), "delete"), 2);
    }

    // Read again, the account holds the details sent or the setting chosen: saved, never told
    // failed.
    void bankAccountChange_data() { outcomes::addWays({QStringLiteral("details"), QStringLiteral("setting")}); }
    void bankAccountChange()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        start({registerAccountingRoutes});
        bankingtest::BankingHost banking;
        banking.install(api());
        // The starting values differ from what is sent later: the name becomes FNB Business, the
        // number 62841234, and the sales box goes from off to on. Without a difference a reread
        // could prove nothing.
        auto account = std::make_shared<Json>(js("{'id':1,'account_name':'FNB Cheque','account_number':'6284','bank_name':'FNB',"
                                                 "'account_type':'cheque','account_status':'active','show_on_invoices':true,"
                                                 "'show_on_sales':false,'plaid_linked':false}"));
        const auto answer = [account, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            const QString action = json::str(body, "action");
            if (action == u"update_bank") {
                // A name in the body marks a save of the details; without one, only the sales
                // setting is taken over and the other fields stay as they were.
                if (body.contains("name")) {
                    (*account)["account_name"] = body["name"];
                    // Listed whole: a number shown masked could not show that the save changed it,
                    // and the save would stay not known (a changed field no read shows is never
                    // "saved"; tst_records_read_back covers the masked number).
                    (*account)["account_number"] = body["account_number"];
                    // Pairs of the key as sent and the key as listed. They are equal except for
                    // type, which is listed as account_type.
                    for (const auto &[from, to] : {std::pair{"branch_name", "branch_name"}, std::pair{"branch_code", "branch_code"},
                                                   std::pair{"swift", "swift"}, std::pair{"type", "account_type"},
                                                   std::pair{"show_on_invoices", "show_on_invoices"}, std::pair{"show_on_sales", "show_on_sales"}})
                        (*account)[to] = body[from];
                } else {
                    (*account)["show_on_sales"] = body["show_on_sales"];
                }
                return outcomes::afterBooking(way, js("{'message':'Done'}"));
            }
            if (action == u"link_plaid") {
                (*account)["plaid_linked"] = true;
                return outcomes::afterBooking(way, js("{'message':'Linked'}"));
            }
            // Any other action counts as a read and gets the account as it stands now, including a
            // change whose answer was lost.
            Json data = Json::object();
            data["account"] = *account;
            data["transactions"] = Json::array();
            data["statements"] = Json::array();
            return ScriptedReply::json(200, Json{{"data", data}});
        };
        api().handle(QStringLiteral("/accounting/banking"), answer);
        api().handle(QStringLiteral("/accounting/banking/"), answer);
        m_harness->push(new QLabel(QStringLiteral("below")));
        auto *page = new BankDetailsPage(js("{'id': 1, 'account_name': 'FNB Cheque'}"));
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        BankAccountForm *form = page->findChild<BankAccountForm *>();
        QVERIFY(form);
        const bool details = scenario == u"details";
        // The details are saved by the edit button of an editing form; a setting by its box.
        const auto press = [form, details] {
            QAbstractButton *button = details ? static_cast<QAbstractButton *>(form->editButton()) : form->showOnSales();
            // Once the write is through, the same button means something else: the edit button
            // would start a new edit and the box would be switched off again. The press therefore
            // stops when the form has left edit mode or the box is already ticked.
            if (details ? !form->isEditing() : form->showOnSales()->isChecked())
                return;
            if (button->isVisible() && button->isEnabled())
                button->click();
        };
        form->editButton()->click();  // the form's fields and settings are changed in edit mode
        if (details) {
            form->accountName()->setText(QStringLiteral("FNB Business"));
            form->accountNumber()->setText(QStringLiteral("62841234"));
        }
        runLooked(way, {.press = press,
                  .sent = [this] { return int(bankingtest::sent(api(), QStringLiteral("update_bank")).size()); },
                  .pressAgain = press,
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Account updated")));
                      QVERIFY(!outcomes::toldFailure(kAccountFailures));
                      // Leaving edit mode shows that the form itself took the save as done, beyond
                      // the message.
                      if (details)
                          QVERIFY(!form->isEditing());
                  }});
    }

    // Read again, the account's feed is linked: told so, never failed.
    void linkBankFeed_data() { outcomes::addWays(); }
    void linkBankFeed()
    {
        QFETCH(Way, way);
        start({registerAccountingRoutes});
        bankingtest::BankingHost banking;
        banking.install(api());
        auto linked = std::make_shared<bool>(false);
        const auto answer = [linked, way, &banking](const testkit::RecordedRequest &r) {
            const QString action = json::str(r.json.value_or(Json::object()), "action");
            if (action == u"link_plaid") {
                *linked = true;
                return outcomes::afterBooking(way, js("{'message':'Linked'}"));
            }
            // Starts from the banking host's ready-made account details and replaces only the link
            // flag, so a read before the write shows false and one after it shows true.
            Json details = json::parse(banking.actions.value(QStringLiteral("detailed_bank")).body).value_or(Json::object());
            details["data"]["account"]["plaid_linked"] = *linked;
            return ScriptedReply::json(200, details);
        };
        api().handle(QStringLiteral("/accounting/banking"), answer);
        api().handle(QStringLiteral("/accounting/banking/"), answer);
        m_harness->push(new QLabel(QStringLiteral("below")));
        auto *page = new BankDetailsPage(js("{'id': 1, 'account_name': 'FNB Cheque'}"));
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        BankAccountForm *form = page->findChild<BankAccountForm *>();
        const auto press = [form] {
            if (QPushButton *link = form->connectButton(); link->isVisible() && link->isEnabled())
                link->click();
        };
        // The answered and the reread outcome expect the same sentence: a link confirmed by
        // reading is told just like one confirmed by the server.
        runLooked(way, {.press = press,
                  .sent = [this] { return int(bankingtest::sent(api(), QStringLiteral("link_plaid")).size()); },
                  .pressAgain = press,
                  .answered = [] { QVERIFY(outcomes::told(QStringLiteral("Bank feed linked successfully"))); },
                  .reread = [] {
                      QVERIFY(outcomes::told(QStringLiteral("Bank feed linked successfully")));
                      QVERIFY(!outcomes::toldFailure({QStringLiteral("Error"), QStringLiteral("Failed")}));
                  }});
    }

    // Read again, the organisation holds the defaults sent: saved, never told failed.
    void accountingDefaults_data() { outcomes::addWays(); }
    void accountingDefaults()
    {
        QFETCH(Way, way);
        start({registerAccountingRoutes});
        // The defaults hold ids as text that point into the chart served below: product_sales 10
        // is the Sales account, product_cost_of_goods 20 is Cost of sales, and taxes 1 and 2 are
        // the sales and purchases VAT.
        auto organisation = std::make_shared<Json>(js("{'currency': 'ZAR', 'sales_tax': '1', 'purchases_tax': '2', "
                                                      "'product_cost_of_goods': '20', 'product_sales': '10', 'financial_year_end': '31/12/2027'}"));
        api().handle(QStringLiteral("/accounting/coa"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js(
                "{'coa': [{'name': 'Chart', 'id': 101, 'name': 'SA chart', 'country_code': 'ZA', 'tree': ["
                " {'id': 10, 'code': '4000', 'name': 'Sales', 'user_type_id': 'revenue'},"
                " {'id': 20, 'code': '5000', 'name': 'Cost of sales', 'user_type_id': 'direct_costs'}]}],"
                " 'journals': [{'name': 'Journals', 'id': 201, 'name': 'SA journals', 'country_code': 'ZA', 'tree': [{'id': 1, 'name': 'Sales'}]}],"
                " 'taxes': [{'name': 'Taxes', 'id': 301, 'name': 'VAT', 'country_code': 'ZA', 'tree': ["
                " {'id': 1, 'name': 'VAT', 'amount': 15, 'type_tax_use': 'Sales'},"
                " {'id': 2, 'name': 'Input VAT', 'amount': 15, 'type_tax_use': 'Purchases'}]}]}"));
        });
        api().handle(QStringLiteral("/users/link/"), [organisation](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, Json{{"user", Json{{"org_id", "9"}}}, {"organisation", *organisation}});
        });
        api().handle(QStringLiteral("/accounting/jsonfetch/"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("[]")); });
        api().handle(QStringLiteral("/organisation/update/info"), [organisation, way](const testkit::RecordedRequest &r) {
            const Json info = json::at(r.json.value_or(Json::object()), "info");
            // Only the fields sent are overwritten. A save carrying just product_sales, for
            // example, would leave the currency at ZAR.
            for (auto it = info.begin(); it != info.end(); ++it)
                (*organisation)[it.key()] = it.value();
            return outcomes::afterBooking(way, js("{'message': 'Organisation updated'}"));
        });
        auto *page = qobject_cast<ChartOfAccountsPage *>(
            m_harness->open(QStringLiteral("/accounting/chart-of-accounts"), QVariant::fromValue(js("{'name': 'Harbour Cafe', 'country': 'ZA'}"))));
        QVERIFY(page && QTest::qWaitFor([page] { return !page->isBusy(); }, 10000) && m_harness->settle());
        QVERIFY(page->defaultsCard());
        // Another sales account chosen first: a save that changes nothing could never be told
        // saved, for unchanged fields decide nothing.
        QComboBox *sales = page->defaultsCard()->box("product_sales");
        QVERIFY(sales && sales->count() > 1);
        sales->setFocus();
        // Moves to a neighbouring entry whichever one is selected: of two entries, index 0 goes
        // down and index 1 goes up. A key press also makes the box emit activated(), which
        // setCurrentIndex() does not.
        QTest::keyClick(sales, sales->currentIndex() + 1 < sales->count() ? Qt::Key_Down : Qt::Key_Up);
        const auto press = [page] {
            // The card is asked for on each press instead of being captured, so no pointer is kept
            // to a card the page may have replaced.
            chartsetup::DefaultsCard *card = page->defaultsCard();
            if (!card || page->isBusy() || !card->saveButton()->isVisible())
                return;
            card->saveButton()->click();
            if (auto *question = qobject_cast<ActionConfirmDialog *>(QApplication::activeModalWidget()))
                question->confirmButton()->click();
        };
        runLooked(way, {.press = press,
                  .sent = [this] { return outcomes::arrivals(api(), QStringLiteral("/organisation/update/info")); },
                  .pressAgain = [&] {
                      // The press has no guard against a save that is already settled, so a repeat
                      // in the other ways could send a genuine second write and upset the count.
                      if (way == Way::Slow)
                          press();
                  },
                  .answered = [] { QVERIFY(outcomes::told(QStringLiteral("Organisation updated"))); },
                  .reread = [page] {
                      QVERIFY(QTest::qWaitFor([page] { return !page->isBusy(); }));
                      // The page's own wording, unlike the answered case, which expects the
                      // message the server sent.
                      QVERIFY(outcomes::told(QStringLiteral("Settings saved.")));
                      QVERIFY(!outcomes::toldFailure({QStringLiteral("Error submitting"), QStringLiteral("Failed")}));
                  }});
    }

    // A restart or a recalculation repeats harmlessly: without an answer the session is read
    // again and shown, and nothing says it failed.
    void cashUpHarmless_data() { outcomes::addWays({QStringLiteral("restart"), QStringLiteral("recalculate")}); }
    void cashUpHarmless()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        const bool restart = scenario == u"restart";
        start({registerPosRoutes});
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("17"));
        api().handle(QStringLiteral("/pointofsale/manager"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'is_manager':true}")); });
        api().handle(QStringLiteral("/pointofsale/config"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'config':{}}")); });
        api().handle(QStringLiteral("/pointofsale/order"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'orders':[]}")); });
        // This path takes the recalculation and also serves the session reads; only the type in
        // the body separates them. A read is answered at once, whatever way is being tested.
        api().handle(QStringLiteral("/pointofsale/session"), [way, restart](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") == "recalculate")
                return outcomes::afterBooking(way, js("{'message':'ok'}"));
            Json session = js("{'session':{'id':12,'pos_id':'Till 1','cash_float':'150','total_sales':'1250.5','order_count':3,"
                              "'total_cash':'200.00'}}");
            // The status is fixed by the scenario and does not change after the write. The test
            // judges what the user is told, not a new status.
            session["session"]["cashup_pos_status"] = restart ? "in_progress" : "not_started";
            return ScriptedReply::json(200, session);
        });
        api().handle(QStringLiteral("/pointofsale/cashup"), [way](const testkit::RecordedRequest &) { return outcomes::afterBooking(way, js("{}")); });
        QWidget *screen = PosScreens::cashUpFactory()(12, js("{'id':12,'pos_id':'Till 1'}"));
        m_harness->push(new QLabel(QStringLiteral("below")));
        m_harness->push(screen);
        QVERIFY(m_harness->settle());
        const QString name = restart ? QStringLiteral("restartCashUp") : QStringLiteral("recalculateTotals");
        const auto press = [screen, name] {
            if (auto *b = screen->findChild<QAbstractButton *>(name); b && b->isVisible() && b->isEnabled())
                b->click();
            if (auto *confirm = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                testkit::pressButton(confirm, QStringLiteral("Confirm"));
        };
        // Path and type belong together: a restart posts force_restart to the cash-up path, a
        // recalculation posts recalculate to the session path. Counting by type leaves out the
        // session reads.
        const QString path = restart ? QStringLiteral("/pointofsale/cashup") : QStringLiteral("/pointofsale/session");
        const char *type = restart ? "force_restart" : "recalculate";
        run(way, {.press = press,
                  .sent = [this, path, type] { return outcomes::arrivals(api(), path, "type", type); },
                  .pressAgain = [&] {
                      // Both actions may be offered again once the first has ended, and a press
                      // then would be a new, legitimate write, so only the slow way presses twice.
                      if (way == Way::Slow)
                          press();
                  },
                  .reread = [&] {
                      QVERIFY(!outcomes::toldFailure(kAccountFailures));
                      // The two actions are confirmed in different words, so each scenario checks
                      // its own sentence.
                      QVERIFY(outcomes::told(restart ? QStringLiteral("The connection dropped, but it was done.")
                                                     : QStringLiteral("The connection dropped, but the changes were saved.")));
                  }});
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
TARVEL_SCENARIOS(AccountOutcomesTest)
#include "tst_account_outcomes.moc"
