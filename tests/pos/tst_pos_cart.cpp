// The till's cart: which tax a product's line takes, the totals in Money, the line edits and the
// keypad edit.
#include "testkit/JsonText.h"
#include "testkit/MoneyText.h"
#include "testkit/TestRegistry.h"
#include "PosTestValues.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/Cart.h"

#include <QSignalSpy>
#include <QTest>

using testkit::js;
using postest::cents;
using postest::dec;

namespace {

// Keeps the taxes in the order of the JSON array. The fallback rows of taxChoice depend on that
// order, since "first tax" there means the first in this list.
QList<pos::PosTax> taxes(const char *text)
{
    QList<pos::PosTax> read;
    for (const Json &tax : js(text))
        read << pos::PosTax::fromJson(tax);
    return read;
}

pos::PosProduct product(const char *text) { return pos::PosProduct::fromJson(js(text)); }

// The price is for one unit, in cents; the discount is a percentage and the rate a fraction. So
// line(5000, 2, "10", "0.15", false) is two units of 50.00 with 10 % off and 15 % tax on top.
// Mixing up the two scales would make 0.15 a discount of about a seventh of a percent.
pos::CartLine line(qint64 priceCents, qint64 quantity, const char *discount, const char *rate, bool included)
{
    pos::CartLine l;
    l.productId = Id::fromJson(Json(1));
    l.price = cents(priceCents);
    l.quantity = quantity;
    l.discount = dec(discount);
    l.taxRate = dec(rate);
    l.taxIncluded = included;
    return l;
}
} // namespace

// The totals test keeps this vector in a data column, so Qt's meta-type system has to know it. The
// macro specialises a Qt template and must stand at global scope, outside the anonymous namespace
// and ahead of the first use of the column.
Q_DECLARE_METATYPE(std::vector<pos::CartLine>)

class PosCartTest : public QObject {
    Q_OBJECT
private slots:
    void taxChoice_data()
    {
        QTest::addColumn<Json>("taxId");
        QTest::addColumn<QString>("taxes");
        QTest::addColumn<QString>("chosen");  // the chosen tax's id, "" for none
        // The purchase tax comes first and is marked default, so a choice that ignored the tax's
        // use would return 1 where 3 is expected. Tax 3 has its id and default flag as text and
        // its use capitalised, so those forms must be read too.
        const QString mixed = QStringLiteral(
            "[{'id':1,'type_tax_use':'purchase','default':true},{'id':2,'type_tax_use':'sales'},"
            "{'id':'3','type_tax_use':'Sales','default':'true'}]");
        QTest::newRow("its own tax") << Json(2) << mixed << "2";
        QTest::newRow("by text") << Json("3") << mixed << "3";
        QTest::newRow("unknown id: default sales tax") << Json(9) << mixed << "3";
        QTest::newRow("no id: default sales tax") << Json() << mixed << "3";
        // With an id that matches nothing and no default, the first tax of the list wins even
        // though it is a purchase tax. The next row has no id at all, and there the purchase tax
        // is passed over for the first sales tax, spelled 'sale' this time.
        QTest::newRow("unknown id, no default: first tax")
            << Json(9) << QStringLiteral("[{'id':1,'type_tax_use':'purchase'},{'id':2,'type_tax_use':'sales'}]") << "1";
        QTest::newRow("no id, no default: first sales tax")
            << Json("") << QStringLiteral("[{'id':1,'type_tax_use':'purchase'},{'id':2,'type_tax_use':'sale'}]") << "2";
        QTest::newRow("no taxes") << Json(2) << QStringLiteral("[]") << "";
    }
    void taxChoice()
    {
        QFETCH(Json, taxId);
        QFETCH(QString, taxes);
        QFETCH(QString, chosen);
        // The leading :: is needed because the fetched QString taxes hides the helper function of
        // the same name.
        const std::optional<pos::PosTax> tax = pos::chooseTax(::taxes(taxes.toUtf8().constData()), Id::fromJson(taxId));
        // An empty optional becomes a null QString, which compares equal to an empty one, so the
        // "no taxes" row goes through the same comparison as the others.
        QCOMPARE(tax ? tax->id.text() : QString(), chosen);
    }

