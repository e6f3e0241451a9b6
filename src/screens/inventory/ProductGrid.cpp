#include "screens/inventory/ProductGrid.h"
#include "api/inventory/ProductListing.h"
#include "core/Money.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

ProductGridModel::ProductGridModel(QObject *parent) : QAbstractListModel(parent) {}

void ProductGridModel::setProducts(QList<Product> products, const QList<Json> &categories)
{
    beginResetModel();
    m_products = std::move(products);
    m_categories = categories;
    // Worked out as cards ask: a screenful, not every product of the reply.
    m_texts = std::vector<std::optional<Texts>>(size_t(m_products.size()));
    m_order.resize(size_t(m_products.size()));
    for (int i = 0; i < m_products.size(); ++i)
        m_order[size_t(i)] = i;
    endResetModel();
}

const ProductGridModel::Texts &ProductGridModel::textsAt(int row) const
{
    const size_t at = size_t(m_order[size_t(row)]);
    std::optional<Texts> &texts = m_texts[at];
    if (!texts) {
        const Product &p = m_products.at(qsizetype(at));
        texts = Texts{inventory::categoryLine(p.category, m_categories), inventory::productPriceText(p.sellingPrice),
                      QStringLiteral("Stock: ") + QString::number(p.stockQuantity),
                      p.producttype.value_or(QString()).isEmpty() ? QStringLiteral("Product") : *p.producttype};
    }
    return *texts;
}

void ProductGridModel::setOrder(std::vector<int> order)
{
    beginResetModel();
    m_order = std::move(order);
    endResetModel();
}

void ProductGridModel::setCheckedIds(QSet<QString> ids)
{
    m_checked = std::move(ids);
    if (!m_order.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {CheckedRole, Qt::CheckStateRole});
}

int ProductGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_order.size()); }

QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Product &p = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return p.productname;
    case Qt::AccessibleTextRole:
        return p.productname + QStringLiteral(", ") + textsAt(index.row()).stock + QStringLiteral(", ") + textsAt(index.row()).price;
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
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

namespace {
constexpr int kGap = 16;  // between cards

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
        painter->drawPixmap(box.center() - QPoint(icon.width() / 2, icon.height() / 2) / icon.devicePixelRatio(), icon);
        return;
    }
    const QSize scaled = picture.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRect source((picture.width() - box.width() * picture.width() / scaled.width()) / 2,
                       (picture.height() - box.height() * picture.height() / scaled.height()) / 2,
                       box.width() * picture.width() / scaled.width(), box.height() * picture.height() / scaled.height());
    painter->drawPixmap(box, picture, source);
}

QColor stockColour(qint64 quantity)
{
    return Theme::color(inventory::isHealthyStock(quantity) ? Theme::Role::Success : Theme::Role::Error);
}
} // namespace

ProductCardDelegate::ProductCardDelegate(PictureCache *pictures, QObject *parent)
    : QStyledItemDelegate(parent), m_pictures(pictures)
{
}

QRect ProductCardDelegate::editButtonRect(const QRect &item)
{
    const QRect card = item.adjusted(0, 0, -kGap, -kGap);
    return QRect(card.right() - 36, card.top() + 6, 30, 30);
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return m_cardSize; }

void ProductCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ProductGridModel *model = productModel(index);
    if (!model)
        return;
    const Product &p = model->productAt(index.row());
    const ProductGridModel::Texts &texts = model->textsAt(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, -kGap, -kGap);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(outline, Theme::color(Theme::Role::Card));
    const bool focused = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    painter->setPen(QPen(focused ? Theme::color(Theme::Role::Primary) : Theme::color(Theme::Role::Border), focused ? 2 : 1));
    painter->drawPath(outline);

    // Picture: the upper half of the card, clipped to its rounded top.
    const QRect pictureBox(card.left(), card.top(), card.width(), card.height() * 50 / 100);
    painter->save();
    painter->setClipPath(outline);
    drawPicture(painter, pictureBox, m_pictures, p.imageUrl, Icons::Image);
    painter->restore();

    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter->setFont(small);
    const QFontMetrics sm(small);
    const QRect badge(pictureBox.left() + 8, pictureBox.top() + 8, sm.horizontalAdvance(texts.type) + 12, sm.height() + 4);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 6, 6);
    painter->fillPath(badgePath, Theme::color(Theme::Role::Primary));
    painter->setPen(Theme::color(Theme::Role::OnPrimary));
    painter->drawText(badge, Qt::AlignCenter, texts.type);

    const QRect edit = editButtonRect(option.rect);
    QPainterPath editPath;
    editPath.addEllipse(edit);
    painter->fillPath(editPath, Theme::color(Theme::Role::Card));
    const QPixmap pen = Icons::pixmap(Icons::Pen, Icons::Style::Solid, 14, Theme::color(Theme::Role::Primary));
    painter->drawPixmap(edit.center() - QPoint(7, 7), pen);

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
        int cut = qMax(1, int(fitted.size()) - (fitted.endsWith(QChar(0x2026)) ? 1 : 0));
        const int space = name.left(cut).lastIndexOf(QLatin1Char(' '));
        if (space > 0)
            cut = space + 1;
        first = name.left(cut).trimmed();
        second = bm.elidedText(name.mid(cut).trimmed(), Qt::ElideRight, text.width());
    }
    painter->drawText(QRect(text.left(), text.top(), text.width(), bm.height()), Qt::AlignLeft | Qt::AlignVCenter, first);
    int y = text.top() + bm.height();
    if (!second.isEmpty()) {
        painter->drawText(QRect(text.left(), y, text.width(), bm.height()), Qt::AlignLeft | Qt::AlignVCenter, second);
        y += bm.height();
    }
    painter->setFont(small);
    painter->setPen(Theme::color(Theme::Role::MutedText));
    painter->drawText(QRect(text.left(), y + 2, text.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      sm.elidedText(texts.category, Qt::ElideRight, text.width()));
    y += sm.height() + 4;
    painter->setPen(stockColour(p.stockQuantity));
    painter->drawText(QRect(text.left(), y, text.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter, texts.stock);
    painter->setFont(bold);
    painter->setPen(Theme::color(Theme::Role::Primary));
    painter->drawText(QRect(text.left(), text.bottom() - bm.height(), text.width(), bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      bm.elidedText(texts.price, Qt::ElideRight, text.width()));
    painter->restore();
}

ProductRowDelegate::ProductRowDelegate(Kind kind, PictureCache *pictures, QObject *parent)
    : QStyledItemDelegate(parent), m_kind(kind), m_pictures(pictures)
{
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), m_kind == Kind::Picker ? 72 : 60);
}

void ProductRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ProductGridModel *model = productModel(index);
    if (!model)
        return;
    const Product &p = model->productAt(index.row());
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, Theme::withAlpha(Theme::Role::Primary, 0.16));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::color(Theme::Role::Primary), 1));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    QRect area = option.rect.adjusted(12, 6, -12, -6);
    const QFontMetrics fm(option.font);
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics bm(bold);
    if (m_kind == Kind::Search) {
        const QRect picture(area.left(), area.center().y() - 24, 48, 48);
        drawPicture(painter, picture, m_pictures, p.imageUrl, Icons::Image);
        const QString stock = QStringLiteral("Stock: ") + QString::number(p.stockQuantity);
        const int stockWidth = fm.horizontalAdvance(stock) + 8;
        const QRect text(picture.right() + 12, area.top(), area.width() - 60 - stockWidth, area.height());
        painter->setFont(bold);
        painter->setPen(Theme::color(Theme::Role::Text));
        painter->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                          bm.elidedText(p.productname, Qt::ElideRight, text.width()));
        painter->setFont(option.font);
        painter->setPen(Theme::color(Theme::Role::MutedText));
        painter->drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                          money::fixed2(p.sellingPrice));
        painter->setPen(Theme::color(Theme::Role::Text));
        painter->drawText(QRect(area.right() - stockWidth, area.top(), stockWidth, area.height()), Qt::AlignRight | Qt::AlignVCenter, stock);
    } else {
        QStyleOptionButton tick;
        const int box = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        tick.rect = QRect(area.left(), area.center().y() - box / 2, box, box);
        tick.state = QStyle::State_Enabled | (model->isChecked(index.row()) ? QStyle::State_On : QStyle::State_Off);
        tick.palette = option.palette;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &tick, painter, option.widget);
        const QRect picture(area.right() - 56, area.center().y() - 28, 56, 56);
        drawPicture(painter, picture, m_pictures, p.imageUrl, Icons::BoxesStacked);  // "inventory"
        const QRect text(tick.rect.right() + 12, area.top(), picture.left() - tick.rect.right() - 24, area.height());
        const int line = text.height() / 3;
        painter->setFont(bold);
        painter->setPen(Theme::color(Theme::Role::Text));
        painter->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          bm.elidedText(p.productname, Qt::ElideRight, text.width()));
        painter->setFont(option.font);
        painter->setPen(Theme::color(Theme::Role::MutedText));
        const QString sku = p.sku.value_or(QString()).isEmpty() ? QStringLiteral("N/A") : *p.sku;
        painter->drawText(QRect(text.left(), text.top() + line, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(QStringLiteral("SKU: ") + sku, Qt::ElideRight, text.width()));
        painter->drawText(QRect(text.left(), text.top() + 2 * line, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("Stock: ") + QString::number(p.stockQuantity));
    }
    painter->restore();
}
