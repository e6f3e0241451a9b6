/*
 * Converts the current page of payments into display rows and paints one such row as a card.
 * `cardRow` stores finished text under fixed keys and `paintCard` reads the same keys back, so a
 * renamed key must change in both. Money and dates are formatted once, when the rows are made, and
 * not at each repaint.
 */
#include "screens/accounting/PaymentCards.h"

#include "core/Dates.h"
#include "core/Money.h"

#include <QPainter>

namespace paymentcards {

// The card's values, in the display row the card list holds.
Json cardRow(const JournalEntry &payment, int index)
{
    Json row = Json::object();
    row["index"] = index;
    row["reference"] = payment.journalReference.toStdString();
    // A payment without journal items gets an empty partner; calling `first()` on an empty list is
    // not allowed.
    row["partner"] = payment.journalItems.isEmpty() ? std::string() : payment.journalItems.first().journalPartnerName.toStdString();
    row["journal"] = payment.journalName.toStdString();
    row["amount"] = money::fixed2(payment.amount()).toStdString();
    row["date"] = dates::formatDate(payment.journalDate, QStringLiteral("MMM d, yyyy")).toStdString();
    return row;
}

void paintCard(const CardDelegate::Card &card)
{
    QPainter *p = card.painter;
    QRect area = card.content;
    QFont bold = card.font;
    bold.setBold(true);
    QFont small = card.font;
    small.setPointSizeF(card.font.pointSizeF() * 0.85);
    const QString amount = json::str(card.row, "amount");
    const QString journal = json::str(card.row, "journal");
    const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount);
    // The figures take what they need, leaving the reference a part of the card.
    const int right = std::min(std::max(amountWidth + QFontMetrics(small).horizontalAdvance(journal) + 12,
                                        QFontMetrics(small).horizontalAdvance(json::str(card.row, "date"))),
                               std::max(amountWidth, area.width() * 2 / 3));
    // With a 300 px area starting at 0, a 60 px amount, a 200 px journal name and a 70 px date,
    // the wish is 272 but two thirds is 200, so the figures span 100 to 299. The +1 is there
    // because `QRect::right()` is the last pixel inside the rectangle.
    const QRect figures(area.right() - right + 1, area.top(), right, area.height());
    const int line = QFontMetrics(bold).height();
    // Laid out from the left, drawn where the list's direction puts them; the journal's name ends
    // where the amount begins.
    rowpaint::number(p, card.place(QRect(figures.right() - amountWidth + 1, figures.top(), amountWidth, line)), amount, bold, card.text,
                     Qt::AlignRight | Qt::AlignVCenter);
    // The clamp matters when the amount alone fills the strip: the width would otherwise be -8.
    rowpaint::text(p, card.place(QRect(figures.left(), figures.top(), std::max(0, figures.width() - amountWidth - 8), line)), journal, small,
                   card.secondaryText, Qt::AlignRight | Qt::AlignVCenter);
    rowpaint::number(p, card.place(QRect(figures.left(), figures.top() + line + 4, figures.width(), line)), json::str(card.row, "date"),
                     small, card.secondaryText, Qt::AlignRight | Qt::AlignVCenter);
    // What remains, less an 8 px gap, holds the reference and partner, so long names never run
    // under the figures.
    area.setRight(figures.left() - 8);
    rowpaint::number(p, card.place(QRect(area.left(), area.top(), area.width(), line)), json::str(card.row, "reference"), bold, card.text);
    rowpaint::text(p, card.place(QRect(area.left(), area.top() + line + 4, area.width(), line)), json::str(card.row, "partner"), small,
                   card.secondaryText);
}

// The filter runs once and serves both the page and the count, so the two agree. With 45 matches
// and 20 on the page, 20 rows indexed 0 to 19 are returned and the count is 45.
std::vector<Json> pageRows(const accounting::PaymentListState &state, int &filteredCount)
{
    const std::vector<int> filtered = state.filtered();
    const QList<JournalEntry> page = state.pageOf(filtered);
    std::vector<Json> rows;
    for (int i = 0; i < page.size(); ++i)
        rows.push_back(cardRow(page[i], i));
    filteredCount = int(filtered.size());
    return rows;
}

} // namespace paymentcards
