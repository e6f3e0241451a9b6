// The set-up's rules without a screen: which sections show for what the organisation has, the
// templates offered for its country, the drop-down choices, the suggested defaults, the year end
// and the rows the editors add and remove.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"

#include "core/accounting/ChartSetup.h"

#include <QTest>

using testkit::js;
namespace setup = accounting::setup;
using setup::Section;

namespace {
// Builds what the organisation already has, one group in each list asked for. Only the chart needs
// a country code, because the template filter takes the country from the first chart.
setup::OwnLists own(bool charts, bool journals, bool taxes)
{
    setup::OwnLists lists;
    if (charts)
        lists.charts << js("{'country_code': 'ZA', 'tree': []}");
    if (journals)
        lists.journals << js("{'tree': []}");
    if (taxes)
        lists.taxes << js("{'tree': []}");
    return lists;
}

// Turns the text of a JSON array into the list the rules take, keeping its order. The tests below
// depend on that order, both for indexes such as templates[1] and where the first match wins.
QList<Json> recordsOf(const char *text)
{
    const Json all = js(text);
    return QList<Json>(all.begin(), all.end());
}
} // namespace

// These rules are plain functions of their arguments, so the class needs no host, no session and
// no init. Lists and forms are built anew in each test, because applySuggestions and removeRow
// change what they are given.
class ChartSetupRulesTest : public QObject {
    Q_OBJECT
private slots:
    void sectionsFollowTheSteps_data()
    {
        QTest::addColumn<bool>("charts");
        QTest::addColumn<bool>("journals");
        QTest::addColumn<bool>("taxes");
        QTest::addColumn<QList<Section>>("sections");
        // The expected sections are compared as a list, so their order on the page is checked as
        // well as their presence.
        QTest::addColumn<QList<bool>>("steps");
        using S = Section;
        // The five flags follow the lists: a chart sets the first two, journals the third, taxes
        // the fourth, and the fifth needs all three.
        QTest::newRow("nothing yet") << false << false << false << QList<S>{S::AccountStructure, S::ChartTemplates}
                                     << QList<bool>{false, false, false, false, false};
        // Journals alone already open the tax templates, but the Journals section itself stays
        // hidden until there is a chart. The missing chart keeps ChartTemplates on the page.
        QTest::newRow("journals without a chart") << false << true << false
                                                  << QList<S>{S::AccountStructure, S::ChartTemplates, S::TaxTemplates}
                                                  << QList<bool>{false, false, true, false, false};
        QTest::newRow("journals and taxes without a chart") << false << true << true
                                                            << QList<S>{S::AccountStructure, S::ChartTemplates, S::Taxes}
                                                            << QList<bool>{false, false, true, true, false};
        // Once a chart exists its templates give way to the journal templates, and the tax
        // templates wait until there are journals.
        QTest::newRow("a chart only") << true << false << false << QList<S>{S::AccountStructure, S::JournalTemplates}
                                      << QList<bool>{true, true, false, false, false};
        QTest::newRow("chart and journals") << true << true << false
                                            << QList<S>{S::AccountStructure, S::Journals, S::TaxTemplates}
                                            << QList<bool>{true, true, true, false, false};
        QTest::newRow("everything") << true << true << true << QList<S>{S::AccountStructure, S::Journals, S::Taxes, S::Defaults}
                                    << QList<bool>{true, true, true, true, true};
    }
    void sectionsFollowTheSteps()
    {
        QFETCH(bool, charts);
        QFETCH(bool, journals);
        QFETCH(bool, taxes);
        QFETCH(QList<Section>, sections);
        QFETCH(QList<bool>, steps);
        QCOMPARE(setup::sectionsShown(own(charts, journals, taxes)), sections);
        QCOMPARE(setup::stepsDone(own(charts, journals, taxes)), steps);
    }

