// The stock writes whose answer never came: an adjustment of a product's stock and a document's
// stock movement, each read back before it is offered again.
#include "pages/OutcomeScenario.h"
#include "testkit/JsonText.h"

#include "models/Product.h"
#include "screens/inventory/StockAdjustmentDialog.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/partials/MessageBar.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using outcomes::Way;
using testkit::js;
using testkit::ScriptedReply;

namespace {
// Drives the two stock dialogs against a scripted host that keeps its stock and its moves in
// shared JSON values. A booking changes those values before the answer for the chosen way is made,
// so a later read shows the booked state even when the write's own answer is lost. Each test
// starts the harness, installs the host, opens its dialog and waits until that has loaded, so the
// handlers must be in place before the dialog is built. It then gives run() the closures that
// press the button, count the writes that arrived and check how the dialog ended.
const QString kStockOps = QStringLiteral("/inventory/ops/getdata");

// The host's stock: the lamp (41) in the main store's two bins, the locations, and the moves.
struct StockBook {
    std::shared_ptr<Json> stockloc = std::make_shared<Json>(
        js("[{'loc_name':'Main store','bins':[{'bin_code':'A','on_hand':2},{'bin_code':'B','on_hand':0}]}]"));
    std::shared_ptr<Json> moves = std::make_shared<Json>(
        js("[{'id':400,'document':{'type':'invoiceout','number':'INV-7'},'status':'completed'}]"));

    void install(testkit::FakeApiHost &api, Way way) const
    {
        // The handlers capture these copies of the pointers and not the book, which is a local of
        // the test and is gone before cleanup() drops the harness. Both handlers share one stock,
        // so what the adjustment writes is what getproducts reads.
        auto stockloc = this->stockloc;
        auto moves = this->moves;
        // The key found in the body tells the request's kind, tried in this order. A body with
        // none of the three, or a request without JSON, gets the list of locations.
        api.handle(kStockOps, [stockloc, moves, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            if (body.contains("stock_adjustment")) {
                const Json &quantities = body["qty"]["locations"];
                // The request names a bin by its id and the stock names it by its code, so the
                // pairs join the two. A bin whose id was not sent keeps its count: quantities of
                // {'12': 7} set B to 7 and leave A at 2.
                for (Json &bin : (*stockloc)[0]["bins"])
                    for (const auto &[binId, code] : {std::pair{"11", "A"}, std::pair{"12", "B"}})
                        if (json::str(bin, "bin_code") == QLatin1String(code) && quantities.contains(binId))
                            bin["on_hand"] = quantities[binId];
                return outcomes::afterBooking(way, Json::object());
            }
            if (body.contains("invoice_moves")) {
                Json move = Json::object();
                move["id"] = 401;
                move["document"] = Json{{"type", body["invoice_moves"]["invoicetype"]}, {"number", body["invoice_moves"]["invoice_number"]}};
                moves->push_back(move);
                return outcomes::afterBooking(way, Json::object());
            }
            if (body.contains("get_moves"))
                return ScriptedReply::json(200, Json{{"data", *moves}, {"summary", Json::object()}});
            return ScriptedReply::json(200, js("{'locations':["
                                               "{'id':1,'code':'WH1','name':'Main store','type':'stock','bins':"
                                               "[{'id':11,'code':'A','name':'Shelf A'},{'id':12,'code':'B','name':'Shelf B'}]},"
                                               "{'id':3,'code':'CUS','name':'Customers','type':'customer'}]}"));
        });
        api.handle(QStringLiteral("/inventory/getproducts"), [stockloc](const testkit::RecordedRequest &) {
            Json product = js("{'id':41,'productname':'Desk lamp','sellingPrice':19.5,'costPrice':8}");
            product["stocks"] = Json{{"on_hand", 2}, {"stockloc", *stockloc}};
            return ScriptedReply::json(200, Json{{"products", Json::array({product})}});
        });
    }
};

Product lamp()
{
    Product p;
    p.id = QStringLiteral("41");
    p.productname = QStringLiteral("Desk lamp");
    return p;
}

const QStringList kStockFailures{QStringLiteral("Error"), QStringLiteral("Failed")};
} // namespace

class StockOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    template <typename Dialog>
    Dialog *openDialog(Dialog *dialog)
    {
        // The dialog deletes itself when it closes, so the tests hold it in a QPointer, which then
        // turns null instead of dangling.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        if (!QTest::qWaitFor([dialog] { return !dialog->isLoading(); }, 20000) || !m_harness->settle())
            return nullptr;
        return dialog;
    }
    int sent(const char *key) { return outcomes::arrivals(api(), kStockOps, key); }
    // Presses as a user could: a null, hidden or disabled button is left alone. The visibility
    // check matters, as click() on a hidden but enabled button would still send its signal.
    static void pressIfOffered(QPushButton *button)
    {
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    }

private slots:
    void cleanup() { m_harness.reset(); }

    // Read again, the product's stock holds the quantities sent: updated, and the dialog closes.
    void adjustStock_data() { outcomes::addWays(); }
    void adjustStock()
    {
        QFETCH(Way, way);
        start();
        StockBook book;
        book.install(api(), way);
        QPointer<StockAdjustmentDialog> dialog = openDialog(new StockAdjustmentDialog(lamp(), &m_harness->window()));
        QVERIFY(dialog);
        dialog->quantityFields().at(1).second->setText(QStringLiteral("7"));
        const auto press = [&dialog] {
            if (dialog)
                pressIfOffered(dialog->updateButton());
        };
        run(way, {.press = press,
                  .sent = [this] { return sent("stock_adjustment"); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(!dialog || !dialog->isVisible()); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("The stock was updated")));
                      QVERIFY(!outcomes::toldFailure(kStockFailures));
                      // Hidden or deleted both count as closed, since deletion on close is
                      // deferred and the pointer may turn null a little later.
                      QTRY_VERIFY(!dialog || !dialog->isVisible());
                  }});
    }

    // Read again, the moves list one of this document that was not listed before: moved, and
    // the dialog closes.
    void postMovement_data() { outcomes::addWays(); }
    void postMovement()
    {
        QFETCH(Way, way);
        start();
        StockBook book;
        book.install(api(), way);
        // The host's moves start with INV-7 alone, so a move for INV-8 in a later read can come
        // from this booking and nothing else.
        const Json document = js("{'invoicetype':'invoiceout','invoicenumber':'INV-8'}");
        const QList<Json> lines{js("{'product_id':41,'quantity':2,'description':'Desk lamp','price':'19.5','uom':'unit'}")};
        QPointer<StockMoveDialog> dialog = openDialog(new StockMoveDialog(document, lines, &m_harness->window()));
        QVERIFY(dialog);
        const auto press = [&dialog] {
            if (dialog)
                pressIfOffered(dialog->moveButton());
        };
        run(way, {.press = press,
                  .sent = [this] { return sent("invoice_moves"); },
                  .pressAgain = press,
                  .answered = [&] { QTRY_VERIFY(!dialog || !dialog->isVisible()); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("The stock was moved")));
                      QVERIFY(!outcomes::toldFailure(kStockFailures));
                      QTRY_VERIFY(!dialog || !dialog->isVisible());
                  }});
    }
};

TARVEL_SCENARIOS(StockOutcomesTest)
#include "tst_stock_outcomes.moc"