    void addingAProduct()
    {
        pos::Cart cart;
        // The product names tax 99, which this list lacks, so the choice falls to tax 3. Its
        // amount of '15' is a percentage and reaches the line as the fraction 0.15.
        const auto list = taxes("[{'id':3,'amount':'15','included_in_price':true,'type_tax_use':'sales','default':true}]");
        const pos::PosProduct tea = product("{'id':7,'productname':'Tea','sellingPrice':'12.50','defaultSalesTaxId':99}");
        QCOMPARE(cart.addProduct(tea, list), 0);
        // Adding the same product again returns 0 as before and raises the quantity to 2 instead
        // of opening a second line.
        QCOMPARE(cart.addProduct(tea, list), 0);
        QCOMPARE(cart.count(), 1);
        // This reference is used up before the next addProduct, because a growing cart may move
        // its lines in memory.
        const pos::CartLine &l = cart.lines().front();
        QCOMPARE(l.quantity, 2);
        QCOMPARE(l.price, cents(1250));
        // The rate of the fallback tax; the product's own tax id stays on the line.
        QCOMPARE(l.taxRate, dec("0.15"));
        QVERIFY(l.taxIncluded);
        QCOMPARE(l.taxId.text(), QStringLiteral("99"));

        // A price that is not a number gives a line at zero instead of refusing the product. With
        // an empty tax list the rate is zero too.
        cart.addProduct(product("{'id':8,'productname':'Cake','sellingPrice':'soon'}"), {});
        const pos::CartLine &cake = cart.lines().back();
        QCOMPARE(cake.price, Money());
        QCOMPARE(cake.taxRate, Decimal());
        QVERIFY(!cake.taxIncluded && cake.taxId.isNull());
    }

    void totals_data()
    {
        // The subtotal column is net of tax for both kinds of line. 115.00 with 15 % included is
        // 115 / 1.15 = 100.00 and 15.00 tax, the same pair as 100.00 with the tax on top.
        QTest::addColumn<std::vector<pos::CartLine>>("lines");
        QTest::addColumn<Money>("subtotal");
        QTest::addColumn<Money>("tax");
        QTest::newRow("115 with 15 % included") << std::vector{line(11500, 1, "0", "0.15", true)} << cents(10000) << cents(1500);
        QTest::newRow("100 with 15 % on top") << std::vector{line(10000, 1, "0", "0.15", false)} << cents(10000) << cents(1500);
        QTest::newRow("2 × 50, 10 % off, 15 % on top")
            << std::vector{line(5000, 2, "10", "0.15", false)} << cents(9000) << cents(1350);
        // The three lines add up as 100.00 + 90.00 + 7.50 = 197.50 net, and 15.00 + 13.50 + 0 =
        // 28.50 tax.
        QTest::newRow("a line of each kind")
            << std::vector{line(11500, 1, "0", "0.15", true), line(5000, 2, "10", "0.15", false), line(250, 3, "0", "0", false)}
            << cents(19750) << cents(2850);
        // Each line rounded once: 3 × 0.99 included at 15 % is 2.58 + 0.39.
        QTest::newRow("rounded per line") << std::vector{line(99, 3, "0", "0.15", true)} << cents(258) << cents(39);
        QTest::newRow("a full discount") << std::vector{line(4000, 1, "100", "0.15", false)} << cents(0) << cents(0);
        // The net is rounded once: 95.00 × (1 − 0.125) is 83.125, so 83.13, not 95.00 − 11.88.
        QTest::newRow("12.5 % off 95.00") << std::vector{line(9500, 1, "12.5", "0", false)} << cents(8313) << cents(0);
        // 3 × 9.99 is 29.97, and 66.7 % of that is 19.98999, so 19.99. Rounding the unit price
        // first would give 3 × 6.66 = 19.98.
        QTest::newRow("33.3 % off 3 × 9.99") << std::vector{line(999, 3, "33.3", "0", false)} << cents(1999) << cents(0);
        // The element type is written out here because empty braces leave the compiler nothing to
        // deduce it from.
        QTest::newRow("empty cart") << std::vector<pos::CartLine>{} << cents(0) << cents(0);
    }
    void totals()
    {
        QFETCH(std::vector<pos::CartLine>, lines);
        QFETCH(Money, subtotal);
        QFETCH(Money, tax);
        const pos::CartTotals totals = pos::cartTotals(lines);
        QCOMPARE(totals.subtotal, subtotal);
        QCOMPARE(totals.tax, tax);
        // The total is the sum of the two rounded figures, so a tax-included line comes back to
        // its shelf price: 2.58 + 0.39 is the 2.97 that was charged.
        QCOMPARE(totals.total(), subtotal + tax);
    }

