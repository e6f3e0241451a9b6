// Payments list benchmark: a reply of customer payments read as the payments page reads it (its
// area client's reader, the list state's filter, journal chips and page of 100, the cards' rows)
// and the cards' first paint after the reply at 1200 px, at 1,000, 10,000 and 100,000 payments,
// each beside a bare parse of the same bytes. Prints medians and the peak memory. See
// bench/README.md.
#include "api/accounting/Payments.h"
#include "core/Dates.h"
#include "core/Json.h"
#include "core/list/RecordTableModel.h"
#include "screens/accounting/BankingCards.h"
#include "screens/accounting/PaymentCards.h"

#include "PaintProbe.h"
#include "ParseReference.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <cstdio>
#include <string>

namespace {

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A payment as "/accounting/journals/entries" lists it: two lines (the bank and the debtor), some
// dates with a time and some without, amounts as numbers and as text, an attached invoice now and then.
Json paymentEntry(int i)
{
    static const char *journals[] = {"FNB Business Cheque", "Petty Cash", "Card Payments", "Capitec Savings"};
    const std::string date = "2026-" + twoDigits(1 + i % 12) + "-" + twoDigits(1 + i % 28);
    const std::string when = i % 3 == 0 ? date : date + "T" + twoDigits(8 + i % 10) + ":" + twoDigits(i % 60) + ":00";
    const std::string reference = "PAY/2026/" + std::to_string(100000 + i);
    const std::string journal = journals[i % 4];
    const std::string partner = "Partner " + std::to_string(i % 300);
    const Json amount = i % 4 == 0 ? Json(std::to_string(i % 9000) + ".50") : Json(double(i % 12000) + 0.25);
    Json entry = Json::object();
    entry["journalname"] = journal;
    entry["journalreference"] = reference;
    entry["journaldate"] = when;
    entry["journalstatus"] = "posted";
    entry["debit"] = amount;
    entry["credit"] = 0;
    entry["id"] = 900000 + i;
    Json lines = Json::array();
    for (int side = 0; side < 2; ++side) {
        Json line = Json::object();
        line["id"] = (900000 + i) * 10 + side;
        line["journalname"] = journal;
        line["journalposition"] = 1;
        line["attached_invoice"] = nullptr;
        line["journaldebit"] = side == 0 ? amount : Json(0);
        line["journalreference"] = reference;
        line["journalaccountname"] = side == 0 ? journal : "Trade debtors";
        line["lastmodified"] = date + "T09:30:00";
        line["origintax"] = nullptr;
        line["journalentry"] = 900000 + i;
        line["journalid"] = 4 + i % 4;
        line["journalstatus"] = "posted";
        line["journalaccount"] = side == 0 ? 30 : 12;
        line["journalcredit"] = side == 1 ? amount : Json(0);
        line["journalquantity"] = 1;
        line["origintaxname"] = nullptr;
        line["journalpartner"] = 100 + i % 300;
        line["journallabel"] = reference;
        line["lastuser"] = "demo@tarvel.test";
        line["journalduedate"] = nullptr;
        line["userid"] = 1;
        line["journaldate"] = when;
        line["orgid"] = 1;
        line["journalpatnername"] = partner;
        lines.push_back(line);
    }
    entry["journalitems"] = lines;
    Json invoices = Json::array();
    if (i % 2 == 0) {
        entry["attached_invoice"] = "INV-" + std::to_string(i);
        Json invoice = Json::object();
        invoice["id"] = i;
        invoice["invoicenumber"] = "INV-" + std::to_string(i);
        invoice["invoicestatus"] = "paid";
        invoice["invoicetotal"] = amount;
        invoice["invoicetype"] = "invoiceout";
        invoices.push_back(invoice);
    } else {
        entry["attached_invoice"] = nullptr;
    }
    entry["invoices"] = invoices;
    return entry;
}

QByteArray paymentReplyBody(int count)
{
    Json entries = Json::array();
    for (int i = 0; i < count; ++i)
        entries.push_back(paymentEntry(i));
    Json body = Json::object();
    body["entries"] = entries;
    return json::dump(body);
}

void runPaymentsOnce(const QByteArray &body, int count, Phases &f)
{
    accounting::PaymentListState state;
    state.setPageSize(100);  // the largest page the list offers
    RecordTableModel *model = banking::cardModel("reference", nullptr);
    QListView *view = banking::cardList(model, new CardDelegate(paymentcards::paintCard, 40), QStringLiteral("Payments"), nullptr);
    model->setParent(view);
    PaintProbe probe;
    showAndWatch(view, view->viewport(), probe);

    QElapsedTimer clock;
    clock.start();
    api::accounting::PaymentList list = api::accounting::readPaymentList(json::parse(body).value_or(Json()));
    state.load(std::move(list.entries));
    f.read << elapsedMs(clock);
    // What the page's render asks besides the cards: the journal chips.
    const QStringList chips = state.chipKeys();
    int filteredCount = 0;
    model->setRows(paymentcards::pageRows(state, filteredCount));
    f.rows << elapsedMs(clock) - f.read.last();
    waitForPaint(probe);
    f.firstPaint << elapsedMs(clock);
    if (filteredCount != count || chips.size() != 5)
        std::fprintf(stderr, "expected %d payments in 4 journals, got %d in %lld\n", count, filteredCount, qlonglong(chips.size()) - 1);
    delete view;
}
} // namespace

int main(int argc, char **argv)
{
    dates::settleLocalZone();
    QApplication app(argc, argv);
    std::printf("payment cards: first paint after the reply, beside a bare parse of the same bytes (medians)\n");
    printListTable(argc, argv, paymentReplyBody, runPaymentsOnce);
    return 0;
}
