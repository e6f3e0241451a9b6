// The accounting writes as a bookkeeper sends them: a bank account from the banking page, a
// statement and a transaction from the account's page, a transaction's reconciliation, a chart from the
// set-up page, and an invoice's payments from its payment screen.
#include "pages/WriteModes.h"
#include "testkit/FakeAttachmentServices.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/RowClick.h"

#include "api/WriteCatalog.h"
#include "screens/accounting/AddBankAccountDialog.h"
#include "screens/accounting/BankAccountForm.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/BankEntryDialogs.h"
#include "screens/accounting/BankingPage.h"
#include "screens/accounting/ChartDefaultsCard.h"
#include "screens/accounting/ChartOfAccountsPage.h"
#include "screens/accounting/ChartSetupSections.h"
#include "screens/accounting/PaymentHistoryPanel.h"
#include "screens/accounting/RegisterPaymentScreen.h"
#include "screens/accounting/TransactionDetailsPage.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/partials/list/CardDelegate.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using testkit::ScriptedReply;
using testkit::js;
using writemodes::Driver;
using writemodes::Scene;

namespace {
const QString kBanking = QStringLiteral("/accounting/banking");
const QString kBankingSlash = QStringLiteral("/accounting/banking/");

// The session refresh and the organisation's chart, which every banking page reads.
void organisation(Scene &s)
{
    s.api().reply(QStringLiteral("/users/link/"),
                  ScriptedReply::json(200, js("{'user': {'org_id': '9'}, 'organisation': {'country': 'south africa', 'currency': 'ZAR'}}")));
    s.api().reply(QStringLiteral("/accounting/coa"),
                  ScriptedReply::json(200, js("{'coa': [{'name': 'Chart', 'tree': [{'id': 10, 'name': 'Sales'}]}],"
                                              " 'journals': [{'name': 'Journals', 'tree': [{'id': 4, 'name': 'FNB Cheque', 'type': 'Bank'}]}],"
                                              " 'taxes': [{'name': 'Taxes', 'tree': [{'id': 2, 'name': 'VAT', 'amount': 15}]}]}")));
}

bool hasAction(const Json &body, const char *action) { return json::str(body, "action") == QLatin1String(action); }

// The account's page, with the account's lists as the host keeps them: `key` holds the book's
// records, the other list none.
Driver accountPageDriver(const api::WriteDecl &decl, const char *action, const char *key)
{
    Driver d(decl, QStringLiteral("bank account details"), kBankingSlash, kBankingSlash, key);
    d.isRead = [action](const Json &body) { return !hasAction(body, action); };
    d.isWrite = [action](const Json &body) { return hasAction(body, action); };
    d.listReply = [key = std::string(key)](const QList<Json> &records, const Json &) {
        Json data = js("{'account': {'id': 1, 'account_name': 'FNB Cheque'}, 'statements': [], 'transactions': []}");
        for (const Json &record : records)
            data[key].push_back(record);
        return Json{{"data", data}};
    };
    d.setUp = organisation;
    d.open = [](Scene &s) -> QWidget * {
        auto *page = new BankDetailsPage(js("{'id': 1, 'account_name': 'FNB Cheque'}"));
        s.harness().push(page);
        s.harness().settle();
        return page;
    };
    return d;
}

QPushButton *accountButton(QWidget *page, const char *name)
{
    auto *button = page->findChild<QPushButton *>(QLatin1String(name));
    return button && button->isEnabled() ? button : nullptr;
}
} // namespace

// A statement made by hand on the account's Statements tab.
WRITE_DRIVER(bankStatementCreate)
{
    Driver d = accountPageDriver(api::declared::createStatement, "create_statement", "statements");
    d.recordOf = [](const Json &sent, qint64 id) {
        Json record = Json{{"id", id}, {"name", "April statement"}};
        for (const char *key : {"start_date", "end_date", "opening_balance", "closing_balance"})
            record[key] = json::at(sent, key);
        return record;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *details = qobject_cast<BankDetailsPage *>(page);
        details->tabBar()->setCurrentIndex(1);
        QPushButton *create = accountButton(page, "createStatement");
        QVERIFY2(create, "Create Statement is offered");
        QTest::mouseClick(create, Qt::LeftButton);
        auto *dialog = testkit::openDialog<NewStatementDialog>();
        dialog->startDate()->setDate(QDate(2024, 4, 1));
        dialog->endDate()->setDate(QDate(2024, 4, 30));
        QTest::keyClicks(dialog->openingBalance(), QStringLiteral("10"));
        QTest::keyClicks(dialog->closingBalance(), QStringLiteral("20"));
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) { return accountButton(page, "createStatement") != nullptr; };
    d.pressOther = [](Scene &, QWidget *page) {
        QPushButton *create = accountButton(page, "createStatement");
        QVERIFY2(create, "Create Statement is offered");
        QTest::mouseClick(create, Qt::LeftButton);
        auto *dialog = testkit::openDialog<NewStatementDialog>();
        dialog->startDate()->setDate(QDate(2024, 5, 1));
        dialog->endDate()->setDate(QDate(2024, 5, 31));
        QTest::keyClicks(dialog->openingBalance(), QStringLiteral("20"));
        QTest::keyClicks(dialog->closingBalance(), QStringLiteral("35"));
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    };
    // Each dialog's statement is its own: the page offers another while one is not known.
    d.offersNewForm = true;
    // The host answers with its status alone.
    d.setUp = [](Scene &s) {
        organisation(s);
        s.book().setAnswerOf([](const Json &) { return Json::object(); });
    };
    return d;
}

