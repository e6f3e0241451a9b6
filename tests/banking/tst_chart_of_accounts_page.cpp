// The chart-of-accounts set-up page against the fake host, driven as a user would: the sections
// that follow what the organisation has, applying a chart (with its country's journals and taxes)
// and a journal template, the row editors, the accounting defaults with the currency and
// year-end pickers, and an organisation without a country.
#include "testkit/RowClick.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "screens/accounting/ChartDefaultsCard.h"
#include "screens/accounting/ChartOfAccountsPage.h"
#include "screens/accounting/ChartRowDialogs.h"
#include "screens/accounting/ChartSetupSections.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/partials/CountryPicker.h"
#include "screens/partials/CurrencyPicker.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/MessageBar.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using testkit::js;
using testkit::ScriptedReply;
using accounting::setup::RowKind;
using chartsetup::TemplateSection;

// Handed to the harness in init, so that the path open() asks for leads to a page.
void registerAccountingRoutes(RouteTable &table);

namespace {
// The templates offered to everyone, as opposed to the organisation's own rows further down. South
// Africa comes first, which is why the tests select row 0 to apply its chart.
const char *kCharts = "[{'id': 101, 'country_name': 'South Africa', 'country_code': 'ZA',"
                      "  'tree': [{'code': '1000', 'name': 'Bank', 'user_type_id': 'liquidity'}]},"
                      " {'id': 102, 'country_name': 'Kenya', 'country_code': 'KE', 'tree': []}]";
// The order matters. The template for every country is at index 0 and the South African one at
// index 1, so setCurrentTemplate(1) means the latter, and choosing by country has to pass over the
// first entry.
const char *kJournals = "[{'id': 202, 'name': 'Basic', 'country_name': 'Every country', 'country_code': 'all', 'tree': []},"
                        " {'id': 201, 'name': 'SA journals', 'country_name': 'South Africa', 'country_code': 'ZA',"
                        "  'tree': [{'id': 1, 'name': 'Customer invoices', 'code': 'INV', 'type': 'Sale'},"
                        "           {'id': 2, 'name': 'Supplier bills', 'code': 'BILL', 'type': 'Purchase'}]}]";
const char *kTaxes = "[{'id': 301, 'country_name': 'South Africa', 'country_code': 'ZA',"
                     "  'tree': [{'id': 1, 'name': 'VAT', 'amount': 15, 'type_tax_use': 'Sales'}]}]";
// What the organisation itself has once a chart is applied. The rows flagged as default feed the
// suggestions by their user_type_id: the revenue row 10 for product sales, the direct_costs row 20
// for the cost of goods.
const char *kOwnChart = "{'id': 101, 'name': 'SA chart', 'country_code': 'ZA', 'orgid': 7, 'tree': ["
                        " {'id': 10, 'code': '4000', 'name': 'Sales', 'user_type_id': 'revenue', 'default': true},"
                        " {'id': 20, 'code': '5000', 'name': 'Cost of sales', 'user_type_id': 'direct_costs', 'default': true}]}";
// A single row is enough: with it the organisation has journals, and the set-up can move on from
// them.
const char *kOwnJournals = "{'id': 201, 'name': 'SA journals', 'country_code': 'ZA', 'orgid': 7, 'tree': [{'id': 1, 'name': 'Sales'}]}";
// One tax for each use, so a mix-up between sales and purchases shows: id 1 must end up as
// sales_tax and id 2 as purchases_tax.
const char *kOwnTaxes = "{'id': 301, 'name': 'VAT', 'country_code': 'ZA', 'orgid': 7, 'tree': ["
                        " {'id': 1, 'name': 'VAT', 'amount': 15, 'type_tax_use': 'Sales', 'default': true},"
                        " {'id': 2, 'name': 'Input VAT', 'amount': 15, 'type_tax_use': 'Purchases', 'default': true}]}";
} // namespace

