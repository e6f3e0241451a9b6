// The invoice editor's line items and the product picker against the fake host: adding a line
// through the picker and the quantity dialog, edits made while a line request runs, a refused
// removal, and the picker's filter, cache and local search.
#include "testkit/JsonText.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Http.h"
#include "core/Preferences.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/NewInvoicePage.h"
#include "screens/invoicing/ProductSelector.h"
#include "screens/invoicing/QuantityDialog.h"
#include "screens/partials/MessageBar.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;

// Runs the invoice editor inside a harness whose fake host answers from scripted replies, then
// checks the JSON that was posted, the page's header model and the widgets. Every test starts from
// the replies and preferences set in init, and a test that needs a page gets it from
// openWithLines. Adding, editing and removing a line all post to one path, so tests tell them
// apart by the line_item body. Replies have to be scripted before the action that triggers the
// request. Requests run asynchronously, so results are polled for, and some replies are delayed to
// hold a request open while the test looks at the page.
void registerInvoicingRoutes(RouteTable &table);

namespace {
const QString kLinesRoute = QStringLiteral("/invoicing/invoice/new");
// Shared by add, edit and removal: an edit carries the id of the line, and a removal carries only
// the id and a delete flag.
const QString kAddLinePath = QStringLiteral("/invoicing/addline");
const QString kProductsPath = QStringLiteral("/inventory/getproducts");

// The currency here is the prefix the tests expect in front of every amount on the page, as in
// "ZAR 23.00".
const char *const kLinesLink = "{'user':{'id':1,'org_id':9},'organisation':{'currency':'ZAR'},'paymentterms':[]}";
// The tax amount is a percentage: 15 here is expected back as a tax_rate of 0.15 in the posted
// line. The only tax is for sales, which quantityDialogRules relies on to have no purchase tax to
// offer.
const char *const kLinesAccounts = "{'coa':[{'name':'Chart','tree':[{'id':10,'code':'4000','name':'Sales','user_type_id':'revenue'}]}],"
                                   "'journals':[{'name':'Journals','tree':[{'id':1,'code':'INV','name':'Invoices','type':'Sale'}]}],"
                                   "'taxes':[{'name':'Taxes','tree':[{'id':1,'name':'VAT','amount':15,'type_tax_use':'Sales'}]}]}";
// Only the first record may be offered: 42 is inactive and 43 is locked. The raw list still has
// three records, and that count is how the picker test recognises an unfiltered list.
const char *const kProductList = "{'products':["
                                 "{'id':41,'productname':'Table lamp','sku':'LMP','sellingPrice':10,'costPrice':4,'itemactive':true,"
                                 "'stockQuantity':3,'defaultSalesTaxId':1},"
                                 "{'id':42,'productname':'Old chair','sellingPrice':5,'costPrice':2,'itemactive':false},"
                                 "{'id':43,'productname':'Locked desk','sellingPrice':5,'costPrice':2,'itemactive':true,'lockitem':true}]}";
} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so no page or
// scripted reply carries over. The class is declared in a .cpp file, which is why the moc output
// is included at the end.
class InvoiceLinesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // The reference is valid only while m_harness exists, so nothing may call this before init has
    // built the harness or after cleanup has reset it.
    testkit::FakeApiHost &api() { return m_harness->api(); }

    // Opens the editor on draft invoice 57 with the given JSON array as its lines. Returns null if
    // the route gives another page type or loading takes longer than 20 seconds. Callers must
    // check the result themselves, because a QVERIFY in a helper cannot end the calling test.
    NewInvoicePage *openWithLines(const char *items)
    {
        Json reply = js("{'invoice':{'id':57,'invoicenumber':'INV-0057','invoicestatus':'draft'}}");
        reply["invoice"]["items"] = js(items);
        // Scripted before the page opens, since the page asks for the invoice while it loads.
        api().reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(200, reply));
        auto *page = qobject_cast<NewInvoicePage *>(m_harness->open(kLinesRoute));
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000))
            return nullptr;
        m_harness->settle();
        return page;
    }

    static InvoiceLinesSection *section(NewInvoicePage *page) { return page->findChild<InvoiceLinesSection *>(); }

    static QString labelText(NewInvoicePage *page, const char *name)
    {
        // A label that cannot be found yields "missing", so the comparison fails with readable
        // text instead of dereferencing null.
        auto *label = page->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("missing");
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerInvoicingRoutes};
        options.standIns = {QStringLiteral("/organisations"), QStringLiteral("/inventory/products/new")};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        // When a check fails in init, Qt Test skips the test function, so no test runs against a
        // host that did not start.
        QVERIFY(m_harness->started());
        // Written before any page opens. The organisation id matches org_id in kLinesLink, and
        // "u1" is expected again as userid in the posted line.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(kLinesLink)));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(kLinesAccounts)));
        api().reply(kProductsPath, ScriptedReply::json(200, js(kProductList)));
        // The message history is static and outlives a test, so an old message could otherwise
        // satisfy a later check.
        MessageBar::clearHistory();
        // The editor's waits (5 s, 500 ms) shrink tenfold.
        Timeouts::setDivisorForTests(10);
    }
    void cleanup()
    {
        // The page goes first, while the shortened waits still apply. The divisor is global, so it
        // has to return to 1 for tests outside this class.
        m_harness.reset();
        Timeouts::setDivisorForTests(1);
    }

    void addingThroughThePickerPostsTheLineAndShowsTheTotals()
    {
        NewInvoicePage *page = openWithLines("[]");
        QVERIFY(page);
        api().reply(kAddLinePath, ScriptedReply::json(200, js("{'items':{'id':88}}")));
        m_harness->find<QPushButton>(QStringLiteral("addLineButton"))->click();
        auto *sheet = page->findChild<ProductSheet *>();
        QVERIFY(sheet);
        ProductSelector *selector = sheet->selector();
        QVERIFY(QTest::qWaitFor([selector] { return !selector->isLoading(); }, 10000));
        // Three products were sent, but the inactive one and the locked one are left out.
        QCOMPARE(selector->shownCount(), 1);
        // Choosing a row opens the quantity dialog as a child of the selector, which is where the
        // next line looks for it.
        selector->choose(0);
        auto *dialog = selector->findChild<QuantityDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->priceField()->text(), QStringLiteral("10.0"));
        dialog->quantityField()->setText(QStringLiteral("2"));
        // 2 x 10 = 20, plus 15 per cent tax of 3, gives 23. The total follows the quantity text at
        // once, without a wait.
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("ZAR 23.00"));
        // A screen reader hears each amount with its caption.
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog->totalLabel())->text(QAccessible::Name),
                 QStringLiteral("Total: ZAR 23.00"));
        dialog->addButton()->click();

        QVERIFY(api().waitForRequest(kAddLinePath));
        // The request reaching the host is not enough: the header gains its line only later, so
        // the model is polled before the labels are read.
        QVERIFY(QTest::qWaitFor([page] { return page->header().items.size() == 1; }, 10000));
        const Json item = json::at(*api().requests(kAddLinePath).first().json, "line_item");
        // The whole dump is compared, so types count as well as values: the id the host sent as
        // the number 41 goes out as a string, quantity is the whole number 2 and price is 10.0.
        QCOMPARE(json::dump(item),
                 testkit::qb("{'product_id':'41','quantity':2,'price':10.0,'tax_id':1,'uom':'unit','userid':'u1',"
                             "'subtotal':20.0,'description':'Table lamp','tax_amount':3.0,'tax_inclusive':false,"
                             "'tax_rate':0.15}"));
        QCOMPARE(labelText(page, "subtotalAmount"), QStringLiteral("ZAR 20.00"));
        QCOMPARE(labelText(page, "taxAmount"), QStringLiteral("ZAR 3.00"));
        QCOMPARE(labelText(page, "totalAmount"), QStringLiteral("ZAR 23.00"));
        for (const auto &[name, spoken] : {std::pair{"subtotalAmount", "Subtotal: ZAR 20.00"}, std::pair{"taxAmount", "Tax: ZAR 3.00"},
                                           std::pair{"totalAmount", "Total: ZAR 23.00"}})
            QCOMPARE(QAccessible::queryAccessibleInterface(page->findChild<QLabel *>(QLatin1String(name)))->text(QAccessible::Name),
                     QLatin1String(spoken));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Line Item Updated"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        // The sheet closes asynchronously, so its absence is waited for and not checked straight
        // after the click.
        QVERIFY(QTest::qWaitFor([page] { return !page->findChild<ProductSheet *>(); }, 5000));
        QCOMPARE(section(page)->rows().size(), 1);
    }

    // The two widths lie on either side of the 700 pixel limit at which a row switches layout, so
    // the same edits run in both.
    void editsMadeWhileARequestRunsAllReachTheHost_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1400;
        QTest::newRow("narrow") << 600;
    }
    void editsMadeWhileARequestRunsAllReachTheHost()
    {
        QFETCH(int, width);
        m_harness->resize(QSize(width, 900));
        NewInvoicePage *page = openWithLines(
            "[{'id':901,'product_id':41,'name':'Table lamp','quantity':1,'price':10,'uom':'unit',"
            "'tax':{'id':1,'amount':15,'included_in_price':false}}]");
        QVERIFY(page);
        // The 600 ms delay keeps the first request open long enough for the price to be typed. The
        // reply holds no line data, so the values checked at the end can only come from the edits.
        api().handle(kAddLinePath, [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'message':'ok'}")).after(600);
        });
        InvoiceLineRow *row = section(page)->rows().value(0);
        QVERIFY(row);
        QTRY_COMPARE(row->isWide(), width > 700);
        // A narrow row hides its fields until it is expanded, and the test waits for them to be
        // visible before typing.
        if (!row->isWide())
            row->expandButton()->click();
        QLineEdit *quantity = row->field(InvoiceLineRow::Field::Quantity);
        QLineEdit *price = row->field(InvoiceLineRow::Field::Price);
        QTRY_VERIFY(quantity->isVisible());

        // A decimal quantity with a comma is two and a half units, never one.
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("2,5"));
        QVERIFY(api().waitForRequest(kAddLinePath));
        // The first request is still unanswered while the price is typed.
        QVERIFY(page->isUpdatingLines());
        QVERIFY(m_harness->find<QWidget>(QStringLiteral("updatingLayer"))->isVisible());
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("12,5"));
        // The price edit must lead to a request of its own after the first. The settle that
        // follows lets any further request finish, so that last() below really is the final one.
        QVERIFY(QTest::qWaitFor([this] { return api().requests(kAddLinePath).size() >= 2; }, 15000));
        QVERIFY(m_harness->settle(1000));
        QVERIFY(QTest::qWaitFor([page] { return !page->isUpdatingLines(); }, 10000));

        const Json first = json::at(*api().requests(kAddLinePath).first().json, "line_item");
        // The first request has the full "2.5", not the "2" that stood in the field after one key,
        // and still the old price of 10.
        QCOMPARE(json::str(first, "quantity") + u'@' + json::str(first, "price"), QStringLiteral("2.5@10.0"));
        const Json last = json::at(*api().requests(kAddLinePath).last().json, "line_item");
        // The final request carries both edits, so the later price did not bring back the old
        // quantity. Its subtotal is 2.5 x 12.5 = 31.25.
        QCOMPARE(json::str(last, "quantity") + u'@' + json::str(last, "price"), QStringLiteral("2.5@12.5"));
        QCOMPARE(json::str(last, "subtotal"), QStringLiteral("31.25"));
        QCOMPARE(json::str(last, "id"), QStringLiteral("901"));
        // The page's own model must agree with what was last sent, or a later save or redraw would
        // work from old values.
        const Json kept = page->header().items.front().raw();
        QCOMPARE(json::str(kept, "quantity") + u'@' + json::str(kept, "price"), QStringLiteral("2.5@12.5"));
        // The fields were never replaced under the user.
        QCOMPARE(quantity->text(), QStringLiteral("2,5"));
        QCOMPARE(price->text(), QStringLiteral("12,5"));
        QVERIFY(!m_harness->find<QWidget>(QStringLiteral("updatingLayer"))->isVisible());
    }

    // A discount typed with a decimal comma is ten and a half per cent, not nothing.
    void aDiscountTypedWithACommaIsSentAsTyped()
    {
        // At this width the row is in its wide layout, so the discount field shows without
        // expanding the row.
        m_harness->resize(QSize(1400, 900));
        NewInvoicePage *page = openWithLines("[{'id':901,'product_id':41,'name':'Table lamp','quantity':1,'price':10,"
                                             "'uom':'unit','tax':{'id':1,'amount':15,'included_in_price':false}}]");
        QVERIFY(page);
        api().handle(kAddLinePath, [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'message':'ok'}")); });
        InvoiceLineRow *row = section(page)->rows().value(0);
        QVERIFY(row);
        QLineEdit *discount = row->field(InvoiceLineRow::Field::Discount);
        QTRY_VERIFY(discount->isVisible());
        discount->selectAll();
        QTest::keyClicks(discount, QStringLiteral("10,5"));
        // The last request is examined on each poll, because a request with a partly typed
        // discount may come first.
        QVERIFY(QTest::qWaitFor([this] {
            const auto sent = api().requests(kAddLinePath);
            return !sent.isEmpty() && json::str(json::at(*sent.last().json, "line_item"), "discount") == QLatin1String("10.5");
        }, 15000));
        QVERIFY(m_harness->settle(1000));
        // Checked again after settling, to show that no later request replaced 10.5 with another
        // value.
        QCOMPARE(json::str(json::at(*api().requests(kAddLinePath).last().json, "line_item"), "discount"), QStringLiteral("10.5"));
    }

    void refusedRemovalKeepsTheLine()
    {
        NewInvoicePage *page = openWithLines("[{'id':901,'name':'Table lamp','quantity':1,'price':10},"
                                             "{'id':902,'name':'Chair','quantity':2,'price':5}]");
        QVERIFY(page);
        QVERIFY(!m_harness->find<QWidget>(QStringLiteral("updatingLayer"))->isVisible());
        // The 300 ms delay leaves the request pending, so the updating layer can be seen right
        // after the click.
        api().reply(kAddLinePath, ScriptedReply::json(400, js("{'message':'Line is locked'}")).after(300));
        section(page)->rows().value(1)->removeButton()->click();
        QVERIFY(m_harness->find<QWidget>(QStringLiteral("updatingLayer"))->isVisible());
        // The text shown is the message from the host's 400 reply, not a general error.
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Line is locked"); }, 10000));
        QCOMPARE(json::dump(json::at(*api().requests(kAddLinePath).first().json, "line_item")),
                 testkit::qb("{'id':902,'delete':true}"));
        // Both the model and the rows keep two lines, so a line is not taken out ahead of the
        // host's answer.
        QCOMPARE(page->header().items.size(), size_t(2));
        QCOMPARE(section(page)->rows().size(), 2);
        QVERIFY(!m_harness->find<QWidget>(QStringLiteral("updatingLayer"))->isVisible());

        // An accepted removal takes the line out; the line after it keeps its row.
        InvoiceLineRow *kept = section(page)->rows().value(1);
        api().handle(kAddLinePath, [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json::object()); });
        section(page)->rows().value(0)->removeButton()->click();
        QVERIFY(QTest::qWaitFor([page] { return page->header().items.size() == 1; }, 10000));
        QCOMPARE(section(page)->rows(), QList<InvoiceLineRow *>{kept});
    }

    void pickerListsAvailableProductsAndFallsBackToTheCache()
    {
        // The selector works without a page. The callback does nothing, as no product is chosen
        // here, and the tax list is empty.
        ProductSelector first([](const Product &, const Json &) {}, QStringLiteral("ZAR"), Json::array());
        QVERIFY(QTest::qWaitFor([&first] { return !first.isLoading(); }, 10000));
        // Joining the history makes a failure print the messages that were shown, where a count
        // would not.
        QCOMPARE(MessageBar::history().join(u'|'), QString());
        QCOMPARE(first.products().size(), 1);
        QCOMPARE(first.products().first().productname, QStringLiteral("Table lamp"));
        // The cache holds the host's list before filtering: "Old chair" is in it although
        // products() leaves it out.
        QVERIFY(Preferences::instance().getString(QStringLiteral("cached_products_all"))->contains(QStringLiteral("Old chair")));

        // Typing what a loaded product holds filters at once and asks nothing.
        api().clearRequests();
        // "AM" matches "Table lamp" in the middle of a word and regardless of case.
        QTest::keyClicks(first.searchBox(), QStringLiteral("AM"));
        QCOMPARE(first.shownCount(), 1);
        // Waiting 200 ms beyond the search delay gives a request time to appear, so the empty list
        // that follows means none was made.
        QVERIFY(m_harness->settle(int(ProductSelector::searchDelay.count()) + 200));
        QVERIFY(api().requests(kProductsPath).isEmpty());
        // Nothing loaded matches: one request, after the pause.
        first.searchBox()->clear();
        QTest::keyClicks(first.searchBox(), QStringLiteral(" zz "));
        QCOMPARE(first.shownCount(), 0);
        QVERIFY(api().waitForRequest(kProductsPath));
        QVERIFY(m_harness->settle(int(ProductSelector::searchDelay.count()) + 200));
        // Four keys were typed but one request went out, because the pause restarts the wait
        // instead of queueing a search per key.
        QCOMPARE(api().requests(kProductsPath).size(), 1);
        // The search text is trimmed for the host, but the cache key below keeps the spaces as
        // typed.
        QCOMPARE(json::str(*api().requests(kProductsPath).first().json, "search_key"), QStringLiteral("zz"));
        QVERIFY(Preferences::instance().containsKey(QStringLiteral("cached_products_ zz ")));

        // The host is down: the error, then the list cached for the same search, unfiltered.
        api().handle(kProductsPath, [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, Json::object()); });
        MessageBar::clearHistory();
        ProductSelector offline([](const Product &, const Json &) {}, QString(), Json::array());
        // Three products can only be the cached raw list, since a filtered one would hold a single
        // product.
        QVERIFY(QTest::qWaitFor([&offline] { return offline.products().size() == 3; }, 10000));
        QCOMPARE(MessageBar::history().value(0),
                 QStringLiteral("Error loading products: Exception: Failed to load products: 500"));
    }

    void quantityDialogRules()
    {
        const Json product = js("{'id':'41','productname':'Table lamp','sellingPrice':10.0,'costPrice':4.0,'uom':null,"
                                "'sku':null,'defaultPurchaseTaxId':null}");
        // The last argument makes this a supplier bill, so the dialog proposes the cost price of 4
        // and not the selling price of 10.
        QuantityDialog dialog(product, QStringLiteral("ZAR"), js(kLinesAccounts)["taxes"], QStringLiteral("invoicein"));
        // A supplier bill proposes the cost price; there is no purchase tax, so the first record is taken.
        QCOMPARE(dialog.priceField()->text(), QStringLiteral("4.0"));
        QCOMPARE(json::str(*dialog.selectedTax(), "id"), QStringLiteral("1"));
        // The choice list offers nothing, yet a tax is selected, so the selection must not be read
        // from the list.
        QCOMPARE(dialog.taxChoice()->count(), 0);
        // A product without a unit keeps "unit" and is offered the group that holds "kg".
        QCOMPARE(dialog.selectedUom(), QStringLiteral("unit"));
        // findData returns -1 when nothing matches, so this shows that "g" is among the units
        // offered.
        QVERIFY(dialog.unitChoice()->findData(QStringLiteral("g")) >= 0);
        dialog.priceField()->clear();
        // Typed key by key so that the limit on decimals acts on each key: the third decimal is
        // dropped, giving 12.34.
        QTest::keyClicks(dialog.priceField(), QStringLiteral("12.345"));
        QCOMPARE(dialog.priceField()->text(), QStringLiteral("12.34"));
        // Restore brings back the price the dialog proposed, here the cost price, and discards
        // what was typed.
        dialog.restoreButton()->click();
        QCOMPARE(dialog.priceField()->text(), QStringLiteral("4.0"));
        // A quantity of zero is refused: pressing add leaves line() empty.
        dialog.quantityField()->setText(QStringLiteral("0"));
        dialog.addButton()->click();
        QVERIFY(!dialog.line());

        // No taxes configured: the dialog opens without a tax and adds an untaxed line.
        QuantityDialog untaxed(product, QString(), Json::array());
        QVERIFY(!untaxed.selectedTax());
        QCOMPARE(untaxed.totalLabel()->text(), QStringLiteral(" 10.00"));
        untaxed.addButton()->click();
        QVERIFY(untaxed.line());
        // An untaxed line still has a tax key, holding an empty object and not null.
        QCOMPARE(json::dump(json::at(*untaxed.line(), "tax")), QByteArray("{}"));
    }
};
TARVEL_TEST(InvoiceLinesTest)

#include "tst_invoice_lines.moc"