    void templatesOfTheCountry()
    {
        // By index: 0 is another country, 1 is the match in lower case, 2 is for every country, 3
        // has a blank code, and 4 has no code at all.
        const QList<Json> templates = recordsOf("[{'country_code': 'KE'}, {'country_code': 'za'}, {'country_code': 'ALL'},"
                                           " {'country_code': ' '}, {'name': 'no code'}]");
        // No chart yet: every template.
        QCOMPARE(setup::filteredTemplates(templates, own(false, false, false)).size(), 5);
        // The first chart's country, ignoring case.
        QCOMPARE(setup::filteredTemplates(templates, own(true, false, false)), QList<Json>{templates[1]});
        // None of that country: those for every country ("all" or no code; blanks are a code here).
        setup::OwnLists french = own(true, false, false);
        // No template is for FR, so the filter has to fall back to the general ones: indexes 2 and
        // 4, without the blank one at 3.
        french.charts[0]["country_code"] = "FR";
        QCOMPARE(setup::filteredTemplates(templates, french), (QList<Json>{templates[2], templates[4]}));

        // The templates that go with a chart: the country's, else the first for every country,
        // where blanks count as no code.
        QCOMPARE(setup::templateForCountry(templates, QStringLiteral("za")), templates[1]);
        // The blank entry stands before 'all' and is the one chosen, which shows both that blanks
        // count as no code here and that the first general template wins. The same blank was left
        // out by the filter above.
        QCOMPARE(setup::templateForCountry(recordsOf("[{'country_code': 'KE'}, {'country_code': ' '}, {'country_code': 'all'}]"),
                                           QStringLiteral("fr")),
                 js("{'country_code': ' '}"));
        QVERIFY(!setup::templateForCountry({}, QStringLiteral("za")));
        // With neither a match nor a general template there is no result; a template of some other
        // country is not used instead.
        QVERIFY(!setup::templateForCountry(recordsOf("[{'country_code': 'KE'}]"), QStringLiteral("za")));
    }

    void choicesAreUniqueAndLabelled()
    {
        // Ids are compared as text, so 7 and '7' are one choice and the first name stays. The row
        // without an id and the bare 4 are dropped.
        const Json rows = js("[{'id': 7, 'name': 'VAT', 'amount': 15, 'included_in_price': true}, {'id': '7', 'name': 'Again'},"
                             " {'name': 'no id'}, 4, {'id': 2, 'name': 'Zero', 'amount': 0}]");
        const QList<setup::Choice> choices = setup::uniqueChoices(rows, "id", setup::taxLabel, QStringLiteral("Select"));
        // The prompt comes first with an empty value. An amount of 0 is still printed as 0%, and
        // the suffix appears only on the row flagged as included in the price.
        QCOMPARE(choices, (QList<setup::Choice>{{"", "Select"}, {"7", "VAT at 15% - Inclusive"}, {"2", "Zero at 0%"}}));
        // A null in place of the rows still gives one entry, the prompt, so a drop-down is not
        // left empty.
        QCOMPARE(setup::uniqueChoices(Json(), "id", setup::taxLabel).size(), 1);
        QCOMPARE(setup::accountLabel(js("{'code': '4000', 'name': 'Sales'}")), QStringLiteral("4000 - Sales"));
    }

    void rowsOfAGroup()
    {
        // A tree may be a list or a record of lists. Entries that are not records, like the 2
        // here, are skipped.
        QCOMPARE(setup::treeRows(js("{'tree': [{'id': 1}, 2]}")).size(), 1);
        // When the record has both members the taxes are taken and the charts ignored: two rows,
        // not one and not three.
        QCOMPARE(setup::treeRows(js("{'tree': {'charts': [{'id': 1}], 'taxes': [{'id': 2}, {'id': 3}]}}")).size(), 2);
        // The taxes member wins by being present, even as null, so there is no falling back to the
        // charts.
        QVERIFY(setup::treeRows(js("{'tree': {'taxes': null, 'charts': [{'id': 1}]}}")).isEmpty());
        QVERIFY(setup::treeRows(js("{'tree': 'x'}")).isEmpty());
    }

    void suggestionsComeFromTheOrganisationsOwnFlaggedRows()
    {
        setup::OwnLists lists;
        // Ids 4 and 5 are both flagged for sales and the earlier one is suggested. Of the purchase
        // rows, id 6 does not count as flagged, which leaves the last one, known only by its code.
        lists.taxes << js("{'tree': [{'id': 4, 'type_tax_use': 'Sales', 'default': 'true'}, {'id': 5, 'type_tax_use': 'sales', 'default': true},"
                          " {'id': 6, 'type_tax_use': 'Purchase', 'default': 'True'}, {'code': 'P1', 'type_tax_use': 'purchases', 'default': true}]}");
        // Row 20 is flagged and would be suggested for the cost of goods if the form had no choice
        // there yet. Row 10 is of the revenue type but has no flag, so product sales stay empty.
        lists.charts << js("{'tree': [{'id': 20, 'user_type_id': 'direct_costs', 'default': true}, {'id': 10, 'user_type_id': 'revenue'}]}");
        Json form = setup::emptyForm();
        form["product_cost_of_goods"] = "99";  // chosen before: kept
        setup::applySuggestions(form, lists);
        QCOMPARE(json::str(form, "sales_tax"), QStringLiteral("4"));     // a flag given as text counts; case of the usage ignored
        QCOMPARE(json::str(form, "purchases_tax"), QStringLiteral("P1")); // "True" is no flag; no id: the code
        QCOMPARE(json::str(form, "product_cost_of_goods"), QStringLiteral("99"));
        QCOMPARE(json::str(form, "product_sales"), QString());            // nothing flagged
        // One empty default is enough to make the form incomplete, and product_sales is still
        // empty.
        QVERIFY(!setup::isComplete(form));
    }

