/*
 * Builds a query field above a list of products and narrows the list as the text changes. The
 * products come in once through the constructor; after that setQuery() only tells the model which
 * positions to show. Choosing a row, the back button and Escape all end in close(), which pops the
 * page with a string answer.
 */
#include "screens/inventory/ProductSearchPage.h"
#include "api/inventory/ProductListing.h"
#include "app/Navigator.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/inventory/ProductGrid.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/list/RowActivation.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QVBoxLayout>

ProductSearchPage::ProductSearchPage(QList<Product> products, QWidget *parent)
    : QWidget(parent), m_model(new ProductGridModel(this))
{
    setObjectName(QStringLiteral("ProductSearchPage"));
    auto *pictures = new PictureCache(QSize(96, 96), this);
    m_model->setProducts(std::move(products));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    auto *back = titleBarButton(Icons::ArrowLeft, tr("Back"), "backButton", this);
    connect(back, &QToolButton::clicked, this, [this] { close(QString()); });
    bar->addWidget(back);
    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("queryField"));
    m_query->setPlaceholderText(tr("Search"));
    m_query->setAccessibleName(tr("Search"));
    connect(m_query, &QLineEdit::textChanged, this, &ProductSearchPage::setQuery);
    bar->addWidget(m_query, 1);
    auto *clear = titleBarButton(Icons::Xmark, tr("Clear search"), "clearQueryButton", this);
    connect(clear, &QToolButton::clicked, this, [this] { m_query->clear(); });
    bar->addWidget(clear);
    layout->addLayout(bar);

    m_results = new QListView(this);
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setAccessibleName(tr("Products"));
    m_results->setModel(m_model);
    // Lets the view measure one row and use its height for the rest, so the delegate must give
    // every row the same height.
    m_results->setUniformItemSizes(true);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setItemDelegate(new ProductRowDelegate(ProductRowDelegate::Kind::Search, pictures, m_results));
    // A picture may arrive after its row was painted, so each arrival repaints the visible rows.
    // The empty qOverload picks the update() that takes no arguments.
    connect(pictures, &PictureCache::arrived, m_results->viewport(), qOverload<>(&QWidget::update));
    // The row counts shown products, so it must go through productAt(): with the order {4, 7}, row
    // 1 is the product at position 7.
    onRowActivated(m_results, [this](const QModelIndex &i) { close(m_model->productAt(i.row()).id); });
    layout->addWidget(m_results, 1);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is on this page or one of its children, and leaves the rest of
    // the window alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { close(QString()); });
    m_query->setFocus();
}

void ProductSearchPage::setQuery(const QString &query)
{
    // Searches the full product list, not the rows now shown, so deleting a letter can bring
    // products back.
    m_model->setOrder(inventory::searchByName(m_model->products(), query));
}

void ProductSearchPage::close(const QString &answer)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, answer);
}
