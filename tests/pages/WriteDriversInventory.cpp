// The products' and the stock's writes as a user sends them: a new product, a stored one saved,
// deleted or archived, a category made from the editor, an attribute added, the stock adjusted,
// and a document's stock moved.
#include "pages/WriteModes.h"
#include "products/ProductSamples.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "api/WriteCatalog.h"
#include "screens/inventory/ProductDetailsForm.h"
#include "screens/inventory/ProductEditPage.h"
#include "screens/inventory/ProductVariantsTab.h"
#include "screens/inventory/StockAdjustmentDialog.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/partials/CheckedWrites.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

namespace inventorywrites {
const QString kProducts = QStringLiteral("/inventory/getproducts");
const QString kOps = QStringLiteral("/inventory/ops/getdata");

// The desk lamp (41) as the host lists it, with every key of a product the host lists (the sample
// leaves out those whose defaults the editor takes), its stock in the main store's two bins.
Json lampRecord()
{
    Json product = productkit::detailReply()["products"][0];
    product["imageUrl"] = "";
    product["producttype"] = "Stockable";
    product["defaultSalesTaxId"] = 7;
    product["defaultIncomeAccount"] = 40;
    product["defaultExpenseAccount"] = 50;
    product["stocks"]["stockloc"] = js("[{'loc_name':'Main store','bins':[{'bin_code':'A','on_hand':2},{'bin_code':'B','on_hand':0}]}]");
    return product;
}

// Locations whose bins have codes, as the stock the host lists names them.
Json stockLocations()
{
    return js("{'locations':[{'id':1,'code':'WH1','name':'Main store','type':'stock','bins':"
              "[{'id':11,'code':'A','name':'Shelf A'},{'id':12,'code':'B','name':'Shelf B'}]},"
              "{'id':3,'code':'CUS','name':'Customers','type':'customer'}],'warehouse':[]}");
}

// What the editor reads besides the products: the organisation, its accounts and the locations.
void serveEditor(Scene &s)
{
    productkit::answer(s.api(), QStringLiteral("/users/link/"), ScriptedReply::json(200, productkit::linkReply()));
    productkit::answer(s.api(), QStringLiteral("/accounting/coa"), ScriptedReply::json(200, productkit::accounts()));
    productkit::answer(s.api(), kOps, ScriptedReply::json(200, stockLocations()));
}

Driver productDriver(const api::WriteDecl &decl, QString name, QString writePath)
{
    Driver d(decl, std::move(name), std::move(writePath), kProducts, "products");
    d.listReply = productkit::productsOf;
    d.setUp = [](Scene &s) {
        serveEditor(s);
        s.book().hold(lampRecord());
    };
    return d;
}

QWidget *newProduct(Scene &s)
{
    auto *page = qobject_cast<ProductEditPage *>(s.open(QStringLiteral("/inventory/products/new")));
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }))
        return nullptr;
    return page;
}

QWidget *storedLamp(Scene &s)
{
    auto *page = qobject_cast<ProductEditPage *>(s.open(QStringLiteral("/inventory/products/new"), QVariant::fromValue(productkit::productMap())));
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }))
        return nullptr;
    return page;
}

QToolButton *tool(QWidget *page, const char *name) { return page->findChild<QToolButton *>(QLatin1String(name)); }
bool offeredTool(QWidget *page, const char *name)
{
    QToolButton *b = page ? tool(page, name) : nullptr;
    return b && b->isVisible() && b->isEnabled();
}

ProductEditPage *editor(QWidget *page) { return qobject_cast<ProductEditPage *>(page); }

void retype(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
}
} // namespace inventorywrites
using namespace inventorywrites;

// A new product: its name and prices typed, "Save Product".
WRITE_DRIVER(productCreate)
{
    Driver d = productDriver(api::declared::createProduct, QStringLiteral("/inventory/products/new"), QStringLiteral("/inventory/editproduct/"));
    d.isWrite = [](const Json &body) { return json::str(json::at(body, "product"), "id").isEmpty(); };
    d.recordOf = [](const Json &sent, qint64 id) {
        Json product = json::at(sent, "product");
        product["id"] = id;
        return product;
    };
    d.open = newProduct;
    d.press = [](Scene &, QWidget *page) {
        // A product not known yet keeps what was typed; the press then only looks.
        ProductDetailsForm *form = editor(page)->form();
        if (form->nameField()->text().isEmpty()) {
            retype(form->nameField(), QStringLiteral("Reading  lamp deluxe"));
            retype(form->costField(), QStringLiteral("12"));
            retype(form->sellingField(), QStringLiteral("30"));
        }
        // A form that left edit mode is put back into it first ("Edit Product", then "Save Product").
        if (!editor(page)->isEditing())
            tool(page, "editSaveButton")->click();
        tool(page, "editSaveButton")->click();
    };
    d.offered = [](Scene &, QWidget *page) { return page && offeredTool(page, "editSaveButton"); };
    // A second new product, typed otherwise.
    d.pressOther = [](Scene &, QWidget *page) {
        ProductDetailsForm *form = editor(page)->form();
        retype(form->nameField(), QStringLiteral("Garden hose"));
        retype(form->costField(), QStringLiteral("8"));
        retype(form->sellingField(), QStringLiteral("21"));
        tool(page, "editSaveButton")->click();
    };
    // A new product not known yet heads the products list, whose row opens its form again.
    d.draftsRoute = QStringLiteral("/inventory/products");
    // The form goes on editing what it made.
    d.editsWhatItMade = true;
    return d;
}