    // Lines come back from a cache or a table's order in many number forms.
    void linesReadFromAMap()
    {
        const pos::CartLine read = pos::CartLine::fromJson(
            js("{'product_id':'7','product_name':'Tea','quantity':2.0,'price':'50','original_price':55.0,"
               "'discount':150,'tax_rate':0.15,'tax_id':null,'tax_included':'true','note':'no sugar'}"));
        QCOMPARE(read.quantity, 2);
        QCOMPARE(read.price, cents(5000));
        QCOMPARE(read.discount, Decimal::whole(100));  // never more than the whole line
        // The discount of 150 was cut to 100 on reading, so the total is zero and not minus 50.00.
        QCOMPARE(pos::cartTotals({read}).total(), Money());
        QCOMPARE(pos::CartLine::fromJson(js("{'quantity':'3'}")).quantity, 3);

        // Written back: the keys in their order, reals as reals, the id as it came, unknown keys kept.
        pos::CartLine fresh = pos::CartLine::fromProduct(
            pos::PosProduct::fromJson(js("{'id':7,'productname':'Tea','sellingPrice':12,'defaultSalesTaxId':null}")),
            std::nullopt);
        // The whole text is compared, so a changed key order, or 12 written in place of 12.0,
        // fails the test.
        QCOMPARE(json::dump(fresh.toJson()),
                 testkit::qb("{'product_id':7,'product_name':'Tea','quantity':1,'price':12.0,'original_price':12.0,"
                             "'discount':0.0,'tax_rate':0.0,'tax_id':null,'tax_included':false}"));
        QCOMPARE(json::str(read.toJson(), "note"), QStringLiteral("no sugar"));
        QCOMPARE(json::dump(json::at(read.toJson(), "product_id")), QByteArray("\"7\""));
    }

    void lineEditsKeepTheSelection()
    {
        pos::Cart cart;
        // Three different ids give three lines; equal ids would merge into one.
        for (int id = 1; id <= 3; ++id)
            cart.addProduct(pos::PosProduct::fromJson(Json{{"id", id}, {"sellingPrice", 10}}), {});
        cart.select(2);
        // Removing a line above the selected one moves the index from 2 to 1, so the selection
        // still points at product 3.
        cart.removeLine(0);
        QCOMPARE(cart.selected(), std::optional<int>(1));
        QCOMPARE(cart.lines().at(1).productId.text(), QStringLiteral("3"));
        cart.setQuantity(1, 0);  // the minus button on a single unit removes the line
        QCOMPARE(cart.count(), 1);
        // The removed line was the selected one, and the selection is cleared instead of passing
        // to a neighbour.
        QVERIFY(!cart.selected());

        // With nothing selected, selectPrevious picks a line, here the one left. selectNext then
        // stays on it, as there is no line after it.
        cart.selectPrevious();
        QCOMPARE(cart.selected(), std::optional<int>(0));
        cart.selectNext();
        QCOMPARE(cart.selected(), std::optional<int>(0));

        // The spy is set up this late so that the edits above are not counted.
        QSignalSpy changed(&cart, &pos::Cart::changed);
        // A discount above 100 and a price of zero are both ignored without a signal; the valid
        // discount below emits exactly one.
        cart.setDiscount(0, Decimal::whole(101));
        cart.setPrice(0, Money());
        QCOMPARE(changed.count(), 0);
        cart.setDiscount(0, dec("12.5"));
        QCOMPARE(cart.lines().front().discount, dec("12.5"));
        QCOMPARE(changed.count(), 1);
    }

