/*
 * Paints a quotation as a compact tile or a taller card, and tells which part of it a point falls
 * on. partRect is the one source of the button places: paint draws with it and hitPart tests
 * against it, so a button moved there moves for both. It works in left-to-right coordinates, and
 * paint mirrors each result for the list's direction. The shown texts come from the record set's
 * text cache, while status, picture and link are read from the record itself. spokenText puts the
 * same facts into one line without any painting.
 */
#include "screens/sales/QuotationRowDelegate.h"

#include "core/sales/QuotationListRules.h"
#include "core/list/RecordTableModel.h"
#include "screens/crm/DocumentStatusLook.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"

#include <QPainter>

namespace {
// Split in two, 4 pixels above and 4 below each row's card, so neighbouring cards stand 8 apart.
constexpr int kQuoteRowGap = 8;
// The side of a button's square, used for drawing and for hits alike.
constexpr int kQuoteButton = 32;
constexpr char32_t kQuoteEllipsis = 0xF142;  // ellipsis-vertical
constexpr char32_t kQuoteShare = 0xF1E0;     // share-nodes
constexpr char32_t kQuoteDownload = 0xF019;  // download
constexpr char32_t kQuoteLink = 0xF0C1;      // link

// One or two initials of the customer; "?" without a name.
QString initialsOf(const QString &name)
{
    // Empty parts are skipped, so doubled or leading spaces add no blank initials: "  anna  maria
    // berg" gives "AM", and the third word is not reached.
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    QString initials;
    for (const QString &word : words) {
        initials += word.left(1).toUpper();
        if (initials.size() == 2)
            break;
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}
} // namespace

QuotationRowDelegate::QuotationRowDelegate(QObject *parent) : DocumentRowDelegate(parent) {}

// The two heights belong to the two layouts in paint, so a view has to ask again after a switch
// between tiles and cards.
QSize QuotationRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return rowpaint::size(option, m_tiles ? tileHeight : cardHeight);
}

QRect QuotationRowDelegate::partRect(const QRect &item, Part part) const
{
    // The content area inside the painted card: 12 pixels in from each side, and 4 of gap plus 8
    // of padding at top and bottom. paint computes the same rectangle as `inner`; change both
    // together.
    const QRect card = item.adjusted(12, kQuoteRowGap / 2 + 8, -12, -kQuoteRowGap / 2 - 8);
    if (m_tiles) {
        // QRect::right() is the last pixel inside, hence the + 1. In an item 400 wide starting at
        // 0, card.right() is 387, so the button covers 356 to 387.
        const QRect menu(card.right() - kQuoteButton + 1, card.center().y() - kQuoteButton / 2, kQuoteButton, kQuoteButton);
        if (part == Part::Menu)
            return menu;
        if (part == Part::SelectBox && m_selectionMode)
            return menu.translated(-kQuoteButton - 4, 0);
        // Tiles have no share, PDF or link button. The empty rectangle contains no point, so
        // hitPart passes over them without a check of its own.
        return {};
    }
    // The buttons stand on the card's bottom edge, 40 pixels from one to the next: with the card's
    // left at 12 they start at 12, 52 and 92.
    const int bottom = card.bottom() - kQuoteButton + 1;
    switch (part) {
    case Part::SelectBox:
        return m_selectionMode ? QRect(card.right() - kQuoteButton + 1, card.top(), kQuoteButton, kQuoteButton) : QRect();
    case Part::Share: return QRect(card.left(), bottom, kQuoteButton, kQuoteButton);
    case Part::Pdf: return QRect(card.left() + kQuoteButton + 8, bottom, kQuoteButton, kQuoteButton);
    case Part::CopyLink: return QRect(card.left() + 2 * (kQuoteButton + 8), bottom, kQuoteButton, kQuoteButton);
    case Part::Menu: return QRect(card.right() - kQuoteButton + 1, bottom, kQuoteButton, kQuoteButton);
    case Part::Row: break;
    }
    return {};
}

