// The product writes whose answer never came: a product saved (new or stored), deleted or
// archived, a category created and an attribute changed, each read back before it is offered
// again.
#include "pages/OutcomeScenario.h"
#include "products/ProductSamples.h"
#include "testkit/OpenDialog.h"

#include "models/Product.h"
#include "screens/inventory/ProductDetailsForm.h"
#include "screens/inventory/ProductEditPage.h"
#include "screens/inventory/ProductVariantsTab.h"
#include "screens/partials/MessageBar.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using outcomes::Way;
using testkit::ScriptedReply;

namespace {
// The host's products (the desk lamp, 41), its categories, and what the writes book.
struct ProductBook {
    // Each handler copies this pointer, so reads and writes work on one list, and that list lives
    // as long as the handlers do, even after the test's local ProductBook is gone.
    std::shared_ptr<Json> products = std::make_shared<Json>(Json::array({productkit::detailReply()["products"][0]}));
    std::shared_ptr<Json> link = std::make_shared<Json>(productkit::linkReply());

    // Stays const although the handlers change the lists: only the pointed-to data changes, never
    // the pointers. It has to run before the editor page is pushed, because the page loads its
    // data from these routes.
    void install(testkit::FakeApiHost &api, Way way) const
    {
        productkit::serveEditor(api);
        auto products = this->products;
        auto link = this->link;
        api.handle(QStringLiteral("/users/link/"), [link](const testkit::RecordedRequest &) { return ScriptedReply::json(200, *link); });
        // Answers both kinds of read-back. A body with search_key matches on part of the name,
        // ignoring case, so "Reading lamp" finds the newly booked 77. Without it, ids are compared
        // as text and must match exactly, so 41 gives an empty list once that product is deleted
        // or archived.
        api.handle(QStringLiteral("/inventory/getproducts"), [products](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            Json found = Json::array();
            for (const Json &p : *products)
                if (body.contains("search_key") ? json::str(p, "productname").contains(json::str(body, "search_key"), Qt::CaseInsensitive)
                                                : json::str(p, "id") == json::str(body, "id"))
                    found.push_back(p);
            // Only the product list is replaced; the rest of the reply stays as in the sample.
            Json reply = productkit::detailReply();
            reply["products"] = found;
            return ScriptedReply::json(200, reply);
        });
        // The write is booked before the answer is chosen by way, so a later getproducts shows it
        // even when its answer is lost.
        api.handle(QStringLiteral("/inventory/editproduct/"), [products, way](const testkit::RecordedRequest &r) {
            Json sent = json::at(r.json.value_or(Json::object()), "product");
            // No id means a new product. It is listed with id 77, the same id the reply carries,
            // so the page should end with 77 whether it learned the id from the answer or from the
            // read-back.
            if (json::str(sent, "id").isEmpty()) {
                sent["id"] = 77;
                products->push_back(sent);
                return outcomes::afterBooking(way, testkit::js("{'message':'Product saved','product':{'id':77}}"));
            }
            // A stored product is merged key by key into the first entry: fields that were not
            // sent keep their old values, and imageUrl is never taken over.
            for (auto it = sent.begin(); it != sent.end(); ++it)
                if (it.key() != "imageUrl")
                    (*products)[0][it.key()] = it.value();
            return outcomes::afterBooking(way, testkit::js("{'message':'Product saved'}"));
        });
        // Both removals have the same effect on the list, so for either one the read-back sees the
        // product missing.
        for (const char *path : {"/inventory/deleteproduct", "/inventory/archiveproduct"})
            api.handle(QLatin1String(path), [products, way](const testkit::RecordedRequest &) {
                products->erase(products->begin());
                return outcomes::afterBooking(way, Json::object());
            });
        api.handle(QStringLiteral("/inventory/categories"), [link, way](const testkit::RecordedRequest &r) {
            // A name that is not a string books an empty object instead of failing here. With
            // "Outdoor" the entry is {id 3, categoryname "Outdoor"}; it goes into the link data
            // for later reads and into the direct answer alike.
            Json made = json::at(json::at(r.json.value_or(Json::object()), "category"), "categoryname").is_string()
                            ? Json{{"id", 3}, {"categoryname", r.json->at("category").at("categoryname")}}
                            : Json::object();
            (*link)["categories"].push_back(made);
            return outcomes::afterBooking(way, Json{{"categories", Json::array({made})}});
        });
        api.handle(QStringLiteral("/inventory/attributes/manage"), [products, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            // A reference into the shared product, so the edits below show up in the next
            // getproducts reply.
            Json &attributes = (*products)[0]["product_attributes"];
            if (json::isTrue(json::at(body, "delete_attr_value"))) {
                // Values are removed from the first attribute only, whatever attribute the request
                // names.
                Json &values = attributes[0]["attribute_values"];
                values.erase(std::remove(values.begin(), values.end(), body["attribute_value"]), values.end());
            } else {
                // The new attribute starts without values; the test recognises it by the attribute
                // count reaching two.
                attributes.push_back(Json{{"id", 6}, {"attribute_name", body["attribute_name"]}, {"attribute_values", Json::array()}});
            }
            return outcomes::afterBooking(way, testkit::js("{'message':'Attributes saved'}"));
        });
    }
};

const QStringList kProductFailures{QStringLiteral("Error"), QStringLiteral("Failed")};

// Does nothing when the button is missing, hidden or disabled, so a repeated press that the page
// does not offer sends no request and does not fail the test by itself.
void clickIfOffered(QWidget *page, const char *name)
{
    if (auto *button = page->findChild<QToolButton *>(QLatin1String(name)); button && button->isVisible() && button->isEnabled())
        button->click();
}
} // namespace

