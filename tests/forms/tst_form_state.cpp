// The widget-free half of every form: the rules a field is checked by, whether anything changed,
// and the id a create hands back.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/form/FormState.h"

#include <QRegularExpression>
#include <QTest>

using testkit::parsed;
namespace {

// Data rows can carry a name but not a rule conveniently, so this maps one to the other. Any name
// not listed, "custom" among them, gets the three-letter check, so a misspelled name would
// silently test that rule.
form::Rule ruleNamed(const QString &name)
{
    if (name == QLatin1String("required"))
        return form::required();
    if (name == QLatin1String("number"))
        return form::number();
    if (name == QLatin1String("atLeast 0"))
        return form::atLeast(0);
    if (name == QLatin1String("atMost 2.5"))
        return form::atMost(2.5);
    // A custom check: codes are three capital letters.
    return form::check([](const Json &v) { return json::textOrEmpty(v).contains(QRegularExpression("^[A-Z]{3}$")); },
                       QStringLiteral("Use a three-letter code"));
}
} // namespace

// Rules are first tried alone, one value at a time from a table, then through FormState, which
// combines them with the loaded record, the edits and the id. Each test builds its own state, so
// order does not matter.
class FormStateTest : public QObject {
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        // Kept as JSON so that a row can tell 0 from "0", and null from an empty string or an
        // empty list.
        QTest::addColumn<QString>("value");     // JSON text
        QTest::addColumn<QString>("expected");  // the error, empty when the value passes
        const QString needed = QStringLiteral("This field is required");
        const QString notNumber = QStringLiteral("Enter a number");
        QTest::newRow("required: text") << "required" << R"("Anna")" << "";
        QTest::newRow("required: null") << "required" << "null" << needed;
        QTest::newRow("required: empty") << "required" << R"("")" << needed;
        // In the raw string \t stays two characters; the JSON parser turns it into a tab, so the
        // value is two spaces and a tab.
        QTest::newRow("required: blanks") << "required" << R"("  \t")" << needed;
        QTest::newRow("required: empty list") << "required" << "[]" << needed;
        // Zero and false are answers, not gaps: required rejects only null, blank text and an
        // empty list here.
        QTest::newRow("required: zero") << "required" << "0" << "";
        QTest::newRow("required: false") << "required" << "false" << "";
        QTest::newRow("number: typed") << "number" << R"(" 12.50 ")" << "";
        QTest::newRow("number: negative") << "number" << R"("-3")" << "";
        QTest::newRow("number: a number") << "number" << "7" << "";
        // An empty value is left to the required rule, so an optional number field may stay blank.
        QTest::newRow("number: empty passes") << "number" << R"("")" << "";
        QTest::newRow("number: words") << "number" << R"("twelve")" << notNumber;
        QTest::newRow("number: comma") << "number" << R"("12,5")" << notNumber;
        QTest::newRow("number: trailing") << "number" << R"("12kg")" << notNumber;
        // Text that some number parsers accept as infinity must still be refused.
        QTest::newRow("number: infinity") << "number" << R"("inf")" << notNumber;
        QTest::newRow("number: a flag") << "number" << "true" << notNumber;
        QTest::newRow("min: below") << "atLeast 0" << R"("-0.01")" << "Must be at least 0";
        // Both bounds are inclusive: 0 passes atLeast 0 and 2.5 passes atMost 2.5, while -0.01 and
        // 2.51 fail.
        QTest::newRow("min: on the bound") << "atLeast 0" << "0" << "";
        QTest::newRow("min: not a number is not its business") << "atLeast 0" << R"("x")" << "";
        QTest::newRow("max: above") << "atMost 2.5" << "2.51" << "Must be at most 2.5";
        QTest::newRow("max: on the bound") << "atMost 2.5" << R"("2.5")" << "";
        QTest::newRow("custom: passes") << "custom" << R"("EUR")" << "";
        QTest::newRow("custom: fails") << "custom" << R"("eur")" << "Use a three-letter code";
    }

    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // A rule returns no value when the input passes, which the comparison below turns into the
        // empty string used in the table.
        const std::optional<QString> error = ruleNamed(rule)(Json::parse(value.toStdString()));
        QCOMPARE(error.value_or(QString()), expected);
    }

    void firstFailingRuleOfEachFieldInOrder()
    {
        form::FormState state;
        state.addRules(QStringLiteral("name"), {form::required()});
        state.addRules(QStringLiteral("amount"), {form::required(), form::number(), form::atLeast(0)});
        // The record has no name at all, and a missing key fails required just as an empty one
        // does. The amount "-4" is present and a number, so it gets as far as its third rule.
        state.load(parsed(R"({"amount": "-4"})"));
        QVERIFY(!state.validate());
        // Fields are listed in the order their rules were added, not in the order of the record or
        // the alphabet.
        QCOMPARE(state.fieldsInError(), (QStringList{"name", "amount"}));
        QCOMPARE(state.error("amount"), QStringLiteral("Must be at least 0"));

        // An edit clears that field's error only; a new check finds what still fails.
        state.setValue(QStringLiteral("name"), "Anna");
        QCOMPARE(state.error("name"), QString());
        QCOMPARE(state.fieldsInError(), QStringList{"amount"});
        // Setting a value only drops the old error; the new one appears at the next validate().
        // "abc" passes required and stops at number, so the bound is not reported.
        state.setValue(QStringLiteral("amount"), "abc");
        QVERIFY(!state.validate());
        QCOMPARE(state.error("amount"), QStringLiteral("Enter a number"));
        state.setValue(QStringLiteral("amount"), "4");
        QVERIFY(state.validate());
        QVERIFY(state.fieldsInError().isEmpty());
    }

    // Being dirty is a comparison with the loaded record, not a flag set by edits, so putting a
    // value back makes the form unchanged again.
    void dirtyOnlyWhenAValueReallyChanged()
    {
        form::FormState state;
        // The values are chosen for what a text field does to them: the number 12.5 comes back as
        // "12.5", null comes back as "", and a key the record lacks comes back as "" too.
        state.load(parsed(R"({"id": 9, "name": "Anna", "amount": 12.5, "note": null})"));
        QVERIFY(!state.isDirty());
        // What the fields write back for untouched values is not a change.
        state.setValue(QStringLiteral("amount"), "12.5");
        state.setValue(QStringLiteral("note"), "");
        state.setValue(QStringLiteral("extra"), "");
        QVERIFY(!state.isDirty());
        state.setValue(QStringLiteral("name"), "Anne");
        QVERIFY(state.isDirty());
        state.setValue(QStringLiteral("name"), "Anna");
        QVERIFY(!state.isDirty());
        state.setValue(QStringLiteral("note"), "call back");
        QVERIFY(state.isDirty());
    }

    void aCreateAdoptsTheIdItWasGiven()
    {
        // The constructor takes the key the id is kept under, so hasId() looks for "product_id" in
        // this record.
        form::FormState state(QStringLiteral("product_id"));
        state.load(parsed(R"({"name": "Tea"})"));
        QVERIFY(!state.hasId());
        state.setValue(QStringLiteral("name"), "Green tea");
        // Takes the bare id, here a JSON string, not the whole reply.
        state.saved(parsed(R"("p-17")"));
        QVERIFY(state.hasId());
        QVERIFY(!state.isDirty());
        // The id is stored in the record under the given key, and the edited name is now the saved
        // one.
        QCOMPARE(json::dump(state.record()), QByteArray(R"({"name":"Green tea","product_id":"p-17"})"));

        // An update answering no id keeps the one it has.
        state.setValue(QStringLiteral("name"), "Black tea");
        // Called without an id, saved() still resets the baseline but leaves "p-17" in place.
        state.saved();
        QCOMPARE(json::dump(state.id()), QByteArray(R"("p-17")"));
        QVERIFY(!state.isDirty());

        // Anything but an object starts an empty record.
        state.load(parsed("[1, 2]"));
        // Loading replaces the whole record, so the name and id from before are gone and not
        // merged with the new input.
        QCOMPARE(json::dump(state.record()), QByteArray("{}"));
    }
};
TARVEL_TEST(FormStateTest)

#include "tst_form_state.moc"