// A transaction made by hand on the account's Transactions tab.
WRITE_DRIVER(bankTransactionCreate)
{
    Driver d = accountPageDriver(api::declared::createTransaction, "create_transaction", "transactions");
    d.recordOf = [](const Json &sent, qint64 id) {
        return Json{{"id", id}, {"description", json::at(sent, "description")}, {"amount", json::at(sent, "amount")},
                    {"transaction_date", json::at(sent, "date")}, {"trans_status", "new"}};
    };
    d.press = [](Scene &, QWidget *page) {
        auto *details = qobject_cast<BankDetailsPage *>(page);
        details->tabBar()->setCurrentIndex(2);
        // The list's own button, or the empty list's: the one shown.
        QPushButton *create = accountButton(page, "emptyCreateTransaction");
        if (!create || !create->isVisible())
            create = accountButton(page, "createTransaction");
        QVERIFY2(create && create->isVisible(), "Create Transaction is offered");
        QTest::mouseClick(create, Qt::LeftButton);
        auto *dialog = testkit::openDialog<NewTransactionDialog>();
        QTest::keyClicks(dialog->description(), QStringLiteral("Bank  charges"));
        QTest::keyClicks(dialog->amount(), QStringLiteral("20"));
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        return accountButton(page, "emptyCreateTransaction") != nullptr || accountButton(page, "createTransaction") != nullptr;
    };
    d.pressOther = [](Scene &, QWidget *page) {
        auto *details = qobject_cast<BankDetailsPage *>(page);
        details->tabBar()->setCurrentIndex(2);
        QPushButton *create = accountButton(page, "emptyCreateTransaction");
        if (!create || !create->isVisible())
            create = accountButton(page, "createTransaction");
        QVERIFY2(create && create->isVisible(), "Create Transaction is offered");
        QTest::mouseClick(create, Qt::LeftButton);
        auto *dialog = testkit::openDialog<NewTransactionDialog>();
        QCOMPARE(dialog->description()->text(), QString());
        QTest::keyClicks(dialog->description(), QStringLiteral("Card fees"));
        QTest::keyClicks(dialog->amount(), QStringLiteral("7"));
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    };
    d.offersNewForm = true;
    d.notListed = {{"type", QStringLiteral("the transactions list gives the direction by the amount's sign")},
                   {"statement_id", QStringLiteral("the transactions list names no statement")}};
    // The host answers with the transaction it made.
    d.setUp = [](Scene &s) {
        organisation(s);
        s.book().setAnswerOf([](const Json &record) { return Json{{"data", Json{{"transaction", record}}}}; });
    };
    return d;
}

