#pragma once
// The organisation's products: a grid of cards (2, 4 or 6 columns by width) with picture, type,
// category, stock and price; server-side filters by SKU, barcode (typed or scanned) and a search
// text; a stock filter and a sort that work on the loaded products; a name search; and the
// product editor for a new or an existing product.
#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>
#include "api/inventory/ProductListing.h"
#include "core/Json.h"
#include "models/Product.h"

class LoadFailedView;
class BottomMenuBar;
class PictureCache;
class ProductCardDelegate;
class ProductGridModel;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

class ProductsPage : public QWidget {
    Q_OBJECT
public:
    explicit ProductsPage(QWidget *parent = nullptr);

    QCoro::Task<void> _initializeData();
    QCoro::Task<void> _loadProducts();
    QCoro::Task<void> _loadOrganisations();

    void setSearchPanelShown(bool shown);
    void setStockFilter(const QString &value);  // "all", "low_stock", "out_of_stock"
    void setSort(const QString &value);         // "name", "price", "stock"
    void openEditor(const Product *product);    // none: a new product
    void openNameSearch();

    bool isLoading() const { return _loading; }
    const QList<Product> &products() const { return _products; }
    const QList<Json> &categories() const { return _categories; }
    int gridColumnCount() const;
    QListView *grid() const { return m_grid; }
    ProductGridModel *model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildSearchPanel();
    QWidget *buildSummary();
    void setLoading(bool loading);
    void showProducts();
    void layoutGrid();
    QCoro::Task<void> scanIntoBarcode();
    QCoro::Task<void> editAndReload(const Product *product);
    // A new product's page that takes up a draft left unresolved.
    QCoro::Task<void> openDraft(QString draft);

    bool _loading = true;
    QList<Product> _products;
    QList<Json> _categories;
    bool _searchShown = false;
    int _currentIndex = 4;
    inventory::StockFilter m_filter = inventory::StockFilter::All;
    inventory::ProductSort m_sort = inventory::ProductSort::None;
    quint64 m_loadGeneration = 0;
    bool m_ended = false;  // the host refused the list and the page gave way to another

    QToolButton *m_panelToggle = nullptr;
    QWidget *m_searchPanel = nullptr;
    QLineEdit *m_sku = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_low = nullptr;
    QLabel *m_out = nullptr;
    QStackedWidget *m_body = nullptr;  // 0: loading, 1: empty, 2: grid
    QListView *m_grid = nullptr;
    QLabel *m_emptyTitle = nullptr;
    LoadFailedView *m_failed = nullptr;
    QString _loadError;  // why the last load failed, until one answers
    QLabel *m_emptyHint = nullptr;
    ProductGridModel *m_model = nullptr;
    ProductCardDelegate *m_delegate = nullptr;
    PictureCache *m_pictures = nullptr;
    BottomMenuBar *m_menu = nullptr;
    QToolButton *m_add = nullptr;
};