// Each test opens an editor on a fresh ProductBook and hands run() the steps of its scenario: how
// to press, how to count the requests, how to press again, and what must hold after a plain answer
// or after a read-back.
class ProductOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    ProductEditPage *openEditor(Way way, const ProductBook &book, bool stored)
    {
        start();
        book.install(api(), way);
        // Gives the editor a page to fall back to, so that removeProduct can see it close.
        m_harness->push(new QWidget, QStringLiteral("below"));
        auto *page = new ProductEditPage(stored ? std::optional<Product>(Product::fromMap(productkit::productMap())) : std::nullopt);
        m_harness->push(page);
        // Returns null instead of using QVERIFY, which can only return from void functions;
        // callers must check the pointer.
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000) || !m_harness->settle())
            return nullptr;
        // Drops messages from loading, so later checks see only what the write caused.
        MessageBar::clearHistory();
        return page;
    }
    int sent(const char *path) { return outcomes::arrivals(api(), QLatin1String(path)); }

private slots:
    // Qt Test calls this after every data row, failed ones included, so no page or booked data
    // carries over to the next row.
    void cleanup() { m_harness.reset(); }

    // Read again, a new product listed since with the name sent, or the stored one holding what
    // was sent, is saved: the page takes it, never told failed.
    void saveProduct_data() { outcomes::addWays({QStringLiteral("new"), QStringLiteral("stored")}); }
    void saveProduct()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        const bool stored = scenario == u"stored";
        ProductBook book;
        ProductEditPage *page = openEditor(way, book, stored);
        QVERIFY(page);
        // The same button first enters edit mode and then saves, so a stored product needs this
        // extra click; a new one is typed into straight away.
        if (stored)
            clickIfOffered(page, "editSaveButton");  // into edit mode
        QLineEdit *name = page->form()->nameField();
        // Without selecting first, the typed text would be added to the stored name instead of
        // replacing it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Reading lamp"));
        if (!stored) {
            QTest::keyClicks(page->form()->costField(), QStringLiteral("12"));
            QTest::keyClicks(page->form()->sellingField(), QStringLiteral("30"));
        }
        const QString id = stored ? QStringLiteral("41") : QStringLiteral("77");
        // For Slow, the submit method is called directly, because clickIfOffered would skip a
        // button that is not offered and the page's own refusal would go untested.
        run(way, {.press = [&] { clickIfOffered(page, "editSaveButton"); },
                  .sent = [this] { return sent("/inventory/editproduct/"); },
                  .pressAgain = [&] {
                      // While the save is out the page refuses it; afterwards only an editing page offers it.
                      if (way == Way::Slow)
                          page->_submitProduct();
                      else if (page->isEditing())
                          clickIfOffered(page, "editSaveButton");
                  },
                  .answered = [&] { QVERIFY(outcomes::told(QStringLiteral("Product saved"))); },
                  .reread = [&] {
                      // Found among the products listed since, or read again holding what was sent.
                      QVERIFY(outcomes::told(stored ? QStringLiteral("The connection dropped, but the changes were saved.")
                                                    : QStringLiteral("The connection dropped, but it was done: Reading lamp (#77)")));
                      QVERIFY(!outcomes::toldFailure(kProductFailures));
                      QVERIFY(page->product());
                      QCOMPARE(page->product()->id, id);
                      // A save accepted from the read-back must also leave edit mode, as a
                      // finished save does.
                      QVERIFY(!page->isEditing());
                  }});
    }

    // Read again, the product no longer listed was removed: the editor closes as when told so.
    void removeProduct_data() { outcomes::addWays({QStringLiteral("delete"), QStringLiteral("archive")}); }
    void removeProduct()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        const bool archive = scenario == u"archive";
        ProductBook book;
        // QPointer turns null when the page is destroyed, which may happen as soon as the removal
        // succeeds; both the second press and the final checks rely on that.
        QPointer<ProductEditPage> page = openEditor(way, book, true);
        QVERIFY(page);
        const auto press = [&page, archive] {
            if (!page)
                return;
            clickIfOffered(page, archive ? "archiveButton" : "deleteButton");
            // Deleting asks for confirmation first, archiving does not.
            if (!archive)
                if (auto *question = page->findChild<QMessageBox *>(QStringLiteral("deleteQuestion")); question && question->isVisible())
                    testkit::pressButton(question, QStringLiteral("Delete"));
        };
        const char *path = archive ? "/inventory/archiveproduct" : "/inventory/deleteproduct";
        run(way, {.press = press,
                  .sent = [this, path] { return sent(path); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(!page || m_harness->currentPage() != page.data()); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("The connection dropped, but it was done.")));
                      // Either outcome counts as closed: the page is destroyed, or it still exists
                      // but is no longer the current one. The check retries, since closing may
                      // need the event loop.
                      QTRY_VERIFY(!page || m_harness->currentPage() != page.data());
                  }});
    }

    // Read again, a category listed since with the name sent was made: it is the one chosen.
    void createCategory_data() { outcomes::addWays(); }
    void createCategory()
    {
        QFETCH(Way, way);
        ProductBook book;
        ProductEditPage *page = openEditor(way, book, false);
        QVERIFY(page);
        // The dialog is looked up right after createNewCategory returns, so that call must leave
        // it open rather than wait for it to finish.
        const auto create = [page] {
            page->form()->createNewCategory(QStringLiteral("Outdoor"));
            auto *dialog = testkit::openDialog<QDialog>();
            dialog->findChild<QPushButton *>(QStringLiteral("createCategoryConfirm"))->click();
        };
        run(way, {.press = create,
                  .sent = [this] { return sent("/inventory/categories"); },
                  .pressAgain = [&] {
                      // Once the category is chosen there is nothing left to create.
                      if (page->form()->isEnabled() && page->form()->values().category != QStringLiteral("3"))
                          create();
                  },
                  .answered = [&] { QCOMPARE(page->form()->values().category.value_or(QString()), QStringLiteral("3")); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("The connection dropped, but it was done: Outdoor (#3)")));
                      QVERIFY(!outcomes::toldFailure(kProductFailures));
                      // The category is optional, so value_or turns an unset choice into an empty
                      // string, which fails the comparison with "3".
                      QCOMPARE(page->form()->values().category.value_or(QString()), QStringLiteral("3"));
                  }});
    }

    // Read again, the product's attributes show the change: told done, never failed.
    void changeAttribute_data() { outcomes::addWays({QStringLiteral("add attribute"), QStringLiteral("remove value")}); }
    void changeAttribute()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        const bool add = scenario == u"add attribute";
        ProductBook book;
        ProductEditPage *page = openEditor(way, book, true);
        QVERIFY(page);
        clickIfOffered(page, "editSaveButton");  // into edit mode
        // The remove buttons count only while visible, so their tab has to be the current one.
        page->tabs()->setCurrentWidget(page->variantsTab());
        QVERIFY(m_harness->settle());
        ProductVariantsTab *tab = page->variantsTab();
        const auto press = [tab, add] {
            if (add) {
                tab->_createAttribute(QStringLiteral("Size"));
                return;
            }
            // The button is found by its accessible name, and the walk stops after one click so
            // that a single press sends at most one removal.
            for (QToolButton *b : tab->findChildren<QToolButton *>())
                if (b->accessibleName() == QStringLiteral("Remove blue") && b->isVisible()) {
                    b->click();
                    return;
                }
        };
        const auto shown = [tab, add] {
            const QList<inventory::ProductAttribute> &attributes = tab->data().attributes;
            // value(0) yields an empty attribute when the list is empty, so that case also counts
            // as "blue" being gone.
            return add ? attributes.size() == 2 : !attributes.value(0).values.contains(QStringLiteral("blue"));
        };
        run(way, {.press = press,
                  .sent = [this] { return sent("/inventory/attributes/manage"); },
                  .pressAgain = [&] {
                      // Pressing again after the change has arrived would add a second "Size", and
                      // the count would pass the two that shown() expects.
                      if (!shown())
                          press();
                  },
                  .answered = [&] { QTRY_VERIFY(shown()); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("The connection dropped, but the changes were saved.")));
                      QVERIFY(!outcomes::toldFailure(kProductFailures));
                      // Checked without retrying, unlike the answered case: once the message is
                      // out, the tab must already hold the change.
                      QVERIFY(shown());
                  }});
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a .cpp and the generated
// code needs the class definition in view.
TARVEL_SCENARIOS(ProductOutcomesTest)
#include "tst_product_outcomes.moc"
