// List benchmark: a reply body of 10,000 rows parsed, put in a list's model, and the view's first
// paint after the reply, for a table and for cards showing every row on one page; then a sort
// and a search over all rows. Prints the median of several runs and the peak memory.
// See bench/README.md.
#include "core/Json.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RecordList.h"

#include "PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTableView>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int rowCount = 10000;
constexpr int runs = 5;

// A reply as the API host sends it: invoices with numbers as text here and there.
QByteArray replyBody()
{
    const char *statuses[] = {"draft", "posted", "paid", "cancelled"};
    Json rows = Json::array();
    for (int i = 0; i < rowCount; ++i) {
        Json row = Json::object();
        row["id"] = i + 1;
        row["number"] = "INV/2024/" + std::to_string(100000 + i);
        row["partner"] = "Partner " + std::to_string((i * 7919) % 1500);
        row["date"] = "2024-" + std::to_string(1 + i % 12) + "-" + std::to_string(10 + i % 18);
        if (i % 3 == 0)
            row["amount"] = std::to_string((i * 37) % 9000) + ".50";
        else
            row["amount"] = double((i * 53) % 12000) + 0.25;
        row["status"] = statuses[i % 4];
        rows.push_back(row);
    }
    Json body = Json::object();
    body["invoices"] = rows;
    return json::dump(body);
}

std::vector<list::Column> columns()
{
    return {list::Column::text(QStringLiteral("Number"), "number"),
            list::Column::text(QStringLiteral("Partner"), "partner"),
            list::Column::date(QStringLiteral("Date"), "date", [](const Json &row) { return json::str(row, "date"); }),
            list::Column::number(QStringLiteral("Amount"), "amount"),
            list::Column::text(QStringLiteral("Status"), "status")};
}

class FirstPaint : public QObject {
public:
    bool armed = false;
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (armed && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    QList<double> firstPaint, parse, sort, search;
};

void runOnce(RecordList::Presentation presentation, const QByteArray &body, Figures &figures)
{
    RecordList list(columns(), presentation);
    if (presentation == RecordList::Presentation::Cards)
        list.setCardDelegate(new CardDelegate([](const CardDelegate::Card &card) {
            card.painter->drawText(card.content, Qt::AlignLeft | Qt::AlignTop, json::str(card.row, "number"));
            card.painter->setPen(card.secondaryText);
            card.painter->drawText(card.content, Qt::AlignLeft | Qt::AlignBottom, json::str(card.row, "partner"));
        }, 40));
    list.setReloadInterval(std::chrono::milliseconds(0));
    list.setPageSizes({0}, 0);  // every row on one page: the view holds all 10,000
    QElapsedTimer clock;
    double parsedAt = 0;
    list.resize(1000, 700);
    FirstPaint probe;
    list.view()->viewport()->installEventFilter(&probe);
    list.show();
    QCoreApplication::processEvents();
    list.setLoader([&body, &clock, &parsedAt]() -> QCoro::Task<std::vector<Json>> {
        std::vector<Json> out = list::takeRows(json::parse(body).value_or(Json()), "invoices");
        parsedAt = double(clock.nsecsElapsed()) / 1e6;
        co_return out;
    });

    // The reply arrives: parse, fill the model, paint.
    probe.armed = true;
    clock.start();
    list.reload();
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    figures.firstPaint << double(clock.nsecsElapsed()) / 1e6;
    figures.parse << parsedAt;
    if (list.model()->rowCount() != rowCount)
        std::fprintf(stderr, "expected %d rows, got %d\n", rowCount, list.model()->rowCount());

    clock.restart();
    list.model()->sort(3, Qt::DescendingOrder);
    figures.sort << double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    list.model()->setSearchText(QStringLiteral("partner 12"));
    figures.search << double(clock.nsecsElapsed()) / 1e6;
}

void report(const char *name, const Figures &f)
{
    std::printf("%s: first paint %.1f ms after the reply (parse %.1f ms), sort %.1f ms, search %.1f ms\n", name,
                median(f.firstPaint), median(f.parse), median(f.sort), median(f.search));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray body = replyBody();
    std::printf("%d rows, reply body %.1f MiB; median of %d runs\n", rowCount, body.size() / 1048576.0, runs);
    Figures table, cards;
    for (int i = 0; i < runs; ++i) {
        runOnce(RecordList::Presentation::Table, body, table);
        runOnce(RecordList::Presentation::Cards, body, cards);
    }
    report("table", table);
    report("cards", cards);
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
