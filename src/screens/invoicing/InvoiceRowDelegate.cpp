/*
 * Lays out and paints one invoice row, either as a wide tile or as a taller card, depending on
 * m_tiles. partRect is the single source of the button geometry: paint draws the icons in its
 * rectangles and hitPart tests taps against the same ones, so a moved button stays tappable.
 * Geometry is computed from the left, and paint passes it through a mirror for the list's
 * direction. m_tiles, m_selectionMode, m_selected and m_pictures are shared state that changes
 * what is drawn, and the first two also change what can be hit.
 */
#include "screens/invoicing/InvoiceRowDelegate.h"

#include "core/Money.h"
#include "core/invoicing/InvoiceDocument.h"
#include "core/invoicing/InvoiceListRules.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// Split in two by cardRect, so it should stay even: 4 pixels below one card and 4 above the next
// make the 8.
constexpr int kRowGap = 8;     // between rows
constexpr int kButton = 32;    // the icon buttons' square
constexpr char32_t kEllipsisVertical = 0xF142;
constexpr char32_t kShareNodes = 0xF1E0;

// These values index the cached column texts of the record set, so their order has to match the
// order of the model's columns.
enum ListColumn { NumberColumn, DateColumn, AmountColumn, DueColumn, CustomerColumn };

// The comparison is exact and case-sensitive; an empty or unknown status falls through to
// blue-grey.
Theme::Role statusRole(const QString &status)
{
    if (status == QLatin1String("draft")) return Theme::Role::StatusGrey;
    if (status == QLatin1String("sent")) return Theme::Role::StatusBlue;
    if (status == QLatin1String("partial")) return Theme::Role::StatusOrange;
    if (status == QLatin1String("paid")) return Theme::Role::StatusGreen;
    if (status == QLatin1String("overdue")) return Theme::Role::StatusRed;
    if (status == QLatin1String("void")) return Theme::Role::StatusBrown;
    return Theme::Role::StatusBlueGrey;
}

} // namespace

InvoiceRowDelegate::InvoiceRowDelegate(Translate translate, QObject *parent)
    : DocumentRowDelegate(parent), m_translate(std::move(translate))
{
}

// The heights are fixed and the layouts in partRect and paint are measured against them. In a
// 190-pixel card the values end at y 113, the divider is at 140 and the buttons take 146 to 177,
// so added content needs a larger cardHeight.
QSize InvoiceRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return rowpaint::size(option, m_tiles ? tileHeight : cardHeight);
}

QRect InvoiceRowDelegate::cardRect(const QRect &item) const
{
    return item.adjusted(0, kRowGap / 2, 0, -kRowGap / 2);
}

// Returns the place of a part before mirroring, or an empty rectangle when the current mode does
// not show it. Share and Pdf have no place in a tile, and SelectBox has one only in selection
// mode. The insets of 12 and 8 must equal those of `inner` in paint, or the buttons drift away
// from the text.
QRect InvoiceRowDelegate::partRect(const QRect &item, Part part, bool link) const
{
    const QRect card = cardRect(item).adjusted(12, 8, -12, -8);
    if (part == Part::CopyLink && !link)
        return {};
    if (m_tiles) {
        // Trailing buttons from the right: the menu, the copy-link button, then the selection box.
        // The copy-link place is kept on rows without a link, so the columns line up row to row.
        const int y = card.center().y() - kButton / 2;
        // For an 800 by 84 item at the origin the inset card runs from x 12 to 787, so the menu
        // starts at 755, copy link at 719 and the selection box at 683, in steps of 36.
        const QRect menu(card.right() - kButton, y, kButton, kButton);
        const int step = kButton + 4;
        switch (part) {
        case Part::Menu:
            return menu;
        case Part::CopyLink:
            return menu.translated(-step, 0);
        case Part::SelectBox:
            return m_selectionMode ? menu.translated(-step * 2, 0) : QRect();
        default:
            return {};
        }
    }
    switch (part) {
    case Part::SelectBox:
        // right() is the last pixel inside a QRect, so the + 1 makes the 32-pixel box end exactly
        // on the card's edge; the bottom() sum below does the same for the button row.
        return m_selectionMode ? QRect(card.right() - kButton + 1, card.top(), kButton, kButton) : QRect();
    case Part::Share:
    case Part::Pdf:
    case Part::CopyLink:
    case Part::Menu: {
        // Share, PDF, copy link (with a link) and the menu, in a row from the left.
        const int y = card.bottom() - kButton + 1;
        // The menu moves up into the copy-link place when there is no link: with an inset left
        // edge of 12 it starts at 132 with a link (index 3) and at 92 without (index 2).
        const int index = part == Part::Share ? 0 : part == Part::Pdf ? 1 : part == Part::CopyLink ? 2 : (link ? 3 : 2);
        return QRect(card.left() + index * (kButton + 8), y, kButton, kButton);
    }
    case Part::Row:
        break;
    }
    return {};
}

