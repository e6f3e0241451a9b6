/*
 * Presents a count sheet and a scan tally to Qt table views. In the sheet model the user types
 * counts, which go through setData into a map keyed by product, while cells are read through a
 * one-row cache that must be dropped whenever the products change. The tally model has no editable
 * cells: its quantities move through add and change, and each of its changes resets the model.
 */
#include "screens/inventory/CountModels.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"

namespace {
// A null stock reads as "0", so the cell is not left blank.
QString stockShown(const Json &product)
{
    const Json &stock = json::at(product, "stockQuantity");
    return stock.is_null() ? QStringLiteral("0") : json::text(stock);
}
} // namespace

CountSheetModel::CountSheetModel(QString skuFallback, QObject *parent)
    : QAbstractTableModel(parent), m_skuFallback(std::move(skuFallback))
{
}

void CountSheetModel::setSheet(inventory::CountSheet sheet)
{
    beginResetModel();
    // The cached pointer may lead into the old sheet's products, so it is forgotten before they
    // are replaced. Otherwise a read of the same row number would return the old product.
    m_readRow = -1;
    m_sheet = std::move(sheet);
    endResetModel();
}

void CountSheetModel::showProducts(const list::Rows &products, const std::optional<QString> &startText)
{
    beginResetModel();
    m_readRow = -1;
    m_sheet.show(products, startText);
    endResetModel();
}

void CountSheetModel::clear()
{
    beginResetModel();
    m_readRow = -1;
    m_sheet.clear();
    endResetModel();
}

// Goes through setData with its default edit role, so a count set from code meets the same checks
// and sends the same signals as a typed one. A row outside the list gives an invalid index and
// returns false.
bool CountSheetModel::setCount(int row, const QString &text) { return setData(index(row, CountColumn), text); }

int CountSheetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_sheet.products.size()); }

// Does not check the row: callers do that first. The reference may point into m_read, so use it
// before asking for another row.
const Json &CountSheetModel::productAt(int row) const
{
    if (m_readRow != row) {
        // The row is either unpacked into m_read or returned from where it is stored, so the
        // address is kept rather than a copy.
        m_product = &m_sheet.products.row(size_t(row), m_read);
        m_readRow = row;
    }
    return *m_product;
}

int CountSheetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CountSheetModel::data(const QModelIndex &index, int role) const
{
    // An index kept from a longer list can point past the end, and productAt would not catch it.
    if (!index.isValid() || index.row() >= int(m_sheet.products.size()))
        return {};
    const Json &product = productAt(index.row());
    const QString count = m_sheet.countOf(product);
    // A screen reader reads a row by its first cell: the whole row.
    if (role == Qt::AccessibleTextRole && index.column() == ProductColumn) {
        QStringList parts;
        // Asks this method again with the display role, which cannot come back to this branch. A
        // product Tea with SKU T1, stock 5 and an empty count reads "Product Tea, SKU T1, Current
        // Stock 5" with untranslated headings.
        for (int column = ProductColumn; column < ColumnCount; ++column) {
            const QString text = data(this->index(index.row(), column), Qt::DisplayRole).toString();
            if (!text.isEmpty())
                parts << headerData(column, Qt::Horizontal).toString() + QLatin1Char(' ') + text;
        }
        return parts.join(QStringLiteral(", "));
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case ProductColumn: return json::str(product, "productname");
        case SkuColumn: {
            const QString sku = json::str(product, "sku");
            return sku.isEmpty() ? m_skuFallback : sku;
        }
        case StockColumn: return stockShown(product);
        // The same text serves display and editing, so an editor opens with what was typed before.
        case CountColumn: return count;
        }
    }
    if (role == Qt::DecorationRole && index.column() == ProductColumn) {
        if (m_pictures) {
            const QPixmap picture = m_pictures->picture(json::str(product, "imageUrl"));
            if (!picture.isNull())
                return picture;
        }
        // Also used when no picture cache has been set.
        return Icons::icon(Icons::BoxesStacked);
    }
    // A count that is not a whole number is refused at submission: shown in the error colour now.
    if (role == Qt::ForegroundRole && index.column() == CountColumn && !inventory::readCount(count))
        return Theme::color(Theme::Role::Error);
    // Relies on the order of the Column enum: stock and count are the last two columns.
    if (role == Qt::TextAlignmentRole && index.column() >= StockColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool CountSheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != CountColumn || role != Qt::EditRole || index.row() >= int(m_sheet.products.size()))
        return false;
    // Stored as typed, without validation; data colours a text that readCount refuses. The key
    // comes from the product, not the row, so the count survives a change of list order. The row
    // cache stays valid because only the counts change.
    m_sheet.counts[inventory::productKey(productAt(index.row()))] = value.toString();
    // Both signals follow the store, so the view and other listeners read the new text.
    emit dataChanged(index, index);
    emit countEdited();
    return true;
}

