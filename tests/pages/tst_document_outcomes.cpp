// The document writes whose answer never came: a line added, changed or removed in the invoice
// editor, a document's e-mail, and a quotation's save (stored or new), each read back before it is
// offered again, or, where the host offers no read (the e-mail), sent again only when asked.
#include "pages/OutcomeScenario.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "api/WriteCatalog.h"
#include "core/Http.h"
#include "screens/invoicing/InvoiceLineRow.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/NewInvoicePage.h"
#include "screens/invoicing/ProductSelector.h"
#include "screens/invoicing/QuantityDialog.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/SendMailWidget.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/sales/NewQuotationPage.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using outcomes::Way;
using testkit::js;
using testkit::ScriptedReply;

// Drives the invoice and quotation editors against a scripted host and checks what the user is
// told, and how often each write arrives, when its answer is lost or late. The host's handlers
// change JSON held in shared pointers before they answer, so a later read or list shows what a
// write did even if its reply never reached the page. The line, e-mail and quotation-save tests
// fill a scenario with closures for pressing, counting and checking, and hand it to run() with the
// way the answer behaves. The two tests on new documents and duplicates script their own replies
// and walk through the steps themselves. Each test calls start() with its routes first, then
// scripts the replies, and only then opens a page.
void registerInvoicingRoutes(RouteTable &table);
void registerSalesRoutes(RouteTable &table);

namespace {
// Adding, changing and removing a line share this one path, so both the handler and the counters
// tell them apart by the keys in the line_item.
const QString kInvoiceLines = QStringLiteral("/invoicing/addline");
// Loads, saves and duplicates of a quotation arrive on this same path. A count of writes here has
// to filter on a body key such as "save" or "duplicate_order", or loads would be counted too.
const QString kQuotationOrder = QStringLiteral("/sales/orderdetail/");

const char *const kDocumentLink = "{'user':{'id':1,'org_id':9},'organisation':{'name':'Tarvel Traders','currency':'ZAR'},"
                                  "'paymentterms':[{'code':'COD','paylabel':'Cash'}]}";
// The tax with id 1 at 15 percent is the one that the scripted product names as its default and
// that the stored invoice line carries, so the ids must stay in step.
const char *const kDocumentAccounts = "{'coa':[{'name':'Chart','tree':[{'id':10,'code':'4000','name':'Sales','user_type_id':'revenue'}]}],"
                                      "'journals':[{'name':'Journals','tree':[{'id':1,'code':'INV','name':'Invoices','type':'Sale'}]}],"
                                      "'taxes':[{'name':'Taxes','tree':[{'id':1,'name':'VAT','amount':15,'type_tax_use':'Sales'}]}]}";

// Broad words for the quotation tests, where no failure of any kind may be told. The invoice line
// test names its three exact phrases instead.
const QStringList kDocumentFailures{QStringLiteral("Error"), QStringLiteral("Failed")};
} // namespace