    void formFromTheStoredOrganisation()
    {
        // Stored values become text, so the number 1 turns into "1" and the null into an empty
        // text. Keys the organisation does not have come out empty as well, and the result keeps
        // the form's key order.
        const Json stored = js("{'currency': 'ZAR', 'sales_tax': 1, 'purchases_tax': null, 'financial_year_end': '28/02/2027'}");
        const Json form = setup::formFromOrganisation(stored, setup::emptyForm());
        QCOMPARE(json::dump(form), QByteArray(R"({"currency":"ZAR","sales_tax":"1","purchases_tax":"","product_cost_of_goods":"",)"
                                              R"("product_sales":"","financial_year_end":"28/02/2027"})"));
        Json kept = setup::emptyForm();
        kept["currency"] = "EUR";
        // An organisation record with nothing in it leaves the form as it was, so the currency
        // already chosen survives.
        QCOMPARE(setup::formFromOrganisation(Json::object(), kept), kept);
    }

    void yearEndAndTaxUsage()
    {
        // Day and month are padded to two digits, day first: 5 March 2027 becomes 05/03/2027.
        QCOMPARE(setup::yearEndText(QDate(2027, 3, 5)), QStringLiteral("05/03/2027"));
        QCOMPARE(setup::yearEndDate(QStringLiteral("31/12/2026")), QDate(2026, 12, 31));
        // A day that does not exist gives no date rather than rolling over into March, and the
        // year-first form below is not accepted either.
        QVERIFY(!setup::yearEndDate(QStringLiteral("31/02/2027")));
        QVERIFY(!setup::yearEndDate(QStringLiteral("2027-03-05")));
        // Singular and plural both lead to the plural label the editor uses; a usage that is
        // neither sales nor purchases gives an empty text.
        QCOMPARE(setup::taxUsage(QStringLiteral("Sale")), QStringLiteral("Sales"));
        QCOMPARE(setup::taxUsage(QStringLiteral("purchases")), QStringLiteral("Purchases"));
        QCOMPARE(setup::taxUsage(QStringLiteral("none")), QString());
    }

    void appliedMessageAndRows()
    {
        // The counts are journals first, then taxes. A count that is not given drops its whole
        // sentence instead of reporting zero.
        QCOMPARE(setup::appliedMessage(QStringLiteral("Done."), 5, 3), QStringLiteral("Done. Applied 5 journal(s). Applied 3 tax template(s)."));
        QCOMPARE(setup::appliedMessage(QStringLiteral("Done."), std::nullopt, 2), QStringLiteral("Done. Applied 2 tax template(s)."));
        QCOMPARE(setup::appliedRows(js("{'tree': [{'id': 1}, {'id': 2}]}")).size(), 2);
        // A record without a tree counts as a single row, itself, so the count shown after
        // applying it is one.
        QCOMPARE(setup::appliedRows(js("{'name': 'flat'}")), QList<Json>{js("{'name': 'flat'}")});
    }

    void rowsAddedAndRemoved()
    {
        // A new tax row starts as Sales with the price flag off and everything else as empty text,
        // amount included. The dump is compared, so the order of the keys counts too.
        QCOMPARE(json::dump(setup::newRow(setup::RowKind::Tax)),
                 QByteArray(R"({"id":"","name":"","amount":"","type_tax_use":"Sales","included_in_price":false,"coa":""})"));
        // The first two rows agree in id, name and code and differ only in the type, which is what
        // lets the check below tell which of them was removed.
        QList<Json> rows = recordsOf("[{'id': 1, 'name': 'A', 'code': 'X'}, {'id': 1, 'name': 'A', 'code': 'X', 'type': 'Bank'},"
                                " {'id': 2, 'name': 'B', 'code': 'Y'}]");
        QVERIFY(setup::removeRow(rows, js("{'id': 1, 'name': 'A', 'code': 'X'}"), setup::RowKind::Journal));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(json::str(rows[0], "type"), QStringLiteral("Bank"));  // of two alike, the earlier goes
        // Here the kind of value matters: the text '2' does not match the number 2, unlike in the
        // drop-down choices. The false result tells the caller that no row was removed.
        QVERIFY(!setup::removeRow(rows, js("{'id': '2', 'name': 'B', 'code': 'Y'}"), setup::RowKind::Journal));
    }
};

TARVEL_TEST(ChartSetupRulesTest)
#include "tst_chart_setup_rules.moc"
