#pragma once
// The till's product tiles: the picture, the name on at most two lines, the product's category
// (under its parent's name), the price with its currency, the stock as it is (2.5 stays 2.5), and
// over a product without stock a dark layer with "OUT OF STOCK". No inventory badge and no edit
// pencil: at the till a tile only sells. One model row per product shown, drawn by a delegate,
// so ten thousand products cost no more than a screenful.
#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <vector>
#include "core/pos/PosRecords.h"

class PictureCache;

class PosTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PosTileModel(QObject *parent = nullptr);

    // The catalogue and the categories that name the products' categories.
    void setCatalogue(QList<pos::PosProduct> products, const QList<pos::PosCategory> &categories);
    // Shows these positions of the catalogue, in this order.
    void setOrder(std::vector<int> order);
    const pos::PosProduct &productAt(int row) const { return m_products.at(m_order[size_t(row)]); }
    // "Lighting" or "Lighting / Bulbs"; empty when the product has no category the till knows.
    QString categoryOf(const pos::PosProduct &product) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<pos::PosProduct> m_products;
    QHash<QString, pos::PosCategory> m_categories;  // by id's text
    std::vector<int> m_order;
};

class PosTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PosTileDelegate(PictureCache *pictures, QObject *parent = nullptr);
    void setCardSize(QSize size) { m_cardSize = size; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    PictureCache *m_pictures;
    QSize m_cardSize{200, 266};
};

// The stock as the tile shows it: "Stock: 5", "Stock: 2.5", or "Out of stock".
QString tileStockText(const pos::PosProduct &product);
