/*
 * Lays out the summary of a cash-up from top to bottom on a receipt roll and returns it as PDF
 * bytes. It only formats: the closing totals arrive in the figures argument, and the count lines
 * and the choice of completed orders come from helpers in pos. Sections are separated by dividers,
 * and the adjustments section appears only when there is something in it.
 */
#include "screens/pos/cashup/CashUpSummaryPdf.h"

#include "screens/partials/PdfDocumentBuilder.h"

namespace {
using Style = PdfDocumentBuilder::Style;
constexpr double kSummaryBody = 10;

// The gap belongs to the heading, so callers go straight on with the section's first line.
void summaryHeading(PdfDocumentBuilder &pdf, const QString &text)
{
    pdf.text(text, {.size = kSummaryBody, .bold = true});
    pdf.gap(8);
}
} // namespace

QByteArray cashUpSummaryPdf(const pos::CashUpSession &session, const pos::CashUp &cashUp, const pos::ClosedFigures &figures,
                            const QList<pos::PosOrder> &orders, const QDateTime &printedAt)
{
    const auto rand = [](Money m) { return money::formatRand(m); };
    PdfDocumentBuilder pdf(PdfDocumentBuilder::PageFormat::receiptRoll());
    pdf.title(QStringLiteral("CASH UP SUMMARY"), 16);
    pdf.text(QStringLiteral("Session: %1").arg(session.id), {.size = 12, .align = PdfAlign::Centre});
    pdf.text(QStringLiteral("Date: ") + printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), {.size = 10, .align = PdfAlign::Centre});
    pdf.divider();

    summaryHeading(pdf, QStringLiteral("SESSION SUMMARY"));
    pdf.text(QStringLiteral("Opening Float: ") + rand(session.cashFloat));
    pdf.text(QStringLiteral("Total Sales: ") + rand(session.totalSales));
    pdf.text(QStringLiteral("Orders Count: ") + session.orderCount);
    // Expected cash is read from the cash-up here and again under the totals, so both places print
    // the same amount.
    pdf.text(QStringLiteral("Expected Cash: ") + rand(cashUp.expectedCash));
    pdf.divider();

    summaryHeading(pdf, QStringLiteral("CASH COUNT"));
    for (const QString &line : pos::cashCountLines(cashUp))
        pdf.text(line);
    pdf.divider();

    // Only positive amounts count. With 100 in and 0 out, the section prints Money In and its
    // reason and no Money Out line; with both at 0, the heading and its divider are left out too.
    if (cashUp.moneyIn.isPositive() || cashUp.moneyOut.isPositive()) {
        summaryHeading(pdf, QStringLiteral("ADJUSTMENTS"));
        if (cashUp.moneyIn.isPositive()) {
            pdf.text(QStringLiteral("Money In: ") + rand(cashUp.moneyIn));
            pdf.text(QStringLiteral("Reason: ") + cashUp.moneyInMemo, {.size = 8});
        }
        if (cashUp.moneyOut.isPositive()) {
            pdf.text(QStringLiteral("Money Out: ") + rand(cashUp.moneyOut));
            pdf.text(QStringLiteral("Reason: ") + cashUp.moneyOutMemo, {.size = 8});
        }
        pdf.divider();
    }

    summaryHeading(pdf, QStringLiteral("TOTALS"));
    pdf.text(QStringLiteral("Counted Cash: ") + rand(figures.counted));
    pdf.text(QStringLiteral("Expected Cash: ") + rand(cashUp.expectedCash));
    pdf.text(QStringLiteral("Variance: ") + rand(figures.variance), {.size = kSummaryBody, .bold = true});
    // The extra line depends on the significant flag, not on the variance being other than zero,
    // so a small difference prints its amount without the alert.
    if (figures.significant) {
        pdf.gap(8);
        pdf.text(figures.shortage ? QStringLiteral("SHORTAGE DETECTED") : QStringLiteral("OVERAGE DETECTED"),
                 {.size = kSummaryBody, .bold = true});
    }
    pdf.divider();

    summaryHeading(pdf, QStringLiteral("TRANSACTIONS"));
    for (const pos::PosOrder &order : pos::completedOrders(orders)) {
        pdf.row(QStringLiteral("Order #") + order.id.text(), rand(order.total), {.size = 9});
        // An order with no payment method recorded is printed as Cash.
        const QString method = order.paymentMethod.isEmpty() ? QStringLiteral("Cash") : order.paymentMethod;
        pdf.text(method + QStringLiteral(" - ") + order.createdAt, {.size = 8});
        pdf.gap(4);
    }
    pdf.divider();
    pdf.text(QStringLiteral("End of Cash Up Summary"), {.size = 8, .align = PdfAlign::Centre});
    return pdf.toPdf(QStringLiteral("Cash Up Summary"));
}