// A bank account added from the banking page's accounts tab.
WRITE_DRIVER(bankAccountCreate)
{
    Driver d(api::declared::createBankAccount, QStringLiteral("/accounting/banking"), kBanking, kBanking, "accounts");
    d.isRead = [](const Json &body) { return !hasAction(body, "create_account"); };
    d.isWrite = [](const Json &body) { return hasAction(body, "create_account"); };
    d.listReply = [](const QList<Json> &records, const Json &) {
        Json data = js("{'accounts': [], 'statements': [], 'transactions': []}");
        for (const Json &record : records)
            data["accounts"].push_back(record);
        return Json{{"data", data}};
    };
    // The account as the accounts list holds it: every key of the record that the create sends.
    d.recordOf = [](const Json &sent, qint64 id) {
        return Json{{"id", id},
                    {"account_name", json::at(sent, "name")},
                    {"account_number", json::at(sent, "account_number")},
                    {"type", json::at(sent, "type")},
                    {"currency", json::at(sent, "currency")},
                    {"bank_name", json::at(sent, "bank_name")},
                    {"swift", json::at(sent, "swift")},
                    {"branch_name", json::at(sent, "branch_name")},
                    {"branch_code", json::at(sent, "branch_code")},
                    {"bank_journal", json::at(sent, "bank_journal")}};
    };
    d.masked = {QStringLiteral("account_number")};
    // The host answers with its status alone.
    d.setUp = [](Scene &s) {
        organisation(s);
        s.book().setAnswerOf([](const Json &) { return Json::object(); });
    };
    d.open = [](Scene &s) { return s.open(QStringLiteral("/accounting/banking")); };
    // A dialog left open (its save refused) is saved again as it stands; else a new one is filled.
    d.press = [](Scene &, QWidget *page) {
        auto *banking = qobject_cast<BankingPage *>(page);
        if (AddBankAccountDialog *open = banking->addAccountDialog()) {
            QVERIFY2(open->saveButton()->isEnabled(), "the dialog's Save is offered");
            QTest::mouseClick(open->saveButton(), Qt::LeftButton);
            return;
        }
        QPushButton *add = banking->addButton()->isEnabled() ? banking->addButton() : nullptr;
        QVERIFY2(add, "Add Account is offered");
        QTest::mouseClick(add, Qt::LeftButton);
        auto *dialog = testkit::openDialog<AddBankAccountDialog>();
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBusy(); }, 5000));
        QTest::keyClicks(dialog->accountName(), QStringLiteral("Main  cheque"));
        QTest::keyClicks(dialog->accountNumber(), QStringLiteral("62801234"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *banking = qobject_cast<BankingPage *>(page);
        if (AddBankAccountDialog *open = banking->addAccountDialog())
            return open->isEnabled() && !open->isBusy() && open->saveButton()->isEnabled();
        return banking->addButton()->isEnabled();
    };
    d.pressOther = [](Scene &, QWidget *page) {
        auto *banking = qobject_cast<BankingPage *>(page);
        QTest::mouseClick(banking->addButton(), Qt::LeftButton);
        auto *dialog = testkit::openDialog<AddBankAccountDialog>();
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBusy(); }, 5000));
        QCOMPARE(dialog->accountName()->text(), QString());
        QTest::keyClicks(dialog->accountName(), QStringLiteral("Savings"));
        QTest::keyClicks(dialog->accountNumber(), QStringLiteral("77001"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    };
    d.draftsRoute = QStringLiteral("/accounting/banking");
    d.offersNewForm = true;
    d.notListed = {{"asset_id", QStringLiteral("the accounts list names no bank's institution id")},
                   {"account_country", QStringLiteral("the accounts list names the country under \"country\", in a form of its own")},
                   {"account_countrycode", QStringLiteral("the accounts list names the country under \"country\", in a form of its own")}};
    // The dialog reads its country's banks on the accounts' own path once the page has loaded:
    // the read made to fail is that one, never the baseline (the routine's own tests fail it).
    d.skip = {writemodes::Mode::BaselineFails};
    return d;
}

namespace {
// The account FNB Cheque as the host lists it, with every setting its form shows.
Json heldAccount()
{
    return js("{'id': 1, 'account_name': 'FNB Cheque', 'account_number': '62801234', 'bank_name': 'FNB', 'branch_name': 'Main',"
              " 'branch_code': '250655', 'swift': 'FIRNZAJJ', 'account_type': 'cheque', 'currency': 'ZAR',"
              " 'show_on_invoices': true, 'show_on_sales': false}");
}

// The account's page reads its details; the banking page (and a deletion's look) the accounts.
Json bankReads(const QList<Json> &records, const Json &body)
{
    if (hasAction(body, "list_accounts")) {
        Json data = js("{'accounts': [], 'statements': [], 'transactions': []}");
        for (const Json &record : records)
            data["accounts"].push_back(record);
        return Json{{"data", data}};
    }
    Json data = js("{'statements': [], 'transactions': []}");
    data["account"] = records.isEmpty() ? Json::object() : records.first();
    return Json{{"data", data}};
}

Driver heldAccountDriver(const api::WriteDecl &decl, QString name, const char *action, const QString &readPath)
{
    Driver d(decl, std::move(name), kBankingSlash, readPath, "accounts");
    d.isRead = [action](const Json &body) { return !hasAction(body, action); };
    d.isWrite = [action](const Json &body) { return hasAction(body, action); };
    d.listReply = bankReads;
    d.setUp = [](Scene &s) {
        organisation(s);
        s.book().hold(heldAccount());
        s.book().setAnswerOf([](const Json &) { return js("{'message': 'Done'}"); });
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *page = new BankDetailsPage(js("{'id': 1, 'account_name': 'FNB Cheque'}"));
        s.harness().push(page);
        s.harness().settle();
        return page;
    };
    return d;
}
} // namespace

