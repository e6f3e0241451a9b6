// The line rules without widgets: a line's change and what is kept of it, the keys that follow a
// line, the queue of waiting edits, and the product picker's and quantity dialog's rules.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"

#include "core/Money.h"
#include "core/Preferences.h"
#include "core/invoicing/LineEdits.h"
#include "core/invoicing/ProductPicking.h"

#include <QTest>

using testkit::js;
using namespace invoicing;

namespace {
// Sample records are written with single quotes, which js() accepts, so that they stay readable
// inside C++ strings.
InvoiceLine lineOf(const char *text) { return InvoiceLine::fromJson(js(text)); }

// Entries 1 and 3 are for selling, spelled "Sales" and "sale", and 2 and 4 for buying. Entry 3 is
// included in the price, and entry 4 has a rate of zero but can still be a product's default.
const char *const kLineTaxes = "[{'tree':[{'id':1,'name':'VAT','amount':15,'type_tax_use':'Sales'},"
                               "{'id':2,'name':'Input VAT','amount':'15','type_tax_use':'Purchases'},"
                               "{'id':3,'name':'VAT incl.','amount':15,'type_tax_use':'sale','included_in_price':true},"
                               "{'id':4,'name':'Zero','amount':0,'type_tax_use':'Purchases'}]}]";
} // namespace

// The tests call the rules directly and compare exact amounts, texts or JSON, where key order and
// the difference between 2 and 2.0 count. They share no fixture and can run in any order; the
// cache test alone works on process-wide state and clears it before it starts.
class LineRulesTest : public QObject {
    Q_OBJECT
private slots:
    void resendingAStoredLine()
    {
        // The stored quantity is text, the price a number, no discount, an exclusive 15 % tax.
        const InvoiceLine line = lineOf("{'id':7,'quantity':'3','price':9.5,'tax':{'id':1,'amount':15,'included_in_price':false}}");
        // The edit carries the line's own stored values, as when a line is sent again unchanged,
        // so the result has to match what is stored.
        const std::optional<LineChange> c = lineChange(line, storedValues(line));
        QVERIFY(c);
        QCOMPARE(c->quantity, Decimal::whole(3));
        QCOMPARE(c->price, Money::fromCents(950));
        QCOMPARE(money::fixed2(c->net), QStringLiteral("28.50"));
        // 28.5 × 0.15 is held just below 4.275.
        QCOMPARE(money::fixed2(c->taxAmount), QStringLiteral("4.27"));
        QCOMPARE(money::fixed2(c->discountAmount), QStringLiteral("0.00"));
        // The numeric id 1 reads as the text "1", the same as an id stored as text.
        QCOMPARE(c->taxId.text(), QStringLiteral("1"));
    }

