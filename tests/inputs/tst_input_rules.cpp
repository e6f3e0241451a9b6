/*
 * Pins down the rules behind input fields: finding a first match, showing and searching dropdown
 * entries with repeated values, and cleaning typed decimals. Tables check the plain functions, and
 * the same rules are then run through DropdownModel or a real QLineEdit, so a widget that strays
 * from its rule is noticed.
 */
#include "testkit/TestRegistry.h"
#include "core/DecimalTextInputFormatter.h"
#include "core/DropdownEntries.h"
#include "core/Lists.h"

#include <QLineEdit>
#include <QTest>
#include "screens/partials/DecimalField.h"

using inventory::DecimalTextInputFormatter;
using inventory::EditValue;

namespace {
// The search tests expect positions in this list, so inserting or reordering entries means
// changing their rows. "FOOD-3" shares nothing with its text "Frozen", which lets a match on the
// value be told from one on the text.
const QList<DropdownEntry> RepeatedCategories{
    {QStringLiteral("c1"), QStringLiteral("Drinks")},
    {QStringLiteral("c2"), QStringLiteral("Fresh food")},
    {QStringLiteral("FOOD-3"), QStringLiteral("Frozen")},
    {QStringLiteral("c1"), QStringLiteral("Beverages")},  // same value again: shown as "Drinks"
};
} // namespace

class InputRulesTest : public QObject {
    Q_OBJECT
private slots:
    // 8, 10 and 12 are all even, so getting 8 proves the first is taken. The empty list uses a
    // predicate that accepts anything, so only the lack of elements can give nothing.
    void firstWhereOrNullFindsTheFirstOrNothing()
    {
        const QList<int> numbers{3, 8, 10, 12};
        QCOMPARE(firstWhereOrNull(numbers, [](int n) { return n % 2 == 0; }), std::optional<int>(8));
        QVERIFY(!firstWhereOrNull(numbers, [](int n) { return n > 100; }));
        QVERIFY(!firstWhereOrNull(QList<int>{}, [](int) { return true; }));
    }