// The account's new name and number saved from its page's form (Edit, then Save).
WRITE_DRIVER(bankAccountSave)
{
    Driver d = heldAccountDriver(api::declared::updateBank, QStringLiteral("bank account details, Save"), "update_bank", kBankingSlash);
    d.recordOf = [](const Json &sent, qint64) {
        Json account = heldAccount();
        for (const char *key : {"account_number", "branch_name", "branch_code", "swift", "show_on_invoices", "show_on_sales"})
            if (sent.contains(key))
                account[key] = sent[key];
        account["account_name"] = json::at(sent, "name");
        account["account_type"] = json::at(sent, "type");
        return account;
    };
    // The details page shows the number whole: it is what the form edits (a masked number is judged
    // in the client's own tests).
    d.press = [](Scene &, QWidget *page) {
        auto *form = page->findChild<BankAccountForm *>();
        QVERIFY(form && form->editButton()->isEnabled());
        if (!form->isEditing())
            QTest::mouseClick(form->editButton(), Qt::LeftButton);
        QLineEdit *name = form->accountName();
        QVERIFY(name->isEnabled());
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Main  cheque   account"));
        // The number extended by a digit: compared whole, never by its start.
        QLineEdit *number = form->accountNumber();
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("628012345"));
        QTest::mouseClick(form->editButton(), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *form = page->findChild<BankAccountForm *>();
        return form && form->editButton()->isEnabled();
    };
    return d;
}

// The account deleted from its page, asked first; the page closes once it is gone.
WRITE_DRIVER(bankAccountDelete)
{
    Driver d = heldAccountDriver(api::declared::deleteBankAccount, QStringLiteral("bank account details, Delete"), "delete_account",
                                 kBanking);
    d.removes = [](const Json &sent) { return json::text(json::at(sent, "account_id")); };
    d.press = [](Scene &, QWidget *page) {
        auto *remove = page->findChild<QToolButton *>(QStringLiteral("deleteAccount"));
        QVERIFY(remove && remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        auto *ask = testkit::openDialog<QMessageBox>();
        QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("confirmDelete")), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *remove = page->findChild<QToolButton *>(QStringLiteral("deleteAccount"));
        return remove && remove->isEnabled();
    };
    return d;
}

// The account's bank feed linked from the banner on its page.
WRITE_DRIVER(bankFeedLink)
{
    Driver d = heldAccountDriver(api::declared::linkBankFeed, QStringLiteral("bank account details, Connect feed"), "link_plaid",
                                 kBankingSlash);
    d.recordOf = [](const Json &, qint64) {
        Json account = heldAccount();
        account["plaid_linked"] = true;
        return account;
    };
    const auto connectButton = [](QWidget *page) -> QPushButton * {
        auto *form = page->findChild<BankAccountForm *>();
        QPushButton *button = form ? form->connectButton() : nullptr;
        return button && button->isVisible() && button->isEnabled() ? button : nullptr;
    };
    d.press = [connectButton](Scene &, QWidget *page) {
        QPushButton *link = connectButton(page);
        QVERIFY2(link, "Connect is offered");
        QTest::mouseClick(link, Qt::LeftButton);
    };
    d.offered = [connectButton](Scene &, QWidget *page) { return connectButton(page) != nullptr; };
    return d;
}

