// Journal entries benchmark: a reply of one journal's entries and items read as the journal's
// page reads it (its area client's reader, then the page's two lists, entries and items) and the
// entries' first paint after the reply at 1200 px, at 1,000, 10,000 and 100,000 entries (each
// with two lines, so the items list holds twice as many rows), each beside a bare parse of the
// same bytes. Prints medians and the peak memory. See bench/README.md.
#include "api/accounting/Reconciliation.h"
#include "core/Dates.h"
#include "core/Json.h"
#include "core/list/RecordTableModel.h"
#include "screens/accounting/BankingCards.h"
#include "screens/accounting/journals/JournalRows.h"

#include "PaintProbe.h"
#include "ParseReference.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QListView>
#include <cstdio>
#include <string>

namespace {

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

struct Dated {
    std::string day, when;  // some entries carry a time, some only the date
};
Dated datedRow(int i)
{
    const std::string day = "2026-" + twoDigits(1 + i % 12) + "-" + twoDigits(1 + i % 28);
    return {day, i % 3 == 0 ? day : day + "T" + twoDigits(8 + i % 10) + ":" + twoDigits(i % 60) + ":00"};
}

// One line of an entry, as "items" lists it (the entry's own lines carry the same keys).
Json journalLine(int i, int side, const Json &amount)
{
    static const char *accounts[] = {"Trade debtors", "Sales", "Rent", "FNB Business Cheque", "VAT output"};
    Json line = Json::object();
    line["journalaccountname"] = accounts[(i + side) % 5];
    line["journallabel"] = "INV-" + std::to_string(i);
    if (side == 0 && i % 2 == 0)
        line["journalpatnername"] = "Partner " + std::to_string(i % 300);
    line["journaldebit"] = side == 0 ? amount : Json(0);
    line["journalcredit"] = side == 1 ? amount : Json(0);
    line["journaldate"] = datedRow(i).when;
    if (side == 1 && i % 4 == 1)
        line["journaltaxname"] = "VAT 15%";
    line["journalstatus"] = "posted";
    return line;
}

QByteArray journalReplyBody(int count)
{
    Json entries = Json::array();
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        const Json amount = i % 4 == 0 ? Json(std::to_string(i % 9000) + ".50") : Json(double(i % 12000) + 0.25);
        Json entry = Json::object();
        entry["id"] = 900000 + i;
        entry["journalreference"] = "INV/2026/" + std::to_string(100000 + i);
        entry["journalnarration"] = "Partner " + std::to_string(i % 300) + " - sale " + std::to_string(i);
        entry["debit"] = i % 2 == 0 ? amount : Json(0);
        entry["credit"] = i % 2 == 0 ? Json(0) : amount;
        entry["journaldate"] = datedRow(i).when;
        entry["journalstatus"] = "posted";
        Json lines = Json::array();
        for (int side = 0; side < 2; ++side) {
            Json line = journalLine(i, side, amount);
            lines.push_back(line);
            items.push_back(std::move(line));
        }
        entry["journalitems"] = lines;
        Json invoices = Json::array();
        if (i % 2 == 0) {
            Json invoice = Json::object();
            invoice["id"] = i;
            invoice["invoicenumber"] = "INV-" + std::to_string(i);
            invoice["invoicestatus"] = "open";
            invoice["invoicetotal"] = amount;
            invoice["invoicedue"] = datedRow(i + 30).day;
            invoice["invoicetype"] = "invoiceout";
            invoices.push_back(invoice);
        }
        entry["invoices"] = invoices;
        entries.push_back(std::move(entry));
    }
    Json body = Json::object();
    body["entries"] = entries;
    body["items"] = items;
    return json::dump(body);
}

void runJournalOnce(const QByteArray &body, int count, Phases &f)
{
    // The page's two tabs, the entries shown.
    QStackedWidget tabs;
    RecordTableModel *entryModel = journalrows::entryModel(&tabs);
    RecordTableModel *itemModel = journalrows::itemModel(&tabs);
    QListView *entryList = banking::cardList(entryModel, journalrows::entryCards(nullptr), QStringLiteral("Entries"), &tabs);
    QListView *itemList = banking::cardList(itemModel, journalrows::itemCards(nullptr), QStringLiteral("Items"), &tabs);
    tabs.addWidget(entryList);
    tabs.addWidget(itemList);
    PaintProbe probe;
    showAndWatch(&tabs, entryList->viewport(), probe);

    QElapsedTimer clock;
    clock.start();
    api::accounting::JournalLists lists = api::accounting::readJournalLists(json::parse(body).value_or(Json()));
    f.read << elapsedMs(clock);
    entryModel->setRows(std::move(lists.entries));
    itemModel->setRows(std::move(lists.items));
    f.rows << elapsedMs(clock) - f.read.last();
    waitForPaint(probe);
    f.firstPaint << elapsedMs(clock);
    if (entryModel->rowCount() != count || itemModel->rowCount() != 2 * count)
        std::fprintf(stderr, "expected %d entries and %d items, got %d and %d\n", count, 2 * count, entryModel->rowCount(),
                     itemModel->rowCount());
}
} // namespace

int main(int argc, char **argv)
{
    dates::settleLocalZone();
    QApplication app(argc, argv);
    std::printf("journal entries and items: first paint after the reply, beside a bare parse of the same bytes (medians)\n");
    printListTable(argc, argv, journalReplyBody, runJournalOnce);
    return 0;
}
