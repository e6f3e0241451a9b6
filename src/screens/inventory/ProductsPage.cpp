/*
 * Shows the products as a grid of cards with counts, code and text search, a stock filter and a
 * sort order. _initializeData() loads the products and then the organisation's categories, while a
 * search reloads just the products. Ending a load through setLoading(false) runs showProducts(),
 * which recounts the figures, orders the model and picks the panel to show. Stock filter and sort
 * work on the products already loaded and send no request. The loads are coroutines, so after each
 * wait they check that the page still exists, and _loadProducts() uses m_loadGeneration to drop
 * answers that a newer load has overtaken.
 */
#include "screens/inventory/ProductsPage.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/list/AccessibleRows.h"
#include "api/inventory/ProductList.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "platform/BarcodeScanner.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/inventory/ProductGrid.h"
#include "screens/inventory/ProductSearchPage.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/FloatingButton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include "api/WriteCatalog.h"
#include "screens/inventory/ProductEditPage.h"
#include "screens/partials/UnresolvedDrafts.h"

namespace {
// The gap is part of each grid cell: layoutGrid() subtracts it from the cell width to get the card
// width and adds it to the card height.
constexpr int kCardGap = 16;
constexpr int kRefusalMs = 20000;

QLineEdit *filterField(const QString &label, char32_t glyph, const char *name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    decorateField(field, Icons::icon(glyph));
    clearableField(field);
    return field;
}
} // namespace

