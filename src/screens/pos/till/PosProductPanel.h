#pragma once
// The till's catalogue: the search field with its "Scan barcode" button, the category and
// subcategory chips, and the product grid drawn as the till's tiles (model/view, so ten thousand
// products cost no more than a screenful). Five tiles a row when the window is wider than
// 1200 px, four otherwise.
#include <QWidget>
#include "core/pos/PosData.h"

class PosTileDelegate;
class PosTileModel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
namespace pos {
class ProductSearch;
}

class PosProductPanel : public QWidget {
    Q_OBJECT
public:
    explicit PosProductPanel(QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_searchField; }
    QListView *grid() const { return m_grid; }
    pos::ProductSearch &search() { return *m_search; }
    // The loaded products and categories; the search starts again on the whole catalogue.
    void setCatalogue(const pos::PosData &data);
    // A tile as the cashier pressed it: chosen, or refused when the product is out of stock.
    void pressTile(int row);
    // After a product went into the cart, and after an order: the next scan starts afresh.
    void clearSearch();
    // Cards per row for the window's width. Below 760 px the catalogue has the window to itself
    // (the cart is switched to), and fewer, wider cards keep their names readable.
    static int columnsFor(int windowWidth)
    {
        return windowWidth > 1200 ? 5 : windowWidth >= 760 ? 4 : windowWidth >= 560 ? 3 : 2;
    }
    void layoutGrid();

signals:
    // A product to add to the cart: a tile pressed, or Enter on a search that found one.
    void chosen(const pos::PosProduct &product);
    // Something to tell the cashier: an out-of-stock tile, a code no product has.
    void refused(const QString &text);
    // The "Scan barcode" button.
    void scanRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCategories();
    void showResults();

    pos::ProductSearch *m_search;
    QList<pos::PosCategory> m_categories;
    QLineEdit *m_searchField = nullptr;
    QWidget *m_categoryRow = nullptr;
    QHBoxLayout *m_categoryButtons = nullptr;
    QWidget *m_subcategoryRow = nullptr;
    QHBoxLayout *m_subcategoryButtons = nullptr;
    QStackedWidget *m_states = nullptr;
    QLabel *m_noProducts = nullptr;
    QListView *m_grid = nullptr;
    PosTileModel *m_products = nullptr;
    PosTileDelegate *m_delegate = nullptr;
};
