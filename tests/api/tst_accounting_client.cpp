/*
 * Drives the accounting client's calls against a fake host in the test process and checks both
 * directions: the JSON each request carries and what each reply turns into. A test scripts the
 * host's next reply for a path, awaits the client call, then compares the decoded result, the
 * failure text or the recorded request. The host, the preferences and the register of pending
 * writes are shared between tests, so replies are scripted after a reset and unresolved writes are
 * cleared by hand. Body builders are tested without the host, by passing them a session directly.
 * Creates and imports need a scripted handler instead of a single reply, because they also read
 * the account.
 */
#include "api/WriteCatalog.h"
// The accounting client against the fake host, answering in the shapes the host sends: the one
#include "api/WriteCatalog.h"
// chart-of-accounts call, the banking requests' bodies (key order, and null or empty text for
#include "api/WriteCatalog.h"
// what the session lacks), and how each reply is read.
#include "api/WriteCatalog.h"
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"

#include "api/accounting/Banking.h"
#include "api/accounting/ChartOfAccounts.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::js;
using testkit::qb;
using testkit::ScriptedReply;
namespace acc = api::accounting;

namespace {
// The two paths differ by the last slash alone and the fake host answers them separately. The
// account list and the banks of a country are scripted on the first; details, updates, creates and
// imports on the second. A reply scripted on the wrong one would not reach the call under test.
const QString kBanking = QStringLiteral("/accounting/banking");
const QString kBankingSlash = QStringLiteral("/accounting/banking/");

// Makes a session straight from its two texts, past the preferences, so a body can be built for an
// empty organisation and user while init() keeps both set.
api::Session session(const char *org, const char *user) { return api::Session{org, user}; }
} // namespace

// One instance serves all the tests, so m_host lives across them and each test has to script its
// own replies after a reset.
class AccountingClientTest : public QObject {
    Q_OBJECT

    testkit::FakeApiHost m_host;