ProductsPage::ProductsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProductsPage"));
    m_pictures = new PictureCache(QSize(320, 320), this);
    m_model = new ProductGridModel(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());
    layout->addWidget(buildSearchPanel());
    // New products of earlier forms whose outcome is not known yet, each opened again from here.
    layout->addWidget(new UnresolvedDrafts(
        api::declared::createProduct,
        [](const api::Pending &pending) {
            // Line breaks and runs of spaces in the name as sent are folded into single spaces, so
            // the entry stays a single line of text.
            const QString name = json::str(json::at(pending.sent, "product"), "productname").simplified();
            return UnresolvedDrafts::sentText(tr("New product \u201C%1\u201D").arg(name), pending);
        },
        {}, [this](const QString &draft) { openDraft(draft); }, this));

    // The order in which pages are added matters: setLoading() selects them by index, 0 for the
    // loading indicator and 1 for the content.
    m_body = new QStackedWidget(this);
    auto *loading = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *indicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 50, loading);
    indicator->setAccessibleName(tr("Loading"));
    loadingLayout->addWidget(indicator, 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    auto *content = new QWidget(m_body);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 8, 16, 0);
    contentLayout->addWidget(buildSummary());
    // A second stack inside the content. showProducts() selects the empty panel by index 0 and the
    // grid by index 1, and the failure view by its pointer, so the first two must be added in this
    // order.
    auto *states = new QStackedWidget(content);
    states->setObjectName(QStringLiteral("productStates"));
    auto *empty = new QWidget(states);
    empty->setObjectName(QStringLiteral("emptyPanel"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *box = new QLabel(empty);
    box->setPixmap(Icons::pixmap(Icons::BoxOpen, Icons::Style::Solid, 64, Theme::color(Theme::Role::MutedText)));
    emptyLayout->addWidget(box, 0, Qt::AlignHCenter);
    QLabel *none = plainLabel(tr("No products yet"), empty);
    none->setObjectName(QStringLiteral("emptyTitle"));
    QFont bold = none->font();
    bold.setBold(true);
    none->setFont(bold);
    emptyLayout->addWidget(none, 0, Qt::AlignHCenter);
    QLabel *hint = plainLabel(tr("Add your first product to get started"), empty);
    hint->setObjectName(QStringLiteral("emptyHint"));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    emptyLayout->addWidget(hint, 0, Qt::AlignHCenter);
    m_emptyTitle = none;
    m_emptyHint = hint;
    emptyLayout->addStretch(1);
    states->addWidget(empty);

    m_grid = new QListView(states);
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_grid->setAccessibleName(tr("Products"));
    m_grid->setModel(m_model);
    // A list that wraps left to right into rows of cards: the list mode lays out its cells from
    // the grid size, where the icon mode would place and index every card of the list first.
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    // Lets the view measure one item and use its size for the rest, which holds because the cards
    // share the one size set by layoutGrid().
    m_grid->setUniformItemSizes(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->viewport()->setAutoFillBackground(false);
    m_delegate = new ProductCardDelegate(m_pictures, m_grid);
    m_grid->setItemDelegate(m_delegate);
    // eventFilter() needs the viewport's events: mouse releases that open a card, and resizes that
    // call for a new layout.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    const auto open = [this](const QModelIndex &i) { openEditor(&m_model->productAt(i.row())); };
    connect(m_grid, &QListView::activated, this, open);
    pressableRows(m_grid, {.press = open});
    // An arrived picture needs just a repaint, as the card size does not depend on it.
    connect(m_pictures, &PictureCache::arrived, m_grid->viewport(), qOverload<>(&QWidget::update));
    states->addWidget(m_grid);
    // A failed load with no products shown never reads as "No products yet".
    m_failed = failedView(QString(), states);
    // Retrying repeats the whole start, products and categories, since a failed first load may
    // have left both out.
    connect(m_failed, &LoadFailedView::retryRequested, this, [this] { _initializeData(); });
    states->addWidget(m_failed);
    contentLayout->addWidget(states, 1);
    m_body->addWidget(content);
    layout->addWidget(m_body, 1);

    m_menu = new BottomMenuBar(_currentIndex, this);
    connect(m_menu, &BottomMenuBar::tapped, this, [this](int index) { _currentIndex = index; });
    layout->addWidget(m_menu);

    m_add = floatingButton(this, Icons::Plus, tr("Add product"), QStringLiteral("addProductButton"));
    connect(m_add, &QToolButton::clicked, this, [this] { openEditor(nullptr); });

    setLoading(true);
    // Queued, so loading starts from the event loop after the constructor has returned. Until then
    // the page already shows the indicator.
    QTimer::singleShot(0, this, [this] { _initializeData(); });
}

QWidget *ProductsPage::buildAppBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 6, 6);
    QLabel *title = plainLabel(tr("Inventory Management"), bar);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 3);
    title->setFont(tf);
    row->addWidget(title, 1);
    auto *refresh = titleBarButton(Icons::RotateRight, tr("Refresh"), "refreshButton", bar);
    connect(refresh, &QToolButton::clicked, this, [this] { _initializeData(); });
    row->addWidget(refresh);
    auto *search = titleBarButton(Icons::MagnifyingGlass, tr("Search"), "nameSearchButton", bar);
    connect(search, &QToolButton::clicked, this, &ProductsPage::openNameSearch);
    row->addWidget(search);
    using Entries = QList<QPair<QString, QString>>;
    // Wires a button to a menu whose entries pass their value to the given member function. The
    // menu is built afresh at every press and deletes itself on closing. The handler runs long
    // after buildAppBar() has returned, so it copies the entries; the name is copied as a pointer,
    // so it has to be a string literal.
    auto popupMenu = [this](QToolButton *button, const char *name, Entries items, void (ProductsPage::*choose)(const QString &)) {
        connect(button, &QToolButton::clicked, this, [=, this] {
            auto *menu = new QMenu(this);
            menu->setObjectName(QLatin1String(name));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const auto &[label, value] : items)
                connect(menu->addAction(label), &QAction::triggered, this, [this, choose, v = value] { (this->*choose)(v); });
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
    };
    auto *filter = titleBarButton(0xF0B0, tr("Filter"), "stockFilterButton", bar);  // funnel
    popupMenu(filter, "stockFilterMenu",
              Entries{{tr("All Products"), QStringLiteral("all")}, {tr("Low Stock"), QStringLiteral("low_stock")},
                      {tr("Out of Stock"), QStringLiteral("out_of_stock")}},
              &ProductsPage::setStockFilter);
    row->addWidget(filter);
    auto *sort = titleBarButton(0xF160, tr("Sort"), "sortButton", bar);  // arrow-down-wide-short
    popupMenu(sort, "sortMenu",
              Entries{{tr("Sort by Name"), QStringLiteral("name")}, {tr("Sort by Price"), QStringLiteral("price")},
                      {tr("Sort by Stock"), QStringLiteral("stock")}},
              &ProductsPage::setSort);
    row->addWidget(sort);
    m_panelToggle = titleBarButton(0xF1DE, tr("Show filters"), "searchPanelToggle", bar);  // sliders
    // Goes by the flag and not by the panel's visibility, because a panel that is closing stays
    // visible until its animation ends.
    connect(m_panelToggle, &QToolButton::clicked, this, [this] { setSearchPanelShown(!_searchShown); });
    row->addWidget(m_panelToggle);
    return bar;
}

