/*
 * Holds the products of a list and paints them, as cards in a grid or as rows in a search or
 * picker list. The model keeps the products in the order they arrived and, beside them, a list of
 * indices that says which product each row shows, so sorting or filtering replaces only the
 * indices. A delegate casts the index back to this model, reads the product and its ticked state
 * from it, and draws straight onto the view's painter. Layout is worked out from left to right and
 * then mirrored to the list's direction. Pictures come from a shared cache, and a null picture
 * means the icon is drawn instead.
 */
#include "screens/inventory/ProductGrid.h"
#include "api/inventory/ProductListing.h"
#include "core/Money.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

ProductGridModel::ProductGridModel(QObject *parent) : QAbstractListModel(parent) {}

// Replaces the products and puts the rows back in arrival order, so an order given through
// setOrder before this call is lost and has to be set again. The ticked ids are left as they were.
void ProductGridModel::setProducts(QList<Product> products, const QList<Json> &categories)
{
    beginResetModel();
    m_products = std::move(products);
    m_categories = categories;
    // Worked out as cards ask: a screenful, not every product of the reply.
    m_texts = std::vector<std::unique_ptr<Texts>>(size_t(m_products.size()));
    // Row i shows product i until setOrder says otherwise: three products give 0, 1, 2.
    m_order.resize(size_t(m_products.size()));
    for (int i = 0; i < m_products.size(); ++i)
        m_order[size_t(i)] = i;
    endResetModel();
}

// Builds a product's texts the first time a row asks for them and keeps them. They are stored by
// the product's place in m_products, not by row, so they stay right when setOrder moves the rows.
// The reference holds until the next setProducts, which throws the texts away.
const ProductGridModel::Texts &ProductGridModel::textsAt(int row) const
{
    const size_t at = size_t(m_order[size_t(row)]);
    std::unique_ptr<Texts> &texts = m_texts[at];
    if (!texts) {
        const Product &p = m_products.at(qsizetype(at));
        // A product type that is missing and one that is empty both read "Product".
        texts = std::make_unique<Texts>(Texts{inventory::categoryLine(p.category, m_categories), inventory::productPriceText(p.sellingPrice),
                                              QStringLiteral("Stock: ") + QString::number(p.stockQuantity),
                                              p.producttype.value_or(QString()).isEmpty() ? QStringLiteral("Product") : *p.producttype});
    }
    return *texts;
}

// Takes the products to show, as indices into m_products. It may be shorter than the product list,
// since rowCount counts these entries: with {2, 0}, row 0 shows the third product, row 1 the
// first, and the rest are hidden. The indices are used unchecked, so each must be below the number
// of products.
void ProductGridModel::setOrder(std::vector<int> order)
{
    beginResetModel();
    m_order = std::move(order);
    endResetModel();
}

void ProductGridModel::setCheckedIds(QSet<QString> ids)
{
    // The ticks are kept as ids, so they stay with their products when the rows are reordered. No
    // row is added or moved, hence dataChanged and not a reset, which would lose the view's
    // selection and current item. With no rows there is no valid index to announce.
    m_checked = std::move(ids);
    if (!m_order.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {CheckedRole, Qt::CheckStateRole, Qt::AccessibleTextRole});
}

// The list is flat: a valid parent is itself a product and has no children.
int ProductGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_order.size()); }

QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Product &p = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return p.productname;
    case Qt::AccessibleTextRole: {
        // A ticked product says so: a screen reader has no tick to see.
        const QString text = p.productname + QStringLiteral(", ") + textsAt(index.row()).stock + QStringLiteral(", ")
                           + textsAt(index.row()).price;
        return isChecked(index.row()) ? text + QStringLiteral(", selected") : text;
    }
    case IdRole:
        return p.id;
    case CheckedRole:
        return isChecked(index.row());
    default:
        return {};
    }
}