// The stored lamp: into edit mode, renamed, "Save Product".
WRITE_DRIVER(productSave)
{
    Driver d = productDriver(api::declared::saveProduct, QStringLiteral("/inventory/products/new (stored)"),
                             QStringLiteral("/inventory/editproduct/"));
    d.isWrite = [](const Json &body) { return !json::str(json::at(body, "product"), "id").isEmpty(); };
    d.recordOf = [](const Json &sent, qint64) {
        Json product = lampRecord();
        for (auto it = json::at(sent, "product").begin(); it != json::at(sent, "product").end(); ++it)
            if (it.key() != "imageUrl")
                product[it.key()] = it.value();
        return product;
    };
    d.open = storedLamp;
    d.press = [](Scene &, QWidget *page) {
        if (!editor(page)->isEditing())
            tool(page, "editSaveButton")->click();
        retype(editor(page)->form()->nameField(), QStringLiteral("Reading  lamp with long arm"));
        tool(page, "editSaveButton")->click();
    };
    // "Edit Product", then "Save Product": the page leaves edit mode as soon as a save goes out.
    d.offered = [](Scene &, QWidget *page) { return offeredTool(page, "editSaveButton"); };
    return d;
}

namespace inventorywrites {
Driver removalDriver(const api::WriteDecl &decl, QString name, QString path, const char *button)
{
    Driver d = productDriver(decl, std::move(name), std::move(path));
    d.recordOf = [](const Json &sent, qint64) { return Json{{"id", json::at(sent, "product_id")}, {"deleted", true}}; };
    d.open = storedLamp;
    const std::string pressed = button;
    d.press = [pressed](Scene &, QWidget *page) {
        tool(page, pressed.c_str())->click();
        if (pressed == "deleteButton")
            QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Delete")));
    };
    d.offered = [pressed](Scene &, QWidget *page) { return offeredTool(page, pressed.c_str()); };
    return d;
}
} // namespace inventorywrites
using namespace inventorywrites;

// The stored lamp deleted from its editor, asked first.
WRITE_DRIVER(productDelete)
{
    return removalDriver(api::declared::deleteProduct, QStringLiteral("/inventory/products/new: Delete"),
                         QStringLiteral("/inventory/deleteproduct"), "deleteButton");
}

// The stored lamp archived from its editor.
WRITE_DRIVER(productArchive)
{
    return removalDriver(api::declared::archiveProduct, QStringLiteral("/inventory/products/new: Archive"),
                         QStringLiteral("/inventory/archiveproduct"), "archiveButton");
}

// A category made from a new product's form: "Create" in its dialog.
WRITE_DRIVER(categoryCreate)
{
    Driver d(api::declared::createCategory, QStringLiteral("/inventory/products/new: category"), QStringLiteral("/inventory/categories"),
             QStringLiteral("/users/link/"), "categories");
    d.recordOf = [](const Json &sent, qint64 id) {
        Json category = json::at(sent, "category");
        category["id"] = id;
        return category;
    };
    d.listReply = [](const QList<Json> &records, const Json &) {
        Json reply = productkit::linkReply();
        reply["categories"] = Json::array();
        for (const Json &category : records)
            reply["categories"].push_back(category);
        return reply;
    };
    d.setUp = [](Scene &s) {
        productkit::answer(s.api(), QStringLiteral("/accounting/coa"), ScriptedReply::json(200, productkit::accounts()));
        productkit::answer(s.api(), kOps, ScriptedReply::json(200, stockLocations()));
        s.book().hold(js("{'id':1,'categoryname':'Lighting'}"));
        s.book().setAnswerOf([](const Json &record) { return Json{{"categories", Json::array({record})}}; });
    };
    d.open = newProduct;
    d.press = [](Scene &, QWidget *page) {
        editor(page)->form()->createNewCategory(QStringLiteral("Outdoor  lights and lamps"));
        auto *dialog = testkit::openDialog<QDialog>();
        QVERIFY(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("createCategoryConfirm"))->click();
    };
    // A second new product's form makes a category of another name.
    d.pressOther = [](Scene &, QWidget *page) {
        editor(page)->form()->createNewCategory(QStringLiteral("Garden tools"));
        auto *dialog = testkit::openDialog<QDialog>();
        QVERIFY(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("createCategoryConfirm"))->click();
    };
    // The form takes a new category, and the one not known yet is not created afresh.
    d.offered = [](Scene &, QWidget *page) {
        return page && editor(page)->form()->isEnabled() && !editor(page)->form()->categoryUnresolved();
    };
    return d;
}

