#pragma once
// The products of the product list, the name search and the product picker as a list model with
// the texts every card needs, worked out when a card first asks and kept, and the delegates that
// draw them: a grid card (picture, type badge, edit button, name, category, stock, price) and a
// row (picture, name, SKU or price, stock, and a tick box for the picker). No widget per product,
// so ten thousand products load and scroll as easily as ten.
#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStyledItemDelegate>
#include <memory>
#include <optional>
#include <vector>
#include "models/Product.h"

class PictureCache;

class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, CheckedRole };

    struct Texts {
        QString category;
        QString price;
        QString stock;
        QString type;
    };

    explicit ProductGridModel(QObject *parent = nullptr);

    // Replaces the products in one reset and shows them all in their order.
    void setProducts(QList<Product> products, const QList<Json> &categories = {});
    // Shows only these positions, in this order.
    void setOrder(std::vector<int> order);
    const QList<Product> &products() const { return m_products; }

    const Product &productAt(int row) const { return m_products.at(m_order[size_t(row)]); }
    const Texts &textsAt(int row) const;
    // The picker's ticks, by product id.
    void setCheckedIds(QSet<QString> ids);
    bool isChecked(int row) const { return m_checked.contains(productAt(row).id); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Product> m_products;
    QList<Json> m_categories;
    // A card's texts, made when it is first drawn or read: one pointer per product, not room for every
    // product's texts (at 100,000 products that room alone took 10 MB at the first opening).
    mutable std::vector<std::unique_ptr<Texts>> m_texts;
    std::vector<int> m_order;
    QSet<QString> m_checked;
};

class ProductCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ProductCardDelegate(PictureCache *pictures, QObject *parent = nullptr);
    void setCardSize(QSize size) { m_cardSize = size; }
    QSize cardSize() const { return m_cardSize; }
    // Where the edit button of a card drawn in `item` is.
    static QRect editButtonRect(const QRect &item, Qt::LayoutDirection direction);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    PictureCache *m_pictures;
    QSize m_cardSize{200, 266};
};

class ProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind {
        Search,  // picture at the start, name, price, stock at the end
        Picker,  // tick box, name, "SKU: " and "Stock: " lines, picture at the end
    };
    ProductRowDelegate(Kind kind, PictureCache *pictures, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Kind m_kind;
    PictureCache *m_pictures;
};
