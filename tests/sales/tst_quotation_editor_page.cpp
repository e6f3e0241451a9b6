// The quotation editor against the fake host: a new quotation's start and load, the save with its
// totals and a refused save that keeps everything typed, an opened quotation in view mode with its
// loaded customer, the delayed line updates (one line's quick edits merged, a grouped price kept,
// a decimal comma read, a decimal quantity kept, a waiting edit sent before a save and on
// leaving), a save refused after a failed session refresh, the conversion and the status bar's
// own words, the expiry chips, the customer card's shortcuts and the print and chat output.
#include "testkit/FakeUrlLauncher.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Http.h"
#include "core/Preferences.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/invoicing/PartnerSelector.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/sales/NewQuotationPage.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;

void registerSalesRoutes(RouteTable &table);

namespace {
const QString kQuotationEditorRoute = QStringLiteral("/sales/quotations/new");
const QString kEditorOrder = QStringLiteral("/sales/orderdetail/");
const QString kEditorLines = QStringLiteral("/sales/addline");
const char *const kEditorLink = "{'user':{'id':1,'org_id':9},'organisation':{'currency':'ZAR'},"
                          "'paymentterms':[{'code':'COD','paylabel':'Cash'},{'code':'NET30','paylabel':'30 days'}]}";
const char *const kEditorAccounts = "{'coa':[{'name':'Chart','id':10}],'journals':[{'name':'Journals','id':1}],'taxes':[{'name':'Taxes','id':1,'name':'VAT','amount':15}]}";
const char *const kEditorLine = "{'id':901,'product_id':41,'name':'Desk lamp','quantity':2,'price':'1,234.50','uom':'Units',"
                          "'discount':0,'tax':{'id':1,'amount':15,'included_in_price':false}}";
} // namespace

class QuotationEditorPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    testkit::FakeApiHost &api() { return m_harness->api(); }

    NewQuotationPage *open(const QVariant &argument = {})
    {
        auto *page = qobject_cast<NewQuotationPage *>(m_harness->open(kQuotationEditorRoute, argument));
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000))
            return nullptr;
        m_harness->settle();
        return page;
    }
    // The reply of quotation 42 of the status, with its one line.
    static ScriptedReply quotationWithLine(const char *status)
    {
        Json record = js("{'id':42,'quotenumber':'Q-42','partner':{'id':5,'partnername':'Acme'}}");
        record["quotestatus"] = status;
        record["items"] = Json::array({js(kEditorLine)});
        return ScriptedReply::json(200, Json{{"quotation", record}});
    }
    NewQuotationPage *openWithLine(const char *status = "draft")
    {
        api().reply(kEditorOrder, quotationWithLine(status));
        Json argument = Json::object();
        argument["quotation"] = js("{'id':'42','quotenumber':'Q-42'}");
        NewQuotationPage *page = open(QVariant::fromValue(argument));
        if (page)
            page->setEditing(true);
        return page;
    }
    InvoiceLineRow *firstRow(NewQuotationPage *page)
    {
        auto *section = page->findChild<InvoiceLinesSection *>();
        return section ? section->rows().value(0) : nullptr;
    }
    // The first line's price, typed over in its wide row; null when the row is not there.
    QLineEdit *typePrice(NewQuotationPage *page, const QString &text)
    {
        InvoiceLineRow *row = firstRow(page);
        if (!row || !QTest::qWaitFor([row] { return row->isWide(); }))
            return nullptr;
        QLineEdit *price = row->field(InvoiceLineRow::Field::Price);
        price->selectAll();
        QTest::keyClicks(price, text);
        return price;
    }
    QList<Json> lineItems()
    {
        QList<Json> items;
        for (const auto &r : api().requests(kEditorLines))
            items << json::at(*r.json, "line_item");
        return items;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerSalesRoutes};
        options.standIns = {QStringLiteral("/organisations"), QStringLiteral("/inventory/products/new")};
        options.size = QSize(1400, 900);
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(kEditorLink)));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(kEditorAccounts)));
        MessageBar::clearHistory();
        Timeouts::setDivisorForTests(10);
    }
    void cleanup()
    {
        m_harness.reset();
        Timeouts::setDivisorForTests(1);
    }

    void aNewQuotationLoadsAndSaves()
    {
        // The load answers a new quotation's number; the first save is refused, the second taken.
        auto saves = std::make_shared<int>(0);
        api().handle(kEditorOrder, [saves](const testkit::RecordedRequest &r) {
            if (!r.json || !r.json->contains("save"))
                return ScriptedReply::json(200, js("{'quotation':{'quotenumber':'Q-7','quotestatus':'draft'}}"));
            if (++*saves == 1)
                return ScriptedReply::json(500, js("{'message':'down'}"));
            return ScriptedReply::json(200, js("{'quotation':{'id':77,'quotenumber':'Q-7','quotestatus':'draft'}}"));
        });
        Json argument = Json::object();
        argument["customer"] = js("{'id':5,'partnername':'Acme','payment_term_id':'NET30'}");
        NewQuotationPage *page = open(QVariant::fromValue(argument));
        QVERIFY(page);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY(page->isEditing());
        QCOMPARE(page->title(), QStringLiteral("New Q-7"));
        QCOMPARE(api().requests(kEditorOrder).first().body,
                 qb(qPrintable(QStringLiteral("{'org_id':'9','orderid':'','partner':5,'quotedatetime':'%1','userid':'u1','id':''}")
                                   .arg(today))));
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("dateField"))->text(), today);
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("expiryField"))->text(), today);

        // A refusal keeps editing mode and everything typed.
        auto *reference = m_harness->find<QLineEdit>(QStringLiteral("referenceField"));
        reference->setFocus();
        QTest::keyClicks(reference, QStringLiteral("PO 9"));
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        QVERIFY(QTest::qWaitFor([this] { return api().requests(kEditorOrder).size() == 2; }, 10000));
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 10000));
        // Told in the page's words, then the host's.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error saving quotation: down"));
        QVERIFY(page->isEditing());
        QCOMPARE(reference->text(), QStringLiteral("PO 9"));

        // The host may have saved what it refused: the second press looks first, finds no new
        // quotation listed, and saves.
        api().reply(QStringLiteral("/users/listquote/"), ScriptedReply::json(200, js("{'quotes':[]}")));
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        QVERIFY(QTest::qWaitFor([page] { return !page->isEditing(); }, 10000));
        const Json sent = *api().requests(kEditorOrder).last().json;
        QCOMPARE(json::str(sent, "partner"), QStringLiteral("5"));
        QCOMPARE(json::str(sent, "quotereference"), QStringLiteral("PO 9"));
        // The customer's term is the one shown, so it is the one saved.
        QCOMPARE(json::str(sent, "quoteterms"), QStringLiteral("NET30"));
        QCOMPARE(json::str(sent, "quotetotal"), QStringLiteral("0.00"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Quotation saved successfully"));
        QCOMPARE(page->header().quotationId.text(), QStringLiteral("77"));
        QVERIFY(m_harness->find<QWidget>(QStringLiteral("statusCard"))->isVisible());
    }

    void anOpenedQuotationShowsAndFollowsItsLoad()
    {
        api().reply(kEditorOrder, ScriptedReply::json(200, js("{'quotation':{'id':42,'quotenumber':'Q-42','quotestatus':'confirmed',"
                                                        "'partner':{'id':6,'partnername':'Karoo Build'}}}")));
        Json argument = Json::object();
        argument["quotation"] = js("{'id':'42','quotenumber':'Q-42','quotestatus':'draft','partner':{'id':5}}");
        NewQuotationPage *page = open(QVariant::fromValue(argument));
        QVERIFY(page);
        QVERIFY(!page->isEditing());
        QCOMPARE(page->title(), QStringLiteral("Edit Q-42"));
        QCOMPARE(json::dump(json::at(*page->openerQuotation(), "partner")), qb("{'id':6,'partnername':'Karoo Build'}"));
        QCOMPARE(m_harness->find<QLabel>(QStringLiteral("statusChip"))->text(), QStringLiteral("CONFIRMED"));
        QVERIFY(!m_harness->find<QToolButton>(QStringLiteral("saveButton"))->isVisible());
        // A confirmed quotation can be put in edit mode but not changed or saved.
        m_harness->find<QToolButton>(QStringLiteral("editButton"))->click();
        QVERIFY(!m_harness->find<QToolButton>(QStringLiteral("saveButton"))->isEnabled());
        QVERIFY(!m_harness->find<QLineEdit>(QStringLiteral("dateField"))->isEnabled());
    }

    void aWidePriceEditGoesOutAfterItsWait()
    {
        NewQuotationPage *page = openWithLine();
        QVERIFY(page);
        api().handle(kEditorLines, [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'message':'ok'}")); });
        QLineEdit *price = typePrice(page, QStringLiteral("99,5"));
        QVERIFY(price);
        QCOMPARE(price->text(), QStringLiteral("99.5"));
        QTest::qWait(40);
        QCOMPARE(api().requests(kEditorLines).size(), 0);  // still within its 800 ms (80 here)
        QVERIFY(api().waitForRequest(kEditorLines));
        QVERIFY(QTest::qWaitFor([page] { return !page->isUpdatingLines(); }, 10000));
        const Json item = lineItems().first();
        QCOMPARE(json::dump(item),
                 qb("{'id':901,'product_id':41,'quantity':2,'price':99.5,'tax_id':1,'uom':'Units','description':'',"
                    "'discount':0,'discount_amount':0.0,'userid':'u1','subtotal':199.0,'tax_amount':29.85,"
                    "'tax_inclusive':false,'tax_rate':0.15}"));
        // The id goes back as the load gave it.
        QCOMPARE(json::dump(json::at(*api().requests(kEditorLines).first().json, "quote_id")), QByteArray("42"));
    }

    void quickEditsOfALineAllArrive()
    {
        NewQuotationPage *page = openWithLine();
        QVERIFY(page);
        api().handle(kEditorLines, [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'message':'ok'}")); });
        InvoiceLineRow *row = firstRow(page);
        QVERIFY(row);
        QTRY_VERIFY(row->isWide());
        // The description goes at once and keeps the grouped price as its value.
        QTest::keyClicks(row->field(InvoiceLineRow::Field::Description), QStringLiteral("S"));
        QVERIFY(api().waitForRequest(kEditorLines));
        QVERIFY(QTest::qWaitFor([page] { return !page->isUpdatingLines(); }, 10000));
        QCOMPARE(json::str(lineItems().first(), "price"), QStringLiteral("1234.5"));
        QCOMPARE(json::str(page->header().items.front().raw(), "price"), QStringLiteral("1234.5"));

        // A decimal quantity and a discount, both with a decimal comma, typed within one wait:
        // both reach the host as the numbers typed.
        QLineEdit *quantity = row->field(InvoiceLineRow::Field::Quantity);
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("2,5"));
        QLineEdit *discount = row->field(InvoiceLineRow::Field::Discount);
        discount->selectAll();
        QTest::keyClicks(discount, QStringLiteral("10,5"));
        QVERIFY(QTest::qWaitFor([this] { return api().requests(kEditorLines).size() >= 2; }, 10000));
        QVERIFY(m_harness->settle(500));
        const Json last = lineItems().last();
        QCOMPARE(json::str(last, "quantity") + u'@' + json::str(last, "discount"), QStringLiteral("2.5@10.5"));
        QCOMPARE(json::str(last, "description"), QStringLiteral("S"));
    }

    // "Confirm Sale" converts: the host makes the invoice and marks the quotation invoiced, asked
    // and told in the editor's own words; the quotation then offers no second conversion.
    void confirmSaleConvertsWithTheTotalsShown()
    {
        NewQuotationPage *page = openWithLine();
        QVERIFY(page);
        page->setEditing(false);
        api().handle(kEditorOrder, [](const testkit::RecordedRequest &r) {
            if (r.json && r.json->contains("quotestatus"))
                return ScriptedReply::json(200, js("{}"));
            return quotationWithLine("invoiced");
        });
        const qsizetype orders = api().requests(kEditorOrder).size();
        m_harness->find<QToolButton>(QStringLiteral("statusAction_invoice"))->click();
        auto *ask = testkit::openDialog<ActionConfirmDialog>();
        QVERIFY(ask);
        QCOMPARE(ask->windowTitle(), QStringLiteral("Convert to Invoice"));
        QCOMPARE(ask->confirmButton()->text(), QStringLiteral("CREATE"));
        QCOMPARE(ask->cancelButton()->text(), QStringLiteral("CANCEL"));
        bool asked = false;
        for (QLabel *label : ask->findChildren<QLabel *>())
            asked = asked || label->text() == QLatin1String("Are you sure you want to create an invoice?");
        QVERIFY(asked);
        ask->confirmButton()->click();
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("Invoice created successfully")));
        // The totals sent are those of the lines shown: 2 × 1,234.50 with 15 % tax.
        const Json sent = *api().requests(kEditorOrder).value(orders).json;
        QCOMPARE(json::str(sent, "quotestatus"), QStringLiteral("invoiced"));
        QCOMPARE(json::at(sent, "converttoinvoice"), Json(true));
        QCOMPARE(json::str(sent, "subtotal") + u'|' + json::str(sent, "tax_amount") + u'|' + json::str(sent, "quotetotal"),
                 QStringLiteral("2469.00|370.35|2839.35"));
        // Read again, it is invoiced: nothing converts it a second time.
        QTRY_COMPARE(m_harness->find<QLabel>(QStringLiteral("statusChip"))->text(), QStringLiteral("INVOICED"));
        QVERIFY(m_harness->settle());
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("statusAction_invoice")));
    }

    // The editor's failures say its own words on the error bar, then the host's refusal in its
    // own; delete asks first, and declining sends nothing.
    void theEditorsFailuresUseItsOwnWords_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::newRow("convert") << "invoice" << "Error creating invoice";
        QTest::newRow("delete") << "delete" << "Error deleting quotation";
        QTest::newRow("duplicate") << "duplicate" << "Error duplicating quotation";
    }
    void theEditorsFailuresUseItsOwnWords()
    {
        QFETCH(QString, action);
        QFETCH(QString, shown);
        NewQuotationPage *page = openWithLine();
        QVERIFY(page);
        page->setEditing(false);
        api().handle(kEditorOrder, [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, js("{'message':'locked'}")); });
        auto *button = m_harness->find<QToolButton>(QStringLiteral("statusAction_") + action);
        const qsizetype before = api().requests(kEditorOrder).size();
        if (action == u"delete") {
            button->click();
            testkit::openDialog<ActionConfirmDialog>()->reject();
            QVERIFY(m_harness->settle());
            QCOMPARE(api().requests(kEditorOrder).size(), before);
        }
        button->click();
        if (action != u"duplicate")
            testkit::openDialog<ActionConfirmDialog>()->confirmButton()->click();
        QTRY_COMPARE(MessageBar::lastText(), shown + QStringLiteral(": locked"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(api().requests(kEditorOrder).size(), before + 1);
    }

    // A value typed a moment ago is not lost: Save sends it first and saves the totals it makes,
    // and leaving the editor within its wait sends it too.
    void aWaitingLineEditGoesBeforeTheSaveAndOnLeaving()
    {
        Timeouts::setDivisorForTests(1);  // the full 800 ms wait, well beyond the clicks below
        NewQuotationPage *page = openWithLine();
        QVERIFY(page);
        api().handle(kEditorLines, [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'message':'Line updated'}")); });
        api().handle(kEditorOrder, [](const testkit::RecordedRequest &) { return quotationWithLine("draft"); });
        QVERIFY(typePrice(page, QStringLiteral("100")));
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(!page->isEditing());
        QStringList order;
        for (const testkit::RecordedRequest &r : api().requests())
            if (r.path == kEditorLines || (r.path == kEditorOrder && r.json && r.json->contains("save")))
                order << r.path;
        QCOMPARE(order, (QStringList{kEditorLines, kEditorOrder}));
        QCOMPARE(json::str(lineItems().first(), "price"), QStringLiteral("100.0"));
        const Json saved = *api().requests(kEditorOrder).last().json;
        QCOMPARE(json::str(saved, "quotetotal"), QStringLiteral("230.00"));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Line updated")));  // the accepted change is told

        // Typed, then the editor closed at once: the value still reaches the host.
        page->setEditing(true);
        InvoiceLineRow *row = firstRow(page);
        QVERIFY(row);
        QLineEdit *price = row->field(InvoiceLineRow::Field::Price);
        QTRY_VERIFY(price->isEnabled());
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("50"));
        m_harness->navigator().pop();
        QTRY_COMPARE(api().requests(kEditorLines).size(), 2);
        QCOMPARE(json::str(lineItems().last(), "price"), QStringLiteral("50.0"));
    }

    // A save whose answer never came, read back neither as sent nor as it was (a colleague changed
    // the reference meanwhile), stays on the quotation when it is opened again; there "Send again"
    // sends it once more, and once answered Save is offered again.
    void aSaveReadOtherwiseIsSentAgainAfterReopening()
    {
        auto held = std::make_shared<QString>(QStringLiteral("PO 6"));
        auto saves = std::make_shared<int>(0);
        api().handle(kEditorOrder, [held, saves](const testkit::RecordedRequest &r) {
            if (r.json && r.json->contains("save")) {
                if (++*saves == 1) {
                    *held = QStringLiteral("PO 7 by a colleague");
                    return ScriptedReply::dropped();
                }
                *held = json::str(*r.json, "quotereference");
            }
            Json record = js("{'id':42,'quotenumber':'Q-42','quotestatus':'draft','partner':{'id':5,'partnername':'Acme'}}");
            record["quotereference"] = held->toStdString();
            record["items"] = Json::array({js(kEditorLine)});
            return ScriptedReply::json(200, Json{{"quotation", record}});
        });
        Json argument = Json::object();
        argument["quotation"] = js("{'id':'42','quotenumber':'Q-42'}");
        QPointer<NewQuotationPage> page = open(QVariant::fromValue(argument));
        QVERIFY(page);
        page->setEditing(true);
        auto *reference = m_harness->find<QLineEdit>(QStringLiteral("referenceField"));
        reference->setFocus();
        reference->selectAll();
        QTest::keyClicks(reference, QStringLiteral("PO 9"));
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        WriteCheckView *check = nullptr;
        QTRY_VERIFY((check = page->findChild<WriteCheckView *>()) && check->shows() == WriteCheckView::Shows::Differs);
        QCOMPARE(*saves, 1);

        // Opened again: the save is still not known, Save withheld, "Send again" offered.
        m_harness->navigator().pop();
        QVERIFY(m_harness->settle());
        QPointer<NewQuotationPage> first = page;
        page = open(QVariant::fromValue(argument));
        QVERIFY(page != first);
        QVERIFY(page);
        QTRY_VERIFY((check = page->findChild<WriteCheckView *>()) && check->isVisible() && check->shows() != WriteCheckView::Shows::Nothing);
        page->setEditing(true);
        auto *save = page->findChild<QToolButton *>(QStringLiteral("saveButton"));
        QVERIFY(!save->isEnabled());
        auto *sendAgain = check->findChild<QPushButton *>(QStringLiteral("sendAgain"));
        QVERIFY(sendAgain && sendAgain->isVisible() && sendAgain->isEnabled());
        sendAgain->click();
        QTRY_COMPARE(*saves, 2);
        QTRY_COMPARE(check->shows(), WriteCheckView::Shows::Nothing);
        QCOMPARE(*held, QStringLiteral("PO 9"));
        page->setEditing(true);
        QTRY_VERIFY(save->isEnabled());
        QVERIFY(m_harness->settle());
        QCOMPARE(*saves, 2);
    }

    // A Save that waited for a line's change that the host then refused is given up: the next
    // edit of a line does not save and close the editor under the user.
    void aRefusedLineChangeGivesUpTheWaitingSave()
    {
        Timeouts::setDivisorForTests(1);  // the full 800 ms wait, well beyond the click below
        NewQuotationPage *page = openWithLine();
        QVERIFY(page);
        auto refuse = std::make_shared<bool>(true);
        api().handle(kEditorLines, [refuse](const testkit::RecordedRequest &) {
            return *refuse ? ScriptedReply::json(500, js("{'message':'Line locked'}")) : ScriptedReply::json(200, js("{'message':'Line updated'}"));
        });
        QVERIFY(typePrice(page, QStringLiteral("100")));
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        QTRY_COMPARE(api().requests(kEditorLines).size(), 1);
        QTRY_VERIFY(!page->isUpdatingLines());
        QVERIFY(MessageBar::history().contains(QStringLiteral("Error updating line item: Line locked")));
        QVERIFY(page->isEditing());

        *refuse = false;
        QTRY_VERIFY(firstRow(page) && firstRow(page)->field(InvoiceLineRow::Field::Price)->isEnabled());
        QVERIFY(typePrice(page, QStringLiteral("120")));
        QTRY_COMPARE(api().requests(kEditorLines).size(), 2);
        QTRY_VERIFY(!page->isUpdatingLines());
        QVERIFY(m_harness->settle());
        QVERIFY(page->isEditing());
        for (const testkit::RecordedRequest &r : api().requests(kEditorOrder))
            QVERIFY(!r.json || !r.json->contains("save"));
    }

    // A session refresh that failed refuses the save, whether it failed before or after the
    // quotation itself loaded.
    void aFailedSessionRefreshRefusesTheSave_data()
    {
        QTest::addColumn<bool>("failsLast");
        QTest::newRow("fails first") << false;
        QTest::newRow("fails after the quotation loaded") << true;
    }
    void aFailedSessionRefreshRefusesTheSave()
    {
        QFETCH(bool, failsLast);
        // The held session refresh ends when the test says: no read runs out of time meanwhile.
        Timeouts::setDivisorForTests(1);
        auto links = std::make_shared<int>(0);
        api().handle(QStringLiteral("/users/link/"), [failsLast, links](const testkit::RecordedRequest &) {
            if (failsLast && ++*links == 1)
                return ScriptedReply::held();
            return ScriptedReply::json(500, js("{'message':'down'}"));
        });
        api().handle(kEditorOrder, [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'quotation':{'id':42,'quotenumber':'Q-42','quotestatus':'draft','partner':{'id':5}}}"));
        });
        Json argument = Json::object();
        argument["quotation"] = js("{'id':'42','quotenumber':'Q-42'}");
        auto *page = qobject_cast<NewQuotationPage *>(m_harness->open(kQuotationEditorRoute, QVariant::fromValue(argument)));
        QVERIFY(page);
        QTRY_COMPARE(page->title(), QStringLiteral("Edit Q-42"));
        if (failsLast) {
            // Ended once it is the only request out: the quotation's and the accounts' reads, still
            // out on a busy machine, would be ended with it.
            QTRY_VERIFY(api().requests(QStringLiteral("/users/link/")).size() == 1 && Http::requestsInFlight() == 1);
            QCOMPARE(api().timeOutOnceSent(), 1);
        }
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("Error initializing data")));
        QTRY_VERIFY(!page->isLoading());
        page->setEditing(true);
        MessageBar::clearHistory();
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(!MessageBar::history().isEmpty());
        // The quotation did load: what failed was the session.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("The session could not be refreshed, so the quotation cannot be saved. Open it again."));
        QVERIFY(m_harness->settle());
        for (const testkit::RecordedRequest &r : api().requests(kEditorOrder))
            QVERIFY(!r.json || !r.json->contains("save"));
    }

    // The quotation's own words: its comments card, and the quantity with its unit.
    void theEditorSpeaksOfTheQuotation()
    {
        NewQuotationPage *page = openWithLine();
        QVERIFY(page);
        bool comments = false;
        for (QLabel *label : page->findChildren<QLabel *>())
            comments = comments || label->text() == QLatin1String("Additional Comments");
        QVERIFY(comments);
        bool hint = false;
        for (QPlainTextEdit *field : page->findChildren<QPlainTextEdit *>())
            hint = hint || field->placeholderText() == QLatin1String("Enter any additional notes or comments");
        QVERIFY(hint);
        InvoiceLineRow *row = firstRow(page);
        QTRY_VERIFY(row->isWide());
        QCOMPARE(row->field(InvoiceLineRow::Field::Quantity)->accessibleName(), QStringLiteral("Qty Units"));

        // The product sheet's refresh puts a fresh sheet in its place, never a second one on top.
        m_harness->find<QAbstractButton>(QStringLiteral("addLineInCardButton"))->click();
        QTRY_COMPARE(page->findChildren<ProductSheet *>().size(), 1);
        ProductSheet *first = page->findChild<ProductSheet *>();
        QPointer<ProductSheet> watched(first);
        first->findChild<QToolButton *>(QStringLiteral("refreshSheetButton"))->click();
        QTRY_VERIFY(!watched);
        QTRY_COMPARE(page->findChildren<ProductSheet *>().size(), 1);
    }

    void aPickedCustomerIsSavedWithItsAddresses()
    {
        // The save names the quotation it made: one answered without its id would be looked for
        // (an answer that lacks what the write reads is no answer).
        api().handle(kEditorOrder, [](const testkit::RecordedRequest &r) {
            if (r.json && r.json->contains("save"))
                return ScriptedReply::json(200, js("{'quotation':{'id':8,'quotenumber':'Q-8','quotestatus':'draft'}}"));
            return ScriptedReply::json(200, js("{'quotation':{'quotenumber':'Q-8','quotestatus':'draft'}}"));
        });
        api().reply(QStringLiteral("/crm/partners"),
                    ScriptedReply::json(200, js("{'partners':[{'id':8,'partnername':'Karoo Build','billing_address':11,"
                                                "'shipping_address':12,'paymentTermId':'NET30'}]}")));
        NewQuotationPage *page = open();
        QVERIFY(page);
        m_harness->find<QPushButton>(QStringLiteral("pickPartnerButton"))->click();
        auto *sheet = page->findChild<PartnerSheet *>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitFor([sheet] { return sheet->selector()->partners().size() == 1; }, 10000));
        QListView *rows = sheet->selector()->view();
        QVERIFY(rows->isVisible());
        emit rows->activated(rows->model()->index(0, 0));
        QVERIFY(QTest::qWaitFor([page] { return !page->findChild<PartnerSheet *>(); }, 5000));
        QCOMPARE(m_harness->find<QLabel>(QStringLiteral("partnerName"))->text(), QStringLiteral("Karoo Build"));
        m_harness->find<QToolButton>(QStringLiteral("saveButton"))->click();
        QVERIFY(QTest::qWaitFor([page] { return !page->isEditing(); }, 10000));
        const Json sent = *api().requests(kEditorOrder).last().json;
        QCOMPARE(json::str(sent, "partner") + u'|' + json::str(sent, "billing_address_id") + u'|'
                     + json::str(sent, "shipping_address_id") + u'|' + json::str(sent, "quoteterms"),
                 QStringLiteral("8|11|12|NET30"));
    }

    // Print writes the PDF in a folder of the user's own inside the temporary folder, whatever the
    // number holds, removes it afterwards, and opens the document link (not the file). Another
    // user's entry of the same name in the shared folder changes nothing.
    void printWritesInAPrivateFolderAndRemovesIt()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
        testkit::FakeUrlLauncher &urls = testkit::installFakeUrlLauncher();
        api().reply(kEditorOrder, ScriptedReply::json(200, js("{'quotation':{'id':42,'quotenumber':'../x','quotestatus':'sent'}}")));
        Json argument = Json::object();
        argument["quotation"] = js("{'id':'42','quotenumber':'../x'}");
        NewQuotationPage *page = open(QVariant::fromValue(argument));
        QVERIFY(page);
        const QString link = api().baseUrl() + QStringLiteral("/files/q42.pdf");
        api().reply(QStringLiteral("/documents/sales/"), ScriptedReply::json(200, Json::object({{"url", link.toStdString()}})));
        api().reply(QStringLiteral("/files/q42.pdf"), ScriptedReply::raw(200, "%PDF-1.4 q42", "application/pdf"));
        // What another user left under the predictable name: a folder, which no write can replace.
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("quotation____x.pdf")));

        m_harness->find<QToolButton>(QStringLiteral("printButton"))->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Print job sent successfully"); }, 10000));
        // Nothing of this print is left behind.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("quotation____x.pdf")});
        QCOMPARE(urls.opened, QList<QUrl>{QUrl(link)});
        QVERIFY(api().requests(QStringLiteral("/documents/sales/")).first().query.contains(QLatin1String("quote_number=..%2Fx")));

        // Nothing could open the document: no job was sent.
        urls.available = false;
        m_harness->find<QToolButton>(QStringLiteral("printButton"))->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Error printing quotation"); }, 10000));
        QVERIFY(!page->isLoading());
        Urls::install(nullptr);
        qputenv("TMPDIR", oldTemp);
    }

    // The customer card speaks of a customer; its shortcuts open exactly these addresses, and the
    // chat of the status bar carries the quotation's message to the mobile's digits.
    void customerShortcutsAndChat()
    {
        testkit::FakeUrlLauncher &urls = testkit::installFakeUrlLauncher();
        api().reply(kEditorOrder, ScriptedReply::json(200, js(
            "{'quotation':{'id':42,'quotenumber':'Q-42','quotestatus':'draft','quoteexpiry':'2025-06-30',"
            "'partner':{'id':5,'partnername':'Acme','email':'a+b@acme.test','phone':'+27 21 555 0100',"
            "'mobile':'(082) 123-4567','address':'1 Main Rd, Durban'}}}")));
        Json argument = Json::object();
        argument["quotation"] = js("{'id':'42','quotenumber':'Q-42','share_link':'https://s.test/q42'}");
        NewQuotationPage *page = open(QVariant::fromValue(argument));
        QVERIFY(page);
        QCOMPARE(m_harness->find<QPushButton>(QStringLiteral("editPartnerButton"))->text(), QStringLiteral("Edit Partner"));
        QCOMPARE(m_harness->find<QToolButton>(QStringLiteral("mapsButton"))->accessibleName(), QStringLiteral("Open in Maps"));
        for (const char *name : {"emailButton", "callButton", "whatsappButton", "mapsButton"})
            m_harness->find<QToolButton>(QLatin1String(name))->click();
        QCOMPARE(urls.opened.size(), 4);
        QCOMPARE(urls.opened[0].toEncoded(), QByteArray("mailto:a+b@acme.test"));
        QCOMPARE(urls.opened[1].toEncoded(), QByteArray("tel:+27%2021%20555%200100"));
        QCOMPARE(urls.opened[2].toEncoded(), QByteArray("https://api.whatsapp.com/send?phone=0821234567"));
        QCOMPARE(urls.opened[3].toEncoded(), QByteArray("https://www.google.com/maps/search/?api=1&query=1%20Main%20Rd%2C%20Durban"));

        m_harness->find<QToolButton>(QStringLiteral("statusAction_whatsapp"))->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Opening WhatsApp..."); }, 10000));
        QCOMPARE(urls.opened.last().toEncoded(),
                 QByteArray("https://wa.me/0821234567?text=Hi.%20Acme%2C%20your%20document%20%23Q-42%20for%200.00%20is%20"
                            "ready.%20Due%20date%3A%202025-06-30.%20%0A%20https%3A%2F%2Fs.test%2Fq42"));

        // In edit mode the card offers another customer, in the quotation's words.
        page->setEditing(true);
        QPushButton *pick = m_harness->find<QPushButton>(QStringLiteral("pickPartnerButton"));
        QCOMPARE(pick->text(), QStringLiteral("Change Customer"));
        pick->click();
        auto *sheet = page->findChild<PartnerSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->newPartnerButton()->text(), QStringLiteral("New Customer"));
        Urls::install(nullptr);
    }

    // A confirmed or invoiced quotation has its invoice already: nothing converts it again, and
    // the record names no invoice that could be opened.
    void aConvertedQuotationIsNotConvertedAgain()
    {
        for (const char *status : {"confirmed", "invoiced"}) {
            NewQuotationPage *page = openWithLine(status);
            QVERIFY(page);
            page->setEditing(false);
            QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("statusAction_invoice")));
            QVERIFY(page->findChild<QToolButton *>(QStringLiteral("statusAction_duplicate")));
        }
    }

    void expiryChipsCountFromTheQuotationDate()
    {
        NewQuotationPage *page = openWithLine();
        QVERIFY(page);
        auto *date = m_harness->find<QLineEdit>(QStringLiteral("dateField"));
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("2025-01-31"));
        m_harness->find<QPushButton>(QStringLiteral("expiryChip30"))->click();
        QCOMPARE(m_harness->find<QLineEdit>(QStringLiteral("expiryField"))->text(), QStringLiteral("2025-03-02"));
        m_harness->find<QPushButton>(QStringLiteral("expiryChip7"))->click();
        QCOMPARE(page->header().expiry, QStringLiteral("2025-02-07"));
        // Viewing mode hides them.
        page->setEditing(false);
        QVERIFY(!m_harness->find<QPushButton>(QStringLiteral("expiryChip7"))->isVisible());
    }
};
TARVEL_TEST(QuotationEditorPageTest)

#include "tst_quotation_editor_page.moc"