Qt::ItemFlags ProductGridModel::flags(const QModelIndex &index) const
{
    // Rows are not user-checkable for Qt: the ticked state comes in through setCheckedIds, and the
    // picker row draws its own box.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

namespace {
constexpr int kGap = 16;  // between cards

// Gives null when the view's model is not a ProductGridModel, a proxy for instance, and the
// delegates then paint nothing. Sorting and filtering therefore go through setOrder and not
// through a proxy model.
const ProductGridModel *productModel(const QModelIndex &index)
{
    return qobject_cast<const ProductGridModel *>(index.model());
}

// The picture cropped to fill the box, or the image icon when there is none (yet).
void drawPicture(QPainter *painter, const QRect &box, PictureCache *pictures, const std::optional<QString> &address,
                 char32_t fallback)
{
    const QPixmap picture = pictures->picture(address.value_or(QString()));
    if (picture.isNull()) {
        painter->fillRect(box, Theme::withAlpha(Theme::Role::Neutral, 0.12));
        const int side = qMin(box.width(), box.height()) / 3;
        const QPixmap icon = Icons::pixmap(fallback, Icons::Style::Solid, qMax(12, side), Theme::color(Theme::Role::MutedText));
        // The icon's width and height are in device pixels while the box is in logical ones, so
        // half the size is divided by the ratio: 96 pixels at ratio 2 give an offset of 24.
        painter->drawPixmap(box.center() - QPoint(icon.width() / 2, icon.height() / 2) / icon.devicePixelRatio(), icon);
        return;
    }
    // The scaled size covers the box, and the source is the part of the picture that lands inside
    // it, taken from the middle. For a 400 x 400 picture in a 200 x 100 box, the scaled size is
    // 200 x 200, so the source is 400 x 200 starting at y = 100.
    const QSize scaled = picture.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRect source((picture.width() - box.width() * picture.width() / scaled.width()) / 2,
                       (picture.height() - box.height() * picture.height() / scaled.height()) / 2,
                       box.width() * picture.width() / scaled.width(), box.height() * picture.height() / scaled.height());
    painter->drawPixmap(box, picture, source);
}

// A rectangle whose top corners are rounded, as the top of a card.
QPainterPath roundedTop(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + radius);
    // Qt counts angles anticlockwise from three o'clock, so this arc runs clockwise from the left
    // side (180) to the top (90). The second one goes on from the top to the right side.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

// A card's fill and edge, with the picture's empty place in its top half when `placeholder`.
QPixmap cardGround(QSize size, qreal scale, bool focused, bool placeholder)
{
    const QColor fill = Theme::color(Theme::Role::Card);
    const QColor edge = focused ? Theme::color(Theme::Role::Primary) : Theme::color(Theme::Role::Border);
    const QColor place = Theme::withAlpha(Theme::Role::Neutral, 0.12);
    struct Drawn {
        QSize size;
        qreal scale;
        bool focused, placeholder;
        QRgb fill, edge, place;
        QPixmap pixmap;
    };
    static std::vector<Drawn> drawn;  // a handful: one size per grid width, two states, two themes
    for (const Drawn &d : drawn)
        if (d.size == size && d.scale == scale && d.focused == focused && d.placeholder == placeholder && d.fill == fill.rgba()
            && d.edge == edge.rgba() && d.place == place.rgba())
            return d.pixmap;
    // Resizing the window keeps producing new card sizes, so the store is emptied at 16 entries
    // rather than left to grow. The cards in use are simply drawn again.
    if (drawn.size() >= 16)
        drawn.clear();
    // Drawn at the screen's scale, so it stays sharp on a dense screen.
    QPixmap pixmap(size * scale);
    // With the ratio set, the painter below works in logical units, the same ones as `size`.
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card(QPoint(0, 0), size);
    QPainterPath outline;
    // The half-unit inset centres a pen of width 1 on whole pixels, which keeps the edge crisp and
    // inside the pixmap.
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(outline, fill);
    if (placeholder)
        p.fillPath(roundedTop(QRectF(0.5, 0.5, size.width() - 1.0, size.height() * 50 / 100 - 0.5), 10), place);
    p.setPen(QPen(edge, focused ? 2 : 1));
    p.drawPath(outline);
    // Painting has to end before the pixmap is shared with the store and the caller.
    p.end();
    drawn.push_back({size, scale, focused, placeholder, fill.rgba(), edge.rgba(), place.rgba(), pixmap});
    return pixmap;
}

// Copies the pixmap a band of rows at a time. Qt's raster painting hands anything taller than
// about a hundred rows to its painting threads, and for a card that hand-over costs more than the
// copy itself: a screen of cards waited on the threads for most of its time.
void drawInBands(QPainter *painter, QPoint at, const QPixmap &pixmap)
{
    constexpr int kBand = 64;
    const qreal scale = pixmap.devicePixelRatioF();
    const int height = qRound(pixmap.height() / scale);
    // A card 300 high goes out as four bands of 64 rows and a last one of 44. Target rows are
    // logical and source rows are device pixels, so at scale 2 the second band starts at 64 in the
    // target and at 128 in the source.
    for (int top = 0; top < height; top += kBand) {
        const int rows = qMin(kBand, height - top);
        painter->drawPixmap(QRectF(at.x(), at.y() + top, pixmap.width() / scale, rows), pixmap,
                            QRectF(0, top * scale, pixmap.width(), rows * scale));
    }
}

QColor stockColour(qint64 quantity)
{
    return Theme::color(inventory::isHealthyStock(quantity) ? Theme::Role::Success : Theme::Role::Error);
}
} // namespace

// The picture cache is used unchecked while painting, so it must be there for as long as the
// delegate paints.
ProductCardDelegate::ProductCardDelegate(PictureCache *pictures, QObject *parent)
    : QStyledItemDelegate(parent), m_pictures(pictures)
{
}

// Takes the whole item, gap included, and returns the button already mirrored, so the result must
// not be mirrored again. For an item of 216 x 316 at the origin, read left to right, the card ends
// at x = 199 and the button covers 163 to 192.
QRect ProductCardDelegate::editButtonRect(const QRect &item, Qt::LayoutDirection direction)
{
    const QRect card = item.adjusted(0, 0, -kGap, -kGap);
    return rowpaint::Mirror{direction, item}(QRect(card.right() - 36, card.top() + 6, 30, 30));
}

// The size is that of the cell, gap included: 216 x 316 leaves a card of 200 x 300.
QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return m_cardSize; }

void ProductCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ProductGridModel *model = productModel(index);
    if (!model)
        return;
    const Product &p = model->productAt(index.row());
    const ProductGridModel::Texts &texts = model->textsAt(index.row());
    painter->save();
    // Laid out from the left; `place` draws each part where the list's direction puts it.
    const rowpaint::Mirror place = rowpaint::follow(painter, option, option.rect);
    painter->setRenderHint(QPainter::Antialiasing);
    // This rectangle is already mirrored. Parts measured from `card` are used as they are; parts
    // measured from option.rect still have to go through `place`.
    const QRect card = place(option.rect.adjusted(0, 0, -kGap, -kGap));
    const bool focused = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const QRect pictureBox(card.left(), card.top(), card.width(), card.height() * 50 / 100);
    const QPixmap picture = m_pictures->picture(p.imageUrl.value_or(QString()));
    // The card's ground (its fill, edge and, without a picture, the picture's place) is the same
    // for every card of a size: drawn once and copied.
    drawInBands(painter, card.topLeft(), cardGround(card.size(), painter->device()->devicePixelRatioF(), focused, picture.isNull()));
    // The ground already holds the grey place with its rounded corners, so only the icon is added.
    // The square fill in drawPicture would cover those corners.
    if (picture.isNull()) {
        const int side = qMax(12, qMin(pictureBox.width(), pictureBox.height()) / 3);
        const QPixmap icon = Icons::pixmap(Icons::Image, Icons::Style::Solid, side, Theme::color(Theme::Role::MutedText));
        painter->drawPixmap(pictureBox.center() - QPoint(icon.width() / 2, icon.height() / 2) / icon.devicePixelRatio(), icon);
    } else {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // The inner save and restore keep the rounded clip to the picture alone, so it does not
        // reach the badge, button and text drawn after it.
        painter->save();
        painter->setClipPath(outline);
        drawPicture(painter, pictureBox, m_pictures, p.imageUrl, Icons::Image);
        painter->restore();
    }

    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter->setFont(small);
    const QFontMetrics sm(small);
    // Measured from option.rect because `place` mirrors it; starting from card.left() would mirror
    // it twice. The 12 added to the width leaves 6 on either side of the text.
    const QRect badge = place(QRect(option.rect.left() + 8, pictureBox.top() + 8, sm.horizontalAdvance(texts.type) + 12, sm.height() + 4));
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 6, 6);
    painter->fillPath(badgePath, Theme::color(Theme::Role::Primary));
    painter->setPen(Theme::color(Theme::Role::OnPrimary));
    painter->drawText(badge, Qt::AlignCenter, texts.type);

    const QRect edit = editButtonRect(option.rect, option.direction);
    QPainterPath editPath;
    editPath.addEllipse(edit);
    painter->fillPath(editPath, Theme::color(Theme::Role::Card));
    const QPixmap pen = Icons::pixmap(Icons::Pen, Icons::Style::Solid, 14, Theme::color(Theme::Role::PrimaryText));
    painter->drawPixmap(edit.center() - QPoint(7, 7), pen);

    // For a 200 x 300 card at the origin the picture ends at y = 149, and the text gets x from 10
    // to 189 and y from 155 to 294.
    QRect text = QRect(card.left() + 10, pictureBox.bottom() + 6, card.width() - 20, card.bottom() - pictureBox.bottom() - 10);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(Theme::color(Theme::Role::Text));
    const QFontMetrics bm(bold);
    // At most two lines, the second cut with an ellipsis.
    QString name = p.productname;
    QString first = name, second;
    if (bm.horizontalAdvance(name) > text.width()) {
        // What fits on the first line is what the metrics keep before their ellipsis.
        const QString fitted = bm.elidedText(name, Qt::ElideRight, text.width());
        // At least one character goes on the first line, however narrow the card. The cut then
        // moves back to just after the last space: if "Blue cott…" is what fits of "Blue cotton
        // shirt", the cut goes from 9 to 5, giving "Blue" and "cotton shirt". A first word too
        // long for the line is split where it stops fitting.
        int cut = qMax(1, int(fitted.size()) - (fitted.endsWith(QChar(0x2026)) ? 1 : 0));
        const int space = name.left(cut).lastIndexOf(QLatin1Char(' '));
        if (space > 0)
            cut = space + 1;
        first = name.left(cut).trimmed();
        second = bm.elidedText(name.mid(cut).trimmed(), Qt::ElideRight, text.width());
    }
    painter->drawText(QRect(text.left(), text.top(), text.width(), bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      rowpaint::ownDirection(first));
    int y = text.top() + bm.height();
    if (!second.isEmpty()) {
        painter->drawText(QRect(text.left(), y, text.width(), bm.height()), Qt::AlignLeft | Qt::AlignVCenter, rowpaint::ownDirection(second));
        y += bm.height();
    }
    rowpaint::text(painter, QRect(text.left(), y + 2, text.width(), sm.height()), texts.category, small, Theme::color(Theme::Role::MutedText));
    y += sm.height() + 4;
    rowpaint::text(painter, QRect(text.left(), y, text.width(), sm.height()), texts.stock, small, stockColour(p.stockQuantity));
    // Placed from the bottom of the text area and not from `y`, so prices line up across cards
    // whether the name took one line or two.
    rowpaint::number(painter, QRect(text.left(), text.bottom() - bm.height(), text.width(), bm.height()), texts.price, bold,
                     Theme::color(Theme::Role::PrimaryText));
    painter->restore();
}