// The handlers installed in init read the members below each time a request comes in. A test plays
// the host's side by changing a member between two requests, for example by adding a chart just
// before the page reloads.
class ChartOfAccountsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Holds the three lists coa, journals and taxes; which of them are empty decides what sections
    // the page shows.
    Json m_own;           // the "/accounting/coa" reply
    Json m_organisation;  // the session refresh's organisation
    // The answer to saving the defaults. init sets it again, so the refusal one test puts here
    // does not reach the next.
    ScriptedReply m_infoReply = ScriptedReply::json(200, js("{'message': 'Organisation updated'}"));

    testkit::FakeApiHost &api() { return m_harness->api(); }
    // In order of arrival, so first(), last() and at() on the result tell rounds of requests
    // apart.
    QList<testkit::RecordedRequest> sent(const char *path) { return api().requests(QString::fromLatin1(path)); }

    // The argument is the organisation as JSON text, passed along as the route's argument. Gives
    // null when another page opens or when this one is still busy after 10 seconds, so a page
    // returned here has finished its first load.
    ChartOfAccountsPage *open(const char *argument = "{'name': 'Harbour Cafe', 'country': 'ZA'}")
    {
        auto *page = qobject_cast<ChartOfAccountsPage *>(
            m_harness->open(QStringLiteral("/accounting/chart-of-accounts"), QVariant::fromValue(js(argument))));
        if (page && !QTest::qWaitFor([page] { return !page->isBusy(); }, 10000))
            return nullptr;
        return page;
    }
    // For use after a write, when the page may be busy with the submission and with the reload
    // after it.
    bool settled(ChartOfAccountsPage *page) { return QTest::qWaitFor([page] { return !page->isBusy(); }, 10000); }
    // Presses one of the dialog's own buttons, so declining takes the same way as a user's click
    // on cancel.
    static void answer(ActionConfirmDialog *dialog, bool proceed) { (proceed ? dialog->confirmButton() : dialog->cancelButton())->click(); }