// March's statement imported from a QIF file on the account's Statements tab.
WRITE_DRIVER(bankStatementImport)
{
    Driver d = accountPageDriver(api::declared::importStatement, "batch_statement_create", "statements");
    // The statement the host makes of a file: its dates, closing balance and count.
    d.recordOf = [](const Json &sent, qint64 id) {
        const Json &transfer = json::at(sent, "transdata");
        const Json &meta = json::at(transfer, "meta");
        const Json &rows = json::at(transfer, "transactions");
        return Json{{"id", id},
                    {"name", "Imported"},
                    {"start_date", json::at(meta, "DTSTART")},
                    {"end_date", json::at(meta, "DTEND")},
                    {"closing_balance", json::at(meta, "BALAMT")},
                    {"transaction_count", rows.is_array() ? rows.size() : 0}};
    };
    // The file the picker hands over, kept for the whole run.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("March.QIF"));
    const auto setUp = d.setUp;
    d.setUp = [setUp, path](Scene &s) {
        setUp(s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("!Type:Bank\nD01/03/2024\nT-50.00\nPCafe\n^\nD02/03/2024\nT470.00\n^\n");
        file.close();
        // The host answers with its message.
        s.book().setAnswerOf([](const Json &) { return js("{'message': 'Statement imported'}"); });
    };
    // The user picks the file at every press.
    d.press = [path](Scene &, QWidget *page) {
        auto *details = qobject_cast<BankDetailsPage *>(page);
        details->tabBar()->setCurrentIndex(1);
        QPushButton *import = accountButton(page, "importStatement");
        QVERIFY2(import, "Import is offered");
        testkit::installFakeFilePicker().next = path;
        QTest::mouseClick(import, Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) { return accountButton(page, "importStatement") != nullptr; };
    d.cannotMeet = {{writemodes::Mode::SecondForm,
                     QStringLiteral("an import is kept under its account until decided: the file picked again to send it again must "
                                    "be the one sent, and a second file of the account is imported once the first is decided")},
                    {writemodes::Mode::SameContentNotBooked,
                     QStringLiteral("the account's page opened again shows the import's check, whose Send again asks for the file "
                                    "again: the picker the table installs answers the first page only")}};
    return d;
}

namespace {
const QString kChartRoute = QStringLiteral("/accounting/chart-of-accounts");

// The organisation's chart as the host lists it once a chart was applied.
Json heldChart()
{
    return js("{'id': 101, 'name': 'SA chart', 'country_code': 'ZA', 'tree': ["
              " {'id': 10, 'code': '4000', 'name': 'Sales', 'user_type_id': 'revenue'},"
              " {'id': 20, 'code': '5000', 'name': 'Cost of sales', 'user_type_id': 'direct_costs'}]}");
}

Json heldJournals() { return js("{'id': 201, 'name': 'SA journals', 'country_code': 'ZA', 'tree': [{'id': 1, 'name': 'Sales'}]}"); }

Json heldTaxes()
{
    return js("{'id': 301, 'name': 'VAT', 'country_code': 'ZA', 'tree': ["
              " {'id': 1, 'name': 'VAT', 'amount': 15, 'type_tax_use': 'Sales'},"
              " {'id': 2, 'name': 'Input VAT', 'amount': 15, 'type_tax_use': 'Purchases'}]}");
}

// The organisation's chart read: `key` lists the book's records, the other lists what `held` says.
Json chartReply(const QList<Json> &records, const char *key, const Json &held)
{
    Json reply = held;
    reply[key] = Json::array();
    for (const Json &record : records)
        reply[key].push_back(record);
    return reply;
}

// The country's templates, one of each kind, as the host offers them.
void chartTemplates(Scene &s)
{
    s.api().handle(QStringLiteral("/accounting/jsonfetch/"), [](const testkit::RecordedRequest &r) {
        const std::string prefix = r.bodyText("prefix");
        const Json templ = prefix == "journals" ? heldJournals() : prefix == "taxes" ? heldTaxes() : heldChart();
        return ScriptedReply::json(200, Json::array({templ}));
    });
}

// The set-up page of the organisation, loaded.
QWidget *openChartPage(Scene &s)
{
    auto *page = qobject_cast<ChartOfAccountsPage *>(
        s.open(kChartRoute, QVariant::fromValue(js("{'name': 'Harbour Cafe', 'country': 'ZA'}"))));
    if (!page || !QTest::qWaitFor([page] { return !page->isBusy(); }))
        return nullptr;
    s.harness().settle();
    return page;
}

chartsetup::TemplateSection *templateSection(QWidget *page, const char *name)
{
    auto *chart = qobject_cast<ChartOfAccountsPage *>(page);
    return chart && !chart->isBusy() ? chart->findChild<chartsetup::TemplateSection *>(QLatin1String(name)) : nullptr;
}

bool selectOffered(QWidget *page, const char *name)
{
    chartsetup::TemplateSection *section = templateSection(page, name);
    return section && section->selectButton() && section->selectButton()->isEnabled();
}

// Chooses the section's first template by a click, presses Select and confirms.
void pressSelect(QWidget *page, const char *name)
{
    chartsetup::TemplateSection *section = templateSection(page, name);
    QVERIFY2(section && section->view(), name);
    QTreeView *view = section->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    QVERIFY2(section->selectButton()->isEnabled(), "Select is offered for the chosen template");
    QTest::mouseClick(section->selectButton(), Qt::LeftButton);
    auto *ask = testkit::openDialog<ActionConfirmDialog>();
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
}

void chartPageUser(Scene &s)
{
    s.api().reply(QStringLiteral("/users/link/"),
                  ScriptedReply::json(200, js("{'user': {'org_id': '9'}, 'organisation': {'country': 'ZA', 'currency': 'ZAR'}}")));
    chartTemplates(s);
}
} // namespace

namespace {
// A template chosen in the set-up page's list `list` and confirmed; the host lists what it made
// under `key` beside what it already holds.
Driver templateDriver(const api::WriteDecl &decl, const QString &name, const QString &path, const char *key, const char *list,
                      std::function<Json()> held)
{
    Driver d(decl, name, path, QStringLiteral("/accounting/coa"), key);
    d.recordOf = [](const Json &sent, qint64 id) {
        Json made = json::at(sent, "coa");
        made["id"] = id;
        return made;
    };
    d.listReply = [key, held](const QList<Json> &records, const Json &) { return chartReply(records, key, held()); };
    d.setUp = chartPageUser;
    d.open = openChartPage;
    d.press = [list](Scene &, QWidget *page) { pressSelect(page, list); };
    d.offered = [list](Scene &, QWidget *page) { return selectOffered(page, list); };
    return d;
}
} // namespace

// A chart of accounts chosen among the country's templates on the set-up page, confirmed.
WRITE_DRIVER(chartApply)
{
    return templateDriver(api::declared::submitChart, QStringLiteral("/accounting/chart-of-accounts, Select Chart"),
                          QStringLiteral("/accounting/submit-coa/"), "coa", "chartTemplates",
                          [] { return js("{'journals': [], 'taxes': []}"); });
}

// The journals template applied on the set-up page of an organisation with a chart, confirmed.
WRITE_DRIVER(journalTemplateApply)
{
    return templateDriver(api::declared::submitTemplate, QStringLiteral("/accounting/chart-of-accounts, Select journals"),
                          QStringLiteral("/accounting/submit-journal/"), "journals", "journalTemplates", [] {
                              Json held = Json::object();
                              held["coa"] = Json::array({heldChart()});
                              held["taxes"] = Json::array();
                              return held;
                          });
}

// The accounting defaults saved from the set-up page of an organisation with its chart, journals and
// taxes: the sales account changed, saved and confirmed.
WRITE_DRIVER(accountingDefaultsSave)
{
    Driver d(api::declared::accountingDefaults, QStringLiteral("/accounting/chart-of-accounts, Save settings"),
             QStringLiteral("/organisation/update/info"), QStringLiteral("/users/link/"), "organisation");
    d.recordOf = [](const Json &sent, qint64) {
        Json organisation = js("{'id': 9, 'country': 'ZA'}");
        const Json &info = json::at(sent, "info");
        for (auto it = info.begin(); it != info.end(); ++it)
            organisation[it.key()] = it.value();
        return organisation;
    };
    d.listReply = [](const QList<Json> &records, const Json &) {
        return Json{{"user", Json{{"org_id", "9"}}}, {"organisation", records.isEmpty() ? Json::object() : records.first()}};
    };
    d.setUp = [](Scene &s) {
        s.book().hold(js("{'id': 9, 'country': 'ZA', 'currency': 'ZAR', 'sales_tax': '1', 'purchases_tax': '2',"
                         " 'product_cost_of_goods': '20', 'product_sales': '10', 'financial_year_end': '31/12/2027'}"));
        s.book().setAnswerOf([](const Json &) { return js("{'message': 'Organisation updated'}"); });
        s.api().reply(QStringLiteral("/accounting/coa"),
                      ScriptedReply::json(200, Json{{"coa", Json::array({heldChart()})},
                                                    {"journals", Json::array({heldJournals()})},
                                                    {"taxes", Json::array({heldTaxes()})}}));
        chartTemplates(s);
    };
    d.open = openChartPage;
    d.press = [](Scene &, QWidget *page) {
        auto *chart = qobject_cast<ChartOfAccountsPage *>(page);
        chartsetup::DefaultsCard *card = chart ? chart->defaultsCard() : nullptr;
        QVERIFY2(card && card->saveButton()->isEnabled(), "Save settings is offered");
        QComboBox *sales = card->box("product_sales");
        QVERIFY(sales && sales->count() > 1);
        // Another account than the one held ("10"), the same one at every press.
        int other = -1;
        for (int i = 0; i < sales->count() && other < 0; ++i)
            if (!sales->itemData(i).toString().isEmpty() && sales->itemData(i).toString() != QLatin1String("10"))
                other = i;
        QVERIFY(other >= 0);
        sales->setFocus();
        while (sales->currentIndex() != other)
            QTest::keyClick(sales, sales->currentIndex() < other ? Qt::Key_Down : Qt::Key_Up);
        QTest::mouseClick(card->saveButton(), Qt::LeftButton);
        auto *ask = testkit::openDialog<ActionConfirmDialog>();
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *chart = qobject_cast<ChartOfAccountsPage *>(page);
        return chart && !chart->isBusy() && chart->defaultsCard() && chart->defaultsCard()->saveButton()->isEnabled();
    };
    return d;
}

namespace {
const QString kRegisterPayment = QStringLiteral("/accounting/registerpayment");

// The invoice INV-12 of Karoo with 150.50 due, its payment screen opened from it.
QWidget *openPaymentScreen(Scene &s)
{
    Json invoice = js("{'id': 12, 'invoicenumber': 'INV-12', 'invoicetype': 'invoiceout', 'partner': {'id': 5, 'display_name': 'Karoo'}}");
    invoice["due_amount"] = 150.5;
    auto *screen = new RegisterPaymentScreen(invoice, std::nullopt, QStringLiteral("inbound"));
    s.harness().push(screen);
    if (!QTest::qWaitFor([screen] { return !screen->isLoading(); }))
        return nullptr;
    s.harness().settle();
    return screen;
}

// The session refresh and a chart with the bank journal payments go to.
void paymentJournals(Scene &s)
{
    s.api().reply(QStringLiteral("/users/link/"),
                  ScriptedReply::json(200, js("{'user': {'org_id': '9'}, 'organisation': {'name': 'Acme', 'currency': 'ZAR'}}")));
    s.api().reply(QStringLiteral("/accounting/coa"),
                  ScriptedReply::json(200, js("{'coa': [{'name': 'Chart', 'tree': []}], 'journals': [{'name': 'Journals', 'tree': [{'id': '4', 'name': 'FNB Cheque', 'type': 'Bank'}]}],"
                                              " 'taxes': [{'name': 'Taxes', 'tree': []}]}")));
}

// The partner's payment history: the book's records attached to the invoice. A history that
// lists its payments without "id" lists them without their journal entry too: a payment is known
// by either.
Json paymentHistory(const QList<Json> &records, const Json &)
{
    Json history = js("{'unattachedpayments': [], 'attachedpayments': []}");
    for (Json record : records) {
        if (!record.contains("id"))
            record.erase("journalentry");
        history["attachedpayments"].push_back(std::move(record));
    }
    return history;
}
} // namespace

// A payment of the invoice registered on its payment screen to the bank journal; the screen
// closes once it is registered.
WRITE_DRIVER(paymentRegister)
{
    Driver d(api::declared::registerPayment, QStringLiteral("register payment"), kRegisterPayment, kRegisterPayment,
             "attachedpayments");
    d.isRead = [](const Json &body) { return body.contains("get_history"); };
    d.isWrite = [](const Json &body) { return body.contains("pay_invoice"); };
    d.listReply = paymentHistory;
    d.recordOf = [](const Json &sent, qint64 id) {
        return Json{{"id", id},
                    {"journalentry", id},
                    {"journalname", "FNB Cheque"},
                    {"journalreference", json::at(sent, "paymentmemo")},
                    // The history lists the day and time the payment was made, as it was sent.
                    {"journaldate", json::at(sent, "paymentdatetime")},
                    {"journalcredit", json::at(sent, "paymentamount")},
                    {"journaldebit", 0}};
    };
    d.setUp = [](Scene &s) {
        paymentJournals(s);
        s.book().setAnswerOf([](const Json &) { return js("{'message': 'Payment registered successfully'}"); });
    };
    d.open = openPaymentScreen;
    d.press = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<RegisterPaymentScreen *>(page);
        QVERIFY(screen);
        QComboBox *journal = screen->journalBox();
        journal->setCurrentIndex(journal->findText(QStringLiteral("FNB Cheque")));
        QVERIFY2(screen->registerButton()->isEnabled(), "Register is offered");
        QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<RegisterPaymentScreen *>(page);
        return screen && !screen->isLoading() && screen->registerButton()->isVisible() && screen->registerButton()->isEnabled();
    };
    d.cannotMeet = {{writemodes::Mode::SecondForm,
                     QStringLiteral("a payment is kept under the invoice it pays: a second payment of the same invoice waits until "
                                    "the first is decided, so that an invoice is never paid twice unseen")}};
    return d;
}

namespace {
// Payment 30, a deposit of 40.00 not attached to any invoice, as the history lists it: with its
// own journal entry, as once it was detached again.
Json unattachedDeposit()
{
    return js("{'id': 30, 'journalentry': 55, 'journalname': 'FNB Cheque', 'journallabel': 'Deposit', 'journaldate': '2024-03-01',"
              " 'journaltype': 'Bank', 'journalcredit': 0, 'journaldebit': 40}");
}

// The same payment attached to INV-12 as journal entry 55.
Json attachedDeposit()
{
    return js("{'id': 30, 'journalentry': 55, 'journalname': 'FNB Cheque', 'journalreference': 'INV-12', 'journaldate': '2024-03-01',"
              " 'journalcredit': 40, 'journaldebit': 0}");
}

// The history with the book's payments where they stand: attached ones carry the invoice's reference.
Json historyByState(const QList<Json> &records, const Json &)
{
    Json history = js("{'unattachedpayments': [], 'attachedpayments': []}");
    for (const Json &record : records)
        history[record.contains("journalreference") ? "attachedpayments" : "unattachedpayments"].push_back(record);
    return history;
}

// A payment card's own button, at the card's end, clicked.
void clickCardAction(QListView *list)
{
    QVERIFY(list && list->isVisible() && list->model()->rowCount() > 0);
    list->scrollTo(list->model()->index(0, 0));
    const QRect card = list->visualRect(list->model()->index(0, 0)).adjusted(0, 0, -CardDelegate::padding, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(card.right() - 20, card.center().y()));
}

bool cardOffered(QWidget *page, QListView *(PaymentHistoryPanel::*list)() const)
{
    auto *screen = qobject_cast<RegisterPaymentScreen *>(page);
    PaymentHistoryPanel *panel = screen && !screen->isLoading() ? screen->historyPanel() : nullptr;
    QListView *cards = panel ? (panel->*list)() : nullptr;
    return cards && panel->actionsOffered() && cards->isVisible() && cards->model()->rowCount() > 0;
}

Driver paymentHistoryDriver(const api::WriteDecl &decl, QString name, const char *action, Json held, Json changed)
{
    Driver d(decl, std::move(name), kRegisterPayment, kRegisterPayment, "attachedpayments");
    d.isRead = [](const Json &body) { return body.contains("get_history"); };
    d.isWrite = [action](const Json &body) { return body.contains(action); };
    d.listReply = historyByState;
    d.recordOf = [changed](const Json &, qint64) { return changed; };
    d.setUp = [held](Scene &s) {
        paymentJournals(s);
        s.book().hold(held);
        s.book().setAnswerOf([](const Json &) { return js("{}"); });
    };
    d.open = openPaymentScreen;
    return d;
}
} // namespace

// The unattached deposit allocated to the invoice from its card on the invoice's payment screen.
WRITE_DRIVER(paymentAllocate)
{
    Driver d = paymentHistoryDriver(api::declared::allocatePayment, QStringLiteral("register payment, allocate"), "allocate_payment",
                                    unattachedDeposit(), attachedDeposit());
    d.press = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<RegisterPaymentScreen *>(page);
        QVERIFY(screen);
        clickCardAction(screen->historyPanel()->unattachedList());
    };
    d.offered = [](Scene &, QWidget *page) { return cardOffered(page, &PaymentHistoryPanel::unattachedList); };
    return d;
}

