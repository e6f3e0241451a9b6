/*
 * Holds the products behind the till's grid and paints each as a card. The model keeps the
 * catalogue fixed and shows it through a list of positions, so a new search swaps the positions
 * and copies no product. The delegate reads the product straight from the model rather than
 * through data(), which serves the plain name and the screen reader's text. Its card size is set
 * from outside and has to follow the grid's cell size.
 */
#include "screens/pos/till/PosProductTiles.h"

#include "core/Money.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Taken off the right and bottom of each cell, so a 174 by 228 cell holds a 162 by 216 card. The
// panel works out its cell size with the same number.
constexpr int kTileGap = 12;
} // namespace

QString tileStockText(const pos::PosProduct &product)
{
    return product.inStock() ? QStringLiteral("Stock: ") + product.stock.toText() : QStringLiteral("Out of stock");
}

PosTileModel::PosTileModel(QObject *parent) : QAbstractListModel(parent) {}

void PosTileModel::setCatalogue(QList<pos::PosProduct> products, const QList<pos::PosCategory> &categories)
{
    beginResetModel();
    m_products = std::move(products);
    m_categories.clear();
    // Keyed by the id's text for quick lookup while painting; if an id comes twice, the later
    // category replaces the earlier one.
    for (const pos::PosCategory &category : categories)
        m_categories.insert(category.id.text(), category);
    m_order.clear();
    // Until setOrder is called, the whole catalogue is shown in its own order.
    for (int i = 0; i < m_products.size(); ++i)
        m_order.push_back(i);
    endResetModel();
}

// Each position must lie within the current catalogue, since productAt uses it as an index. The
// reset makes views drop their selection and read the rows afresh.
void PosTileModel::setOrder(std::vector<int> order)
{
    beginResetModel();
    m_order = std::move(order);
    endResetModel();
}

QString PosTileModel::categoryOf(const pos::PosProduct &product) const
{
    const auto found = m_categories.constFind(product.categoryId.text());
    if (product.categoryId.isEmpty() || found == m_categories.constEnd())
        return {};
    // A category whose parent is not in the table keeps its bare name, and a grandparent is not
    // shown.
    QString name = found->name;
    // One level of parent is enough to tell "Bulbs" of lighting from "Bulbs" of the garden.
    if (const auto parent = m_categories.constFind(found->parentId.text()); !found->isTopLevel() && parent != m_categories.constEnd())
        name = parent->name + QStringLiteral(" / ") + name;
    return name;
}

// A flat list has no rows beneath a row, hence 0 for a valid parent.
int PosTileModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_order.size()); }

QVariant PosTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const pos::PosProduct &p = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return p.name.isEmpty() ? QStringLiteral("Unknown") : p.name;
    case Qt::AccessibleTextRole: {
        QStringList parts{p.name.isEmpty() ? QStringLiteral("Unknown") : p.name, money::formatRand(p.price)};
        // The category is left out when empty, so the spoken text has no gap between price and
        // stock.
        if (const QString category = categoryOf(p); !category.isEmpty())
            parts << category;
        parts << tileStockText(p);
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

PosTileDelegate::PosTileDelegate(PictureCache *pictures, QObject *parent) : QStyledItemDelegate(parent), m_pictures(pictures) {}

// The same for each tile, as the grid's uniform item sizes require.
QSize PosTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return m_cardSize; }

void PosTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The model must be attached to the view directly; with a proxy model in between, the cast
    // fails and nothing is painted.
    const auto *model = qobject_cast<const PosTileModel *>(index.model());
    if (!model)
        return;
    const pos::PosProduct &p = model->productAt(index.row());
    // The view uses one painter for tile after tile, so font, pen and hints set here must be
    // undone at the end.
    painter->save();
    // The gap between tiles is at the row's end; texts align to its reading side by themselves.
    const QRect card = rowpaint::follow(painter, option, option.rect)(option.rect.adjusted(0, 0, -kTileGap, -kTileGap));
    painter->setRenderHint(QPainter::Antialiasing);
    const bool focused = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    QPainterPath outline;  // what the picture and the scrim are cut to
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    rowpaint::frame(painter, card, 10, Theme::color(Theme::Role::Card), Theme::color(focused ? Theme::Role::Primary : Theme::Role::Border),
                    focused ? 2 : 1);

    // The picture fills the upper half; without one, the grey place with an inventory icon.
    const QRect pictureBox(card.left(), card.top(), card.width(), card.height() / 2);
    // An inner save, so that the clip ends with the picture and does not cut the texts. The clip
    // rounds the top corners; the picture's lower edge lies mid-card and stays straight.
    painter->save();
    painter->setClipPath(outline);
    // Null also while the picture is still to come, so the tile shows the placeholder until the
    // repaint that follows its arrival.
    const QPixmap picture = m_pictures->picture(p.imageUrl);
    if (picture.isNull()) {
        painter->fillRect(pictureBox, Theme::withAlpha(Theme::Role::Neutral, 0.12));
        if (p.inStock()) {  // out of stock, the mark below takes the icon's place
            const QPixmap icon = Icons::pixmap(Icons::BoxesStacked, Icons::Style::Solid, qMax(12, pictureBox.height() / 3),
                                               Theme::color(Theme::Role::MutedText));
            // The icon's size is in device pixels but the box is not, hence the division: an 80 px
            // icon at ratio 2 covers 40 units and starts 20 before the centre.
            painter->drawPixmap(pictureBox.center() - QPoint(icon.width() / 2, icon.height() / 2) / icon.devicePixelRatio(), icon);
        }
    } else {
        const QPixmap cropped = picture.scaled(pictureBox.size() * picture.devicePixelRatio(), Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation);
        const QRect source((cropped.width() - pictureBox.width()) / 2, (cropped.height() - pictureBox.height()) / 2,
                           pictureBox.width(), pictureBox.height());
        painter->drawPixmap(pictureBox, cropped, source);
    }
    painter->restore();

    // Leaves 10 px at each side. For a card 162 by 216 at the origin, the picture ends at 107 and
    // the texts run from 113 to 210, 142 wide.
    const QRect text(card.left() + 10, pictureBox.bottom() + 6, card.width() - 20, card.bottom() - pictureBox.bottom() - 10);
    QFont bold = option.font;
    bold.setBold(true);
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const QFontMetrics bm(bold), sm(small);
    painter->setFont(bold);
    painter->setPen(Theme::color(Theme::Role::Text));
    const QString name = p.name.isEmpty() ? QStringLiteral("Unknown") : p.name;
    // Two lines are reserved even for a short name, so what follows starts at the same height on
    // each tile.
    const QRect nameBox(text.left(), text.top(), text.width(), 2 * bm.height());
    // The text is shortened as one line of twice the width, less an average character because
    // wrapping at words leaves part of the first line unused.
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      rowpaint::ownDirection(bm.elidedText(name, Qt::ElideRight, 2 * text.width() - bm.averageCharWidth())));
    int y = nameBox.bottom() + 2;
    painter->setFont(small);
    if (const QString category = model->categoryOf(p); !category.isEmpty()) {
        rowpaint::text(painter, QRect(text.left(), y, text.width(), sm.height()), category, small, Theme::color(Theme::Role::MutedText));
        // Without a category the stock line moves up into its place.
        y += sm.height();
    }
    rowpaint::text(painter, QRect(text.left(), y, text.width(), sm.height()), tileStockText(p), small,
                   Theme::color(p.inStock() ? Theme::Role::MutedText : Theme::Role::Error));
    // Placed from the bottom edge, not from y, so prices line up across a row whether or not a
    // tile has a category.
    rowpaint::number(painter, QRect(text.left(), text.bottom() - bm.height(), text.width(), bm.height()), money::formatRand(p.price), bold,
                     Theme::color(Theme::Role::Success));

    // Comes after the picture, since the veil has to lie on top of it.
    if (!p.inStock()) {
        // The picture is veiled and marked; the texts below it stay as readable as on any tile.
        QColor scrim = Theme::color(Theme::Role::Overlay);
        // Replaces the theme colour's own alpha; 110 of 255 covers about 43 percent, so the
        // picture still shows through.
        scrim.setAlpha(110);
        painter->save();
        painter->setClipPath(outline);
        painter->fillRect(pictureBox, scrim);
        painter->restore();
        const QString mark = QStringLiteral("OUT OF STOCK");
        QFont chipFont = small;
        chipFont.setBold(true);
        painter->setFont(chipFont);
        const QFontMetrics cm(chipFont);
        // The text gets 10 px at each side and 4 above and below: 90 by 14 becomes 110 by 22, and
        // the radius of 11 makes the ends half circles.
        const QRect chip(pictureBox.center().x() - cm.horizontalAdvance(mark) / 2 - 10, pictureBox.center().y() - cm.height() / 2 - 4,
                         cm.horizontalAdvance(mark) + 20, cm.height() + 8);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
        painter->fillPath(chipPath, Theme::color(Theme::Role::ErrorFill));
        painter->setPen(Theme::color(Theme::Role::OnPrimary));
        painter->drawText(chip, Qt::AlignCenter, mark);
    }
    painter->restore();
}