    // The keypad edit: the first digit replaces the value the edit opened on; quantities are
    // whole units, prices cents, discounts hundredths of a percent.
    void keypadEdit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("keys");  // digits, C (clear), < (backspace)
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("change");  // the price or discount asked for, "" for none
        QTest::addColumn<QString>("notice");
        // The modes travel as int so that the column needs no meta-type for the enum; keypadEdit
        // casts them back.
        const int qty = int(pos::EditMode::Quantity), price = int(pos::EditMode::Price), disc = int(pos::EditMode::Discount);
        QTest::newRow("quantity 1, then 2") << qty << "2" << "2" << qint64(2) << "" << "";
        QTest::newRow("quantity 25") << qty << "C25" << "25" << qint64(25) << "" << "";
        QTest::newRow("quantity 0 refused") << qty << "0" << "0" << qint64(1) << "" << "Quantity must be at least 1";
        // Backspace works on the opening value, where a digit would replace it: 1 loses its last
        // digit and becomes 0, which is refused.
        QTest::newRow("backspace edits the start") << qty << "<" << "0" << qint64(1) << "" << "Quantity must be at least 1";
        QTest::newRow("price in cents") << price << "1234" << "12.34" << qint64(1) << "12.34" << "";
        QTest::newRow("price 0 ignored") << price << "C" << "0.0" << qint64(1) << "" << "";
        QTest::newRow("discount 10.5") << disc << "1050" << "10.5" << qint64(1) << "10.5" << "";
        // 15000 hundredths show as 150.0, but a discount above 100 asks for no change and gives no
        // notice, unlike the refused quantity.
        QTest::newRow("discount 150 ignored") << disc << "15000" << "150.0" << qint64(1) << "" << "";
    }
    void keypadEdit()
    {
        QFETCH(int, mode);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(qint64, quantity);
        QFETCH(QString, change);
        QFETCH(QString, notice);
        pos::Cart cart;
        cart.addProduct(pos::PosProduct::fromJson(js("{'id':4,'sellingPrice':'20'}")), {});
        // Without a selected line there is nothing to edit, so opening returns a notice. After
        // select(0) the same call returns none, which means the edit is open.
        QCOMPARE(cart.openQuickEdit(pos::EditMode(mode))->text, QStringLiteral("Select cart item first"));
        cart.select(0);
        QVERIFY(!cart.openQuickEdit(pos::EditMode(mode)));
        for (const QChar key : keys) {
            if (key == u'C')
                cart.quickEditClear();
            else if (key == u'<')
                cart.quickEditBackspace();
            else
                cart.quickEditDigit(key.digitValue());
        }
        QCOMPARE(cart.quickEdit().displayText(), shown);
        // Applying closes the edit even when the value is refused. A quantity goes straight to the
        // line, while a price or discount only comes back in the result for the caller to carry
        // out.
        const pos::QuickEditResult result = cart.applyQuickEdit();
        QVERIFY(!cart.quickEdit().isOpen());
        QCOMPARE(cart.count(), 1);  // the keypad never removes a line
        QCOMPARE(cart.lines().front().quantity, quantity);
        QCOMPARE(result.notice ? result.notice->text : QString(), notice);
        QString asked;
        // The request carries its mode, which says which of its two values counts: a price is
        // written with two decimals, a discount in its shortest form, as in 12.34 and 10.5.
        if (result.change)
            asked = result.change->mode == pos::EditMode::Price ? money::fixed2(result.change->price)
                                                                : result.change->discount.toText();
        QCOMPARE(asked, change);
        QCOMPARE(cart.lines().front().price, cents(2000));  // changed only once authorised
    }

    void tipAndReset()
    {
        pos::Cart cart;
        cart.addProduct(pos::PosProduct::fromJson(js("{'id':4,'sellingPrice':'99.99'}")), {});
        cart.setTipPercent(Decimal::whole(10));
        // 10 % of 99.99 is 9.999, rounded to 10.00, which makes the grand total 109.99.
        QCOMPARE(cart.tip(), cents(1000));
        QCOMPARE(cart.grandTotal(), cents(10999));
        cart.setSalesperson(pos::PosUser::fromJson(js("{'id':2,'first_name':'Sipho','pos_pin':'4321'}")));
        // The PIN must not travel with the salesperson's data, which the cart keeps beyond a
        // single sale.
        QVERIFY(!cart.salesperson()->contains("pos_pin"));
        cart.setCustomer(js("{'id':5,'name':'Ann'}"));
        cart.select(0);
        // A reset ends the sale, not the shift: lines, selection, customer and tip go, and the
        // salesperson stays.
        cart.reset();
        QVERIFY(cart.isEmpty() && !cart.selected() && !cart.customer());
        QCOMPARE(cart.tip(), Money());
        QCOMPARE(json::str(*cart.salesperson(), "first_name"), QStringLiteral("Sipho"));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below;
// without it the meta-object code would be missing at link time.
TARVEL_TEST(PosCartTest)
#include "tst_pos_cart.moc"