// Tests the buttons in turn and gives Row for whatever lies between them. The point has to be in
// the same left-to-right layout as partRect, since nothing is mirrored here.
QuotationRowDelegate::Part QuotationRowDelegate::hitPart(const QRect &item, const QPoint &point, const Json &row) const
{
    const bool link = hasShareLink(row);
    for (Part part : {Part::SelectBox, Part::Share, Part::Pdf, Part::CopyLink, Part::Menu}) {
        // Without a link the place of that button counts as part of the row.
        if (part == Part::CopyLink && !link)
            continue;
        if (partRect(item, part).contains(point))
            return part;
    }
    return Part::Row;
}

void QuotationRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Needs the view to sit directly on a RecordTableModel; behind a proxy model the cast fails
    // and the row stays blank.
    const auto *model = qobject_cast<const RecordTableModel *>(index.model());
    if (!model)
        return;
    const Json &row = model->rowAt(index.row());
    // Two different numbers: the row is the position in the view's model, the record number is
    // what the text cache is asked by. They must not be swapped.
    const int record = index.data(RecordTableModel::RecordNumberRole).toInt();
    auto cached = [&](int column) { return model->records().text(record, column); };

    // Paired with the restore at the end; the early return above comes before it, so the painter's
    // state stays balanced.
    p->save();
    // Laid out from the left; `place` puts each part where it goes in the list's direction.
    const rowpaint::Mirror place = rowpaint::follow(p, option, option.rect);
    p->setRenderHint(QPainter::Antialiasing);
    rowpaint::card(p, option, option.rect.adjusted(0, kQuoteRowGap / 2, 0, -kQuoteRowGap / 2));

    const QColor text = Theme::color(Theme::Role::Text);
    const QColor muted = Theme::color(Theme::Role::MutedText);
    const QFont base = option.font;
    const QString status = sales::QuotationRecord::statusOf(row);
    QString customer = cached(sales::CustomerColumn);
    if (customer.isEmpty())
        customer = QStringLiteral("No Customer");

    const QRect inner = option.rect.adjusted(12, kQuoteRowGap / 2 + 8, -12, -kQuoteRowGap / 2 - 8);
    const QRect avatar(inner.left(), m_tiles ? inner.center().y() - 20 : inner.top(), 40, 40);
    const QPixmap picture = m_pictures ? m_pictures->picture(json::str(row, "imageUrl")) : QPixmap();
    rowpaint::avatar(p, place(avatar), crm::toneColor(crm::statusTone(status)), picture, initialsOf(cached(sales::CustomerColumn)),
                     rowpaint::font(base, 15, true));

    const QString number = QStringLiteral("#") + cached(sales::NumberColumn);
    const int left = avatar.right() + 12;
    if (m_tiles) {
        // In selection mode the select box stands left of the menu, so the text has to end before
        // the box. The width below is held at zero or more because a narrow row can put this edge
        // left of the text's start.
        const int right = (m_selectionMode ? partRect(option.rect, Part::SelectBox) : partRect(option.rect, Part::Menu)).left() - 8;
        const int width = std::max(0, right - left);
        // Number and customer get three fifths, amount and date the rest. With 300 pixels the
        // names take 172, then 8 stay free, and the figures take 120.
        const int first = width * 3 / 5;
        const int half = inner.height() / 2;
        const QRect names(left, inner.top(), first - 8, half);
        rowpaint::number(p, place(names), number, rowpaint::font(base, 14, true), text);
        rowpaint::text(p, place(names.translated(0, half)), customer, rowpaint::font(base, 12, false), muted);
        const QRect figures(left + first, inner.top(), width - first, half);
        const Qt::Alignment r = Qt::AlignRight | Qt::AlignVCenter;
        rowpaint::number(p, place(figures), cached(sales::AmountColumn), rowpaint::font(base, 14, true), text, r);
        rowpaint::number(p, place(figures.translated(0, half)), cached(sales::DateColumn), rowpaint::font(base, 12, false), muted, r);
    } else {
        // Here the select box sits in the top corner and the menu at the bottom, so only the
        // heading has to make room, and only in selection mode.
        const int right = m_selectionMode ? partRect(option.rect, Part::SelectBox).left() - 8 : inner.right();
        const QRect head(left, inner.top(), std::max(0, right - left), 20);
        rowpaint::number(p, place(head), number, rowpaint::font(base, 14, true), text);
        rowpaint::text(p, place(head.translated(0, 20)), customer, rowpaint::font(base, 12, false), muted);
        // The avatar is 40 high, which leaves 12 free above the captions. Each value starts 20
        // below its caption, so this block ends 90 pixels below the top of the content.
        const int valuesTop = inner.top() + 52;
        const int halfWidth = inner.width() / 2;
        const QRect amountCell(inner.left(), valuesTop, halfWidth, 18);
        // Takes what the halving leaves over, so an odd width loses no pixel: 301 splits into 150
        // and 151.
        const QRect dateCell(inner.left() + halfWidth, valuesTop, inner.width() - halfWidth, 18);
        rowpaint::text(p, place(amountCell), QStringLiteral("Amount"), rowpaint::font(base, 12, false), muted);
        rowpaint::number(p, place(amountCell.translated(0, 20)), cached(sales::AmountColumn), rowpaint::font(base, 14, true), text);
        const Qt::Alignment r = Qt::AlignRight | Qt::AlignVCenter;
        rowpaint::text(p, place(dateCell), QStringLiteral("Date"), rowpaint::font(base, 12, false), muted, r);
        rowpaint::number(p, place(dateCell.translated(0, 20)), cached(sales::CardDateColumn), rowpaint::font(base, 14, true), text, r);
        const int dividerY = partRect(option.rect, Part::Share).top() - 6;
        p->setPen(Theme::color(Theme::Role::Border));
        // Not passed through `place`: its insets are equal on both sides, so it looks the same in
        // either direction.
        p->drawLine(inner.left(), dividerY, inner.right(), dividerY);
        rowpaint::icon(p, place(partRect(option.rect, Part::Share)), kQuoteShare, muted);
        rowpaint::icon(p, place(partRect(option.rect, Part::Pdf)), kQuoteDownload, muted);
        if (!json::str(row, "share_link").isEmpty())
            rowpaint::icon(p, place(partRect(option.rect, Part::CopyLink)), kQuoteLink, muted);
    }
    rowpaint::icon(p, place(partRect(option.rect, Part::Menu)), kQuoteEllipsis, muted);

    // Selection is looked up by the record's id, not its row, so the marks stay with their
    // quotations when the order changes.
    if (m_selectionMode)
        rowpaint::selectBox(p, place(partRect(option.rect, Part::SelectBox)), m_selected.contains(sales::QuotationRecord::idOf(row).text()),
                            option);
    p->restore();
}

// Joins the parts with commas and leaves out an empty status or date, so no blank items are read:
// number 12 with neither, no customer and an amount text of 50.00 gives "#12, No Customer, Total
// 50.00". The record number indexes the rows unchecked and must be a valid one.
QString QuotationRowDelegate::spokenText(const list::RecordSet &records, int record)
{
    const Json &row = records.rows()[size_t(record)];
    QString customer = records.text(record, sales::CustomerColumn);
    if (customer.isEmpty())
        customer = QStringLiteral("No Customer");
    QStringList parts{QStringLiteral("#") + records.text(record, sales::NumberColumn), customer};
    const QString status = json::str(row, "quotestatus");
    if (!status.isEmpty())
        parts << status;
    parts << QStringLiteral("Total ") + records.text(record, sales::AmountColumn);
    if (!records.text(record, sales::DateColumn).isEmpty())
        parts << records.text(record, sales::DateColumn);
    return parts.join(QStringLiteral(", "));
}