// Takes the first part whose rectangle holds the point; empty rectangles contain no point, so
// hidden parts cannot be hit. The rectangles are the unmirrored ones, so the point has to be in
// the same left-to-right coordinates. A point outside them all counts as the row itself.
InvoiceRowDelegate::Part InvoiceRowDelegate::hitPart(const QRect &item, const QPoint &point, const Json &row) const
{
    const bool link = hasShareLink(row);
    for (Part part : {Part::SelectBox, Part::Share, Part::Pdf, Part::CopyLink, Part::Menu}) {
        if (partRect(item, part, link).contains(point))
            return part;
    }
    return Part::Row;
}

void InvoiceRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Rows and cached texts come straight from RecordTableModel, so with any other model type
    // nothing is drawn. The return sits before save(), which keeps save and restore paired.
    const auto *model = qobject_cast<const RecordTableModel *>(index.model());
    if (!model)
        return;
    const Json &row = model->rowAt(index.row());
    // The record number, not the row position in the view, is the key for the cached texts; the
    // two are fetched separately and must not be swapped.
    const int record = index.data(RecordTableModel::RecordNumberRole).toInt();
    auto cached = [&](int column) { return model->records().text(record, column); };

    p->save();
    // Laid out from the left; `place` puts each part where it goes in the list's direction.
    const rowpaint::Mirror place = rowpaint::follow(p, option, option.rect);
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    rowpaint::card(p, option, card);

    const QColor text = Theme::color(Theme::Role::Text);
    const QColor muted = Theme::color(Theme::Role::MutedText);
    const QFont base = option.font;
    const QString status = invoicing::rowStatus(row);
    // The status reads in its colour, darkened (or lightened) as far as text on the card must be.
    const QColor tone = Theme::legible(Theme::color(statusRole(status)), Theme::color(Theme::Role::Card));
    const QString id = invoicing::InvoiceRecord::idOf(row).text();
    const bool due = invoicing::InvoiceRecord::dueAmountOf(row).isPositive();
    const bool link = hasShareLink(row);

    // The avatar: the partner's initial on the status colour ("?" without a name).
    const QRect inner = card.adjusted(12, 8, -12, -8);
    const QRect avatar(inner.left(), m_tiles ? inner.center().y() - 20 : inner.top(), 40, 40);
    QString name = invoicing::partnerShownName(row);
    const QPixmap picture = m_pictures ? m_pictures->picture(json::str(row, "imageUrl")) : QPixmap();
    // This must run before an empty name is replaced below. A row without a partner takes the
    // first letter of the "no customer" text, while a partner without a name gives "?"; replacing
    // the name first would lose that difference.
    const QString initialSource = json::at(row, "partner").empty() ? m_translate(QStringLiteral("invoices.no_customer")) : name;
    const QString initial = initialSource.isEmpty() ? QStringLiteral("?") : initialSource.left(1).toUpper();
    rowpaint::avatar(p, place(avatar), tone, picture, initial, rowpaint::font(base, 16, true));
    if (name.isEmpty())
        name = m_translate(QStringLiteral("invoices.no_customer"));

    const QString number = QStringLiteral("#") + cached(NumberColumn);
    // The wording is the row's own status field, while the colour comes from rowStatus, so the two
    // are looked up separately.
    const QString statusText = json::str(row, "invoicestatus");
    if (m_tiles) {
        const int left = avatar.right() + 12;
        // Passing true reserves the copy-link place even on rows without a link. With `link` the
        // rectangle would be empty there, its left() 0, and the text width would collapse to 0.
        int right = partRect(option.rect, Part::CopyLink, true).left() - 8;
        if (m_selectionMode)
            right = partRect(option.rect, Part::SelectBox, link).left() - 8;
        const int width = std::max(0, right - left);
        // The text width is shared 3 : 2 : 2. For 648 pixels c1 is 277 and c2 is 185, and the
        // third column takes the remaining 186, so rounding loses nothing.
        const int c1 = width * 3 / 7, c2 = width * 2 / 7;
        const QRect first(left, inner.top(), c1 - 8, inner.height());
        const QRect second(left + c1, inner.top(), c2 - 8, inner.height());
        const QRect third(left + c1 + c2, inner.top(), width - c1 - c2, inner.height());
        const int line = inner.height() / 3;
        rowpaint::number(p, place(QRect(first.left(), first.top(), first.width(), line)), number, rowpaint::font(base, 14, true), text);
        rowpaint::text(p, place(QRect(first.left(), first.top() + line, first.width(), line)), name, rowpaint::font(base, 13, false), muted);
        rowpaint::text(p, place(QRect(first.left(), first.top() + 2 * line, first.width(), line)), statusText, rowpaint::font(base, 12, true), tone);
        const Qt::Alignment r = Qt::AlignRight | Qt::AlignVCenter;
        const int half = inner.height() / 2;
        rowpaint::text(p, place(QRect(second.left(), second.top(), second.width(), half)), m_translate(QStringLiteral("invoices.due_amount")),
                 rowpaint::font(base, 12, false), muted, r);
        rowpaint::number(p, place(QRect(second.left(), second.top() + half, second.width(), half)), cached(DueColumn), rowpaint::font(base, 14, true),
                 Theme::color(due ? Theme::Role::Error : Theme::Role::Success), r);
        rowpaint::text(p, place(QRect(third.left(), third.top(), third.width(), half)),
                 m_translate(QStringLiteral("invoices.total")) + QLatin1Char(' ') + rowpaint::isolated(cached(AmountColumn)), rowpaint::font(base, 14, true), text, r);
        rowpaint::number(p, place(QRect(third.left(), third.top() + half, third.width(), half)), cached(DateColumn), rowpaint::font(base, 12, false), muted, r);
    } else {
        const int left = avatar.right() + 12;
        // The heading gives way to the selection box only in selection mode; otherwise partRect
        // would return an empty rectangle, so the card's inner edge is used.
        const int right = m_selectionMode ? partRect(option.rect, Part::SelectBox, link).left() - 8 : inner.right();
        const QRect head(left, inner.top(), std::max(0, right - left), 20);
        rowpaint::number(p, place(head), number, rowpaint::font(base, 14, true), text);
        rowpaint::text(p, place(head.translated(0, 20)), name, rowpaint::font(base, 12, false), muted);
        rowpaint::text(p, place(head.translated(0, 38)), statusText, rowpaint::font(base, 12, true), tone);
        const int valuesTop = inner.top() + 64;
        // Integer division can leave up to 2 pixels unused at the right end: a width of 400 gives
        // three cells of 133.
        const int third = inner.width() / 3;
        const struct {
            const char *label;
            QString value;
            Qt::Alignment align;
            QColor colour;
        } values[] = {
            {"invoices.amount", cached(AmountColumn), Qt::AlignLeft, text},
            {"invoices.date", cached(DateColumn), Qt::AlignHCenter, text},
            {"invoices.due", cached(DueColumn), Qt::AlignRight, due ? Theme::color(Theme::Role::Error) : text},
        };
        for (int i = 0; i < 3; ++i) {
            const QRect cell(inner.left() + i * third, valuesTop, third, 18);
            rowpaint::text(p, place(cell), m_translate(QString::fromLatin1(values[i].label)), rowpaint::font(base, 12, false), muted,
                     values[i].align | Qt::AlignVCenter);
            rowpaint::number(p, place(cell.translated(0, 20)), values[i].value, rowpaint::font(base, 14, true), values[i].colour,
                     values[i].align | Qt::AlignVCenter);
        }
        // Tied to the top of the button row, so the line follows the buttons if their size or
        // place changes. Its ends are equally far from both sides of the row, so it is drawn
        // without `place`.
        const int dividerY = partRect(option.rect, Part::Share, link).top() - 6;
        p->setPen(Theme::color(Theme::Role::Border));
        p->drawLine(inner.left(), dividerY, inner.right(), dividerY);
        rowpaint::icon(p, place(partRect(option.rect, Part::Share, link)), kShareNodes, muted);
        rowpaint::icon(p, place(partRect(option.rect, Part::Pdf, link)), Icons::FilePdf, muted);
    }
    // Without a link the rectangle is empty, so the icon is skipped; the menu below is drawn for
    // both layouts.
    if (link)
        rowpaint::icon(p, place(partRect(option.rect, Part::CopyLink, link)), Icons::Copy, muted);
    rowpaint::icon(p, place(partRect(option.rect, Part::Menu, link)), kEllipsisVertical, muted);

    if (m_selectionMode)
        rowpaint::selectBox(p, place(partRect(option.rect, Part::SelectBox, link)), m_selected.contains(id), option);
    p->restore();
}

// Builds the sentence from the same cached texts that paint uses, so what is heard matches what is
// seen. record must be a valid index into records.rows(). Total and amount due carry their
// captions, because a listener has no columns to tell two amounts apart. An empty status or date
// is left out, which avoids a gap between two commas.
QString InvoiceRowDelegate::spokenText(const list::RecordSet &records, int record) const
{
    const Json &row = records.rows()[size_t(record)];
    QString name = invoicing::partnerShownName(row);
    if (name.isEmpty())
        name = m_translate(QStringLiteral("invoices.no_customer"));
    QStringList parts{QStringLiteral("#") + records.text(record, NumberColumn), name};
    const QString status = json::str(row, "invoicestatus");
    if (!status.isEmpty())
        parts << status;
    parts << m_translate(QStringLiteral("invoices.total")) + QLatin1Char(' ') + records.text(record, AmountColumn)
          << m_translate(QStringLiteral("invoices.due_amount")) + QLatin1Char(' ') + records.text(record, DueColumn);
    if (!records.text(record, DateColumn).isEmpty())
        parts << records.text(record, DateColumn);
    return parts.join(QStringLiteral(", "));
}
