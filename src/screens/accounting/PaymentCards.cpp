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
    row["partner"] = payment.journalItems.isEmpty() ? std::string() : payment.journalItems.first().journalPartnerName.toStdString();
    row["journal"] = payment.journalName.toStdString();
    row["amount"] = money::fixed2(payment.amount()).toStdString();
    row["date"] = dates::formatDate(payment.journalDate, QStringLiteral("MMM d, yyyy")).toStdString();
    return row;
}

void paintCard(const CardDelegate::Card &card)
{
    QPainter &p = *card.painter;
    QRect area = card.content;
    QFont bold = card.font;
    bold.setBold(true);
    QFont small = card.font;
    small.setPointSizeF(card.font.pointSizeF() * 0.85);
    const QString amount = json::str(card.row, "amount");
    const QString journal = json::str(card.row, "journal");
    const int right = std::max(QFontMetrics(bold).horizontalAdvance(amount) + QFontMetrics(small).horizontalAdvance(journal) + 12,
                               QFontMetrics(small).horizontalAdvance(json::str(card.row, "date")));
    const QRect figures(area.right() - right, area.top(), right, area.height());
    const int line = QFontMetrics(bold).height();
    p.setFont(bold);
    p.setPen(card.text);
    p.drawText(QRect(figures.left(), figures.top(), figures.width(), line), Qt::AlignRight, amount);
    p.setFont(small);
    p.setPen(card.secondaryText);
    p.drawText(QRect(figures.left(), figures.top(), figures.width() - QFontMetrics(bold).horizontalAdvance(amount) - 8, line),
               Qt::AlignRight | Qt::AlignVCenter, journal);
    p.drawText(QRect(figures.left(), figures.top() + line + 4, figures.width(), line), Qt::AlignRight, json::str(card.row, "date"));
    area.setRight(figures.left() - 8);
    p.setFont(bold);
    p.setPen(card.text);
    p.drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft,
               QFontMetrics(bold).elidedText(json::str(card.row, "reference"), Qt::ElideRight, area.width()));
    p.setFont(small);
    p.setPen(card.secondaryText);
    p.drawText(QRect(area.left(), area.top() + line + 4, area.width(), line), Qt::AlignLeft,
               QFontMetrics(small).elidedText(json::str(card.row, "partner"), Qt::ElideRight, area.width()));
}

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