private slots:
    // Everything a test may change is set anew here: the organisation's lists, the session's
    // organisation and the reply to a save. The tests then alter these before or after open(),
    // depending on which request should see it.
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerAccountingRoutes};
        options.language = QStringLiteral("en");
        options.size = QSize(1000, 900);
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        MessageBar::clearHistory();
        m_own = js("{'coa': [], 'journals': [], 'taxes': []}");
        m_organisation = js("{'id': 9, 'name': 'Harbour Cafe'}");
        // A handler and not a fixed reply, so each request gets m_own as it is at that moment.
        api().handle(QStringLiteral("/accounting/coa"), [this](const testkit::RecordedRequest &) { return ScriptedReply::json(200, m_own); });
        api().handle(QStringLiteral("/users/link/"), [this](const testkit::RecordedRequest &) {
            Json user = Json::object();
            // The same organisation id as in the preferences above.
            user["user"] = Json{{"org_id", "9"}};
            user["organisation"] = m_organisation;
            return ScriptedReply::json(200, user);
        });
        api().handle(QStringLiteral("/accounting/jsonfetch/"), [](const testkit::RecordedRequest &r) {
            // A request without a JSON body counts as an empty object, which leaves the prefix
            // empty instead of failing.
            const QString prefix = json::str(r.json.value_or(Json::object()), "prefix");
            // Every prefix other than journals and taxes gets the charts, "chart_of_accounts"
            // among them.
            return ScriptedReply::json(200, js(prefix == u"journals" ? kJournals : prefix == u"taxes" ? kTaxes : kCharts));
        });
        // One wording for all three; it is the beginning of the message the page shows after
        // applying a chart.
        for (const char *path : {"/accounting/submit-coa/", "/accounting/submit-journal/", "/accounting/submit-taxes/"})
            api().reply(QString::fromLatin1(path), ScriptedReply::json(200, js("{'message': 'Applied.'}")));
        m_infoReply = ScriptedReply::json(200, js("{'message': 'Organisation updated'}"));
        api().handle(QStringLiteral("/organisation/update/info"), [this](const testkit::RecordedRequest &) { return m_infoReply; });
    }
    void cleanup() { m_harness.reset(); }

    // With all three own lists empty, only the first step is open: the chart templates are
    // offered, while journals and defaults wait until there is a chart.
    void aNewOrganisationStartsWithTheChartTemplates()
    {
        ChartOfAccountsPage *page = open();
        QVERIFY(page);
        QStringList paths;
        for (const testkit::RecordedRequest &r : api().requests())
            paths << r.path;
        // First what the organisation has, then the three template lists, and the session refresh
        // last.
        QCOMPARE(paths, QStringList({"/accounting/coa", "/accounting/jsonfetch/", "/accounting/jsonfetch/", "/accounting/jsonfetch/",
                                     "/users/link/"}));
        // The chart templates are the last of the three to be asked for. The body is compared byte
        // by byte, with the country code both as the country and as the search key.
        QCOMPARE(sent("/accounting/jsonfetch/").last().body, QByteArray(R"({"prefix":"chart_of_accounts","country":"ZA","search_key":"ZA"})"));
        auto *state = page->content()->findChild<QLabel *>(QStringLiteral("stepState"));
        QCOMPARE(state->text(), QStringLiteral("Not Done"));
        QVERIFY(page->content()->findChild<QLabel *>(QStringLiteral("setupWarning")));
        TemplateSection *charts = page->section(RowKind::Account);
        QVERIFY(charts);
        QCOMPARE(charts->view()->model()->rowCount(), 2);  // no chart yet: every template
        QVERIFY(!page->section(RowKind::Journal));
        QVERIFY(!page->defaultsCard());
        QVERIFY(!charts->selectButton()->isEnabled());  // nothing chosen yet
    }

    // Declines once, then accepts. The first must leave no trace; the second must send the chart
    // together with the journals and taxes of its country in one body.
    void applyingAChartSendsItsCountrysTemplatesAfterAsking()
    {
        ChartOfAccountsPage *page = open();
        TemplateSection *charts = page->section(RowKind::Account);
        charts->view()->setCurrentIndex(charts->view()->model()->index(0, 0));
        charts->selectButton()->click();
        answer(testkit::openDialog<ActionConfirmDialog>(), false);
        // Gives a request sent by mistake the time to arrive, since its absence cannot be waited
        // for.
        QTest::qWait(50);
        QVERIFY(sent("/accounting/submit-coa/").isEmpty());  // declined: nothing, and no message
        QVERIFY(MessageBar::history().isEmpty());

        charts->selectButton()->click();
        // Plays the host storing the chart. It must be in place before the confirmation, or the
        // reload would find no chart and the page would offer the templates again.
        m_own = js("{'coa': [], 'journals': [], 'taxes': []}");
        m_own["coa"].push_back(js(kOwnChart));
        answer(testkit::openDialog<ActionConfirmDialog>(), true);
        // The first read came from opening the page, so a second one proves the reload.
        QVERIFY(QTest::qWaitFor([this] { return sent("/accounting/coa").size() == 2; }, 5000));  // reloaded
        QVERIFY(settled(page));
        const Json body = *sent("/accounting/submit-coa/").first().json;
        QCOMPARE(json::str(json::at(body, "coa"), "country_code"), QStringLiteral("ZA"));
        QCOMPARE(json::at(json::at(body, "journals"), "id"), Json(201));  // the country's, not the one for every country
        QCOMPARE(json::at(json::at(body, "taxes"), "id"), Json(301));
        // The host supplies only the word "Applied."; the counts of journals and taxes follow it
        // in the same message.
        QVERIFY(MessageBar::history().contains(QStringLiteral("Applied. Applied 2 journal(s). Applied 1 tax template(s).")));
        // The host now has a chart: the journal templates of its country follow.
        QVERIFY(page->section(RowKind::Journal));
        QVERIFY(!page->section(RowKind::Account));
    }

    // A chart whose application went unanswered is not sent again: the organisation's chart read
    // again shows it applied, which is told, never as an error; its templates are no longer offered.
    void anUnansweredSubmissionIsReadAgainNotSentTwice()
    {
        ChartOfAccountsPage *page = open();
        api().setKeepAlive(true);
        // Takes the place of the reply set in init for this path.
        api().handle(QStringLiteral("/accounting/submit-coa/"), [](const testkit::RecordedRequest &) { return ScriptedReply::dropped(); });
        TemplateSection *charts = page->section(RowKind::Account);
        charts->view()->setCurrentIndex(charts->view()->model()->index(0, 0));
        charts->selectButton()->click();
        // The chart is there although its answer never arrives, which is the case the page must
        // recognise by reading again.
        m_own["coa"].push_back(js(kOwnChart));
        answer(testkit::openDialog<ActionConfirmDialog>(), true);
        // One read from opening the page and two after the dropped submission.
        QVERIFY(QTest::qWaitFor([this] { return sent("/accounting/coa").size() == 3; }, 5000));
        QVERIFY(settled(page));
        api().setKeepAlive(false);
        QVERIFY(MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done.")));
        // The whole history is searched, because a passing error would be covered by the message
        // that follows it.
        for (const QString &shown : MessageBar::history())
            QVERIFY2(!shown.startsWith(QLatin1String("Error")), qPrintable(shown));
        QCOMPARE(sent("/accounting/submit-coa/").size(), 1);
        QVERIFY(page->section(RowKind::Journal));
        QVERIFY(!page->section(RowKind::Account));
    }

    // Edits one row, then applies the template three times: declined, accepted and refused by the
    // host. The edit lives in the page's templates until an application carries it out.
    void aJournalRowChangedInItsEditorTravelsWithTheTemplate()
    {
        // With a chart already there, the journal section shows from the start and no chart has to
        // be applied first.
        m_own["coa"].push_back(js(kOwnChart));
        ChartOfAccountsPage *page = open();
        TemplateSection *journals = page->section(RowKind::Journal);
        QVERIFY(journals);
        // The view lists one of the two templates, so its row 0 is the South African one, which
        // has index 1 among the page's templates.
        QCOMPARE(journals->view()->model()->rowCount(), 1);  // only the chart's country
        QTreeView *view = journals->view();
        const QModelIndex templ = view->model()->index(0, 0);
        view->expand(templ);
        // Row 1 under the template is "Supplier bills", of type Purchase. The template is expanded
        // first so that this row is on show when the key is pressed.
        view->setCurrentIndex(view->model()->index(1, 0, templ));
        QTest::keyClick(view, Qt::Key_Return);
        auto *editor = testkit::openDialog<chartsetup::RowEditorDialog>();
        QCOMPARE(editor->windowTitle(), QStringLiteral("Supplier bills"));
        // Chosen by its text, so the test does not depend on the order of the types.
        editor->typeBox()->setCurrentIndex(editor->typeBox()->findText(QStringLiteral("Bank")));
        editor->saveButton()->click();
        QTest::qWait(50);
        QVERIFY(sent("/accounting/submit-journal/").isEmpty());  // nothing goes out yet
        QVERIFY(!MessageBar::lastText().contains(QStringLiteral("submitted")));

        // Declining the application: the cancellation is reported, nothing sent.
        journals = page->section(RowKind::Journal);
        journals->setCurrentTemplate(1);
        journals->selectButton()->click();
        answer(testkit::openDialog<ActionConfirmDialog>(), false);
        // Unlike the chart's confirmation, declining here does leave a message, and it is there as
        // soon as the dialog is answered.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error submitting chart: Exception: Operation cancelled by user"));
        QVERIFY(sent("/accounting/submit-journal/").isEmpty());

        // The same section is used again, so declining must neither replace it nor lose the chosen
        // template.
        journals->selectButton()->click();
        answer(testkit::openDialog<ActionConfirmDialog>(), true);
        QVERIFY(QTest::qWaitFor([this] { return sent("/accounting/submit-journal/").size() == 1; }, 5000));
        // The journal template travels under the key "coa" as well.
        const Json rows = json::at(json::at(*sent("/accounting/submit-journal/").first().json, "coa"), "tree");
        QCOMPARE(json::str(rows[1], "type"), QStringLiteral("Bank"));
        QCOMPARE(json::at(rows[0], "id"), Json(1));  // untouched values go back as they came
        QVERIFY(settled(page));

        // Refused without a message: the status is what the user can tell.
        api().handle(QStringLiteral("/accounting/submit-journal/"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, js("{}")); });
        journals = page->section(RowKind::Journal);
        journals->setCurrentTemplate(1);
        journals->selectButton()->click();
        answer(testkit::openDialog<ActionConfirmDialog>(), true);
        // Counts the accepted submission too, so 2 means that the refused one went out once and
        // was not repeated.
        QVERIFY(QTest::qWaitFor([this] { return sent("/accounting/submit-journal/").size() == 2; }, 5000));
        QVERIFY(settled(page));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Failed to apply template (status 500)"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
    }

    // Changes rows in the table twice. Cancel must throw the changes away, even though rows were
    // added, and submitting must send exactly what the table shows.
    void theRowsTableAddsOnlyWhatIsKept()
    {
        m_own["coa"].push_back(js(kOwnChart));
        ChartOfAccountsPage *page = open();
        TemplateSection *journals = page->section(RowKind::Journal);
        journals->setCurrentTemplate(1);
        journals->advancedButton()->click();
        auto *table = testkit::openDialog<chartsetup::RowsTableDialog>();
        // The template's name "SA journals" followed by the kind of its rows.
        QCOMPARE(table->windowTitle(), QStringLiteral("SA journals Journals"));
        table->addButton()->click();
        table->addButton()->click();
        // The two rows of the template and the two just added.
        QCOMPARE(table->model()->rowCount(), 4);
        table->reject();
        QTest::qWait(20);
        QCOMPARE(json::at(page->templates(RowKind::Journal)[1], "tree").size(), 2u);  // Cancel: as it was

        journals = page->section(RowKind::Journal);
        journals->setCurrentTemplate(1);
        journals->advancedButton()->click();
        // A new dialog; the one from the cancelled round is finished and must not be used any
        // more.
        table = testkit::openDialog<chartsetup::RowsTableDialog>();
        // The first row's own delete button, clicked as a user does.
        QTableView *rowsView = table->table();
        // The cell's rectangle is in the coordinates of the viewport, so the click has to go to
        // the viewport and not to the table itself.
        const QRect remove = rowsView->visualRect(table->model()->index(0, table->actionsColumn()));
        QTest::mouseClick(rowsView->viewport(), Qt::LeftButton, {}, remove.center());
        table->addButton()->click();
        // With "Customer invoices" deleted, "Supplier bills" moves up to row 0 and the added row
        // is row 1. Column 1 holds the name.
        table->model()->item(1, 1)->setText(QStringLiteral("Petty cash"));
        table->submitButton()->click();
        answer(testkit::openDialog<ActionConfirmDialog>(), true);
        QVERIFY(QTest::qWaitFor([this] { return sent("/accounting/submit-journal/").size() == 1; }, 5000));
        const Json rows = json::at(json::at(*sent("/accounting/submit-journal/").first().json, "coa"), "tree");
        // Two rows, less the one deleted, plus the one added.
        QCOMPARE(rows.size(), 2u);
        QCOMPARE(json::str(rows[0], "name"), QStringLiteral("Supplier bills"));
        // A new row starts with the type "Sale" and empty text elsewhere. Its empty id marks it
        // off from the template's rows, which keep theirs.
        QCOMPARE(json::dump(rows[1]), QByteArray(R"({"id":"","name":"Petty cash","code":"","type":"Sale","parent_coa":""})"));
        QVERIFY(settled(page));
    }

    // Walks the form from suggested to complete, back to incomplete, and then to a declined and an
    // accepted save. The save button shows only while every choice is made.
    void theDefaultsAreSuggestedChosenAndSaved()
    {
        m_own["coa"].push_back(js(kOwnChart));
        m_own["journals"].push_back(js(kOwnJournals));
        m_own["taxes"].push_back(js(kOwnTaxes));
        ChartOfAccountsPage *page = open();
        chartsetup::DefaultsCard *card = page->defaultsCard();
        QVERIFY(card);
        // Suggested from the organisation's own flagged rows.
        QCOMPARE(card->box("sales_tax")->currentText(), QStringLiteral("VAT at 15%"));
        QCOMPARE(card->box("purchases_tax")->currentText(), QStringLiteral("Input VAT at 15%"));
        QCOMPARE(card->box("product_sales")->currentText(), QStringLiteral("4000 - Sales"));
        QCOMPARE(card->box("product_cost_of_goods")->currentText(), QStringLiteral("5000 - Cost of sales"));
        QVERIFY(!card->saveButton()->isVisible());  // no currency, no year end yet

        card->currencyButton()->click();
        auto *currencies = testkit::openDialog<CurrencyPicker>();
        QTest::keyClicks(currencies->search(), QStringLiteral("EUR"));
        QVERIFY(currencies->shownCount() >= 1);  // the code, and names that hold it
        // Return in the search field takes a match without a click in the list.
        QTest::keyClick(currencies->search(), Qt::Key_Return);
        // Waited for, since the choice may reach the card only after the dialog has closed.
        QTRY_COMPARE(card->currencyField()->text(), QStringLiteral("EUR"));
        QVERIFY(!card->currencyButton()->isVisible());  // chosen once: locked

        card->yearEndButton()->click();
        auto *picker = testkit::openDialog<DatePickerDialog>();
        // The fifth of March comes out as 05/03/2027, the day first; the same text is what gets
        // saved.
        picker->calendar()->setSelectedDate(QDate(2027, 3, 5));
        picker->buttons()->button(QDialogButtonBox::Ok)->click();
        QTRY_COMPARE(card->yearEndField()->text(), QStringLiteral("05/03/2027"));
        QVERIFY(card->saveButton()->isVisible());
        QCOMPARE(card->statusLine()->text(), QStringLiteral("Configuration complete"));

        // Choosing the empty entry makes the form incomplete again.
        QComboBox *sales = card->box("sales_tax");
        sales->setCurrentIndex(0);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so the test sends it by hand.
        emit sales->activated(0);
        QVERIFY(!card->saveButton()->isVisible());
        // Index 1 is the first real tax, "VAT", so the form is back to what was suggested.
        sales->setCurrentIndex(1);
        emit sales->activated(1);

        card->saveButton()->click();
        answer(testkit::openDialog<ActionConfirmDialog>(), false);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error submitting chart: Exception: Operation cancelled by user"));
        QCOMPARE(json::str(page->form(), "currency"), QStringLiteral("EUR"));  // kept for another try

        // The card is asked for again, in case the page built a new one after the declined save.
        page->defaultsCard()->saveButton()->click();
        answer(testkit::openDialog<ActionConfirmDialog>(), true);
        QVERIFY(QTest::qWaitFor([this] { return sent("/organisation/update/info").size() == 1; }, 5000));
        // The choices are sent as the ids of the organisation's own rows, written as text: taxes 1
        // and 2, accounts 20 and 10. The exact bytes are compared, so the order of the fields
        // counts too.
        QCOMPARE(sent("/organisation/update/info").first().body,
                 QByteArray(R"({"org_id":"9","info":{"currency":"EUR","sales_tax":"1","purchases_tax":"2",)"
                            R"("product_cost_of_goods":"20","product_sales":"10","financial_year_end":"05/03/2027"}})"));
        QVERIFY(QTest::qWaitFor([this] { return sent("/accounting/coa").size() == 2; }, 5000));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Organisation updated")));
        QVERIFY(settled(page));
    }

    // An account that shows nothing its choice would show is never a blank choice: it is left out
    // and named. A list of templates holding one the set-up could only list blank is not taken,
    // and named too.
    void entriesThatShowNothingAreNamedNotOffered()
    {
        m_own["coa"].push_back(js(kOwnChart));
        // Has neither a code nor a name of its own; the only code sits inside its parent. As a
        // choice it would read " - ".
        m_own["coa"][0]["tree"].push_back(js("{'id': 30, 'user_type_id': 'revenue', 'parent': {'code': '4000'}}"));
        m_own["journals"].push_back(js(kOwnJournals));
        m_own["taxes"].push_back(js(kOwnTaxes));
        api().handle(QStringLiteral("/accounting/jsonfetch/"), [](const testkit::RecordedRequest &r) {
            const QString prefix = json::str(r.json.value_or(Json::object()), "prefix");
            Json taxes = js(kTaxes);
            // The template has no name and no country, only its row has a name, so there is
            // nothing to list it by.
            taxes.push_back(js("{'id': 302, 'tree': [{'name': 'No tax', 'amount': 0}]}"));
            return ScriptedReply::json(200, prefix == u"journals" ? js(kJournals) : prefix == u"taxes" ? taxes : js(kCharts));
        });
        ChartOfAccountsPage *page = open();
        QVERIFY(page);
        const QStringList shown = MessageBar::history();
        // Two separate counts of one: this is the account among the organisation's own rows, the
        // next is the tax template.
        QVERIFY2(shown.contains(QStringLiteral("1 of the chart's accounts, journals and taxes could not be read")), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.contains(QStringLiteral("Error loading data: 1 of the list's entries could not be read")), qPrintable(shown.join(u'|')));
        QComboBox *sales = page->defaultsCard()->box("product_sales");
        QStringList offered;
        for (int i = 0; i < sales->count(); ++i)
            offered << sales->itemText(i);
        // The two shapes a blank choice could take: no text at all, or the separator between a
        // missing code and a missing name.
        QVERIFY2(!offered.contains(QString()) && !offered.contains(QStringLiteral(" - ")), qPrintable(offered.join(u'|')));
        QCOMPARE(page->templates(RowKind::Journal).size(), 2);  // read before the taxes
        // The lists are read in the order journals, taxes, charts, and the first one that cannot
        // be taken ends the reading.
        QVERIFY(page->templates(RowKind::Tax).isEmpty());
        QVERIFY(page->templates(RowKind::Account).isEmpty());  // not read after them
    }

    // Opens with every default already stored and has the host refuse the save. Neither the
    // suggestions on opening nor the refusal may change what is stored in the form.
    void storedDefaultsAreKeptAndAFailedSaveKeepsThem()
    {
        m_own["coa"].push_back(js(kOwnChart));
        m_own["journals"].push_back(js(kOwnJournals));
        m_own["taxes"].push_back(js(kOwnTaxes));
        // 99 is the id of no account in the organisation's chart, which has only 10 and 20. The
        // other values are valid choices, so only this box has nothing to show.
        m_organisation = js("{'currency': 'ZAR', 'sales_tax': '1', 'purchases_tax': '2', 'product_cost_of_goods': '99',"
                            " 'product_sales': '10', 'financial_year_end': '31/12/2020'}");
        // Set before the save, as the handler hands out m_infoReply as it is when the request
        // comes in.
        m_infoReply = ScriptedReply::json(400, js("{'message': 'Year end is in the past'}"));
        ChartOfAccountsPage *page = open();
        chartsetup::DefaultsCard *card = page->defaultsCard();
        QCOMPARE(card->currencyField()->text(), QStringLiteral("ZAR"));
        QCOMPARE(card->yearEndField()->text(), QStringLiteral("31/12/2020"));  // what will be saved
        QCOMPARE(card->box("product_cost_of_goods")->currentIndex(), -1);      // not one of the choices: none shown
        QCOMPARE(json::str(page->form(), "product_cost_of_goods"), QStringLiteral("99"));  // never replaced by a suggestion
        card->saveButton()->click();
        answer(testkit::openDialog<ActionConfirmDialog>(), true);
        QVERIFY2(QTest::qWaitFor([] { return MessageBar::lastText() == QStringLiteral("Year end is in the past"); }, 5000),
                 qPrintable(MessageBar::history().join(u'|')));
        QVERIFY(settled(page));
        // Only the read from opening the page: a refused save must not reload, since that could
        // overwrite what the user entered.
        QCOMPARE(sent("/accounting/coa").size(), 1);  // no reload
        QCOMPARE(json::str(page->form(), "financial_year_end"), QStringLiteral("31/12/2020"));
    }

    // Opens without a country, picks one, and expects the template lists to be asked for a second
    // time with it.
    void anOrganisationWithoutACountryIsAskedForIt()
    {
        ChartOfAccountsPage *page = open("{'name': 'No Country Ltd'}");
        QVERIFY(page);
        // The lists are requested even without a country, with empty text in both fields. Journals
        // come first of the three.
        QCOMPARE(sent("/accounting/jsonfetch/").first().body, QByteArray(R"({"prefix":"journals","country":"","search_key":""})"));
        auto *choose = page->content()->findChild<QPushButton *>();
        QVERIFY(page->content()->findChild<QWidget *>(QStringLiteral("countryPrompt")));
        // The content may hold several buttons, so the one wanted is recognised by its text.
        for (QPushButton *b : page->content()->findChildren<QPushButton *>())
            if (b->text() == u"Choose country")
                choose = b;
        choose->click();
        auto *picker = testkit::openDialog<CountryPicker>();
        picker->filter(QStringLiteral("Kenya"));
        QListWidgetItem *kenya = nullptr;
        // Filtering hides the entries that do not match and leaves them in the list, so the first
        // one not hidden is the match.
        for (int i = 0; i < picker->list()->count() && !kenya; ++i)
            if (!picker->list()->item(i)->isHidden())
                kenya = picker->list()->item(i);
        QVERIFY(kenya);
        // The row is counted over the whole list, hidden entries included.
        QVERIFY(testkit::pressEnterOnRow(picker->list(), picker->list()->row(kenya)));
        // Three requests from opening without a country and three more for Kenya, so index 3 is
        // the first of the second round.
        QVERIFY(QTest::qWaitFor([this] { return sent("/accounting/jsonfetch/").size() == 6; }, 5000));
        QCOMPARE(sent("/accounting/jsonfetch/").at(3).body, QByteArray(R"({"prefix":"journals","country":"KE","search_key":"KE"})"));
        QVERIFY(settled(page));
    }
};

TARVEL_TEST(ChartOfAccountsPageTest)
#include "tst_chart_of_accounts_page.moc"