// The invoice's payment unreconciled from its card in the payment history, confirmed.
WRITE_DRIVER(paymentUnreconcile)
{
    Driver d = paymentHistoryDriver(api::declared::unreconcilePayment, QStringLiteral("register payment, unreconcile"), "unreconcile",
                                    attachedDeposit(), unattachedDeposit());
    d.press = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<RegisterPaymentScreen *>(page);
        QVERIFY(screen);
        clickCardAction(screen->historyPanel()->historyList());
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Unreconcile")));
    };
    d.offered = [](Scene &, QWidget *page) { return cardOffered(page, &PaymentHistoryPanel::historyList); };
    return d;
}

namespace {
// Transaction 102, a card payment of 1,150.00 waiting to be matched, as the host details it.
Json heldTransaction()
{
    return js("{'id': 102, 'description': 'Card payment', 'amount': 1150.0, 'trans_status': 'new', 'reference': 'FNB-1'}");
}

// The transaction's detail: the book's transaction, its only partner and the invoice it pays.
Json transactionDetail(const QList<Json> &records, const Json &)
{
    Json data = js("{'partners': [{'id': 12, 'partnername': 'Harbour Cafe', 'partner_type': 'customer'}],"
                   " 'invoices': [{'id': 57, 'invoicenumber': 'INV-0057', 'invoicetotal': 1150.0, 'tax_amount': 150.0,"
                   "   'invoicetype': 'invoiceout', 'invoicestatus': 'open'}]}");
    data["transaction"] = records.isEmpty() ? Json::object() : records.first();
    return Json{{"data", data}};
}
} // namespace

