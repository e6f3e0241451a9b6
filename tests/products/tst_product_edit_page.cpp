// The product editor against the fake host: what a new and an existing product load and send,
// the gate of an organisation without journals, refusals that keep the typed values, the picture
// size limit, the barcode scan and attribute changes.
#include "testkit/OpenDialog.h"
#include "testkit/JsonText.h"
#include "testkit/Await.h"
#include "testkit/FakeAttachmentServices.h"
#include "testkit/FakeBarcodeScanner.h"
#include "testkit/FakeRecordBook.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"
#include "ProductSamples.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/inventory/ProductDetailsForm.h"
#include "screens/inventory/ProductEditPage.h"
#include "screens/inventory/ProductStockTab.h"
#include "screens/inventory/ProductVariantsTab.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;

// Declared here by hand, so the signature must stay the same as that of the definition it links
// to.
void registerInventoryRoutes(RouteTable &table);

using testkit::keysOf;

namespace {
// The same route opens new and existing products; the argument decides. Without one the editor
// starts a new product, with a product map it loads that product.
const QString kNewProductRoute = QStringLiteral("/inventory/products/new");
const QString kProductSave = QStringLiteral("/inventory/editproduct/");
const QString kProductDetail = QStringLiteral("/inventory/getproducts");

// Opens the editor as the product list does, keeping what it closes with.
QCoro::Task<void> openForResult(Navigator *navigator, QVariant argument, std::optional<QVariant> *closedWith)
{
    *closedWith = co_await navigator->pushNamedForResult(kNewProductRoute, std::move(argument));
}
} // namespace