// The helpers before the slots serve the invoice tests only. What the host holds is created by
// each test and shared with the handlers, so no document state passes from one test to the next.
class DocumentOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    // Invoice 57 of partner 5 (one line, 901) in its editor; the lines as the host holds them.
    NewInvoicePage *openInvoice(Way way, std::shared_ptr<Json> items)
    {
        start({registerInvoicingRoutes});
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(kDocumentLink)));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(kDocumentAccounts)));
        api().reply(QStringLiteral("/inventory/getproducts"),
                    ScriptedReply::json(200, js("{'products':[{'id':41,'productname':'Table lamp','sellingPrice':10,'costPrice':4,"
                                                "'itemactive':true,'stockQuantity':3,'defaultSalesTaxId':1}]}")));
        // The handler holds the shared pointer, not a copy of the lines, and builds the invoice
        // anew at each request. After a line is added, the next load therefore returns two lines,
        // and after a removal none.
        api().handle(QStringLiteral("/invoicing/getinvoice"), [items](const testkit::RecordedRequest &) {
            Json invoice = js("{'id':57,'invoicenumber':'INV-0057','invoicestatus':'draft','invoicetype':'invoiceout',"
                              "'partner':{'id':5,'partnername':'Acme','email':'ap@acme.test'}}");
            invoice["items"] = *items;
            return ScriptedReply::json(200, Json{{"invoice", invoice}});
        });
        // Each branch changes the stored lines first and calls afterBooking last, so the write
        // stands on the host whatever then happens to the answer. That is what a later read relies
        // on to find it.
        api().handle(kInvoiceLines, [items, way](const testkit::RecordedRequest &r) {
            Json line = json::at(r.json.value_or(Json::object()), "line_item");
            // Removal is tested before the id, because a line to be deleted also names its id and
            // would otherwise be merged as a change.
            if (json::isTrue(json::at(line, "delete"))) {
                items->erase(std::remove_if(items->begin(), items->end(),
                                            [&](const Json &l) { return json::str(l, "id") == json::str(line, "id"); }),
                             items->end());
                return outcomes::afterBooking(way, js("{'message':'Line removed'}"));
            }
            // A line with an id is a change: only the keys that were sent overwrite the stored
            // ones. Sending id 901 with quantity 3 leaves the price at 10 if no price was sent.
            if (line.contains("id")) {
                for (Json &stored : *items)
                    if (json::str(stored, "id") == json::str(line, "id"))
                        for (const auto &[key, value] : line.items())
                            stored[key] = value;
                return outcomes::afterBooking(way, js("{'message':'Line updated'}"));
            }
            // The new line gets the fixed id 88, which the add scenario looks for after the
            // reread. A second add in the same test would store another line with that id, so this
            // handler suits one add per test.
            line["id"] = 88;
            items->push_back(line);
            return outcomes::afterBooking(way, js("{'items':{'id':88}}"));
        });
        // The argument names the invoice without its lines or partner; those come from the
        // scripted load.
        Json argument = Json::object();
        argument["invoice"] = js("{'id':57,'invoicenumber':'INV-0057','invoicestatus':'draft','invoicetype':'invoiceout'}");
        auto *page = qobject_cast<NewInvoicePage *>(m_harness->open(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(argument)));
        // The page has to finish loading and the harness has to settle before editing starts. A
        // null return covers a page of another type, a load that outlasts 20 seconds and a harness
        // that does not settle, so callers check the result first.
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000) || !m_harness->settle())
            return nullptr;
        page->setEditing(true);
        return m_harness->settle() ? page : nullptr;
    }
    static InvoiceLinesSection *section(QWidget *page) { return page->findChild<InvoiceLinesSection *>(); }

    // Picks the lamp in the product sheet and adds two of it.
    void addThroughThePicker()
    {
        m_harness->find<QPushButton>(QStringLiteral("addLineButton"))->click();
        auto *sheet = m_harness->currentPage()->findChild<ProductSheet *>();
        QVERIFY(sheet);
        ProductSelector *selector = sheet->selector();
        // The products arrive through a request of their own, so the choice waits for them. Index
        // 0 is then the table lamp, the one product scripted.
        QVERIFY(QTest::qWaitFor([selector] { return !selector->isLoading(); }, 10000));
        selector->choose(0);
        auto *dialog = selector->findChild<QuantityDialog *>();
        QVERIFY(dialog);
        dialog->quantityField()->setText(QStringLiteral("2"));
        dialog->addButton()->click();
    }