    // Values are matched exactly, case included, unlike the search below. An unknown value and no
    // value both show as empty text.
    void shownText_data()
    {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known value") << std::optional<QString>(QStringLiteral("c2")) << QStringLiteral("Fresh food");
        QTest::newRow("first entry wins") << std::optional<QString>(QStringLiteral("c1")) << QStringLiteral("Drinks");
        QTest::newRow("unknown value") << std::optional<QString>(QStringLiteral("c9")) << QString();
        QTest::newRow("no value") << std::optional<QString>() << QString();
        QTest::newRow("value differs in case") << std::optional<QString>(QStringLiteral("C2")) << QString();
    }
    void shownText()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(QString, shown);
        QCOMPARE(dropdown::shownText(RepeatedCategories, value), shown);
    }

    // A search is a case-blind substring match on the value or the shown text. "food" keeps 1
    // through its text "Fresh food" and 2 through its value "FOOD-3".
    void searchKeeps_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("empty keeps all") << QString() << QList<int>{0, 1, 2, 3};
        QTest::newRow("text, any case") << QStringLiteral("FRESH") << QList<int>{1};
        QTest::newRow("inside the text") << QStringLiteral("oze") << QList<int>{2};
        QTest::newRow("value matches") << QStringLiteral("food-") << QList<int>{2};
        QTest::newRow("value or text") << QStringLiteral("food") << QList<int>{1, 2};
        // The duplicate is shown as "Drinks", so its own text "Beverages" finds nothing.
        QTest::newRow("duplicate searched by shown text") << QStringLiteral("drink") << QList<int>{0, 3};
        QTest::newRow("own text of a duplicate") << QStringLiteral("bever") << QList<int>{};
        QTest::newRow("nothing") << QStringLiteral("xyz") << QList<int>{};
    }
    void searchKeeps()
    {
        QFETCH(QString, search);
        QFETCH(QList<int>, kept);
        QCOMPARE(dropdown::kept(RepeatedCategories, search), kept);

        DropdownModel model;
        model.setEntries(RepeatedCategories);
        model.setSearch(search);
        // Comparing the sizes first ends the test on a mismatch, so the loop does not ask the
        // model for rows it lacks.
        QCOMPARE(model.rowCount(), kept.size());
        for (int row = 0; row < kept.size(); ++row)
            QCOMPARE(model.valueAt(row), RepeatedCategories.at(kept.at(row)).value);
    }

    // A repeated value keeps its own row and its own ValueRole, but takes its display text from
    // the first entry with that value.
    void modelShowsFirstTextOfEachValue()
    {
        DropdownModel model;
        model.setEntries(RepeatedCategories);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.index(row).data().toString();
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas would split the list into extra macro arguments.
        QCOMPARE(shown, (QStringList{"Drinks", "Fresh food", "Frozen", "Drinks"}));
        QCOMPARE(model.index(3).data(DropdownModel::ValueRole).toString(), QStringLiteral("c1"));
    }

    void decimalRule_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("afterCursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::newRow("digit typed") << "12" << "123" << 3 << "123" << 3;
        QTest::newRow("comma becomes point") << "12" << "12," << 3 << "12." << 3;
        QTest::newRow("second point dropped") << "1.2" << "1.2." << 4 << "1.2" << 3;
        QTest::newRow("later points dropped, first kept") << "" << "1.2.3.4" << 7 << "1.234" << 5;
        QTest::newRow("letters removed") << "12" << "1a2b" << 4 << "12" << 2;
        QTest::newRow("digit in the middle: cursor to the end") << "15" << "125" << 2 << "125" << 3;
        QTest::newRow("cursor move kept as made") << "12.5" << "12.5" << 1 << "12.5" << 1;
        // A comma over the point reads back as the same text, so the edit stands as typed.
        QTest::newRow("comma replacing the point") << "12." << "12," << 3 << "12," << 3;
        QTest::newRow("cleared") << "12" << "" << 0 << "" << 0;
        QTest::newRow("minus sign removed") << "" << "-5" << 2 << "5" << 1;
    }
    void decimalRule()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, afterCursor);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        const EditValue result
            = DecimalTextInputFormatter::formatEditUpdate({before, int(before.size())}, {after, afterCursor});
        QCOMPARE(result.text, text);
        QCOMPARE(result.cursor, cursor);
    }

    // This step only filters: the comma stays a comma, and the cursor moves left by the number of
    // characters removed before it. In "1a,2b" with the cursor at 3 just the "a" lies before it,
    // so it lands at 2.
    void priceCharactersKeepTheCursorPlace()
    {
        QCOMPARE(DecimalTextInputFormatter::keepPriceCharacters({QStringLiteral("1a,2b"), 3}),
                 (EditValue{QStringLiteral("1,2"), 2}));
        QCOMPARE(DecimalTextInputFormatter::keepPriceCharacters({QStringLiteral("€ 9.5"), 5}),
                 (EditValue{QStringLiteral("9.5"), 3}));
    }

    // The rule runs on every keystroke, so a comma is never a thousands separator: "1," turns into
    // "1." at once, 234 follows, the later point is dropped and 5 gives "1.2345".
    void typingIntoAPriceField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("thousands comma") << "1,234.5" << "1.2345";
        QTest::newRow("letters never enter") << "1x2y" << "12";
        QTest::newRow("comma after 12") << "12," << "12.";
        QTest::newRow("second point") << "3.1.4" << "3.14";
        QTest::newRow("only a letter") << "a" << "";
    }
    void typingIntoAPriceField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit field;
        inventory::attachDecimalFormatter(&field);
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.text(), shown);
        QCOMPARE(field.cursorPosition(), shown.size());
    }

    // A refused key must not disturb someone editing in the middle, so the letter leaves the
    // cursor at 1. An accepted digit rewrites the text: 9 typed at 1 turns "12.50" into "192.50"
    // and sends the cursor to 6, its length.
    void priceFieldRefusalKeepsTheCursorAndRewritesMoveItToTheEnd()
    {
        QLineEdit field;
        inventory::attachDecimalFormatter(&field);
        field.setText(QStringLiteral("12.50"));  // text the program sets is not rewritten
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClick(&field, Qt::Key_Right);
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(field.text(), QStringLiteral("12.50"));
        QCOMPARE(field.cursorPosition(), 1);
        QTest::keyClick(&field, Qt::Key_9);
        QCOMPARE(field.text(), QStringLiteral("192.50"));
        QCOMPARE(field.cursorPosition(), 6);
        // A point typed before the existing one is now the first: the old one goes.
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClick(&field, Qt::Key_Period);
        QCOMPARE(field.text(), QStringLiteral(".19250"));
    }
};
TARVEL_TEST(InputRulesTest)

#include "tst_input_rules.moc"