// Drives the real editor page through its buttons and fields, and judges it by the requests the
// fake host recorded and the messages shown. init() gives every test a fully set up organisation,
// which a test changes before it opens the page or before the click that matters. The
// "editSaveButton" has two roles: it enters edit mode when the page is only showing a product and
// saves when it is editing, which is why many tests click it twice. A new product starts in edit
// mode, so there the first click saves.
class ProductEditPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;

    // Returns null when the route led to another kind of page or loading took more than 20
    // seconds, so callers check the result first. Settling afterwards lets the remaining work
    // finish before fields and requests are read.
    ProductEditPage *open(const QVariant &argument = {})
    {
        auto *page = qobject_cast<ProductEditPage *>(m_harness->open(kNewProductRoute, argument));
        if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000))
            return nullptr;
        m_harness->settle();
        return page;
    }

    // Finds the button by its object name, not by its text. QVERIFY leaves only this helper: a
    // missing or disabled button is recorded as a failure, but the calling test goes on with its
    // next line.
    static void click(ProductEditPage *page, const char *name)
    {
        auto *button = page->findChild<QToolButton *>(QLatin1String(name));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        button->click();
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerInventoryRoutes};
        // The editor leaves for these two routes, or is opened from one of them, and they are not
        // among the inventory routes registered above, so plain pages take their place.
        options.standIns = {QStringLiteral("/organisations"), QStringLiteral("/home")};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        // Both must be there before a page opens: the expected request bodies below contain
        // "org_id" 9 and "userid" u1.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        productkit::serveEditor(m_harness->api());
        // The history is shared between pages, so a text left from an earlier test could otherwise
        // satisfy a wait on lastText() too early.
        MessageBar::clearHistory();
    }
    void cleanup() { m_harness.reset(); }

    void newProductStartsWithDefaultsAndSavesOnce()
    {
        ProductEditPage *page = open();
        QVERIFY(page);
        // There is nothing stored to fetch for a new product, so opening it must not ask for a
        // detail.
        QVERIFY(m_harness->api().requests(kProductDetail).isEmpty());
        QCOMPARE(page->title(), QStringLiteral("New Product"));
        inventory::ProductForm values = page->form()->values();
        QCOMPARE(values.uom, QStringLiteral("unit"));
        QCOMPARE(values.productType, QStringLiteral("Stockable"));
        // The taxes and accounts come from the organisation in linkReply(), and the form holds
        // their ids as text.
        QCOMPARE(values.salesTax, QStringLiteral("7"));
        QCOMPARE(values.purchaseTax, QStringLiteral("8"));
        QCOMPARE(values.incomeAccount, QStringLiteral("40"));
        QCOMPARE(values.expenseAccount, QStringLiteral("50"));
        // No stock to adjust before the product exists.
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("updateQuantityButton"))->isEnabled());

        QTest::keyClicks(page->form()->nameField(), QStringLiteral("Floor lamp"));
        QTest::keyClicks(page->form()->costField(), QStringLiteral("1,234.5"));
        // What was typed as 1,234.5 stands in the field as 1.2345, and the payload further down
        // carries the same number.
        QCOMPARE(page->form()->costField()->text(), QStringLiteral("1.2345"));
        QTest::keyClicks(page->form()->sellingField(), QStringLiteral("30"));

        // Refused without a message: the user reads the save's own text and keeps everything typed.
        productkit::answer(m_harness->api(), kProductSave, ScriptedReply::json(400, Json::object()));
        click(page, "editSaveButton");
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Failed to save product"));
        QCOMPARE(page->form()->nameField()->text(), QStringLiteral("Floor lamp"));
        QCOMPARE(page->form()->costField()->text(), QStringLiteral("1.2345"));
        const Json first = *m_harness->api().requests(kProductSave).first().json;
        // keysOf() is compared with an ordered list, so the order of the keys is part of what is
        // checked, not only their presence.
        QCOMPARE(keysOf(first), (QStringList{"org_id", "isnew", "product"}));
        QCOMPARE(first["isnew"], Json(true));
        const Json &product = first["product"];
        QCOMPARE(keysOf(product),
                 (QStringList{"id", "productname", "sku", "barcode", "stockQuantity", "costPrice", "sellingPrice",
                              "description", "imageUrl", "hasVariants", "category", "producttype", "defaultSalesTaxId",
                              "defaultPurchaseTaxId", "defaultIncomeAccount", "defaultExpenseAccount", "uom"}));
        // Comparing the bytes also fixes the types: the prices go out as numbers (30 becomes
        // 30.0), the tax and account ids as text, a category that was not chosen as null, and the
        // id of a new product as empty text.
        QCOMPARE(json::dump(product), QByteArray("{\"id\":\"\",\"productname\":\"Floor lamp\",\"sku\":\"\",\"barcode\":\"\","
                                                 "\"stockQuantity\":0,\"costPrice\":1.2345,\"sellingPrice\":30.0,"
                                                 "\"description\":\"\",\"imageUrl\":\"\",\"hasVariants\":false,\"category\":null,"
                                                 "\"producttype\":\"Stockable\",\"defaultSalesTaxId\":\"7\","
                                                 "\"defaultPurchaseTaxId\":\"8\",\"defaultIncomeAccount\":\"40\","
                                                 "\"defaultExpenseAccount\":\"50\",\"uom\":\"unit\"}"));

        // Accepted: the page takes the created product; the next save updates it.
        productkit::answer(m_harness->api(), kProductSave, ScriptedReply::json(200, Json::parse("{\"message\":\"Product saved\",\"product\":{\"id\":77}}")));
        click(page, "editSaveButton");  // the refused save left edit mode
        click(page, "editSaveButton");
        // The save's answer holds only the new id, so the page then asks for the product's detail.
        // That request, with id 77, shows that it has taken the created product as its own.
        QTRY_VERIFY(!m_harness->api().requests(kProductDetail).isEmpty());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(json::str(*m_harness->api().requests(kProductDetail).last().json, "id"), QStringLiteral("77"));
        click(page, "editSaveButton");  // into edit mode
        click(page, "editSaveButton");  // save
        // The third request: the refused one, the one that created the product, and this update,
        // which must no longer claim to be new.
        QTRY_COMPARE(m_harness->api().requests(kProductSave).size(), 3);
        QCOMPARE(m_harness->api().requests(kProductSave).last().json->at("isnew"), Json(false));
    }

    // The host keeps the new product's name with its inner spaces collapsed and cut to its
    // column, and the answer to the save is lost: the product listed since holds only the start of
    // the name sent, so it is offered, never taken alone (a partial match never decides). Chosen by
    // the user, it is the one made, told with its number, and the next save updates it rather than
    // making another.
    void aNewProductTheHostKeepsShortenedIsOfferedAndTakenOnce()
    {
        // The book plays a host that remembers: what is written to the save path is listed again
        // on the detail path, with a "deleted" flag and an id that productsOf() filters by.
        testkit::FakeRecordBook book(m_harness->api(), kProductSave, kProductDetail, "products");
        // The save wraps the product in an envelope, so only the inner "product" is stored, with
        // the empty id it was sent with replaced by the host's.
        book.setRecordOf([](const Json &sent, qint64 id) {
            Json product = json::at(sent, "product");
            product["id"] = id;
            return product;
        });
        book.setListReply(productkit::productsOf);
        book.setAnswerOf([](const Json &record) { return Json{{"message", "Product saved"}, {"product", {{"id", json::at(record, "id")}}}}; });
        // "Reading  lamp deluxe" first becomes "Reading lamp deluxe" and is then cut to 12
        // characters, "Reading lamp", so the stored name no longer equals the one sent.
        book.setNormalises(true, 12);
        // The record is stored but the page gets no answer, so it has to find out from the list
        // whether the save took place.
        book.setWrite(testkit::FakeRecordBook::Write::LoseAnswer);
        ProductEditPage *page = open();
        QVERIFY(page);
        QTest::keyClicks(page->form()->nameField(), QStringLiteral("Reading  lamp deluxe"));
        QTest::keyClicks(page->form()->costField(), QStringLiteral("12"));
        QTest::keyClicks(page->form()->sellingField(), QStringLiteral("30"));
        MessageBar::clearHistory();
        click(page, "editSaveButton");
        // The page's own check view, among those of its sections.
        const auto offered = [page]() -> WriteCheckView * {
            for (WriteCheckView *view : page->findChildren<WriteCheckView *>())
                if (view->isVisible() && view->shows() == WriteCheckView::Shows::Candidates)
                    return view;
            return nullptr;
        };
        QTRY_VERIFY(offered());
        WriteCheckView *check = offered();
        QCOMPARE(check->candidates().size(), size_t(1));
        // At this point the page may only ask. Telling the user that it was done before a choice
        // is made would mean that it had decided on a partial match by itself.
        QVERIFY(!MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done: Reading lamp (#500)")));
        // The row has to be current before "thisIsIt" is pressed, because the button confirms the
        // chosen candidate.
        check->candidateList()->setCurrentRow(0);
        check->findChild<QPushButton *>(QStringLiteral("thisIsIt"))->click();
        // The message gives the name as the host keeps it, not as it was typed, together with the
        // id the book handed out.
        QTRY_VERIFY2(MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done: Reading lamp (#500)")),
                     qPrintable(MessageBar::history().join(u'|')));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(m_harness->settle());
        // The whole history is searched, not only the last text, so that a failure message shown
        // for a moment and then replaced is found as well.
        for (const QString &shown : MessageBar::history())
            QVERIFY2(!shown.contains(QLatin1String("not saved")) && !shown.startsWith(QLatin1String("Error")), qPrintable(shown));
        // Finding the product again must be done by reading alone; a second write here would have
        // made a duplicate.
        QCOMPARE(book.writes(), 1);

        // From here the host answers normally, so the next save shows which product the page
        // believes it is editing.
        book.setWrite(testkit::FakeRecordBook::Write::Answer);
        click(page, "editSaveButton");  // into edit mode
        click(page, "editSaveButton");  // save
        QTRY_COMPARE(book.writes(), 2);
        const Json second = *m_harness->api().requests(kProductSave).last().json;
        QCOMPARE(second["isnew"], Json(false));
        QCOMPARE(json::text(second["product"]["id"]), QStringLiteral("500"));
    }

    void invalidFormSendsNothing()
    {
        ProductEditPage *page = open();
        QVERIFY(page);
        click(page, "editSaveButton");
        // One click is enough, as a new product is already in edit mode. The empty name stops the
        // save in the form.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("productNameError"))->text(), QStringLiteral("Required field"));
        // Settling first gives a request that was wrongly started the time to show up; without it
        // the empty list would prove little.
        m_harness->settle();
        QVERIFY(m_harness->api().requests(kProductSave).isEmpty());
    }

    void existingProductLoadsItsDetailAndRefreshDiscardsEdits()
    {
        ProductEditPage *page = open(QVariant::fromValue(productkit::productMap()));
        QVERIFY(page);
        // At the first load the sku and barcode are sent empty although the opener's product has
        // both; the id alone selects the product.
        QCOMPARE(m_harness->api().requests(kProductDetail).first().body,
                 QByteArray("{\"org_id\":\"9\",\"sku\":\"\",\"id\":\"41\",\"barcode\":\"\",\"userid\":\"u1\",\"get_more\":true}"));
        QCOMPARE(page->title(), QStringLiteral("Desk lamp"));
        QVERIFY(!page->isEditing());
        const inventory::ProductForm values = page->form()->values();
        QCOMPARE(values.uom, QStringLiteral("kg"));
        QCOMPARE(values.salesTax, QStringLiteral("7"));    // the organisation's: the product has none
        QCOMPARE(values.purchaseTax, QStringLiteral("8"));
        QCOMPARE(values.sellingPrice, QStringLiteral("19.5"));
        QCOMPARE(values.costPrice, QStringLiteral("8.0"));

        click(page, "editSaveButton");
        QVERIFY(page->isEditing());
        page->form()->nameField()->setText(QStringLiteral("Changed"));
        // Leaving edit mode this way does not save, and it does not undo the typed name either;
        // the refresh has to bring the stored one back.
        page->setEditing(false);
        click(page, "refreshButton");
        QTRY_VERIFY(!page->isLoading());
        m_harness->settle();
        QCOMPARE(page->form()->nameField()->text(), QStringLiteral("Desk lamp"));
        // The reload sends what the fields hold now.
        QCOMPARE(json::str(*m_harness->api().requests(kProductDetail).last().json, "sku"), QStringLiteral("LMP-1"));

        // The stored quantity travels with the save although no field shows it; kg stays.
        productkit::answer(m_harness->api(), kProductSave, ScriptedReply::json(200, Json{{"message", "Updated"}}));
        click(page, "editSaveButton");
        click(page, "editSaveButton");
        QTRY_COMPARE(m_harness->api().requests(kProductSave).size(), 1);
        const Json product = m_harness->api().requests(kProductSave).first().json->at("product");
        QCOMPARE(product["stockQuantity"], Json(12));
        QCOMPARE(product["uom"], Json("kg"));
        // The detail reply has the id and the category as numbers, yet both are sent back as text.
        QCOMPARE(product["id"], Json("41"));
        QCOMPARE(product["category"], Json("2"));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Updated"));
    }

    // Leaving after a save made in place tells the list to reload; leaving without one does not.
    void backAfterASaveTellsTheOpenerToReload()
    {
        // A page has to lie beneath the editor, so that going back has somewhere to lead and
        // closes the editor with a result.
        QVERIFY(m_harness->open(QStringLiteral("/home")));
        for (const bool save : {false, true}) {
            // Stays empty as long as the editor is open. The coroutine writes to it through a
            // pointer when the page closes, so it has to live until then.
            std::optional<QVariant> closedWith;
            auto opened = openForResult(&m_harness->navigator(), QVariant::fromValue(productkit::productMap()), &closedWith);
            // The page can be read at once, because a QCoro task starts running when it is called
            // and goes on until it first has to wait, which is after the push.
            auto *page = qobject_cast<ProductEditPage *>(m_harness->currentPage());
            QVERIFY(page);
            QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
            m_harness->settle();
            if (save) {
                productkit::answer(m_harness->api(), kProductSave, ScriptedReply::json(200, Json{{"message", "Updated"}}));
                click(page, "editSaveButton");
                click(page, "editSaveButton");
                QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Updated"));
                QTRY_VERIFY(!page->isLoading());
                m_harness->settle();
            }
            click(page, "backButton");
            QTRY_VERIFY(closedWith.has_value());
            // Leaving without a save may close with no value or with false, and both count as "do
            // not reload". After a save the result must be a real bool that is true, not just
            // something that converts to one.
            QCOMPARE(closedWith->metaType() == QMetaType::fromType<bool>() && closedWith->toBool(), save);
        }
    }

    void failedDetailKeepsTheProductLocked()
    {
        // Set before the page opens, so it replaces the good detail from init(). The name can
        // still be shown because it comes from the product map handed over by the opener.
        productkit::answer(m_harness->api(), kProductDetail, ScriptedReply::json(500, Json::object()));
        ProductEditPage *page = open(QVariant::fromValue(productkit::productMap()));
        QVERIFY(page);
        QCOMPARE(page->form()->nameField()->text(), QStringLiteral("Desk lamp"));
        QVERIFY(!page->canEdit());
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("editSaveButton"))->isEnabled());
        // The disabled button cannot be clicked, so the save is called directly: the method itself
        // has to refuse a product whose detail did not load, since saving it could overwrite
        // stored values with incomplete ones.
        page->_submitProduct();
        m_harness->settle();
        QVERIFY(m_harness->api().requests(kProductSave).isEmpty());
    }

    void deleteAsksFirstAndClosesWhenAccepted()
    {
        QVERIFY(m_harness->open(QStringLiteral("/home")));
        std::optional<QVariant> closedWith;
        auto opened = openForResult(&m_harness->navigator(), QVariant::fromValue(productkit::productMap()), &closedWith);
        auto *page = qobject_cast<ProductEditPage *>(m_harness->currentPage());
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        m_harness->settle();
        // The page may be destroyed once the deletion is accepted. The QPointer then turns null,
        // and the wait below can tell this from a page that is merely no longer the current one.
        QPointer<ProductEditPage> alive(page);
        productkit::answer(m_harness->api(), QStringLiteral("/inventory/deleteproduct"), ScriptedReply::json(200, Json::object()));
        auto answer = [page](const char *button) {
            click(page, "deleteButton");
            QMessageBox *question = nullptr;
            // Looked up again on each try, since the box appears only after the click. Visibility
            // is checked too, because a box from the earlier question may still exist as a hidden
            // child.
            QTRY_VERIFY((question = page->findChild<QMessageBox *>(QStringLiteral("deleteQuestion"))) && question->isVisible());
            QVERIFY(testkit::pressButton(question, QLatin1String(button)));
        };
        answer("Cancel");
        // Gives a request sent in spite of "Cancel" the time to arrive before its absence is
        // checked.
        m_harness->settle();
        QVERIFY(m_harness->api().requests(QStringLiteral("/inventory/deleteproduct")).isEmpty());
        answer("Delete");
        QTRY_VERIFY(!alive || m_harness->currentPage() != alive.data());
        QCOMPARE(m_harness->api().requests(QStringLiteral("/inventory/deleteproduct")).first().body,
                 QByteArray("{\"org_id\":\"9\",\"product_id\":\"41\"}"));
        // The opener's list is out of date: the editor tells it so.
        QTRY_VERIFY(closedWith.has_value());
        QCOMPARE(*closedWith, QVariant(true));
    }

    void organisationWithoutJournalsIsSentAway()
    {
        productkit::serveEditor(m_harness->api(), false);
        // Opened through the harness and not with open(), because the editor leaves by itself here
        // and that helper waits on an editor that stays.
        QVERIFY(m_harness->open(kNewProductRoute));
        QTRY_COMPARE(m_harness->navigator().currentRouteName(), QStringLiteral("/organisations"));
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Please set up your organization accounts and taxes first, in Chart of Accounts"));
        m_harness->settle();
    }

    void pictureSizeLimit()
    {
        auto &picker = testkit::installFakeImagePicker();
        QTemporaryDir dir;
        const QString exact = dir.filePath(QStringLiteral("exact.png"));
        const QString larger = dir.filePath(QStringLiteral("larger.png"));
        // The limit is 4 * 1024 * 1024 = 4194304 bytes and is itself allowed; one byte more is
        // refused. The files are only stretched to their size and hold no picture, so the size
        // alone decides here.
        for (const auto &[path, size] : {std::pair{exact, 4194304}, std::pair{larger, 4194305}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.resize(size);
        }
        ProductEditPage *page = open();
        QVERIFY(page);
        picker.next = larger;
        testkit::await(page->form()->pickImage());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Image must be less than 4MB"));
        // A refused file must not remain as the picked one, or it would go out with the next save.
        QCOMPARE(page->form()->pickedImage(), std::nullopt);
        picker.next = exact;
        testkit::await(page->form()->pickImage());
        QCOMPARE(page->form()->pickedImage(), exact);
        // Base64 turns each started group of 3 bytes into 4 characters: 4194304 bytes make 1398102
        // groups, the last one padded, and so 5592408 characters.
        QCOMPARE(page->form()->pickedImageBase64().size(), 5592408);
    }

    void barcodeScan()
    {
        auto &scanner = testkit::installFakeBarcodeScanner();
        ProductEditPage *page = open();
        QVERIFY(page);
        page->form()->barcodeField()->setText(QStringLiteral("111"));
        // The answers are used in turn. "-1" stands for a scan without a result and must leave the
        // typed 111 alone; the second is a real code and replaces it.
        scanner.answers = {QStringLiteral("-1"), QStringLiteral("5901234123457")};
        testkit::await(page->form()->scanBarcode());
        QCOMPARE(page->form()->barcodeField()->text(), QStringLiteral("111"));
        testkit::await(page->form()->scanBarcode());
        QCOMPARE(page->form()->barcodeField()->text(), QStringLiteral("5901234123457"));
    }

    void traceabilityNamesMoveEnds()
    {
        ProductEditPage *page = open(QVariant::fromValue(productkit::productMap()));
        QVERIFY(page);
        QStandardItemModel *moves = page->stockTab()->moveModel();
        QCOMPARE(moves->rowCount(), 2);
        QCOMPARE(moves->item(0, 1)->text(), QStringLiteral("Move #9"));
        QCOMPARE(moves->item(0, 3)->text(), QStringLiteral("Virtual"));    // 77 is no location
        // The move holds only the id 1; the name comes from the locations reply, so that has to be
        // loaded before the moves are shown.
        QCOMPARE(moves->item(0, 4)->text(), QStringLiteral("Main store"));
        // The 96 is the bin's stock value from the detail reply, and the currency in front of it
        // is the organisation's.
        QCOMPARE(page->stockTab()->locationModel()->item(0, 4)->text(), QStringLiteral("KES 96"));
        // The stock tab has to be the current one, because Qt holds back resize events for a
        // hidden page and isWide() would not follow the window.
        page->tabs()->setCurrentIndex(1);
        QVERIFY(page->stockTab()->isWide());
        // The two widths lie on either side of the limit: 599 gives the narrow layout, and 600
        // already counts as wide.
        m_harness->resize(QSize(599, 700));
        QTRY_VERIFY(!page->stockTab()->isWide());
        m_harness->resize(QSize(600, 700));
        QTRY_VERIFY(page->stockTab()->isWide());
    }

    void attributeValueIsRemovedWithoutAsking()
    {
        ProductEditPage *page = open(QVariant::fromValue(productkit::productMap()));
        QVERIFY(page);
        QCOMPARE(page->variantsTab()->variantModel()->rowCount(), 1);
        QCOMPARE(page->variantsTab()->variantSubtitle(page->variantsTab()->data().variants.first()),
                 QStringLiteral("Stock: 4 - Price: KES 12.0"));
        productkit::answer(m_harness->api(), QStringLiteral("/inventory/attributes/manage"), ScriptedReply::json(200, Json{{"message", "Removed"}}));
        // Into edit mode first, as the page opens an existing product for viewing only. This click
        // does not save.
        click(page, "editSaveButton");
        auto *chip = page->variantsTab()->findChild<QToolButton *>();
        QVERIFY(chip);
        bool clicked = false;
        // The chips are told apart by their accessible names, since each attribute value has a
        // remove button of the same kind.
        for (QToolButton *b : page->variantsTab()->findChildren<QToolButton *>())
            if (b->accessibleName() == QStringLiteral("Remove blue")) {
                b->click();
                clicked = true;
            }
        // Without this flag a changed name would let the loop pass without a click, and the
        // failure would show up only later as a missing message.
        QVERIFY(clicked);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Removed"));
        // The attribute is named by 5, its id on this product, and not by 2, the global attribute
        // it refers to; "parent_id" is the product itself.
        QCOMPARE(m_harness->api().requests(QStringLiteral("/inventory/attributes/manage")).first().body,
                 QByteArray("{\"org_id\":\"9\",\"manage_atribute\":true,\"delete_attr_value\":true,\"attribute_id\":\"5\","
                            "\"attribute_value\":\"blue\",\"parent_id\":\"41\"}"));
        m_harness->settle();
    }
};
// Registers the class with the test runner. The include after it is needed because a Q_OBJECT
// class defined in a .cpp file gets its meta-object code from that generated file.
TARVEL_TEST(ProductEditPageTest)

#include "tst_product_edit_page.moc"