    void changesFillWhatWasNotEdited_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<bool>("inclusive");
        // "two" is no number, so the quantity falls back to 1. The price loses its currency letter
        // and its comma is read as the decimal mark: 12.50.
        QTest::newRow("unreadable quantity counts one, typed price")
            << "{'quantity':'two','price':'R 12,50'}" << "1" << "12.50" << "0" << "12.50" << "0.00" << false;
        // A decimal quantity is the quantity: 2.5 kg at 12.50 is 31.25, never 1 × 12.50.
        QTest::newRow("decimal quantity counts as it stands")
            << "{'quantity':'2.5','price':'12.50','tax_rate':0.15}" << "2.5" << "12.50" << "0" << "31.25" << "4.69" << false;
        // 0.333 × 10 = 3.33. Rounding the quantity to two places first would give 3.30.
        QTest::newRow("decimal quantity as a number, rounded once")
            << "{'quantity':0.333,'price':10}" << "0.333" << "10.00" << "0" << "3.33" << "0.00" << false;
        // An empty tax object counts as no record, so the line's own rate applies. The discount is
        // a percentage: 2 × 50 = 100, less 10 % is 90.00, and 90 × 0.15 = 13.50.
        QTest::newRow("rate as a fraction without a record")
            << "{'quantity':2,'price':50,'tax':{},'tax_rate':'0.15','discount':'10'}" << "2" << "50.00" << "10"
            << "90.00" << "13.50" << false;
        // The line says inclusive and the tax record says not; one of them is enough. The net
        // stays at 115.00 and the tax is taken out of it: 115 - 115 / 1.15 = 15.00.
        QTest::newRow("either flag makes it inclusive")
            << "{'quantity':1,'price':115,'tax_inclusive':true,'tax':{'amount':15,'included_in_price':false}}"
            << "1" << "115.00" << "0" << "115.00" << "15.00" << true;
        // 3 × 9.99 = 29.97, of which 33.3333 % is about 9.99, leaving 19.98.
        QTest::newRow("a discount of a third rounds once")
            << "{'quantity':3,'price':'9.99','discount':'33.3333'}" << "3" << "9.99" << "33.3333" << "19.98" << "0.00"
            << false;
        // An empty record still gives a change: one piece at 0.00, without discount or tax.
        QTest::newRow("nothing stored") << "{}" << "1" << "0.00" << "0" << "0.00" << "0.00" << false;
    }
    void changesFillWhatWasNotEdited()
    {
        QFETCH(QString, line);
        // An empty edit, so each value comes from the stored line or from its default.
        const std::optional<LineChange> c = lineChange(lineOf(line.toUtf8().constData()), LineEdit{});
        QVERIFY(c);
        // QTEST compares with the named column of the current data row, so that column needs no
        // fetch of its own.
        QTEST(c->quantity.toText(), "quantity");
        QTEST(c->price.toText(), "price");
        QTEST(c->discount.toText(), "discount");
        // The discount and the net always make up the gross.
        QCOMPARE(c->net + c->discountAmount, c->price.times(c->quantity));
        QTEST(money::fixed2(c->net), "net");
        QTEST(money::fixed2(c->taxAmount), "tax");
        QTEST(c->taxInclusive, "inclusive");
    }

    void aLineWithAnUnreadableTaxIsNotChanged()
    {
        // A tax that is a bare name has no rate to work with. The result is empty, so callers have
        // to check it before they use the figures.
        QVERIFY(!lineChange(lineOf("{'quantity':1,'price':5,'tax':'VAT'}"), LineEdit{}));
        // A negative rate is refused in the same way.
        QVERIFY(!lineChange(lineOf("{'quantity':1,'price':5,'tax_inclusive':true,'tax_rate':-1}"), LineEdit{}));
        // An empty text is different: it means no tax, and the line can be changed.
        QVERIFY(lineChange(lineOf("{'quantity':1,'price':5,'tax':''}"), LineEdit{}));
    }

    void keptLineHoldsTheNewFiguresAndDropsAnEmptyTax()
    {
        // The sample mixes what must survive (an unknown key, a weight written as 2.0) with what
        // must not (the empty tax object). The rate beside it stays and is used.
        const InvoiceLine line = lineOf("{'id':7,'name':'Lamp','extra':'kept','weight':2.0,'quantity':'1','price':'10','tax':{},'tax_rate':0.1}");
        LineEdit edit;
        edit.quantity = Decimal::whole(2);
        edit.discount = Decimal::whole(50);
        // 2 × 10 = 20, less 50 % leaves 10.0, and the rate of 0.1 makes the tax 1.0. The change
        // can be dereferenced unchecked because this line's tax is readable.
        const InvoiceLine kept = changedLine(line, *lineChange(line, edit));
        // Keys keep their places, unknown keys stay, amounts are the reals that were sent.
        QCOMPARE(json::dump(kept.raw()),
                 testkit::qb("{'id':7,'name':'Lamp','extra':'kept','weight':2.0,'quantity':2,'price':10.0,'tax_rate':0.1,"
                             "'description':'','discount':50,'discount_amount':10.0,'subtotal':10.0,'tax_amount':1.0,"
                             "'tax_inclusive':false}"));
        // Read back from the changed line itself, so later edits start from the new figures.
        QCOMPARE(kept.subtotal(), std::optional(Money::fromCents(1000)));
    }

    void addedLineTakesTheDialogsValuesAsTexts()
    {
        // The dialog gives quantity and price as numbers. On the added line they become texts
        // while the subtotal and tax amount stay numbers, and "quotetotal" is not carried over.
        const Json dialog = js("{'quantity':2,'price':12.5,'tax':{'id':1,'amount':15},'subtotal':25.0,'tax_amount':3.75,"
                               "'quotetotal':28.75,'uom':'kg','description':'Fresh'}");
        // The ids keep the form they came in: 88 stays a number and "41" a text.
        QCOMPARE(json::dump(addedLine(Id::fromJson(Json(88)), Id::fromText(QStringLiteral("41")), QStringLiteral("Lamp"), dialog).raw()),
                 testkit::qb("{'id':88,'product_id':'41','name':'Lamp','quantity':'2','price':'12.5',"
                             "'tax':{'id':1,'amount':15},'uom':'kg','subtotal':25.0,'tax_amount':3.75,'description':'Fresh'}"));
    }

    void keysFollowLinesThroughRemovalsAndReloads()
    {
        LineKeys keys;
        // Four lines at positions 0 to 3, the third without an id, so that it has to be recognised
        // by other means.
        keys.follow({lineOf("{'id':1}"), lineOf("{'id':2}"), lineOf("{'name':'new'}"), lineOf("{'id':3}")});
        const std::vector<quint64> first = keys.keys();
        // A removal before a line leaves that line its key at its new position.
        keys.follow({lineOf("{'id':2}"), lineOf("{'name':'new'}"), lineOf("{'id':3}")});
        // The line with id 3 moved from position 3 to 2 when the first line went, and its key went
        // with it.
        QCOMPARE(keys.positionOf(first[3]), std::optional<int>(2));
        QCOMPARE(keys.positionOf(first[2]), std::optional<int>(1));
        // The key of a removed line leads nowhere, so something still holding it cannot reach the
        // line that moved up into its place.
        QVERIFY(!keys.positionOf(first[0]));
        // A reload with the ids as text keeps them; an added line gets a fresh key.
        keys.follow({lineOf("{'id':'2'}"), lineOf("{'name':'new'}"), lineOf("{'id':3}"), lineOf("{'id':4}")});
        // The id was the number 2 before and is the text "2" now; both are the same line.
        QCOMPARE(keys.keyAt(0), std::optional<quint64>(first[1]));
        // The new line's key differs from the removed line's as well: a used key is not handed out
        // again here, or an old holder would reach the wrong line.
        QVERIFY(keys.keyAt(3) && *keys.keyAt(3) != first[0] && *keys.keyAt(3) != first[3]);
        // A position past the end gives no key.
        QVERIFY(!keys.keyAt(4));
    }

    void waitingEditsMergeAndFailedOnesRideWithTheNext()
    {
        PendingLineEdits pending;
        LineEdit quantity;
        quantity.quantity = Decimal::parse(u"4.5");
        LineEdit price;
        price.price = Money::fromCents(1200);
        // Edits for two lines, 5 added before 9 and marked due after it below, so that the order
        // in which they come out tells which of the two orders counts.
        pending.add(5, quantity);
        pending.add(9, price);
        // Adding alone does not release an edit; it has to be marked due first.
        QVERIFY(!pending.takeDue());
        pending.markDue(9);
        pending.markDue(5);
        pending.add(5, price);  // still waiting: merges into the due edit
        auto next = pending.takeDue();
        // 9 comes first because it was marked first, although 5 was added first and is the smaller
        // number.
        QVERIFY(next && next->first == 9);
        next = pending.takeDue();
        QVERIFY(next && next->first == 5 && next->second.quantity == Decimal::parse(u"4.5") && next->second.price == Money::fromCents(1200));
        // Taking an edit removes it, so a caller whose request fails has to hand it back with
        // restore().
        QVERIFY(pending.isEmpty());

        // The failed edit waits, not due, and a newer value of the same field wins over it.
        pending.restore(5, next->second);
        QVERIFY(!pending.hasDue());
        LineEdit newer;
        newer.price = Money::fromCents(1300);
        // Merging goes field by field: the quantity 4.5 comes from the failed edit and the price
        // 13.00 replaces its 12.00.
        pending.add(5, newer);
        pending.markDue(5);
        next = pending.takeDue();
        QVERIFY(next && next->second.quantity == Decimal::parse(u"4.5") && next->second.price == Money::fromCents(1300));

        pending.add(5, quantity);
        pending.markDue(5);
        // Dropping takes the line out of the due queue too, not just out of the waiting edits.
        pending.drop(5);
        QVERIFY(!pending.takeDue() && pending.isEmpty());
    }

    void pricePattern_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The extra decimal is cut off and not rounded: 12.345 becomes 12.34.
        QTest::newRow("third decimal") << "12.345" << "12.34";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("second point") << "1.2.3" << "1.2";
        // The comma is kept as typed; turning it into a price is left to the later steps.
        QTest::newRow("decimal comma") << "12,50" << "12,50";
        // Point and comma count as the same mark, so the text ends before the second one,
        // whichever it is.
        QTest::newRow("second mark stops") << "1,2.3" << "1,2";
        QTest::newRow("leading point") << ".5" << ".5";
    }
    void pricePattern()
    {
        QFETCH(QString, typed);
        QTEST(cutToPricePattern(typed), "kept");
    }

    void dialogLines()
    {
        const Json exclusive = js("{'id':1,'amount':15}");
        const Json inclusive = js("{'id':3,'amount':15,'included_in_price':true}");
        // 2 × 10 = 20.0, 15 % on top is 3.0, together 23.0. The typed texts come out as numbers.
        QCOMPARE(json::dump(*dialogLine("2", "10", exclusive, "unit", "Lamp")),
                 testkit::qb("{'quantity':2,'price':10.0,'tax':{'id':1,'amount':15},'subtotal':20.0,'tax_amount':3.0,"
                             "'quotetotal':23.0,'uom':'unit','description':'Lamp'}"));
        // The tax taken out of an inclusive price is rounded once; the parts make up the price.
        const Json in = *dialogLine("2", "10", inclusive, "unit", "");
        // 20 - 20 / 1.15 = 2.6087, kept as 2.61. The subtotal still includes the tax, so the total
        // stays at 20.0 and is not raised by it.
        QCOMPARE(json::dump(json::at(in, "subtotal")) + ' ' + json::dump(json::at(in, "tax_amount")) + ' '
                     + json::dump(json::at(in, "quotetotal")),
                 QByteArray("20.0 2.61 20.0"));
        // A price typed with a decimal comma is the same price.
        QCOMPARE(json::dump(json::at(*dialogLine("1", "12,50", std::nullopt, "unit", ""), "price")), QByteArray("12.5"));
        // A zero, empty or unreadable entry gives no line at all, not one with a default. This is
        // stricter than lineChange(), which counts an unreadable stored quantity as 1.
        for (const auto &[q, p] : {std::pair{"0", "10"}, {"", "10"}, {"2", "0"}, {"2", ""}, {"x", "1"}})
            QVERIFY2(!dialogLine(q, p, exclusive, "unit", ""), q);
        // No taxes configured: the line goes without a tax.
        const Json untaxed = *dialogLine("1", "5", std::nullopt, "unit", "");
        // The key stays, with an empty object, the form lineChange() reads as no tax record.
        QCOMPARE(json::dump(json::at(untaxed, "tax")), QByteArray("{}"));
        QCOMPARE(json::toNumber(json::at(untaxed, "quotetotal")), 5.0);
    }

    void sidesAndDefaultTaxes()
    {
        // Invoices and credits ending in "in" are purchases. Every other type tried here, an
        // unknown one and none at all included, is on the selling side.
        QVERIFY(pickerBuys(QStringLiteral("invoicein")) && pickerBuys(QStringLiteral("creditin")));
        QVERIFY(!pickerBuys(QStringLiteral("creditout")) && !pickerBuys(std::nullopt) && !pickerBuys(QStringLiteral("x")));
        const Json taxes = js(kLineTaxes);
        // Gives the id of the chosen tax as text, or "none", so each case below fits into one
        // comparison.
        auto idOf = [&taxes](const char *product, bool buys) {
            const std::optional<Json> tax = defaultTax(taxes, js(product), buys);
            return tax ? json::str(*tax, "id") : QStringLiteral("none");
        };
        // The product's own default wins, and the side picks which of its two is used. The text
        // "3" matches the numeric id 3.
        QCOMPARE(idOf("{'defaultSalesTaxId':'3','defaultPurchaseTaxId':4}", false), QStringLiteral("3"));
        QCOMPARE(idOf("{'defaultSalesTaxId':'3','defaultPurchaseTaxId':4}", true), QStringLiteral("4"));
        // No tax has the id 99, so the first one for the selling side is used instead.
        QCOMPARE(idOf("{'defaultSalesTaxId':99}", false), QStringLiteral("1"));
        // Without a default, buying starts at entry 2, the first purchase tax, and not at the
        // first of the whole list.
        QCOMPARE(idOf("{}", true), QStringLiteral("2"));
        // No entry fits the side here, so the first of any kind is taken.
        QCOMPARE(json::str(*defaultTax(js("[{'tree':[{'id':8,'type_tax_use':'None'}]}]"), Json::object(), false), "id"),
                 QStringLiteral("8"));
        // Both forms of an empty list, no group at all and a group without entries, give no tax.
        QVERIFY(!defaultTax(Json::array(), Json::object(), false));
        QVERIFY(!defaultTax(js("[{'tree':[]}]"), Json::object(), false));
        // Entries 1 and 3, so both spellings of the selling side are recognised.
        QCOMPARE(sideTaxes(taxes, false).size(), 2);
        QCOMPARE(taxEntryText(js("{'name':'VAT incl.','amount':15,'included_in_price':true}")),
                 QStringLiteral("VAT incl. (15% - Inclusive)"));
    }

    void availability()
    {
        QVERIFY(isAvailable(js("{'itemactive':true}")));
        QVERIFY(isAvailable(js("{'itemactive':true,'lockitem':null,'archived':false}")));
        // The active flag has to be a real true: absent, or the text "true", is not enough. The
        // other two flags may be absent, null or false as above, but an archived 0 is not taken
        // for false.
        for (const char *p : {"{}", "{'itemactive':'true'}", "{'itemactive':true,'lockitem':true}",
                              "{'itemactive':true,'archived':true}", "{'itemactive':true,'archived':0}"})
            QVERIFY2(!isAvailable(js(p)), p);
    }

    void unitGroups()
    {
        const QByteArray file = testkit::qb("{'uom':[{'units':[{'code':'unit','symbol':'u'},{'code':'dozen','symbol':'dz'}]},"
                                            "{'units':[{'code':'kg','symbol':'kg'},{'code':'g','symbol':'g'}]}]}");
        // The answer is the whole group that holds the code, so the user can switch between units
        // that belong together.
        QCOMPARE(unitGroupFor(file, QStringLiteral("kg")).units.size(), 2);
        // The group keeps its own order: asking for "g" still lists "kg" first.
        QCOMPARE(unitGroupFor(file, QStringLiteral("g")).units.first().code, QStringLiteral("kg"));
        // An unknown code gets the first group of the file.
        QCOMPARE(unitGroupFor(file, QStringLiteral("litre")).units.first().code, QStringLiteral("unit"));
        // One text is not JSON at all; the other is valid but holds no groups. Both must end in
        // the same single built-in unit, with fellBack telling the caller so.
        for (const QByteArray &broken : {QByteArray("not json"), QByteArray("{'uom':[]}").replace('\'', '"')}) {
            const UnitChoice choice = unitGroupFor(broken, QStringLiteral("kg"));
            QVERIFY(choice.fellBack);
            QCOMPARE(choice.units.size(), 1);
            QCOMPARE(choice.units.first().code, QStringLiteral("unit"));
        }
    }

    void theCacheKeepsTheTwentyMostRecentSearches()
    {
        // The preferences are shared by the whole process, and searches left in them would change
        // which one is pushed out below.
        Preferences::instance().clear();
        // The empty search is stored under "all". The product is inactive on purpose: the cache
        // keeps the list as given and does not filter it.
        ProductCache::store(QString(), js("[{'id':1,'itemactive':false}]"));
        QCOMPARE(json::dump(*ProductCache::load(QString())), testkit::qb("[{'id':1,'itemactive':false}]"));
        QVERIFY(Preferences::instance().containsKey(QStringLiteral("cached_products_all")));
        QVERIFY(Preferences::instance().getInt(QStringLiteral("products_cache_time")).value_or(0) > 0);
        // With the empty search already stored, these make one more than the limit, so the oldest
        // has to go.
        for (int i = 0; i < ProductCache::maxSearches; ++i)
            ProductCache::store(QStringLiteral(" s%1 ").arg(i), Json::array());
        QVERIFY(!ProductCache::load(QString()));
        // The first of the loop is now the oldest one kept, so exactly one search was pushed out.
        QVERIFY(ProductCache::load(QStringLiteral(" s0 ")));
        // The search text goes into the key with its spaces, untrimmed.
        QVERIFY(Preferences::instance().containsKey(QStringLiteral("cached_products_ s19 ")));
        // Written past store(), to get broken JSON under a key that load() will read.
        Preferences::instance().setString(QStringLiteral("cached_products_bad"), QStringLiteral("{"));
        // Damaged content throws, while an unknown search just gives an empty result, so callers
        // have to expect both.
        QVERIFY_THROWS_EXCEPTION(std::exception, ProductCache::load(QStringLiteral("bad")));
    }
};
TARVEL_TEST(LineRulesTest)

#include "tst_line_rules.moc"