    // Needs at least one request recorded on the path: last() on an empty list is an error in Qt,
    // not an empty body. Call it after the awaited request.
    QByteArray lastBody(const QString &path) { return m_host.requests(path).last().body; }
    // The host's next answer on the path (a queued reply would repeat until consumed).
    void answer(const QString &path, const ScriptedReply &reply)
    {
        // The reset has to come first: it clears what an earlier step scripted, so the reply set
        // next is the one the following request gets.
        m_host.reset();
        m_host.reply(path, reply);
    }
    // A create reads the account's lists before it goes out: those are answered empty, and the
    // write itself with `reply`.
    void answerCreate(const ScriptedReply &reply)
    {
        m_host.reset();
        // A handler is used because the same path carries both the reads and the write, told apart
        // by the body's "action" alone. The reply is captured by value, since the handler runs
        // after this method has returned.
        m_host.handle(kBankingSlash, [reply](const testkit::RecordedRequest &r) {
            // A body that is not JSON counts as an empty object, so it has no action and gets the
            // write's reply. The account read must find all three parts, hence the empty account
            // and the two empty lists.
            if (json::str(r.json.value_or(Json::object()), "action") == u"detailed_bank")
                return ScriptedReply::json(200, js("{'data': {'account': {}, 'statements': [], 'transactions': []}}"));
            return reply;
        });
    }
    // Counts the requests on the path that are not account reads, by adding each comparison's true
    // or false as 1 or 0. A read, a create and another read give 0 + 1 + 0 = 1. A body without an
    // action counts as a write.
    int writesTo(const QString &path)
    {
        int n = 0;
        for (const testkit::RecordedRequest &r : m_host.requests(path))
            n += json::str(r.json.value_or(Json::object()), "action") != u"detailed_bank";
        return n;
    }

private slots:
    // Qt Test runs this before every test function and again for every data row. The organisation
    // "9" and user "u1" set here are what the client's calls send when no session is passed to
    // them, as in the chart request's body.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void chartReadsTheFirstTrees()
    {
        // The reply mixes good and bad entries on purpose. The number 3 in the first accounts tree
        // is no record, and {'id': 99} in the second shows no code or name, which makes two
        // unreadable accounts; journals have none, and taxes have no tree at all.
        answer(QStringLiteral("/accounting/coa"),
                     ScriptedReply::json(200, js("{'coa': [{'name': 'Chart', 'tree': [{'id': 10, 'name': 'Sales'}, 3]},"
                                                 " {'country_code': 'ZA', 'tree': [{'id': 99}, {'code': '4000', 'parent': {'name': 'x'}}]}],"
                                                 " 'journals': [{'name': 'Journals', 'tree': [{'id': '1', 'name': 'Bank', 'type': 'Bank'},"
                                                 " {'id': 2, 'name': 'Petty', 'type': 'bank'}]}], 'taxes': [{'name': 'none'}]}")));
        const acc::ChartOfAccounts chart = testkit::await(acc::loadChart());
        QCOMPARE(lastBody(QStringLiteral("/accounting/coa")), QByteArray("{\"org_id\":\"9\"}"));
        // The entries come from the first chart's tree alone: account 4000 of the second chart is
        // readable but is not among them.
        QCOMPARE(chart.accountEntries(), QList<Json>{js("{'id': 10, 'name': 'Sales'}")});
        QCOMPARE(chart.journalEntries().size(), 2);
        QVERIFY(chart.taxEntries().isEmpty());  // no "tree"
        // Complete although the taxes chart has no tree. What makes a chart incomplete is shown by
        // chartWithoutJournalsIsIncomplete, where the journals list itself is empty.
        QVERIFY(chart.isComplete());
        // Accounts that are no record or show no code or name are left out of every chart's tree,
        // and counted for the pages to tell.
        QCOMPARE(json::at(chart.coa[1], "tree"), js("[{'code': '4000', 'parent': {'name': 'x'}}]"));
        // The count covers every tree, not just the first: one from the first accounts chart and
        // one from the second. The text names the lists asked about, and all three when none is
        // given.
        QCOMPARE(chart.unreadableText(), QStringLiteral("2 of the chart's accounts, journals and taxes could not be read"));
        // With nothing unreadable in the lists asked about the text is empty, so there is no "0
        // of" message to show.
        QCOMPARE(chart.unreadableText({acc::ChartList::Journals}), QString());
        QCOMPARE(chart.unreadableText({acc::ChartList::Accounts, acc::ChartList::Taxes}),
                 QStringLiteral("2 of the chart's accounts and taxes could not be read"));

        // The journal browser's tabs from the same reply: each first tree's rows, read as decoded,
        // its entries without an id and a name counted; a list without a tree has no rows.
        const acc::ChartTabs tabs = testkit::await(acc::loadChartTabs());
        QVERIFY(tabs[0].given && tabs[1].given && tabs[2].given);
        QCOMPARE(tabs[0].rows.toVector(), std::vector<Json>{js("{'id': 10, 'name': 'Sales'}")});
        // One here against two in the whole chart's count, because a tab reads the first tree
        // alone and the {'id': 99} entry sits in the second.
        QCOMPARE(tabs[0].unreadable, 1);
        QVERIFY(tabs[0].rows.packed());
        QCOMPARE(tabs[1].rows.size(), size_t(2));
        QCOMPARE(tabs[1].rows[1], js("{'id': 2, 'name': 'Petty', 'type': 'bank'}"));
        QCOMPARE(tabs[1].unreadable, 0);
        QVERIFY(tabs[2].rows.empty());
        QCOMPARE(tabs[2].unreadable, 0);

        // An empty or null list is a tab without data, never a failure.
        answer(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js("{'coa': [], 'journals': null, 'taxes': [{'name': 'Taxes', 'tree': []}]}")));
        // "given" tells a list that has a chart from one that has none. Taxes hold a chart with an
        // empty tree, so they are given though there are no rows; the empty accounts list and the
        // null journals are not.
        const acc::ChartTabs none = testkit::await(acc::loadChartTabs());
        QVERIFY(!none[0].given && !none[1].given && none[2].given);
    }

    // An entry is offered when its choice shows something: a plain value of what the choice
    // shows, never an id, a type, null or a nested value alone.
    void entriesShowWhatTheirChoicesShow_data()
    {
        // The entry is judged together with the list it belongs to, since the same keys can be
        // enough for one list and too little for another.
        QTest::addColumn<Json>("entry");
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("shows");
        // The lists travel as int, a type Qt Test columns already know, and are cast back to the
        // enum in the test function.
        const int accounts = int(acc::ChartList::Accounts), journals = int(acc::ChartList::Journals), taxes = int(acc::ChartList::Taxes);
        QTest::newRow("an account's code") << js("{'code':'4000'}") << accounts << true;
        QTest::newRow("an account's name") << js("{'id':10,'name':'Sales'}") << accounts << true;
        QTest::newRow("an account's id and type") << js("{'id':10,'user_type_id':'revenue'}") << accounts << false;
        QTest::newRow("null and nested") << js("{'code':null,'name':{'en':'Sales'}}") << accounts << false;
        QTest::newRow("an empty record") << js("{}") << accounts << false;
        QTest::newRow("no record") << Json(3) << journals << false;
        QTest::newRow("a journal's code") << js("{'code':'INV','type':'Sale'}") << journals << true;
        QTest::newRow("a tax's rate") << js("{'amount':15}") << taxes << true;
        // A code is enough for an account or a journal but not for a tax, so the check has to be
        // told the list and cannot go by the entry alone.
        QTest::newRow("a tax's code alone") << js("{'id':1,'code':'S15'}") << taxes << false;
    }
    void entriesShowWhatTheirChoicesShow()
    {
        QFETCH(Json, entry);
        QFETCH(int, list);
        // QTEST compares the result with the current row's "shows" column, which is why that
        // column has no QFETCH.
        QTEST(acc::showsAsChoice(entry, acc::ChartList(list)), "shows");
    }

    void chartFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        // The host's own "boom" is not shown: a refused chart is told in the client's fixed words,
        // unlike the account list, where the host's message is passed on.
        QTest::newRow("refused with message") << ScriptedReply::json(500, Json{{"message", "boom"}})
                                              << "Exception: Failed to load the organisation's accounts";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
        QTest::newRow("taxes not a list") << ScriptedReply::json(200, Json{{"taxes", 3}}) << "Exception: Unexpected reply from the server";
        // A reply or a chart without what the pages show is never an empty chart; charts that are
        // no records are named by their number.
        const QString unexpected = QStringLiteral("Exception: Unexpected reply from the server");
        // Status 200 and valid JSON are not enough. Without the three lists the reply is refused,
        // so a busy server cannot look like an organisation without accounts.
        QTest::newRow("a message alone") << ScriptedReply::json(200, js("{'message':'Server busy'}")) << unexpected;
        QTest::newRow("without the taxes") << ScriptedReply::json(200, js("{'coa':[],'journals':[]}")) << unexpected;
        QTest::newRow("a first chart that is no record")
            << ScriptedReply::json(200, js("{'coa':[3,{'tree':[]}],'journals':[],'taxes':[]}")) << "Exception: 1 of the list's entries could not be read";
        // A chart that shows nothing the set-up lists it by, however readable its tree.
        QTest::newRow("a chart without a name or a country")
            << ScriptedReply::json(200, js("{'coa':[{'name':'Chart','tree':[]}],'journals':[{'id':1,'tree':[{'code':'INV'}]}],'taxes':[]}"))
            << "Exception: 1 of the list's entries could not be read";
        // The chart has a name and so counts as readable, but its tree is an object. That fails as
        // a wrong shape and not as one more unreadable entry.
        QTest::newRow("a first tree that is no list")
            << ScriptedReply::json(200, js("{'coa':[{'name':'Chart','tree':{'id':10}}],'journals':[],'taxes':[]}")) << unexpected;
    }
    void chartFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        answer(QStringLiteral("/accounting/coa"), reply);
        // Both loaders are run against the same scripted reply and must fail with the same text,
        // so a check added to one of them has to be added to the other.
        QCOMPARE(testkit::failureText(acc::loadChart()), text);
        QCOMPARE(testkit::failureText(acc::loadChartTabs()), text);
    }

    void chartWithoutJournalsIsIncomplete()
    {
        // Empty journals still load without an error; it is isComplete() that tells the caller
        // something is missing.
        answer(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js("{'coa':[{'name':'Chart','tree':[]}],'journals':[],'taxes':[{'name':'Taxes','tree':[]}]}")));
        const acc::ChartOfAccounts chart = testkit::await(acc::loadChart());
        QVERIFY(chart.journals.empty());
        QVERIFY(!chart.isComplete());
    }

    // Each body's keys in order, with a session that has its keys and one that lacks them.
    void bodies_data()
    {
        // Each row carries the built body and its expected text twice, for the full session and
        // for the empty one, because the builders differ in what they send for a missing value.
        QTest::addColumn<Json>("full");
        QTest::addColumn<Json>("bare");
        QTest::addColumn<QByteArray>("fullText");
        QTest::addColumn<QByteArray>("bareText");
        const Id id = Id::fromJson(Json(7));
        // The expected texts are written with single quotes for reading, and qb turns them into
        // the bytes that a dump of the body is compared with.
        const auto row = [](const char *name, const Json &full, const Json &bare, const char *fullText, const char *bareText) {
            QTest::newRow(name) << full << bare << qb(fullText) << qb(bareText);
        };
        // Runs one builder twice, first with organisation 9 and user u1, then with both empty, so
        // the two bodies of a row can differ by nothing but the session.
        const auto both = [](const std::function<Json(const api::Session &)> &make) {
            return std::pair{make(session("9", "u1")), make(session("", ""))};
        };
        auto [la, lb] = both([](const api::Session &s) { return acc::listAccountsBody(s); });
        row("list_accounts", la, lb, "{'org_id':'9','action':'list_accounts'}", "{'org_id':'','action':'list_accounts'}");
        // A missing organisation goes out as null here but as empty text in list_accounts above.
        // The difference is part of what is tested, so the builders cannot share one rule for it.
        auto [ba, bb] = both([](const api::Session &s) { return acc::banksBody(s, QStringLiteral("ZA")); });
        row("get_banks", ba, bb, "{'org_id':'9','action':'get_banks','count':400,'offset':0,'country_codes':['ZA']}",
            "{'org_id':null,'action':'get_banks','count':400,'offset':0,'country_codes':['ZA']}");
        // The id was read from the number 7, yet this body sends it as the text '7'. The bodies
        // below that carry an account_id send the same id as the number 7.
        auto [sa, sb] = both([id](const api::Session &s) { return acc::statementDetailsBody(s, id); });
        row("detailed_statement", sa, sb, "{'org_id':'9','action':'detailed_statement','statement_id':'7','userid':'u1'}",
            "{'org_id':null,'action':'detailed_statement','statement_id':'7','userid':null}");
        // An id that holds nothing goes out as empty text; the key is kept and is not null.
        auto [da, db] = both([](const api::Session &s) { return acc::accountDetailsBody(s, Id()); });
        row("detailed_bank", da, db, "{'org_id':'9','action':'detailed_bank','account_id':''}",
            "{'org_id':'','action':'detailed_bank','account_id':''}");
        auto [pa, pb] = both([id](const api::Session &s) { return acc::linkBody(s, id); });
        row("link_plaid", pa, pb, "{'org_id':'9','action':'link_plaid','account_id':7}", "{'org_id':'','action':'link_plaid','account_id':7}");
        auto [xa, xb] = both([id](const api::Session &s) { return acc::deleteBody(s, id); });
        row("delete_account", xa, xb, "{'org_id':'9','action':'delete_account','account_id':7,'userid':'u1'}",
            "{'org_id':null,'action':'delete_account','account_id':7,'userid':null}");
        // The setting's name becomes a key of its own at the end of the body, after the user. In
        // the full save below the user comes last instead.
        auto [ua, ub] = both([id](const api::Session &s) { return acc::settingBody(s, id, "show_on_sales", Json(true)); });
        row("one setting", ua, ub, "{'org_id':'9','action':'update_bank','account_id':7,'userid':'u1','show_on_sales':true}",
            "{'org_id':null,'action':'update_bank','account_id':7,'userid':null,'show_on_sales':true}");
        const acc::BankAccountEdit edit{"Main", "123", "Rosebank", "250655", "FIRNZAJJ", "cheque", true, false};
        auto [ea, eb] = both([id, edit](const api::Session &s) { return acc::saveBody(s, id, edit); });
        row("save", ea, eb,
            "{'org_id':'9','action':'update_bank','account_id':7,'name':'Main','account_number':'123','branch_name':'Rosebank',"
            "'branch_code':'250655','swift':'FIRNZAJJ','type':'cheque','show_on_invoices':true,'show_on_sales':false,'userid':'u1'}",
            "{'org_id':null,'action':'update_bank','account_id':7,'name':'Main','account_number':'123','branch_name':'Rosebank',"
            "'branch_code':'250655','swift':'FIRNZAJJ','type':'cheque','show_on_invoices':true,'show_on_sales':false,'userid':null}");
        // The account gives its country as "za" and ends in an empty text, yet the body must carry
        // the country code 'ZA' and the type 'savings': both are filled in by the builder.
        const acc::NewBankAccount account{"Main", Id::fromJson(Json(4)), QStringLiteral("fnb_za"), "123", "FNB", "FIRNZAJJ",
                                          "Rosebank", "250655", "ZAR", "za", ""};
        auto [ca, cb] = both([account](const api::Session &s) { return acc::createAccountBody(s, account); });
        // For an empty session this body mixes the two forms: the organisation is null while the
        // user is empty text, where the save and delete bodies send null for both.
        row("create_account", ca, cb,
            "{'org_id':'9','action':'create_account','name':'Main','bank_journal':4,'asset_id':'fnb_za','account_number':'123',"
            "'bank_name':'FNB','swift':'FIRNZAJJ','branch_name':'Rosebank','branch_code':'250655','currency':'ZAR',"
            "'account_country':'za','account_countrycode':'ZA','type':'savings','userid':'u1'}",
            "{'org_id':null,'action':'create_account','name':'Main','bank_journal':4,'asset_id':'fnb_za','account_number':'123',"
            "'bank_name':'FNB','swift':'FIRNZAJJ','branch_name':'Rosebank','branch_code':'250655','currency':'ZAR',"
            "'account_country':'za','account_countrycode':'ZA','type':'savings','userid':''}");
        // The time is 9:05:07 and 25 milliseconds, which must be padded to "09:05:07.025";
        // unpadded it would read as a quarter of a second. The balances are texts and stay texts
        // in the body.
        const acc::NewStatement statement{QDate(2024, 1, 1), QDate(2024, 1, 31), "-10.5", "200", QDateTime(QDate(2024, 2, 1), QTime(9, 5, 7, 25))};
        auto [ta, tb] = both([id, statement](const api::Session &s) { return acc::createStatementBody(s, id, statement); });
        row("create_statement", ta, tb,
            "{'org_id':'9','action':'create_statement','account_id':7,'statement_date':'2024-02-01T09:05:07.025',"
            "'start_date':'2024-01-01','end_date':'2024-01-31','opening_balance':'-10.5','closing_balance':'200','userid':'u1'}",
            "{'org_id':null,'action':'create_statement','account_id':7,'statement_date':'2024-02-01T09:05:07.025',"
            "'start_date':'2024-01-01','end_date':'2024-01-31','opening_balance':'-10.5','closing_balance':'200','userid':null}");
        // The record is written after the body's start where the file is read.
        auto [ia, ib] = both([id](const api::Session &s) {
            // The start is not JSON by itself: it ends inside the outer object, right where the
            // value of "transdata" belongs. The record is appended, and the last brace closes that
            // outer object. If the join does not parse, a null takes its place and the row fails.
            return json::parse(acc::importBodyStart(s, id) + R"({"meta":{"type":"QIF"},"transactions":[]}})").value_or(Json());
        });
        row("batch_statement_create", ia, ib,
            "{'org_id':'9','action':'batch_statement_create','userid':'u1','account_id':7,'transdata':{'meta':{'type':'QIF'},'transactions':[]}}",
            "{'org_id':null,'action':'batch_statement_create','userid':null,'account_id':7,'transdata':{'meta':{'type':'QIF'},'transactions':[]}}");
    }
    void bodies()
    {
        QFETCH(Json, full);
        QFETCH(Json, bare);
        QFETCH(QByteArray, fullText);
        QFETCH(QByteArray, bareText);
        // Texts are compared, not JSON values, so a key in the wrong place fails the row as surely
        // as a wrong value.
        QCOMPARE(json::dump(full), fullText);
        QCOMPARE(json::dump(bare), bareText);
    }

    void transactionAmountsGoAsShortestText_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("sent");
        // The cents are wrapped in qint64 because Qt Test demands the column's exact type. 10000
        // cents become "100.0": trailing zeros are dropped, but one decimal stays.
        QTest::newRow("debit of 100") << qint64(10000) << "debit" << QByteArray("\"100.0\"");
        QTest::newRow("credit of 12.5") << qint64(-1250) << "credit" << QByteArray("\"-12.5\"");
        // One cent below zero needs both decimals, "-0.01", and must not be rounded to one.
        QTest::newRow("cents") << qint64(-1) << "credit" << QByteArray("\"-0.01\"");
    }
    void transactionAmountsGoAsShortestText()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, type);
        QFETCH(QByteArray, sent);
        // The two ids are made from different JSON on purpose, the account's from the text "7" and
        // the statement's from the number 12. The checks below expect each to go out in the form
        // it came in.
        const Json body = acc::createTransactionBody(session("9", "u1"), Id::fromJson(Json("7")),
                                                     {"Fee", Money::fromCents(cents), QDate(2024, 3, 5), type, Id::fromJson(Json(12))});
        // keysOf lists the keys in the order they stand in the body, so this checks the order as
        // well as the presence of all ten.
        QCOMPARE(testkit::keysOf(body), QStringList({"org_id", "action", "account_id", "description", "amount", "date", "type", "reference",
                                                     "statement_id", "userid"}));
        QCOMPARE(json::dump(body["amount"]), sent);
        QCOMPARE(body["account_id"], Json("7"));
        QCOMPARE(body["statement_id"], Json(12));
        QCOMPARE(body["reference"], Json(""));
    }

    void listsAreRead()
    {
        answer(kBanking, ScriptedReply::json(200, js("{'message': 'Loaded', 'data': {'accounts': [{'id': 1, 'account_name': 'Main',"
                                                           " 'balance': '-12.5'}], 'transactions': [], 'statements': null}}")));
        const acc::BankingLists lists = testkit::await(acc::listAccounts());
        QCOMPARE(lists.accounts.size(), 1);
        // The balance arrives as the text '-12.5' and must become -1250 cents.
        QCOMPARE(acc::BankAccount::fromJson(lists.accounts.front()).balance, Money::fromCents(-1250));
        QVERIFY(lists.statements.empty());
        QCOMPARE(lists.message, QStringLiteral("Loaded"));
        answer(kBanking, ScriptedReply::json(500, js("{'message': 'down'}")));
        QCOMPARE(testkit::failureText(acc::listAccounts()), QStringLiteral("Exception: down"));
    }

    // The accounts and the transactions are read as the reply is decoded, on the terms the reply
    // always had: "data" must be a record holding both lists (null is none), every account a
    // record; a figure past the range of amounts in either is named, and a list given twice fails.
    void bankingListsReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("read");
        const QString unexpected = QStringLiteral("Exception: Unexpected reply from the server");
        QTest::newRow("all three") << QByteArray(R"({"message":"Loaded","data":{"accounts":[{"id":1},{"id":2}],"transactions":[{"id":3}],)"
                                                 R"("statements":[{"id":4}]}})")
                                   << "2 accounts, 1 transactions, 1 statements: Loaded";
        QTest::newRow("null lists") << QByteArray(R"({"data":{"accounts":null,"transactions":null,"statements":null}})")
                                    << "0 accounts, 0 transactions, 0 statements: ";
        QTest::newRow("data a list") << QByteArray(R"({"data":[{"accounts":[{"id":1}],"transactions":[]}]})") << unexpected;
        // The lists stand beside "data" and not inside it, so they are not accepted however well
        // formed they are.
        QTest::newRow("no data") << QByteArray(R"({"message":"m","accounts":[{"id":1}],"transactions":[]})") << unexpected;
        QTest::newRow("no accounts") << QByteArray(R"({"data":{"transactions":[{"id":3}],"statements":[]}})") << unexpected;
        QTest::newRow("no transactions") << QByteArray(R"({"data":{"accounts":[{"id":1}],"statements":[]}})") << unexpected;
        QTest::newRow("accounts not a list") << QByteArray(R"({"data":{"accounts":{"id":1},"transactions":[],"statements":[]}})")
                                             << unexpected;
        QTest::newRow("an account that is no record") << QByteArray(R"({"data":{"accounts":[{"id":1},7],"transactions":[],"statements":[]}})")
                                                       << "Exception: 1 of the list's entries could not be read";
        // The index counts from zero: the first account has no balance and passes, and the second
        // is named as accounts[1]. One bad figure fails the whole reply, so no account is shown
        // with a wrong balance.
        QTest::newRow("a balance past the range") << QByteArray(R"({"data":{"accounts":[{"id":1},{"id":2,"balance":1e17}],"transactions":[]}})")
                                                  << "Exception: The reply's \"data.accounts[1].balance\" is past the range of amounts";
        QTest::newRow("an amount past the range") << QByteArray(R"({"data":{"accounts":[],"transactions":[{"amount":-1e17}],"statements":[]}})")
                                                  << "Exception: The reply's \"data.transactions[0].amount\" is past the range of amounts";
        // The first list was already read when the key comes again, so the reader cannot tell
        // which of the two counts and fails the reply.
        QTest::newRow("accounts given twice") << QByteArray(R"({"data":{"accounts":[{"id":1}],"transactions":[],"accounts":[{"id":2}]}})")
                                              << "Exception: The reply gives its \"data.accounts\" twice";
    }
    void bankingListsReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, read);
        answer(kBanking, ScriptedReply::raw(200, body, "application/json"));
        // failureText uses up the call's result and hands back text alone, so a success is asked
        // for a second time below to count what was read. Failures and successes then meet in one
        // string, compared with one column.
        QString told = testkit::failureText(acc::listAccounts());
        if (told == QLatin1String("no failure")) {
            answer(kBanking, ScriptedReply::raw(200, body, "application/json"));
            const acc::BankingLists lists = testkit::await(acc::listAccounts());
            told = QStringLiteral("%1 accounts, %2 transactions, %3 statements: %4")
                       .arg(lists.accounts.size())
                       .arg(lists.transactions.size())
                       .arg(lists.statements.size())
                       .arg(lists.message);
        }
        QCOMPARE(told, read);
    }

    void banksOfACountry()
    {
        answer(kBanking, ScriptedReply::json(200, js("{'data': {'institutions': [{'institution_id': 'fnb', 'name': 'FNB', 'swift': 'FIRNZAJJ'}]}}")));
        QCOMPARE(testkit::await(acc::fetchBanks(QStringLiteral("ZA"))).size(), 1);
        // A 404 means a country without banks: an empty list, not an exception.
        answer(kBanking, ScriptedReply::json(404, js("{}")));
        QVERIFY(testkit::await(acc::fetchBanks(QStringLiteral("ZA"))).isEmpty());
    }

    void accountDetailsAreRead()
    {
        // The values are slightly wrong on purpose: the link flag is the number 1 and not true,
        // the amount is no number, and the transaction has no status. The record still loads, each
        // such field falling back by itself.
        answer(kBankingSlash, ScriptedReply::json(200, js("{'data': {'account': {'id': 7, 'plaid_linked': 1},"
                                                                " 'transactions': [{'id': 1, 'amount': 'x'}], 'statements': []}}")));
        const std::optional<acc::AccountDetails> details = testkit::await(acc::accountDetails(Id::fromJson(Json(7))));
        QVERIFY(details);
        QCOMPARE(details->account["id"], Json(7));
        QVERIFY(!acc::BankAccount::fromJson(details->account).feedLinked);  // not a flag
        const acc::BankTransaction t = acc::BankTransaction::fromJson(details->transactions.front());
        // A transaction without a status counts as "new", and an amount that cannot be read is
        // left empty, so it cannot be taken for zero.
        QCOMPARE(t.status, QStringLiteral("new"));
        QVERIFY(!t.amount);
        answer(kBankingSlash, ScriptedReply::json(404, js("{'message': 'gone'}")));
        // Two outcomes that callers must tell apart: a refused request gives no value, while a 200
        // without "data" throws.
        QVERIFY(!testkit::await(acc::accountDetails(Id::fromJson(Json(7)))));
        answer(kBankingSlash, ScriptedReply::json(200, js("{'message': 'no data'}")));
        QCOMPARE(testkit::failureText(acc::accountDetails(Id())), QStringLiteral("Exception: Unexpected reply from the server"));
    }

    void statementDetailsAreRead()
    {
        answer(kBankingSlash, ScriptedReply::json(200, js("{'data': {'start_date': '2024-01-01', 'end_date': '2024-01-31',"
                                                                " 'balance': 150.25, 'transactions': [{'id': 3}]}}")));
        const auto details = testkit::await(acc::statementDetails(Id::fromJson(Json(4))));
        QVERIFY(details);
        QCOMPARE(details->balance, Json(150.25));
        QCOMPARE(details->transactions.size(), 1);
        // Here "transactions" is text and not a list, which fails the call; the 500 below, whose
        // body is a plain object, gives no value instead.
        answer(kBankingSlash, ScriptedReply::json(200, js("{'data': {'transactions': 'none'}}")));
        QCOMPARE(testkit::failureText(acc::statementDetails(Id())), QStringLiteral("Exception: Unexpected reply from the server"));
        answer(kBankingSlash, ScriptedReply::json(500, js("{}")));
        QVERIFY(!testkit::await(acc::statementDetails(Id())));
    }

    void updatesAnswerTheHostsMessage()
    {
        answer(kBankingSlash, ScriptedReply::json(200, js("{'message': 'Saved'}")));
        // sent gives back what a successful write answers, here the host's message. With no
        // message in the reply the answer is an empty text and still a success.
        QCOMPARE(testkit::sent(acc::saveAccountWrite(Id(), {})), QStringLiteral("Saved"));
        answer(kBankingSlash, ScriptedReply::json(200, js("{}")));
        QCOMPARE(testkit::sent(acc::deleteAccountWrite(Id())), QString());
        answer(kBankingSlash, ScriptedReply::json(403, js("{'message': 'Not yours'}")));
        // sendWrite gives the outcome as text, so refusals can be compared like answers. The
        // host's message is used when there is one; the link write further down shows the fixed
        // words used without it.
        QCOMPARE(testkit::sendWrite(acc::settingWrite(Id(), QStringLiteral("show_on_sales"), true)), QStringLiteral("Exception: Not yours"));
        answer(kBankingSlash, ScriptedReply::json(200, js("{'status': 'linked'}")));
        QVERIFY(testkit::sent(acc::linkWrite(Id())));
        answer(kBankingSlash, ScriptedReply::json(400, js("{}")));
        QCOMPARE(testkit::sendWrite(acc::linkWrite(Id())), QStringLiteral("Exception: Failed to link bank feed"));
        answer(kBankingSlash, ScriptedReply::raw(200, "<html/>"));
        // A 200 the write cannot read says nothing of what the host did: looked for.
        QCOMPARE(testkit::sendWrite(acc::linkWrite(Id())), QStringLiteral("unknown"));
    }

    void createdTransactionIsAnswered()
    {
        // Creates go through answerCreate, since the account's lists are read on the same path and
        // must not get the create's reply.
        answerCreate(ScriptedReply::json(200, js("{'data': {'transaction': {'id': 55, 'amount': -12.5}}}")));
        QCOMPARE(testkit::sent(acc::createTransactionWrite(Id(), {})), js("{'id': 55, 'amount': -12.5}"));
        answerCreate(ScriptedReply::json(200, js("{'data': {}}")));
        // An answer without the transaction says nothing of it: looked for; the host's 200 is its
        // word that it was made, so it is never sent again.
        QCOMPARE(testkit::sendWrite(acc::createTransactionWrite(Id(), {})), QStringLiteral("booked"));
        // The booked write is still pending after the step above, under the empty draft key. It is
        // cleared so that the 400 below is the outcome of a new write and not of the old one.
        api::PendingWrites::instance().resolve(api::declared::createTransaction, QString());
        answerCreate(ScriptedReply::json(400, js("{}")));
        QCOMPARE(testkit::sendWrite(acc::createTransactionWrite(Id(), {})), QStringLiteral("Exception: Failed to create the transaction"));
    }

    // A transaction the host answered is that write's: another unresolved one's look never takes it.
    void anAnsweredTransactionIsNoOtherOnesRecord()
    {
        // The first still out (a second of the same content sent meanwhile stands beside it).
        const QString first = api::draftKey(QStringLiteral("first"));
        // The first write is not sent but put among the pending ones by hand, with a body built as
        // the second one's is. Content alone therefore cannot tell which of the two the host's
        // record 302 belongs to.
        api::Pending out;
        out.sent = acc::createTransactionWrite(Id(), {}).body();
        api::PendingWrites::instance().keep(api::declared::createTransaction, first, out);
        answerCreate(ScriptedReply::json(200, js("{'data': {'transaction': {'id': 302, 'amount': -12.5}}}")));
        QCOMPARE(testkit::sent(acc::createTransactionWrite(Id(), {}).forDraft(QStringLiteral("second"))), js("{'id': 302, 'amount': -12.5}"));
        const std::optional<api::Pending> lost = api::PendingWrites::instance().pending(api::declared::createTransaction, first);
        QVERIFY(lost);
        // Answering the second write must mark id 302 as excluded on the first, which stays
        // pending. Without the mark, looking for the first could find 302 and settle it with the
        // other's transaction.
        QVERIFY(lost->excluded.contains(QStringLiteral("302")));
        api::PendingWrites::instance().resolve(api::declared::createTransaction, first);
    }

    void importAnswers_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message") << ScriptedReply::json(200, js("{'message': '12 transactions imported'}")) << "12 transactions imported";
        QTest::newRow("no message") << ScriptedReply::json(200, js("{}")) << "Statement imported";
        // A 200 that is not JSON says nothing of the statement once the file went out: it is looked
        // for among the account's statements (none here), never told imported.
        QTest::newRow("unreadable reply") << ScriptedReply::raw(200, "OK") << "Exception: the write is unresolved: not found yet";
        // A 500 with a readable message is a refusal: the host's words are shown and nothing is
        // looked for, unlike the unreadable 200 above.
        QTest::newRow("refused") << ScriptedReply::json(500, js("{'message': 'boom'}")) << "Exception: boom";
    }
    void importAnswers()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        answerCreate(reply);
        QString got;
        // sent throws when the write did not succeed, so the exception's text is taken as the
        // result and all four rows end in one comparison.
        try {
            got = testkit::sent(acc::importWrite(Id::fromJson(Json(7)), acc::importBodyStart(Id::fromJson(Json(7))) + R"({"meta":{},"transactions":[]}})",
                                                 Json::object()));
        } catch (const std::exception &e) {
            got = errorText(e);
        }
        // What stays unresolved is not the next row's.
        api::PendingWrites::instance().resolve(api::declared::importStatement, QStringLiteral("bank:7"));
        // The comparisons come after the clearing because a failed QCOMPARE returns from the
        // function at once, which would leave account 7's import pending for the next row.
        QCOMPARE(got, shown);
        // Whatever the reply was, the import went out once: an unreadable answer leads to reads of
        // the account, which writesTo leaves out, and not to a second sending.
        QCOMPARE(writesTo(kBankingSlash), 1);
    }
};

// Registers the class with the test runner. The class is declared with Q_OBJECT in a .cpp, so
// moc's generated code has to be included after it, as the next line does.
TARVEL_TEST(AccountingClientTest)
#include "tst_accounting_client.moc"
