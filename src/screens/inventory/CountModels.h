#pragma once
// The rows of the counting tabs: the products being counted with the count typed for each, and
// the products scanned so far. Both are table models, so a list of thousands of products keeps
// one editor at a time and a typed count stays with its product however far the list scrolls.
#include <QAbstractTableModel>
#include "core/inventory/StockCounts.h"

class PictureCache;

class CountSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ProductColumn, SkuColumn, StockColumn, CountColumn, ColumnCount };

    // `skuFallback`: what the SKU column shows for a product without one.
    explicit CountSheetModel(QString skuFallback, QObject *parent = nullptr);

    const inventory::CountSheet &sheet() const { return m_sheet; }
    void setSheet(inventory::CountSheet sheet);
    // Lists these products, keeping the counts typed so far (see CountSheet::show).
    void showProducts(const list::Rows &products, const std::optional<QString> &startText = std::nullopt);
    void clear();
    // What the user types in the Count column.
    bool setCount(int row, const QString &text);
    // The products' pictures ("imageUrl") beside their names; a box icon until one arrives.
    void setPictures(PictureCache *pictures) { m_pictures = pictures; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A count was typed (not when a list is shown).
    void countEdited();

private:
    // The product of a row, read once for all its cells and roles (the sheet's products may be packed).
    const Json &productAt(int row) const;

    inventory::CountSheet m_sheet;
    mutable Json m_read;                     // the packed product last read
    mutable const Json *m_product = nullptr;  // the product of m_readRow, where it lies
    mutable int m_readRow = -1;              // -1 when none is read, or the sheet changed
    QString m_skuFallback;
    PictureCache *m_pictures = nullptr;
};

class ScanTallyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ProductColumn, SkuColumn, StockColumn, LessColumn, QuantityColumn, MoreColumn, ColumnCount };

    explicit ScanTallyModel(QObject *parent = nullptr);

    const inventory::ScanTally &tally() const { return m_tally; }
    void add(const Json &product);
    void change(int row, int delta);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    inventory::ScanTally m_tally;
};