// Builds the three search fields, which start out hidden. _loadProducts() reads their text
// directly, so hiding the panel again does not drop the search.
QWidget *ProductsPage::buildSearchPanel()
{
    m_searchPanel = new QWidget(this);
    m_searchPanel->setObjectName(QStringLiteral("searchPanel"));
    auto *panel = new QVBoxLayout(m_searchPanel);
    panel->setContentsMargins(16, 4, 16, 8);
    auto *codes = new QHBoxLayout;
    m_sku = filterField(tr("SKU"), Icons::FileCode, "skuField", m_searchPanel);
    codes->addWidget(m_sku, 1);
    m_barcode = filterField(tr("Barcode"), Icons::Barcode, "barcodeField", m_searchPanel);
    codes->addWidget(m_barcode, 1);
    auto *camera = titleBarButton(Icons::Camera, tr("Scan barcode"), "scanBarcodeButton", m_searchPanel);
    connect(camera, &QToolButton::clicked, this, [this] { scanIntoBarcode(); });
    codes->addWidget(camera);
    panel->addLayout(codes);
    m_search = filterField(tr("Search (ID, SKU, Name, Barcode, Description)"), Icons::MagnifyingGlass, "searchField", m_searchPanel);
    panel->addWidget(m_search);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *clear = new QPushButton(tr("Clear"), m_searchPanel);
    clear->setObjectName(QStringLiteral("clearButton"));
    // Emptying the fields alone changes nothing in the grid; the load that follows fetches the
    // list without search terms.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_sku->clear();
        m_barcode->clear();
        m_search->clear();
        _loadProducts();
    });
    buttons->addWidget(clear);
    auto *go = new QPushButton(tr("Search"), m_searchPanel);
    go->setObjectName(QStringLiteral("searchButton"));
    go->setDefault(true);
    connect(go, &QPushButton::clicked, this, [this] { _loadProducts(); });
    for (QLineEdit *field : {m_sku, m_barcode, m_search})
        connect(field, &QLineEdit::returnPressed, this, [this] { _loadProducts(); });
    buttons->addWidget(go);
    panel->addLayout(buttons);
    // The closed state: setSearchPanelShown() animates the maximum height from here, and hiding
    // keeps the fields out of the tab order.
    m_searchPanel->setMaximumHeight(0);
    m_searchPanel->hide();
    return m_searchPanel;
}

QWidget *ProductsPage::buildSummary()
{
    QFrame *summary = card(this);
    summary->setObjectName(QStringLiteral("summaryCard"));
    auto *row = new QHBoxLayout(summary);
    // Builds one column of the card and returns its number label, which showProducts() fills in
    // later. Until a load has ended it reads 0.
    auto figure = [&](const QString &label, const char *name, Theme::Role role) {
        auto *column = new QVBoxLayout;
        QLabel *value = plainLabel(QStringLiteral("0"), summary);
        value->setObjectName(QLatin1String(name));
        QFont f = value->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 4);
        value->setFont(f);
        // The figure in its colour, as dark (or light) as text on the card needs.
        value->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::legible(Theme::color(role), Theme::color(Theme::Role::Card)))));
        value->setAlignment(Qt::AlignCenter);
        QLabel *caption = plainLabel(label, summary);
        caption->setAlignment(Qt::AlignCenter);
        value->setAccessibleName(label);
        column->addWidget(value);
        column->addWidget(caption);
        row->addLayout(column, 1);
        return value;
    };
    m_total = figure(tr("Total Products"), "totalProducts", Theme::Role::Primary);
    m_low = figure(tr("Low Stock"), "lowStockCount", Theme::Role::Warning);
    m_out = figure(tr("Out of Stock"), "outOfStockCount", Theme::Role::Error);
    return summary;
}

// Switches between indicator and content. Leaving the loading state also refreshes the content, so
// callers must have stored the new products before they pass false.
void ProductsPage::setLoading(bool loading)
{
    _loading = loading;
    m_body->setCurrentIndex(loading ? 0 : 1);
    if (!loading)
        showProducts();
}

