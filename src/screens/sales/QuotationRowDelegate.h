#pragma once
// Draws a quotation of the quotation list: a one-line tile on wide lists (number and customer,
// total and date, selection box, menu), a card on narrow ones (number and customer, amount and
// date, selection box, then share, download, copy link and menu buttons). Texts come from the
// model's cached column texts, so painting never parses a record. hitPart tells which button a
// tap lands on.
#include "screens/invoicing/DocumentRowDelegate.h"

#include <QString>

namespace list { class RecordSet; }

class QuotationRowDelegate : public DocumentRowDelegate {
public:
    explicit QuotationRowDelegate(QObject *parent = nullptr);

    // What a screen reader says for a record: number, customer, status, total and date.
    static QString spokenText(const list::RecordSet &records, int record);

    Part hitPart(const QRect &item, const QPoint &point, const Json &row) const override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int tileHeight = 72;
    static constexpr int cardHeight = 176;

private:
    QRect partRect(const QRect &item, Part part) const;
};