// The transaction reconciled with the partner's invoice on its reconciliation page; the page
// closes once it is reconciled.
WRITE_DRIVER(transactionValidate)
{
    Driver d(api::declared::validateTransaction, QStringLiteral("transaction details, Reconcile"), kBankingSlash, kBankingSlash,
             "transactions");
    d.isRead = [](const Json &body) { return !hasAction(body, "validate_transaction"); };
    d.isWrite = [](const Json &body) { return hasAction(body, "validate_transaction"); };
    d.listReply = transactionDetail;
    d.recordOf = [](const Json &, qint64) {
        Json transaction = heldTransaction();
        transaction["trans_status"] = "reconciled";
        return transaction;
    };
    d.setUp = [](Scene &s) {
        s.book().hold(heldTransaction());
        s.book().setAnswerOf([](const Json &) { return js("{'message': 'ok'}"); });
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *page = new TransactionDetailsPage(js("{'id': 102}"), {js("{'id': 10, 'code': '6100', 'name': 'Bank charges'}")},
                                                {js("{'id': 1, 'name': 'VAT', 'amount': 15}")});
        s.harness().push(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }))
            return nullptr;
        s.harness().settle();
        return page;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *details = qobject_cast<TransactionDetailsPage *>(page);
        QVERIFY(details);
        QTest::keyClicks(details->invoiceSearch(), QStringLiteral("0057"));
        QVERIFY(testkit::clickRow(details->invoiceResults(), 0));
        QVERIFY2(details->reconcileButton()->isEnabled(), "Reconcile is offered");
        QTest::mouseClick(details->reconcileButton(), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *details = qobject_cast<TransactionDetailsPage *>(page);
        return details && !details->isLoading() && details->reconcileButton()->isVisible() && details->reconcileButton()->isEnabled();
    };
    return d;
}