// Brings figures, order, panel and grid into line with _products, m_filter and m_sort. The figures
// count all loaded products, so choosing a stock filter does not change them.
void ProductsPage::showProducts()
{
    qsizetype low = 0, out = 0;
    // Read only: the grid shares the list, and a write access would copy every product.
    for (const Product &p : std::as_const(_products)) {
        // The test's result counts as 1 or 0, so each sum is the number of products that pass it.
        low += inventory::isLowStock(p.stockQuantity);
        out += inventory::isOutOfStock(p.stockQuantity);
    }
    m_total->setText(QString::number(_products.size()));
    m_low->setText(QString::number(low));
    m_out->setText(QString::number(out));
    // From here on the model's row count is the number of products left by the filter, which the
    // next steps rely on.
    m_model->setOrder(inventory::productOrder(_products, m_filter, m_sort));
    // The cast holds as long as the grid sits directly in the stack; a widget put between them
    // would break it.
    auto *states = static_cast<QStackedWidget *>(m_grid->parentWidget());
    // A filter that leaves nothing says so, rather than showing an empty grid.
    const bool filteredAway = !_products.isEmpty() && m_model->rowCount() == 0;
    m_emptyTitle->setText(filteredAway ? tr("No matching products") : tr("No products yet"));
    m_emptyHint->setText(filteredAway ? tr("No product passes this filter") : tr("Add your first product to get started"));
    // The panel serves two cases. The mark is set to false when products exist and the filter
    // hides them, so the panel then does not count as an empty list.
    m_emptyTitle->parentWidget()->setProperty(loadstates::emptyMark, !filteredAway);
    // A load error takes the panel's place just when there is nothing to show. With products from
    // an earlier load still present, the grid stays and the message bar alone tells of the
    // failure.
    if (_products.isEmpty() && !_loadError.isEmpty()) {
        m_failed->setError(_loadError);
        states->setCurrentWidget(m_failed);
        return;
    }
    // With 0 products the empty panel shows; with 5 products and no row after filtering it shows
    // too, under its other text; with 5 products and 2 rows the grid shows.
    states->setCurrentIndex(_products.isEmpty() || filteredAway ? 0 : 1);
    layoutGrid();
}

// Uses the width of the surrounding stack, which stays the same when the grid's scroll bar comes
// or goes, so the scroll bar cannot change the number of columns.
int ProductsPage::gridColumnCount() const { return inventory::productGridColumns(m_grid->parentWidget()->width()); }

void ProductsPage::layoutGrid()
{
    // The width available to the grid decides the columns; the cells share what the scroll bar leaves.
    const int columns = gridColumnCount();
    // Room is kept for the scroll bar even before it shows, or its arrival would push the last
    // card of every row onto the next.
    int room = m_grid->viewport()->width();
    if (!m_grid->verticalScrollBar()->isVisible())
        room -= m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    // Taking one pixel off before dividing keeps a row of cells just short of the room, so the
    // last card does not wrap. With 4 columns, a viewport of 816 and a hidden scroll bar of 16,
    // the room is 800, the cell 799 / 4 = 199, the card 183 wide and the cell 244 + 16 = 260 high.
    // The floor of 60 keeps the size positive while the view has no real width yet.
    const int cell = qMax(60, (room - 1) / columns);
    const int cardWidth = cell - kCardGap;
    const QSize size(cell, int(cardWidth / 0.75) + kCardGap);
    // The delegate and the view must get the same size, or the cards would not fill the cells they
    // are placed in.
    m_delegate->setCardSize(size);
    m_grid->setGridSize(size);
    m_grid->doItemsLayout();
}

void ProductsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating button is in no layout, so it has to be placed by hand at every resize: 16
    // pixels from the right edge and 16 above the bottom menu. It is then raised above the grid it
    // overlaps.
    m_add->move(width() - m_add->width() - 16, m_menu->y() - m_add->height() - 16);
    m_add->raise();
    layoutGrid();
}

