// Bank transactions benchmark: a reply of one bank account's details read as the bank account
// page reads it (its area client's reader, then the transactions tab's rows and cards) and the
// cards' first paint after the reply at 1200 px, at 1,000, 10,000 and 100,000 transactions, each
// beside a bare parse of the same bytes. Prints medians and the peak memory. See bench/README.md.
#include "api/accounting/Banking.h"
#include "core/Dates.h"
#include "core/Json.h"
#include "core/list/RecordTableModel.h"
#include "screens/accounting/BankingCards.h"
#include "screens/partials/list/CardDelegate.h"

#include "PaintProbe.h"
#include "ParseReference.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <cstdio>
#include <string>

namespace {

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// "detailed_bank": the account, a few statements and the transactions, as the host sends them:
// dates mostly without a time, amounts as numbers and as text, a status missing now and then.
QByteArray accountReplyBody(int count)
{
    static const char *statuses[] = {"reconciled", "unreconciled", "draft", "new", ""};
    static const char *descriptions[] = {"Payment from Harbour Cafe INV-", "Eskom electricity debit order ", "Card purchase Makro Woodmead ",
                                         "Transfer from Capitec Savings ", "Monthly service fee "};
    Json transactions = Json::array();
    for (int i = 0; i < count; ++i) {
        Json t = Json::object();
        t["id"] = 100 + i;
        t["description"] = descriptions[i % 5] + std::to_string(i);
        const std::string day = "2026-" + twoDigits(1 + i % 12) + "-" + twoDigits(1 + i % 28);
        t["transaction_date"] = i % 5 == 0 ? day + "T10:15:00" : day;
        const double amount = (i % 2 ? -1 : 1) * (double(i % 12000) + 0.6);
        t["amount"] = i % 4 == 0 ? Json(std::to_string(amount)) : Json(amount);
        if (*statuses[i % 5])
            t["trans_status"] = statuses[i % 5];
        transactions.push_back(t);
    }
    Json statements = Json::array();
    for (int s = 0; s < 12; ++s) {
        Json statement = Json::object();
        statement["id"] = 40 + s;
        statement["name"] = "Statement " + std::to_string(s + 1);
        statement["start_date"] = "2026-" + twoDigits(s + 1) + "-01";
        statement["end_date"] = "2026-" + twoDigits(s + 1) + "-28";
        statement["opening_balance"] = 1000.0 * s;
        statement["closing_balance"] = 1000.0 * (s + 1);
        statement["transaction_count"] = count / 12;
        statement["statement_status"] = s % 2 ? "reconciled" : "draft";
        statements.push_back(statement);
    }
    Json account = Json::object();
    account["id"] = 7;
    account["account_name"] = "FNB Business Cheque";
    account["account_number"] = "62845519027";
    account["type"] = "checking";
    account["currency"] = "ZAR";
    account["balance"] = 48211.35;
    Json data = Json::object();
    data["account"] = account;
    data["statements"] = statements;
    data["transactions"] = transactions;
    Json body = Json::object();
    body["data"] = data;
    return json::dump(body);
}

void runTransactionsOnce(const QByteArray &body, int count, Phases &f)
{
    RecordTableModel *model = banking::cardModel("description", nullptr);
    QListView *view = banking::cardList(model, banking::transactionCards([](const QString &key) { return key; }, nullptr),
                                        QStringLiteral("Transactions"), nullptr);
    model->setParent(view);
    PaintProbe probe;
    showAndWatch(view, view->viewport(), probe);

    QElapsedTimer clock;
    clock.start();
    api::accounting::AccountDetails details = api::accounting::readAccountDetails(json::parse(body).value_or(Json()));
    f.read << elapsedMs(clock);
    // As the page renders its transactions tab.
    model->setRows(std::move(details.transactions));
    f.rows << elapsedMs(clock) - f.read.last();
    waitForPaint(probe);
    f.firstPaint << elapsedMs(clock);
    if (model->rowCount() != count)
        std::fprintf(stderr, "expected %d transactions, got %d\n", count, model->rowCount());
    delete view;
}
} // namespace

int main(int argc, char **argv)
{
    dates::settleLocalZone();
    QApplication app(argc, argv);
    std::printf("bank transaction cards: first paint after the reply, beside a bare parse of the same bytes (medians)\n");
    printListTable(argc, argv, accountReplyBody, runTransactionsOnce);
    return 0;
}
