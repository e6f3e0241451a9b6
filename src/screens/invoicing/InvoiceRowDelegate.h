#pragma once
// Draws an invoice row of the invoice list: a one-line tile on wide lists, a card with its values
// and buttons on narrow ones. Amount and date texts come from the model's cached column texts,
// so painting never parses a row. The parts a tap can hit (selection box, share, PDF, copy link,
// row menu)
// are given by hitPart, so the page can tell a tap on them from a tap on the row.
#include "screens/invoicing/DocumentRowDelegate.h"

#include <QString>
#include <functional>

namespace list { class RecordSet; }

class InvoiceRowDelegate : public DocumentRowDelegate {
public:
    using Translate = std::function<QString(const QString &key)>;

    InvoiceRowDelegate(Translate translate, QObject *parent = nullptr);

    // What a screen reader says for a row: number, customer, status, total, amount due and date.
    QString spokenText(const list::RecordSet &records, int record) const;

    Part hitPart(const QRect &item, const QPoint &point, const Json &row) const override;
    // Where a part is drawn in a row's rectangle (empty when the row does not show it).
    QRect partRect(const QRect &item, Part part, bool link) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int tileHeight = 84;
    static constexpr int cardHeight = 190;

private:
    QRect cardRect(const QRect &item) const;

    Translate m_translate;
};