// Opens the editor when the left button is released over a card, and lays the grid out again when
// its viewport changes size. Releases beside the cards and those of other buttons go on to the
// view.
bool ProductsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            // The card and its edit button both open the editor.
            openEditor(&m_model->productAt(index.row()));
            // Consuming the release keeps it from the list's own mouse handling, which in styles
            // that activate on a single click would report the same card once more.
            return true;
        }
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &ProductsPage::layoutGrid);
    return QWidget::eventFilter(watched, event);
}

// Slides the panel open or shut by animating its maximum height. The flag is set first, because
// the icon, the toggle's next press and the end of a closing animation go by it.
void ProductsPage::setSearchPanelShown(bool shown)
{
    _searchShown = shown;
    m_panelToggle->setIcon(Icons::icon(shown ? 0xF05E : 0xF1DE));  // ban (struck) or sliders
    m_panelToggle->setAccessibleName(shown ? tr("Hide filters") : tr("Show filters"));
    m_panelToggle->setToolTip(m_panelToggle->accessibleName());
    auto *animation = new QPropertyAnimation(m_searchPanel, "maximumHeight", m_searchPanel);
    animation->setDuration(300);
    // Starting from the present height and not from a fixed end lets a press during the animation
    // turn it round without a jump.
    animation->setStartValue(m_searchPanel->height());
    animation->setEndValue(shown ? m_searchPanel->sizeHint().height() : 0);
    if (shown) {
        m_searchPanel->show();
        m_sku->setFocus();
    } else {
        // Hiding waits for the end of the slide, or the panel would vanish at once. The flag is
        // read again at that point, because the panel may have been reopened meanwhile and must
        // then stay visible.
        connect(animation, &QPropertyAnimation::finished, m_searchPanel, [this] {
            if (!_searchShown)
                m_searchPanel->hide();
        });
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes one of the values listed in the filter menu of buildAppBar(). The new order is worked out
// from the loaded list, without a request.
void ProductsPage::setStockFilter(const QString &value)
{
    m_filter = inventory::stockFilterFrom(value);
    showProducts();
}

void ProductsPage::setSort(const QString &value)
{
    m_sort = inventory::productSortFrom(value);
    showProducts();
}

// The full load: products first, then categories. A failed product load is reported inside
// _loadProducts() and does not throw, so the categories are still fetched after it.
QCoro::Task<void> ProductsPage::_initializeData()
{
    QPointer<ProductsPage> self(this);
    co_await _loadProducts();
    // After a refusal the page is on its way out, so neither the organisation nor the display is
    // touched any more.
    if (!self || m_ended)
        co_return;
    QString failure;
    try {
        co_await _loadOrganisations();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        MessageBar::showError(this, tr("Error initializing: ") + failure);
    // Needed when _loadOrganisations() threw: it had switched the indicator on and did not get as
    // far as switching it off.
    setLoading(false);
}

// Loads the list that matches the search fields, whose text is read before the wait. Failures end
// here as a message and are not passed to the caller.
QCoro::Task<void> ProductsPage::_loadProducts()
{
    QPointer<ProductsPage> self(this);
    setLoading(true);
    // If load 1 is still waiting when Search is pressed, the counter goes to 2. Load 1 then finds
    // 1 against 2 and returns without touching the products or the indicator, which load 2 takes
    // care of.
    const quint64 generation = ++m_loadGeneration;
    const api::inventory::ProductFilters filters{m_sku->text(), m_barcode->text(), m_search->text()};
    std::optional<api::inventory::ProductListAnswer> answer;
    QString failure;
    try {
        answer = co_await api::inventory::loadProductList(filters);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // A newer load has taken over: its answer decides what shows.
    if (!self || generation != m_loadGeneration)
        co_return;
    // If 3 products came and none could be read, that is a failure, and the products shown before
    // stay. If 20 were read and 3 were not, the 20 are shown and the message at the end tells of
    // the 3.
    if (answer && !answer->refusal && answer->products.isEmpty() && answer->unreadable > 0)
        failure = tr("%1 product(s) could not be read").arg(answer->unreadable);
    if (!failure.isEmpty()) {
        qDebug().noquote() << "Error loading products:" << failure;
        // The products shown before stay; with none, the failure takes their place.
        _loadError = tr("Error loading products: ") + failure;
        MessageBar::showError(this, _loadError);
        setLoading(false);
        co_return;
    }
    if (answer->refusal) {
        // The host refused the organisation's inventory: its text for a while, then the users page.
        m_ended = true;
        MessageBar::show(this, *answer->refusal, MessageBar::Kind::Plain, kRefusalMs);
        if (Navigator *navigator = Navigator::of(this))
            navigator->replaceNamed(QStringLiteral("/users"));
        co_return;
    }
    // Forgets an earlier failure, so that an answer with no products shows the empty panel and not
    // the old error.
    _loadError.clear();
    _products = std::move(answer->products);
    // The model must have the new list before setLoading(false), because showProducts() then works
    // out an order from _products and hands it to the model, and both must speak of the same
    // products. During the first load the categories are still empty; _loadOrganisations() sets
    // the list again once they are known.
    m_model->setProducts(_products, _categories);
    setLoading(false);
    if (answer->unreadable > 0)
        MessageBar::showError(this, tr("%1 product(s) could not be read").arg(answer->unreadable));
}

// Fetches the organisation's data and takes the categories from it. A missing reply is thrown as
// an error for _initializeData() to show.
QCoro::Task<void> ProductsPage::_loadOrganisations()
{
    QPointer<ProductsPage> self(this);
    setLoading(true);
    StandardOrg org(this);
    const std::optional<Json> reply = co_await org.loadUserData();
    if (!self)
        co_return;
    if (!reply)
        throw AppError(tr("The organisation could not be refreshed"));
    // Cleared after the reply has been checked, so a failed refresh keeps the categories known
    // before. Categories that are missing or not an array leave the list empty, and entries that
    // are not objects are skipped.
    _categories.clear();
    const Json &categories = json::at(*reply, "categories");
    if (categories.is_array())
        for (const Json &category : categories)
            if (category.is_object())
                _categories << category;
    // The category lines are worked out once, with the categories now known.
    m_model->setProducts(_products, _categories);
    setLoading(false);
}

// Puts a scanned code into the barcode field and leaves the search to the user. An empty result or
// "-1" keeps whatever the field held.
QCoro::Task<void> ProductsPage::scanIntoBarcode()
{
    QPointer<ProductsPage> self(this);
    const QString code = co_await scanBarcode();
    if (!self || code.isEmpty() || code == QLatin1String("-1"))
        co_return;
    m_barcode->setText(code);
}

void ProductsPage::openEditor(const Product *product) { editAndReload(product); }

// Opens the editor on an earlier form's draft. The draft's key is a parameter by value, so it
// outlives the signal that delivered it. The editor is created after the navigator has been found,
// so it is not left without an owner.
QCoro::Task<void> ProductsPage::openDraft(QString draft)
{
    QPointer<ProductsPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *editor = new ProductEditPage(std::nullopt);
    // The draft is taken up before the page is pushed, so the editor does not appear with an empty
    // form first.
    editor->takeUpDraft(draft);
    const QVariant result = co_await navigator->pushForResult(editor, QStringLiteral("/inventory/products/new"));
    // The type is checked before the value because QVariant would also convert a non-empty text
    // such as "done" to true. Just a real true counts as saved and causes a reload.
    if (self && result.metaType() == QMetaType::fromType<bool>() && result.toBool())
        co_await _initializeData();
}

// Opens the editor for a product, or for a new one when the pointer is null, and reloads after a
// save. Leaving the editor without a saved result keeps the grid as it is.
QCoro::Task<void> ProductsPage::editAndReload(const Product *product)
{
    QPointer<ProductsPage> self(this);
    const bool isNew = product == nullptr;
    // The pointer leads into the model's list, which a reload can replace while the editor is
    // open. It is therefore read before the first wait, and afterwards just isNew is used.
    const QVariant argument = isNew ? QVariant() : QVariant::fromValue(product->toMap());
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->pushNamedForResult(QStringLiteral("/inventory/products/new"), argument);
    if (!self || !(result.metaType() == QMetaType::fromType<bool>() && result.toBool()))
        co_return;
    // A new product repeats the full load with the categories; an edited one reloads the products
    // and keeps the categories already known.
    if (isNew)
        co_await _initializeData();
    else
        co_await _loadProducts();
}

// The search page gets the products of the last load, including those that the stock filter hides
// in the grid at the moment.
void ProductsPage::openNameSearch()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new ProductSearchPage(_products), QStringLiteral("/inventory/products/search"));
}
