// Random documents against the promise of the money arithmetic: the subtotal, tax and total the
// editor shows add up to the cent, and every amount sent (the header save, a line added from the
// quantity dialog, a changed line) is the amount shown.
#include "testkit/TestRegistry.h"
#include "api/invoicing/InvoiceLines.h"
#include "api/invoicing/Invoices.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/invoicing/LineEdits.h"
#include "core/invoicing/ProductPicking.h"

#include <QRandomGenerator>
#include <QTest>

namespace inv = invoicing;

namespace {
// A shown amount back in cents: " 12.34" → 1234.
qint64 shownCents(const QString &shown)
{
    const std::optional<Money> m = Money::parse(shown.trimmed());
    return m ? m->cents() : std::numeric_limits<qint64>::min();
}

struct RandomLine {
    Json line;
    Json tax;  // the tax record the quantity dialog would hand back
    QString quantityText;
    QString priceText;
};

RandomLine randomLine(QRandomGenerator &random)
{
    RandomLine r;
    const int cents = random.bounded(1, 10001);  // 0.01 … 100.00
    const int quantity = random.bounded(1, 4);   // 1 … 3
    const bool percentIsHalf = random.bounded(2) == 1;
    const bool included = random.bounded(2) == 1;
    r.priceText = Money::fromCents(cents).toText();
    r.quantityText = QString::number(quantity);
    r.tax = Json::object();
    r.tax["id"] = percentIsHalf ? 2 : 1;
    r.tax["amount"] = percentIsHalf ? Json(7.5) : Json(15);
    r.tax["included_in_price"] = included;

    Json line = Json::object();
    line["id"] = random.bounded(1, 1000000);
    // Prices and quantities arrive as numbers or as texts.
    line["price"] = random.bounded(2) == 1 ? Json(cents / 100.0) : json::from(r.priceText);
    line["quantity"] = random.bounded(2) == 1 ? Json(quantity) : json::from(r.quantityText);
    if (random.bounded(2) == 1) {
        line["tax"] = r.tax;
    } else {
        line["tax"] = Json::object();
        line["tax_rate"] = percentIsHalf ? 0.075 : 0.15;
        line["tax_inclusive"] = included;
    }
    r.line = line;
    return r;
}
} // namespace

class TotalsPropertyTest : public QObject {
    Q_OBJECT
private slots:
    void shownFiguresAddUpAndAreWhatIsSent()
    {
        QRandomGenerator random(20260115);
        const api::Session session{"9", "u1"};
        const QString currency = QStringLiteral("EUR");
        for (int document = 0; document < 100000; ++document) {
            const int count = random.bounded(1, 6);
            std::vector<inv::InvoiceLine> lines;
            for (int i = 0; i < count; ++i) {
                const RandomLine r = randomLine(random);
                lines.push_back(inv::InvoiceLine::fromJson(r.line));
                if (document % 10 != 0)
                    continue;
                // A line added from the quantity dialog carries the figures the dialog showed; an
                // included tax is part of the price, so the total is the subtotal there.
                const inv::DialogFigures shown = inv::dialogFigures(r.quantityText, r.priceText, r.tax);
                const qint64 shownSubtotal = shownCents(inv::moneyText(shown.subtotal, currency).mid(4));
                const qint64 shownTax = shownCents(inv::moneyText(shown.taxAmount, currency).mid(4));
                const bool included = json::isTrue(json::at(r.tax, "included_in_price"));
                QCOMPARE(shownCents(inv::moneyText(shown.total, currency).mid(4)),
                         included ? shownSubtotal : shownSubtotal + shownTax);
                const Json added = json::at(api::invoicing::addLineBody(session, Id(), Id::fromJson(Json(4)),
                                                                        *inv::dialogLine(r.quantityText, r.priceText,
                                                                                         r.tax, QStringLiteral("unit"),
                                                                                         QString())),
                                            "line_item");
                QCOMPARE(*Money::read(json::at(added, "subtotal")), shown.subtotal);
                QCOMPARE(*Money::read(json::at(added, "tax_amount")), shown.taxAmount);
                // A changed line sends the figures it then shows.
                const inv::LineChange change = *inv::lineChange(lines.back(), inv::storedValues(lines.back()));
                const inv::InvoiceLine kept = inv::changedLine(lines.back(), change);
                const Json item = json::at(api::invoicing::changeLineBody(session, Id(), lines.back(), change), "line_item");
                QCOMPARE(json::str(item, "subtotal"), kept.subtotal()->toText());
                QCOMPARE(json::str(item, "tax_amount"), kept.taxAmount()->toText());
            }

            const inv::Totals totals = inv::documentTotals(lines);
            const QString subtotal = inv::moneyText(totals.subtotal, currency);
            const QString tax = inv::moneyText(totals.tax, currency);
            const QString total = inv::moneyText(totals.total(), currency);
            if (shownCents(subtotal.mid(4)) + shownCents(tax.mid(4)) != shownCents(total.mid(4)))
                QFAIL(qPrintable(QStringLiteral("document %1: %2 + %3 != %4").arg(document).arg(subtotal, tax, total)));

            inv::InvoiceHeader header;
            header.items = lines;
            const Json body = api::invoicing::saveBody(session, header, totals);
            if (currency + u' ' + json::str(body, "subtotal") != subtotal || currency + u' ' + json::str(body, "tax_amount") != tax
                || currency + u' ' + json::str(body, "invoicetotal") != total)
                QFAIL(qPrintable(QStringLiteral("document %1 sends other amounts than it shows").arg(document)));
        }
    }
};
TARVEL_TEST(TotalsPropertyTest)

#include "tst_totals_property.moc"