private slots:
    // The divisor is a static setting that outlasts the test object's slots, so it is set before
    // each test and put back to 1 after it.
    void init() { Timeouts::setDivisorForTests(10); }
    void cleanup()
    {
        // The harness goes first, so that its pages are gone before the timeouts return to their
        // full length.
        m_harness.reset();
        Timeouts::setDivisorForTests(1);
    }

    // Read again, the lines show the line added, the change made or the line gone: told so, the
    // editor shows the lines as the host holds them, and nothing is sent twice.
    void invoiceLine_data() { outcomes::addWays({QStringLiteral("add"), QStringLiteral("change"), QStringLiteral("remove")}); }
    // The three scenarios differ in how they press, which requests they count and what they
    // expect. Add and change leave pressAgain unset; only the removal is pressed a second time.
    void invoiceLine()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        auto items = std::make_shared<Json>(js("[{'id':901,'product_id':41,'name':'Table lamp','description':'Table lamp',"
                                               "'quantity':1,'price':10,'uom':'unit','tax':{'id':1,'amount':15,'included_in_price':false}}]"));
        NewInvoicePage *page = openInvoice(way, items);
        QVERIFY(page);
        // Counts the line requests that carry the given key, or with a null key those without an
        // id, which are the adds. With "id" a removal would be counted as well, which does no harm
        // because the change scenario removes nothing. Each request on this path is taken to have
        // a JSON body.
        const auto lineSent = [this](const char *key) {
            int n = 0;
            for (const testkit::RecordedRequest &r : api().requests(kInvoiceLines)) {
                const Json line = json::at(*r.json, "line_item");
                n += key ? line.contains(key) : !line.contains("id");
            }
            return n;
        };
        // Several closures below capture locals by reference. They are called from run(), while
        // this slot's variables are still alive, and must not be kept beyond it.
        outcomes::Scenario s;
        if (scenario == u"add") {
            s.press = [this] { addThroughThePicker(); };
            s.sent = [lineSent] { return lineSent(nullptr); };
            // Two lines alone would not prove that the host's version is shown; id 88 does, since
            // it is given out by the host and the answer that named it was lost.
            s.reread = [&] {
                QVERIFY(outcomes::told(QStringLiteral("Line Item Updated")));
                QCOMPARE(page->header().items.size(), size_t(2));
                QCOMPARE(page->header().items.back().id().text(), QStringLiteral("88"));
            };
            s.answered = [&] { QCOMPARE(page->header().items.size(), size_t(2)); };
        } else if (scenario == u"change") {
            // One key typed in the wide row's quantity: one change, sent once its wait has passed.
            s.press = [page] {
                // value(0) yields null when there are no rows, which the next check catches. The
                // quantity field is used only once the row has its wide layout.
                InvoiceLineRow *row = section(page)->rows().value(0);
                QVERIFY(row && QTest::qWaitFor([row] { return row->isWide(); }));
                QLineEdit *quantity = row->field(InvoiceLineRow::Field::Quantity);
                // Selecting the old text makes the key replace it: the stored 1 becomes 3, not 13
                // or 31.
                quantity->selectAll();
                QTest::keyClicks(quantity, QStringLiteral("3"));
            };
            s.sent = [lineSent] { return lineSent("id"); };
            s.answered = [&] { QTRY_COMPARE(page->header().items.front().quantityText(), QStringLiteral("3")); };
            s.reread = [&] {
                QVERIFY(outcomes::told(QStringLiteral("The connection dropped, but the changes were saved.")));
                // After the reread the number is compared rather than its text, so the way the
                // quantity is written does not matter.
                QVERIFY(page->header().items.front().quantity().value == Decimal::whole(3));
            };
        } else {
            // The row is looked up at each press instead of being captured, because by the second
            // press it may be hidden or gone. In that case the press does nothing.
            const auto pressRemove = [page] {
                if (InvoiceLineRow *row = section(page)->rows().value(0); row && row->isVisible())
                    row->removeButton()->click();
            };
            s.press = pressRemove;
            s.sent = [lineSent] { return lineSent("delete"); };
            s.pressAgain = pressRemove;
            s.answered = [&] { QTRY_VERIFY(page->header().items.empty()); };
            s.reread = [&] {
                QVERIFY(outcomes::told(QStringLiteral("The connection dropped, but the line was removed")));
                QVERIFY(page->header().items.empty());
            };
        }
        run(way, s);
        // Holds for each scenario and each way, answered or not: the write was booked, so none of
        // these failures may be told.
        QVERIFY(!outcomes::toldFailure({QStringLiteral("Error updating"), QStringLiteral("Error adding"), QStringLiteral("Error removing")}));
    }

    // The host offers no read of the mails it sent: one whose answer never came is never told as
    // failed. It stands on the invoice as not known, its e-mail withheld, with "Send again" and "It
    // was not done" (nothing more goes out by itself).
    void emailDocument_data() { outcomes::addWays(); }
    // The mail handler keeps no state, since there is nothing the page could read back. The checks
    // therefore rest on what is told, on the dialog and on the invoice's own check view.
    void emailDocument()
    {
        QFETCH(Way, way);
        auto items = std::make_shared<Json>(js("[{'id':901,'price':1500,'quantity':1}]"));
        NewInvoicePage *page = openInvoice(way, items);
        QVERIFY(page);
        // openInvoice leaves the editor in editing mode; the e-mail action is used from the
        // invoice outside it.
        page->setEditing(false);
        api().reply(QStringLiteral("/sales/getinvoice"), ScriptedReply::json(200, js("{'url':'https://pub.test/7'}")));
        api().handle(QStringLiteral("/crm/sendemail/"),
                     [way](const testkit::RecordedRequest &) { return outcomes::afterBooking(way, Json::object()); });
        m_harness->find<QToolButton>(QStringLiteral("statusAction_email"))->click();
        // The dialog may be deleted once it closes, so it is held in a QPointer and each later use
        // tests for null first.
        QPointer<SendMailWidget> mail = testkit::openDialog<SendMailWidget>();
        // Serves as both first and second press. A dialog that is gone, hidden or has its button
        // disabled swallows the press, and the count of arrivals then shows that nothing more went
        // out.
        const auto send = [&mail] {
            if (mail && mail->isVisible() && mail->sendButton()->isEnabled())
                mail->sendButton()->click();
        };
        run(way, {.press = send,
                  .sent = [this] { return outcomes::arrivals(api(), QStringLiteral("/crm/sendemail/")); },
                  .pressAgain = [&] {
                      // While it is out the dialog takes nothing; once not known, the invoice
                      // offers no new e-mail until this one is decided.
                      send();
                      // With a slow answer the mail is still under way, so only the second press
                      // matters here and the checks for an unknown outcome do not apply yet.
                      if (way == Way::Slow)
                          return;
                      // A button that was removed and one that is merely hidden both count as not
                      // offered.
                      auto *email = page->findChild<QToolButton *>(QStringLiteral("statusAction_email"));
                      QVERIFY(!email || !email->isVisible());
                  },
                  .answered = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Email sent successfully")));
                      QTRY_VERIFY(!mail || !mail->isVisible());
                  },
                  .reread = [&] {
                      QVERIFY(outcomes::neverTold(QStringLiteral("Error sending email")));
                      QVERIFY(outcomes::neverTold(NoAnswerError::text()));
                      QTRY_VERIFY(!mail || !mail->isVisible());
                      // The view is searched for once, after the dialog has closed, and only its
                      // visibility and state are retried. It must therefore already exist at this
                      // point.
                      auto *view = page->findChild<WriteCheckView *>();
                      QTRY_VERIFY(view && view->isVisible() && view->shows() == WriteCheckView::Shows::SendAgainOnly);
                      QVERIFY(view->findChild<QPushButton *>(QStringLiteral("sendAgain"))->isVisible());
                      QVERIFY(view->findChild<QPushButton *>(QStringLiteral("saidNotDone"))->isVisible());
                  }});
    }

    // Two new documents are two drafts. While the first one's save is not known, a second new
    // document of the same kind neither has its Save withheld nor shows the first one's check, and
    // its own save makes its own record. The first draft is reached again from its list, where
    // "Send again" sends only what that draft sent.
    void newDocumentsKeepTheirOwnSaves_data()
    {
        QTest::addColumn<bool>("quotation");
        QTest::newRow("quotation") << true;
        QTest::newRow("invoice") << false;
    }
    // Three saves are expected in this order: the first draft's, which is lost; the second
    // document's, which becomes 61; and the first draft's resend, which becomes 62. The same steps
    // run for quotations and invoices, with paths, keys and page types chosen by the flag.
    void newDocumentsKeepTheirOwnSaves()
    {
        QFETCH(bool, quotation);
        start({quotation ? registerSalesRoutes : registerInvoicingRoutes});
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(kDocumentLink)));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(kDocumentAccounts)));
        // Quotations load and save on one path. For invoices the two paths differ only by the
        // trailing slash, so the slash matters here.
        const QString savePath = quotation ? kQuotationOrder : QStringLiteral("/invoicing/getinvoice/");
        const QString loadPath = quotation ? kQuotationOrder : QStringLiteral("/invoicing/getinvoice");
        const char *const referenceKey = quotation ? "quotereference" : "invoicereference";
        auto listed = std::make_shared<Json>(Json::array());
        auto nextId = std::make_shared<int>(61);
        // Filters on the "save" key because loads of a quotation are recorded under the same path.
        const auto saves = [this, savePath] {
            QList<Json> sent;
            for (const testkit::RecordedRequest &r : api().requests(savePath))
                if (r.json && r.json->contains("save"))
                    sent << *r.json;
            return sent;
        };
        // The first save is lost before the host books it; every later one is booked and answered.
        const auto answer = [listed, nextId, quotation](const Json &body, int saveNumber) {
            // The lost save leaves no trace: it is not listed and takes no id, so the next save
            // still gets 61.
            if (saveNumber == 1)
                return ScriptedReply::dropped();
            Json made = Json::object();
            made["id"] = (*nextId)++;
            // The id was stored just above, so the number is made from it and not from the
            // counter, which has already moved on. Id 61 gives "Q-61" or "INV-61".
            made[quotation ? "quotenumber" : "invoicenumber"] = (quotation ? "Q-" : "INV-") + std::to_string(made["id"].get<int>());
            made[quotation ? "quotestatus" : "invoicestatus"] = "draft";
            made["partner"] = Json{{"id", body["partner"]}};
            made[quotation ? "quotereference" : "invoicereference"] = body[quotation ? "quotereference" : "invoicereference"];
            if (!quotation)
                made["invoicetype"] = "invoiceout";
            listed->push_back(made);
            return ScriptedReply::json(200, Json{{quotation ? "quotation" : "invoice", made}});
        };
        // One counter is shared by the handlers of both paths, so "the first save" means the first
        // of the whole test, whichever path it arrives on.
        auto count = std::make_shared<int>(0);
        api().handle(loadPath, [answer, count, quotation](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            if (body.contains("save"))
                return answer(body, ++*count);
            if (quotation)
                return ScriptedReply::json(200, js("{'quotation':{'quotestatus':'draft'}}"));
            // A new invoice's load names the partner it was asked for.
            Json invoice = js("{'invoicetype':'invoiceout','invoicestatus':'draft'}");
            // Without a partner in the request the reply carries none either. Partner 5 comes back
            // as Acme and any other as Beta, which keeps the two drafts distinguishable by name.
            const QString partner = json::str(body, "partner");
            if (!partner.isEmpty())
                invoice["partner"] = Json{{"id", json::at(body, "partner")}, {"partnername", partner == u"5" ? "Acme" : "Beta"}};
            return ScriptedReply::json(200, Json{{"invoice", invoice}});
        });
        // Only invoices have a separate path for saving. The condition keeps the quotation path,
        // which also serves loads, from getting a handler that takes each request for a save.
        if (savePath != loadPath)
            api().handle(savePath, [answer, count](const testkit::RecordedRequest &r) { return answer(r.json.value_or(Json::object()), ++*count); });
        // The list is built from the booked documents at each request, so a look for the lost save
        // finds nothing.
        api().handle(quotation ? QStringLiteral("/users/listquote/") : QStringLiteral("/invoicing/listinvoices/"),
                     [listed, quotation](const testkit::RecordedRequest &) {
                         return ScriptedReply::json(200, Json{{quotation ? "quotes" : "invoices", *listed}});
                     });
        const QString editorRoute = quotation ? QStringLiteral("/sales/quotations/new") : QStringLiteral("/invoicing/invoice/new");
        const auto openNew = [&](const char *partner) -> QWidget * {
            Json argument = Json::object();
            argument[quotation ? "customer" : "partner"] = js(partner);
            if (!quotation)
                argument["type"] = "invoiceout";
            QWidget *page = m_harness->open(editorRoute, QVariant::fromValue(argument));
            return page && m_harness->settle() ? page : nullptr;
        };
        // Returns null for a button that is missing, hidden or disabled, so a null result is how
        // the checks below recognise a withheld Save.
        const auto saveButton = [](QWidget *page) {
            auto *save = page->findChild<QToolButton *>(QStringLiteral("saveButton"));
            return save && save->isVisible() && save->isEnabled() ? save : nullptr;
        };
        const auto typeAndSave = [&](QWidget *page, const QString &reference) {
            auto *field = page->findChild<QLineEdit *>(QStringLiteral("referenceField"));
            QVERIFY(field && field->isEnabled());
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, reference);
            QToolButton *save = saveButton(page);
            QVERIFY(save);
            save->click();
        };
        // A page may hold several check views; the first visible one counts, and null means that
        // no check is shown.
        const auto checkShown = [](QWidget *page) -> WriteCheckView * {
            for (WriteCheckView *view : page->findChildren<WriteCheckView *>())
                if (view->isVisible())
                    return view;
            return nullptr;
        };
        // The cast result is used unchecked, so the page passed in must be the editor of the kind
        // under test.
        const auto idOf = [quotation](QWidget *page) {
            return quotation ? qobject_cast<NewQuotationPage *>(page)->header().quotationId.text()
                             : qobject_cast<NewInvoicePage *>(page)->header().invoiceId.text();
        };

        api().setKeepAlive(true);
        QPointer<QWidget> first = openNew("{'id':5,'partnername':'Acme'}");
        QVERIFY(first);
        typeAndSave(first, QStringLiteral("PO A"));
        // The save was dropped before booking and the list is still empty, so the look ends with
        // nothing found yet.
        QTRY_VERIFY(checkShown(first) && checkShown(first)->shows() == WriteCheckView::Shows::NotFoundYet);

        // Another new document, opened over the first.
        QPointer<QWidget> second = openNew("{'id':6,'partnername':'Beta'}");
        QVERIFY(second);
        QVERIFY2(!checkShown(second), "a new document shows another draft's save");
        QVERIFY2(saveButton(second), "a new document's Save is withheld by another draft's save");
        typeAndSave(second, QStringLiteral("PO B"));
        // Getting 61 shows that the second document made its own record and was not taken for the
        // first one's save.
        QTRY_COMPARE(idOf(second), QStringLiteral("61"));
        QCOMPARE(json::str(saves().last(), referenceKey), QStringLiteral("PO B"));

        // The first draft, from the list.
        QWidget *list = m_harness->open(quotation ? QStringLiteral("/sales/quotes") : QStringLiteral("/invoicing/invoices/out"));
        QVERIFY(list && m_harness->settle());
        const QList<ClickableFrame *> drafts = list->findChildren<ClickableFrame *>(QStringLiteral("unresolvedDraft"));
        // Exactly one draft may remain: the second document was answered and is no longer open to
        // question.
        QCOMPARE(drafts.size(), 1);
        QVERIFY2(drafts.first()->accessibleName().contains(u"Acme") && drafts.first()->accessibleName().contains(u"PO A"),
                 qPrintable(drafts.first()->accessibleName()));
        QTest::mouseClick(drafts.first(), Qt::LeftButton);
        // The click opens the editor in its own time, so the current page is taken only after it
        // has changed from the list.
        QTRY_VERIFY(m_harness->currentPage() != list);
        QWidget *reopened = m_harness->currentPage();
        QVERIFY(m_harness->settle());
        // The host never stored "PO A" and its load reply carries no reference, so the text can
        // only come from what the application kept of the draft.
        QCOMPARE(reopened->findChild<QLineEdit *>(QStringLiteral("referenceField"))->text(), QStringLiteral("PO A"));
        QTRY_VERIFY(checkShown(reopened) && checkShown(reopened)->shows() == WriteCheckView::Shows::NotFoundYet);
        QVERIFY(!saveButton(reopened));
        checkShown(reopened)->findChild<QPushButton *>(QStringLiteral("sendAgain"))->click();
        QTRY_COMPARE(idOf(reopened), QStringLiteral("62"));
        api().setKeepAlive(false);
        // The lost save, the second document's save and the one resend make three; a fourth would
        // mean that something was sent without being asked for.
        QCOMPARE(saves().size(), 3);
        QCOMPARE(json::str(saves().last(), referenceKey), QStringLiteral("PO A"));
        // The resend must carry the first draft's partner 5, not partner 6 of the document saved
        // in between.
        QCOMPARE(json::str(saves().last(), "partner"), QStringLiteral("5"));
        // Once the resend is answered, no record of an unresolved save of this kind may be left
        // behind.
        QVERIFY(api::PendingWrites::instance().records(quotation ? api::declared::createQuotation : api::declared::createInvoice).isEmpty());
    }

    // A duplicate answered 200 without the copy it made: the host's word that it duplicated, but
    // naming nothing the editor can open. One outcome is told, the look's (here the copy not listed
    // yet: only looked for, never sent again), never both "duplicated" and "Error duplicating".
    void duplicateAnsweredWithoutTheCopy()
    {
        start({registerSalesRoutes});
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(kDocumentLink)));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(kDocumentAccounts)));
        // The list is fixed and holds only the original, so the look for the copy cannot find one
        // during this test.
        api().reply(QStringLiteral("/users/listquote/"),
                    ScriptedReply::json(200, js("{'quotes':[{'id':42,'quotenumber':'Q-42','quotestatus':'sent','partner':{'id':5}}]}")));
        api().handle(kQuotationOrder, [](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            // The reply reports success but carries no id and no quotation, which is the case
            // under test.
            if (body.contains("duplicate_order"))
                return ScriptedReply::json(200, js("{'message':'Quotation duplicated'}"));
            return ScriptedReply::json(200, js("{'quotation':{'id':42,'quotenumber':'Q-42','quotestatus':'sent',"
                                               "'partner':{'id':5,'partnername':'Acme'}}}"));
        });
        Json argument = Json::object();
        argument["quotation"] = js("{'id':42,'quotenumber':'Q-42','quotestatus':'sent','partner':{'id':5,'partnername':'Acme'}}");
        auto *page = qobject_cast<NewQuotationPage *>(m_harness->open(QStringLiteral("/sales/quotations/new"), QVariant::fromValue(argument)));
        QVERIFY(page && QTest::qWaitFor([page] { return !page->isLoading(); }, 20000) && m_harness->settle());
        auto *duplicate = m_harness->find<QToolButton>(QStringLiteral("statusAction_duplicate"));
        QVERIFY(duplicate && duplicate->isVisible());
        duplicate->click();
        QTRY_COMPARE(outcomes::arrivals(api(), kQuotationOrder, "duplicate_order"), 1);
        // The look that follows the answer has to finish before the messages are read, or the
        // checks below could pass too early.
        QVERIFY(m_harness->settle());
        const QString told = MessageBar::history().join(u'|');
        QVERIFY2(!told.contains(QLatin1String("Quotation duplicated successfully")), qPrintable(told));
        QVERIFY2(!outcomes::toldFailure(kDocumentFailures), qPrintable(told));
        WriteCheckView *view = nullptr;
        for (WriteCheckView *v : page->findChildren<WriteCheckView *>())
            if (v->isVisible())
                view = v;
        // Booked differs from NotFoundYet: the host said that it duplicated, so neither of the
        // buttons checked next is offered. They exist in the view but stay hidden.
        QVERIFY2(view && view->shows() == WriteCheckView::Shows::Booked, qPrintable(told));
        QVERIFY(!view->findChild<QPushButton *>(QStringLiteral("sendAgain"))->isVisible());
        QVERIFY(!view->findChild<QPushButton *>(QStringLiteral("saidNotDone"))->isVisible());
    }

    // A stored quotation read again holding what was sent was saved; a new one is the quotation
    // the customer's list shows now and did not before. Either way: saved, never told failed.
    void saveQuotation_data() { outcomes::addWays({QStringLiteral("stored"), QStringLiteral("new")}); }
    // A stored quotation is confirmed by reading record 42 again, a new one by finding 60 in a
    // list that began with 42 alone. The two kinds of evidence are why the host keeps both a
    // record and a list.
    void saveQuotation()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        const bool isNew = scenario == u"new";
        start({registerSalesRoutes});
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(kDocumentLink)));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js("{'coa':[{'name':'Chart','id':10}],'journals':[{'name':'Journals','id':1}],"
                                                                                 "'taxes':[{'name':'Taxes','id':1,'name':'VAT','amount':15}]}")));
        auto record = std::make_shared<Json>(js("{'id':42,'quotenumber':'Q-42','quotestatus':'draft','partner':{'id':5,'partnername':'Acme'},"
                                                "'quotereference':'','comments':''}"));
        auto listed = std::make_shared<Json>(js("[{'id':42,'quotenumber':'Q-42','quotestatus':'draft'}]"));
        api().handle(QStringLiteral("/users/listquote/"),
                     [listed](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json{{"quotes", *listed}}); });
        api().handle(kQuotationOrder, [record, listed, way, isNew](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            if (!body.contains("save")) {
                // A load without an id is the blank form for a new quotation. It already shows the
                // number Q-60 but has no id, so only a save can supply 60.
                if (json::str(body, "id").isEmpty())
                    return ScriptedReply::json(200, js("{'quotation':{'quotenumber':'Q-60','quotestatus':'draft'}}"));
                return ScriptedReply::json(200, Json{{"quotation", *record}});
            }
            if (isNew) {
                const Json made = js("{'id':60,'quotenumber':'Q-60','quotestatus':'draft','partner':{'id':5}}");
                listed->push_back(made);
                return outcomes::afterBooking(way, Json{{"quotation", made}});
            }
            // The host keeps every field the save sends; the partner it lists as its record.
            for (const auto &[key, value] : body.items())
                if (key != "id" && key != "partner")
                    (*record)[key] = value;
            return outcomes::afterBooking(way, Json{{"quotation", *record}});
        });
        Json argument = Json::object();
        if (isNew)
            argument["customer"] = js("{'id':5,'partnername':'Acme'}");
        else
            argument["quotation"] = js("{'id':'42','quotenumber':'Q-42'}");
        auto *page = qobject_cast<NewQuotationPage *>(m_harness->open(QStringLiteral("/sales/quotations/new"), QVariant::fromValue(argument)));
        QVERIFY(page && QTest::qWaitFor([page] { return !page->isLoading(); }, 20000) && m_harness->settle());
        page->setEditing(true);
        auto *reference = m_harness->find<QLineEdit>(QStringLiteral("referenceField"));
        reference->setFocus();
        QTest::keyClicks(reference, QStringLiteral("PO 9"));
        // The button is looked up at each press and pressed only if it is visible and enabled, so
        // a second press while Save is withheld sends nothing.
        const auto pressSave = [this] {
            if (auto *save = m_harness->find<QToolButton>(QStringLiteral("saveButton")); save && save->isVisible() && save->isEnabled())
                save->click();
        };
        const QString id = isNew ? QStringLiteral("60") : QStringLiteral("42");
        run(way, {.press = pressSave,
                  .sent = [this] { return outcomes::arrivals(api(), kQuotationOrder, "save"); },
                  .pressAgain = pressSave,
                  .answered = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Quotation saved successfully")));
                      QVERIFY(!page->isEditing());
                  },
                  .reread = [&] {
                      QTRY_VERIFY(!page->isEditing());
                      QVERIFY(outcomes::told(isNew ? QStringLiteral("The connection dropped, but the quotation was saved: #Q-60")
                                                   : QStringLiteral("The connection dropped, but the changes were saved.")));
                      QVERIFY(!outcomes::toldFailure(kDocumentFailures));
                      QCOMPARE(page->header().quotationId.text(), id);
                      // For a new quotation the host's replies never contain the reference, so
                      // here the check proves that the typed text survived in the editor. The
                      // stored record began with an empty reference.
                      QCOMPARE(page->header().reference, QStringLiteral("PO 9"));
                  }});
    }
};

TARVEL_SCENARIOS(DocumentOutcomesTest)
#include "tst_document_outcomes.moc"