// An attribute added to the stored lamp in its "Variants" tab, in edit mode.
WRITE_DRIVER(attributeAdd)
{
    Driver d = productDriver(api::declared::manageAttribute, QStringLiteral("/inventory/products/new: Variants"),
                             QStringLiteral("/inventory/attributes/manage"));
    d.recordOf = [](const Json &sent, qint64 id) {
        Json product = lampRecord();
        product["product_attributes"].push_back(
            Json{{"id", id}, {"attribute_name", json::at(sent, "attribute_name")}, {"attribute_values", Json::array()}});
        return product;
    };
    d.open = [](Scene &s) -> QWidget * {
        QWidget *page = storedLamp(s);
        if (!page)
            return nullptr;
        editor(page)->tabs()->setCurrentWidget(editor(page)->variantsTab());
        return page;
    };
    d.press = [](Scene &s, QWidget *page) {
        if (!editor(page)->isEditing())
            tool(page, "editSaveButton")->click();
        s.harness().settle();
        editor(page)->variantsTab()->_createAttribute(QStringLiteral("Shade  size"));
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *add = page ? editor(page)->variantsTab()->findChild<QPushButton *>(QStringLiteral("addAttributeButton")) : nullptr;
        return add && add->isEnabled();
    };
    // The change adds an entry to the product's list of attributes, which the host lists among
    // the others by name: no place of the product holds a leaf the body sent, so none can be set
    // one step off or left out. The look compares the attribute by its name and values
    // (tests/api/tst_records_read_back.cpp: a name extended or cut short is never saved). For the
    // same reason no leaf can be listed as a third value to make it read neither as sent nor as before.
    d.skip = {Mode::FieldOff, Mode::UnlistedChange, Mode::SendAgainDiffers};
    return d;
}

namespace inventorywrites {
// The lamp's stock with the quantities an adjustment sent (bins 11 and 12 are A and B).
Json adjustedLamp(const Json &sent)
{
    Json product = lampRecord();
    const Json &quantities = json::at(json::at(sent, "qty"), "locations");
    for (Json &bin : product["stocks"]["stockloc"][0]["bins"])
        for (const auto &[id, code] : {std::pair{"11", "A"}, std::pair{"12", "B"}})
            if (json::str(bin, "bin_code") == QLatin1String(code) && quantities.contains(id))
                bin["on_hand"] = quantities[id];
    return product;
}

QWidget *adjustmentDialog(Scene &s)
{
    QWidget *page = storedLamp(s);
    if (!page)
        return nullptr;
    tool(page, "adjustStockButton")->click();
    auto *dialog = testkit::openDialog<StockAdjustmentDialog>();
    if (!dialog || !QTest::qWaitFor([dialog] { return !dialog->isLoading(); }))
        return nullptr;
    s.harness().settle();
    return dialog;
}

void closeDialog(Scene &, QWidget *page)
{
    if (auto *dialog = qobject_cast<QDialog *>(page))
        dialog->reject();
}
} // namespace inventorywrites
using namespace inventorywrites;

// The stock adjustment dialog of the stored lamp: Shelf B set to 7, "Update".
WRITE_DRIVER(stockAdjust)
{
    Driver d = productDriver(api::declared::adjustStock, QStringLiteral("product editor: Update Stock"), kOps);
    d.isWrite = [](const Json &body) { return body.contains("stock_adjustment"); };
    d.recordOf = [](const Json &sent, qint64) { return adjustedLamp(sent); };
    d.setUp = [](Scene &s) {
        productkit::answer(s.api(), QStringLiteral("/users/link/"), ScriptedReply::json(200, productkit::linkReply()));
        productkit::answer(s.api(), QStringLiteral("/accounting/coa"), ScriptedReply::json(200, productkit::accounts()));
        s.book().hold(lampRecord());
        // The locations are read on the adjustment's path.
        s.book().setPassOn([](const testkit::RecordedRequest &r) -> std::optional<ScriptedReply> {
            if (r.path == kOps && !(r.json && r.json->contains("stock_adjustment")))
                return ScriptedReply::json(200, stockLocations());
            return std::nullopt;
        });
    };
    d.open = adjustmentDialog;
    d.press = [](Scene &, QWidget *page) {
        auto *dialog = qobject_cast<StockAdjustmentDialog *>(page);
        dialog->quantityFields().at(1).second->setText(QStringLiteral("7"));
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    };
    // The dialog closes once the adjustment is made.
    d.offered = [](Scene &, QWidget *page) { return page && qobject_cast<StockAdjustmentDialog *>(page)->updateButton()->isEnabled(); };
    d.leave = closeDialog;
    // The adjustment sends quantities by bin id; the product lists its stock by location name and
    // bin code: no place of the product holds a leaf the body sent, so none can be set one step off
    // or left out here. The look reads the stock in the body's form and compares each bin
    // (tests/api/tst_records_read_back.cpp: a bin one off, a bin not listed, a third value). For the
    // same reason no leaf of the product can be listed as a third value here.
    d.skip = {Mode::FieldOff, Mode::UnlistedChange, Mode::SendAgainDiffers};
    return d;
}