ProductRowDelegate::ProductRowDelegate(Kind kind, PictureCache *pictures, QObject *parent)
    : QStyledItemDelegate(parent), m_kind(kind), m_pictures(pictures)
{
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The heights follow the pictures: less the margins of 6 above and below, 60 leaves exactly
    // the 48 of a search picture and 72 leaves 60 for the picker's 56.
    return QSize(option.rect.width(), m_kind == Kind::Picker ? 72 : 60);
}

void ProductRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ProductGridModel *model = productModel(index);
    if (!model)
        return;
    const Product &p = model->productAt(index.row());
    painter->save();
    // Laid out from the left; `place` draws each part where the list's direction puts it.
    const rowpaint::Mirror place = rowpaint::follow(painter, option, option.rect);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, Theme::withAlpha(Theme::Role::Primary, 0.16));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::color(Theme::Role::Primary), 1));
        // An outline drawn by drawRect reaches one pixel beyond the rectangle's right and bottom,
        // so it is shrunk to stay within the row.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    QRect area = option.rect.adjusted(12, 6, -12, -6);
    const QFontMetrics fm(option.font);
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics bm(bold);
    const QColor muted = Theme::color(Theme::Role::MutedText), ink = Theme::color(Theme::Role::Text);
    if (m_kind == Kind::Search) {
        const QRect picture(area.left(), area.center().y() - 24, 48, 48);
        drawPicture(painter, place(picture), m_pictures, p.imageUrl, Icons::Image);
        const QString stock = QStringLiteral("Stock: ") + rowpaint::isolated(QString::number(p.stockQuantity));
        const int stockWidth = fm.horizontalAdvance(stock) + 8;
        // The 60 is the picture's 48 and a gap of 12. In an area 300 wide starting at x = 12, with
        // a stock width of 78, the text is 162 wide, from 71 to 232, and the stock begins at 233.
        const QRect text(picture.right() + 12, area.top(), area.width() - 60 - stockWidth, area.height());
        rowpaint::text(painter, place(QRect(text.left(), text.top(), text.width(), text.height() / 2)), p.productname, bold, ink,
                       Qt::AlignLeft | Qt::AlignBottom);
        rowpaint::number(painter, place(QRect(text.left(), text.center().y(), text.width(), text.height() / 2)), money::fixed2(p.sellingPrice),
                         option.font, muted, Qt::AlignLeft | Qt::AlignTop);
        rowpaint::text(painter, place(QRect(area.right() - stockWidth, area.top(), stockWidth, area.height())), stock, option.font, ink,
                       Qt::AlignRight | Qt::AlignVCenter);
    } else {
        QStyleOptionButton tick;
        const int box = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const QRect tickBox(area.left(), area.center().y() - box / 2, box, box);
        tick.rect = place(tickBox);
        // The box shows the model's ticked ids, not the view's selection, which is shown by the
        // row's tint; a row can have either without the other.
        tick.state = QStyle::State_Enabled | (model->isChecked(index.row()) ? QStyle::State_On : QStyle::State_Off);
        tick.palette = option.palette;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &tick, painter, option.widget);
        const QRect picture(area.right() - 56, area.center().y() - 28, 56, 56);
        drawPicture(painter, place(picture), m_pictures, p.imageUrl, Icons::BoxesStacked);  // "inventory"
        // Fills the space between the tick and the picture, less 12 on each side, so a longer name
        // gets no more room than that.
        const QRect text(tickBox.right() + 12, area.top(), picture.left() - tickBox.right() - 24, area.height());
        const int line = text.height() / 3;
        rowpaint::text(painter, place(QRect(text.left(), text.top(), text.width(), line)), p.productname, bold, ink);
        // A missing SKU and an empty one both show as "N/A".
        const QString sku = p.sku.value_or(QString()).isEmpty() ? QStringLiteral("N/A") : *p.sku;
        rowpaint::text(painter, place(QRect(text.left(), text.top() + line, text.width(), line)),
                       QStringLiteral("SKU: ") + rowpaint::isolated(sku), option.font, muted);
        rowpaint::text(painter, place(QRect(text.left(), text.top() + 2 * line, text.width(), line)),
                       QStringLiteral("Stock: ") + rowpaint::isolated(QString::number(p.stockQuantity)), option.font, muted);
    }
    painter->restore();
}