Qt::ItemFlags CountSheetModel::flags(const QModelIndex &index) const
{
    // Only the Count cells become editable, whatever edit triggers the view uses.
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == CountColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

// Also supplies the column names for the spoken row in data. Vertical headers get nothing, in
// place of Qt's default row numbers.
QVariant CountSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ProductColumn: return tr("Product");
    case SkuColumn: return tr("SKU");
    case StockColumn: return tr("Current Stock");
    case CountColumn: return tr("Count");
    }
    return {};
}

ScanTallyModel::ScanTallyModel(QObject *parent) : QAbstractTableModel(parent) {}

void ScanTallyModel::add(const Json &product)
{
    // A full reset covers new rows and changed quantities alike, but views lose their selection
    // and current cell, and indexes taken before it are no longer valid.
    beginResetModel();
    m_tally.add(product);
    endResetModel();
}

// The delta is added to the quantity of that row. The reset also covers the case where the number
// of rows changes.
void ScanTallyModel::change(int row, int delta)
{
    beginResetModel();
    m_tally.change(row, delta);
    endResetModel();
}

void ScanTallyModel::clear()
{
    beginResetModel();
    m_tally.clear();
    endResetModel();
}

int ScanTallyModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_tally.distinctCount(); }

int ScanTallyModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ScanTallyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tally.distinctCount())
        return {};
    const Json &item = m_tally.items().at(index.row());
    const QString name = json::str(item, "productname");
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ProductColumn: return name;
        // The headings name these columns: the cells hold the values alone.
        case SkuColumn: return json::str(item, "sku");
        case StockColumn: return stockShown(item);
        case QuantityColumn: return json::str(item, "scanned_qty");
        }
        // The minus and plus columns end here with no text; they are drawn by their icons alone.
        return {};
    }
    // The minus and plus cells act like buttons: Enter or a click on them changes the quantity.
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
        if (index.column() == LessColumn)
            return tr("One less of ") + name;
        if (index.column() == MoreColumn)
            return tr("One more of ") + name;
        if (index.column() == SkuColumn)
            return tr("SKU: ") + json::str(item, "sku");
        if (index.column() == StockColumn)
            return tr("Current Stock: ") + stockShown(item);
        // The product and quantity cells need no extra words, so they reuse their displayed text.
        return data(index, Qt::DisplayRole);
    }
    if (role == Qt::DecorationRole) {
        if (index.column() == ProductColumn)
            return Icons::icon(Icons::BoxesStacked);
        if (index.column() == LessColumn)
            return Icons::icon(0xF056);  // circle-minus
        if (index.column() == MoreColumn)
            return Icons::icon(0xF055);  // circle-plus
    }
    if (role == Qt::TextAlignmentRole && index.column() == QuantityColumn)
        return int(Qt::AlignCenter);
    return {};
}

QVariant ScanTallyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ProductColumn: return tr("Product");
    case SkuColumn: return tr("SKU");
    case StockColumn: return tr("Stock");
    case QuantityColumn: return tr("Counted");
    }
    // The minus and plus columns have no heading and fall through to here.
    return {};
}