namespace inventorywrites {
const Json kInvoice = js("{'invoicetype':'invoiceout','invoicenumber':'INV-8'}");

QWidget *moveDialog(Scene &s)
{
    const QList<Json> lines{js("{'product_id':41,'quantity':2,'description':'Desk lamp','price':'19.5','uom':'unit'}")};
    auto *dialog = new StockMoveDialog(kInvoice, lines, s.harness().currentPage());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    if (!QTest::qWaitFor([dialog] { return !dialog->isLoading(); }))
        return nullptr;
    s.harness().settle();
    return dialog;
}
} // namespace inventorywrites
using namespace inventorywrites;

// An invoice's stock moved in the stock move dialog: "Move".
WRITE_DRIVER(stockMove)
{
    Driver d(api::declared::postMovement, QStringLiteral("stock move dialog: Move"), kOps, kOps, "data");
    d.isRead = [](const Json &body) { return body.contains("get_moves"); };
    d.isWrite = [](const Json &body) { return body.contains("invoice_moves"); };
    d.recordOf = [](const Json &sent, qint64 id) {
        const Json &movement = json::at(sent, "invoice_moves");
        Json move = Json::object();
        move["id"] = id;
        move["document"] = Json{{"type", json::at(movement, "invoicetype")}, {"number", json::at(movement, "invoice_number")}};
        move["lines"] = Json::array();
        for (const Json &line : json::at(movement, "products"))
            move["lines"].push_back(Json{{"product", Json{{"id", json::at(line, "id")}}}, {"quantity", Json{{"initial", json::at(line, "quantity")}}}});
        move["status"] = "completed";
        move["is_backorder"] = json::at(movement, "backorder");
        return move;
    };
    d.listReply = [](const QList<Json> &records, const Json &) {
        Json moves = Json::array();
        for (const Json &move : records)
            moves.push_back(move);
        return Json{{"data", moves}, {"summary", Json::object()}};
    };
    d.setUp = [](Scene &s) {
        s.api().reply(kProducts, ScriptedReply::json(200, js("{'products':[{'id':41,'stocks':{'on_hand':4}}]}")));
        s.book().hold(js("{'id':400,'document':{'type':'invoiceout','number':'INV-7'},'lines':[],'status':'completed'}"));
        // The locations are read on the movement's path.
        s.book().setPassOn([](const testkit::RecordedRequest &r) -> std::optional<ScriptedReply> {
            if (r.json && (r.json->contains("get_moves") || r.json->contains("invoice_moves")))
                return std::nullopt;
            return ScriptedReply::json(200, stockLocations());
        });
    };
    d.open = moveDialog;
    d.press = [](Scene &, QWidget *page) { QTest::mouseClick(qobject_cast<StockMoveDialog *>(page)->moveButton(), Qt::LeftButton); };
    d.offered = [](Scene &, QWidget *page) { return page && qobject_cast<StockMoveDialog *>(page)->moveButton()->isEnabled(); };
    d.leave = closeDialog;
    // The host lists a move's ends on each of its lines, by location name and bin, never the
    // location codes the movement names them by.
    d.notListed = {{"origin", QStringLiteral("the host lists each line's origin by location name and bin, not the code sent")},
                   {"destination", QStringLiteral("the host lists each line's destination by location name and bin, not the code sent")}};
    // A 200 is the movement made: the dialog reads nothing of its body.
    d.answerUnread = QStringLiteral("the movement's answer is its status: the dialog closes on a 200 whatever its body");
    // A movement is its document's: a second dialog for the same invoice shows the first's unknown
    // and moves nothing until it is decided (moving the stock twice is what the check prevents),
    // and a movement of another invoice is another record with its own.
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("one movement per document: a second dialog of the same invoice waits on the first")}};
    return d;
}
