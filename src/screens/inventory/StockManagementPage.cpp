/*
 * Lets the user pick a warehouse or location and browse the stock held there, loading both through
 * background tasks. The overview widget signals a choice, viewWarehouse or viewLocation records
 * it, and _loadProducts fetches the rows into _stockRows. From there showStock brings them to the
 * screen: it searches, sorts and cuts them to one page, and refreshBody then picks the visible
 * part. m_visible holds positions in _stockRows, so code that replaces the rows must call
 * showStock afterwards. m_rowsOf remembers which selection the rows belong to, which decides what
 * a failed load may leave on show.
 */
#include "screens/inventory/StockManagementPage.h"
#include "screens/inventory/WarehouseOverview.h"
#include "api/inventory/StockCounting.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/inventory/StockByLocation.h"
#include "core/inventory/StockCounts.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowActivation.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Keys under which m_tasks tracks the two loads, so that a stock load and an overview load are
// told apart.
enum StockTask { LoadOverview, LoadStock };

// What the overview needs: the organisation's money format and the locations reply.
struct StockOverview {
    // Stays unset when the organisation's currency_format is not a string.
    std::optional<QString> currencyFormat;
    api::inventory::LocationsOutcome locations;
};

// Runs two requests in turn, the user data first and the locations second. Missing user data
// throws, which ends in the error handler of _loadLocations before any locations are asked for.
QCoro::Task<StockOverview> fetchStockOverview(QPointer<QObject> origin)
{
    StandardOrg org(origin);
    const std::optional<Json> link = co_await org.loadUserData();
    if (!link)
        throw AppError(QStringLiteral("The session could not be refreshed"));
    StockOverview overview;
    const Json &format = json::at(json::at(*link, "organisation"), "currency_format");
    if (format.is_string())
        overview.currencyFormat = json::text(format);
    // A failure to load the locations travels inside the outcome instead of as an exception, so
    // the currency format read above still reaches the page.
    overview.locations = co_await api::inventory::tryLoadWarehouses();
    co_return overview;
}


} // namespace

// Builds the widgets first and loads afterwards. The signal handlers and refreshBody use the
// member widgets without null checks, so the busyChanged connection and the first refreshBody come
// after everything is built.
StockManagementPage::StockManagementPage(QWidget *parent) : QWidget(parent), m_tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("StockManagementPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 8, 0);
    m_back = titleBarButton(Icons::ArrowLeft, tr("Back to warehouses"), "backButton", this);
    connect(m_back, &QToolButton::clicked, this, &StockManagementPage::showOverview);
    bar->addWidget(m_back);
    m_title = plainLabel(tr("Stock Management"), this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 3);
    m_title->setFont(titleFont);
    bar->addWidget(m_title, 1);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search products..."));
    m_search->setAccessibleName(tr("Search products"));
    clearableField(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _searchText = text;
        _page = 1;
        showStock();
    });
    bar->addWidget(m_search, 1);
    m_searchToggle = titleBarButton(Icons::MagnifyingGlass, tr("Search"), "searchToggle", this);
    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearching(!_isSearching); });
    bar->addWidget(m_searchToggle);
    m_sort = titleBarButton(0xF0DC, tr("Sort"), "sortButton", this);  // sort
    m_sort->setPopupMode(QToolButton::InstantPopup);
    auto *sortMenu = new QMenu(m_sort);
    const std::pair<const char *, QString> sorts[] = {{"productname", tr("Sort by Name")}, {"cost", tr("Sort by Cost")},
                                                      {"sale", tr("Sort by Sale Price")}, {"quantity", tr("Sort by Quantity")}};
    for (const auto &[key, text] : sorts) {
        // The lambda captures its own QString copy of the key, so the menu action does not depend
        // on the local sorts array, which is gone once the constructor returns.
        const QString sortKey = QLatin1String(key);
        sortMenu->addAction(text, this, [this, sortKey] { chooseSort(sortKey); });
    }
    m_sort->setMenu(sortMenu);
    bar->addWidget(m_sort);
    m_refresh = titleBarButton(Icons::RotateRight, tr("Refresh"), "refreshButton", this);
    // Reloads whichever view is showing: the stock of the current selection, or the warehouses.
    connect(m_refresh, &QToolButton::clicked, this, [this] { _showingStock ? _loadProducts() : _loadLocations(); });
    bar->addWidget(m_refresh);
    layout->addLayout(bar);

    m_body = new QStackedWidget(this);
    auto *busy = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(busy);
    auto *indicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 50, busy);
    indicator->setAccessibleName(tr("Loading"));
    busyLayout->addWidget(indicator, 0, Qt::AlignCenter);
    // The order of the addWidget calls matters: refreshBody selects by number, 0 for the busy
    // indicator, 1 for the overview and 2 for the stock list.
    m_body->addWidget(busy);
    m_overview = new WarehouseOverview(m_body);
    connect(m_overview, &WarehouseOverview::warehouseChosen, this, &StockManagementPage::viewWarehouse);
    connect(m_overview, &WarehouseOverview::locationChosen, this, &StockManagementPage::viewLocation);
    m_body->addWidget(m_overview);
    m_body->addWidget(buildStockList());
    layout->addWidget(m_body, 1);

    m_menu = new BottomMenuBar(_currentIndex, this);
    connect(m_menu, &BottomMenuBar::tapped, this, [this](int index) { _currentIndex = index; });
    layout->addWidget(m_menu);

    connect(m_tasks, &PageTasks::busyChanged, this, [this] { refreshBody(); });
    refreshBody();
    // The zero timer starts the first load from the event loop, after the constructor has
    // returned. With this as context, nothing runs if the page is destroyed before then.
    QTimer::singleShot(0, this, [this] { _loadLocations(); });
}

// Creates the stock part of m_body. m_stockState holds the "No products found" label at 0 and the
// list with its pager at 1, the numbers showStock uses. The totals footer sits outside that stack,
// so showStock hides it separately.
QWidget *StockManagementPage::buildStockList()
{
    auto *stock = new QWidget(m_body);
    auto *l = new QVBoxLayout(stock);
    l->setContentsMargins(12, 4, 12, 4);
    m_stockState = new QStackedWidget(stock);
    QLabel *none = plainLabel(tr("No products found"), m_stockState);
    none->setObjectName(QStringLiteral("noProducts"));
    none->setAlignment(Qt::AlignCenter);
    m_stockState->addWidget(none);

    auto *listed = new QWidget(m_stockState);
    auto *listedLayout = new QVBoxLayout(listed);
    listedLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new RecordTableModel({list::Column::text(tr("Product"), "product_name"), list::Column::text(tr("SKU"), "sku")}, this);
    // Paging is done by showStock, which hands the model the rows of a single page.
    m_model->setPageSize(0);
    m_list = new QListView(listed);
    m_list->setObjectName(QStringLiteral("stockList"));
    m_list->setAccessibleName(tr("Stock"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With a font 16 pixels high, line is 20 and the card height passed below is 5 * 20 + 8 = 108.
    const int line = QFontMetrics(font()).height() + 4;
    // The painter reads m_currencyFormat at the time of painting, so a format that arrives with a
    // later load applies without building the delegate again.
    auto *cards = new CardDelegate([this](const CardDelegate::Card &c) { paintStockCard(c, m_currencyFormat); }, 5 * line + 8, m_list);
    cards->setHeightForWidth([font = font()](int width) { return stockCardHeight(font, width); });
    // Read as the card shows it: the product, then its figures with their captions.
    m_model->setAccessibleText([this](const list::RecordSet &records, int record) {
        // The record counts within the rows given to the model, which are those of the current
        // page, and is not a position in _stockRows.
        const Json &row = records.rows()[size_t(record)];
        QStringList parts{records.text(record, 0), inventory::skuText(row)};
        for (const CardDelegate::Figure &figure : stockFigures(row, m_currencyFormat))
            parts << figure.caption + QLatin1Char(' ') + figure.value;
        parts << inventory::placeText(row);
        return parts.join(QStringLiteral(", "));
    });
    m_list->setItemDelegate(cards);
    onRowActivated(m_list, [this](const QModelIndex &index) { openRow(m_model->rowAt(index.row())); });
    listedLayout->addWidget(m_list, 1);
    auto *pager = new QHBoxLayout;
    m_previous = stockButton(tr("Previous page"), "previousPage", listed);
    m_previous->setText(QString());
    m_previous->setIcon(Icons::icon(Icons::ArrowLeft));
    connect(m_previous, &QPushButton::clicked, this, [this] { goToPage(_page - 1); });
    m_pageLabel = plainLabel(QString(), listed);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_next = stockButton(tr("Next page"), "nextPage", listed);
    m_next->setText(QString());
    m_next->setIcon(Icons::icon(Icons::ArrowRight));
    connect(m_next, &QPushButton::clicked, this, [this] { goToPage(_page + 1); });
    pager->addStretch(1);
    pager->addWidget(m_previous);
    pager->addWidget(m_pageLabel);
    pager->addWidget(m_next);
    pager->addStretch(1);
    listedLayout->addLayout(pager);
    m_stockState->addWidget(listed);
    l->addWidget(m_stockState, 1);

    QFrame *footer = card(stock);
    m_footer = footer;
    auto *figures = new QHBoxLayout(footer);
    m_items = stockFigure("itemsTotal", footer);
    m_cost = stockFigure("costTotal", footer);
    m_sale = stockFigure("saleTotal", footer);
    const std::pair<QLabel *, QString> totals[] = {{m_items, tr("Items")}, {m_cost, tr("Cost")}, {m_sale, tr("Sale")}};
    for (const auto &[figure, caption] : totals) {
        auto *box = new QVBoxLayout;
        QLabel *text = plainLabel(caption, footer);
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(text);
        box->addWidget(figure);
        figures->addLayout(box);
    }
    l->addWidget(footer);
    return stock;
}

QTreeWidget *StockManagementPage::warehouseTree() const { return m_overview->tree(); }

bool StockManagementPage::isLoading() const { return m_tasks->isBusy(); }

int StockManagementPage::pageCount() const { return inventory::stockPageCount(int(m_visible.size())); }

// Brings the body and the title bar in line with the current state, and is called after each
// change of it. Loading wins over both views, while the back, search and sort controls follow
// _showingStock even during a load.
void StockManagementPage::refreshBody()
{
    const bool loading = isLoading();
    m_body->setCurrentIndex(loading ? 0 : (_showingStock ? 2 : 1));
    m_back->setVisible(_showingStock);
    m_searchToggle->setVisible(_showingStock);
    m_sort->setVisible(_showingStock);
    m_search->setVisible(_showingStock && _isSearching);
    m_title->setVisible(!m_search->isVisible());
}

// Handles two kinds of failure: a thrown one goes to the error handler, and one reported in the
// outcome is shown while the rest of the overview is still used.
void StockManagementPage::_loadLocations()
{
    m_tasks->latest<StockOverview>(
        LoadOverview, fetchStockOverview(this),
        [this](StockOverview overview) {
            m_currencyFormat = overview.currencyFormat;
            if (!overview.locations.failure.isEmpty())
                MessageBar::showError(this, tr("Error loading locations: ") + overview.locations.failure);
            // Without a reply the warehouses and locations of the last good load stay, and are
            // shown again below.
            if (overview.locations.reply) {
                _warehouses = overview.locations.reply->warehouse;
                _locations = overview.locations.reply->locations;
            }
            m_overview->showWarehouses(_warehouses, _locations);
            refreshBody();
        },
        [this](const std::exception &e) { MessageBar::showError(this, tr("Error loading locations: ") + errorText(e)); });
    refreshBody();
}

void StockManagementPage::_loadProducts()
{
    // The key joins both ids: warehouse 12 as a whole gives "12/", and location 7 with no
    // warehouse gives "/7". The handlers capture it, so they compare against the selection asked
    // for, even if the members have changed since.
    const QString asked = _selectedWarehouse + QLatin1Char('/') + _selectedLocation;
    m_tasks->latest<api::inventory::StockLevels>(
        LoadStock, api::inventory::loadStockLevels(_selectedWarehouse, _selectedLocation),
        [this, asked](api::inventory::StockLevels levels) {
            _stockRows = std::move(levels.rows);
            _summary = std::move(levels.summary);
            m_rowsOf = asked;
            _showingStock = true;
            showStock();
        },
        [this, asked](const std::exception &e) {
            qDebug() << "Error loading products:" << errorText(e);
            // A failed refresh keeps the rows it meant to renew; rows of the warehouse or location
            // chosen before must not stand as this one's stock.
            if (m_rowsOf != asked) {
                _stockRows.clear();
                _summary = Json::object();
                // The emptied list now counts as this selection's, so a second failure in a row
                // takes the branch that leaves the rows alone.
                m_rowsOf = asked;
                showStock();
            }
            MessageBar::showError(this, tr("Error loading products: ") + errorText(e));
        });
    refreshBody();
}

// Ignores an index outside the loaded warehouses. The location is cleared so that the request
// covers the whole warehouse, and the stock view is entered before the load; viewLocation instead
// leaves that to a successful load.
void StockManagementPage::viewWarehouse(int warehouse)
{
    if (warehouse < 0 || warehouse >= int(_warehouses.size()))
        return;
    _selectedWarehouse = json::str(_warehouses[size_t(warehouse)], "id");
    _selectedLocation.clear();
    _page = 1;
    _showingStock = true;
    showStock();
    _loadProducts();
}

void StockManagementPage::viewLocation(const inventory::StockLocation &location)
{
    _selectedLocation = location.id.text();
    _page = 1;
    _loadProducts();
}

// Drops the selection but keeps the rows and m_rowsOf, so the next load can still tell whose stock
// the rows are.
void StockManagementPage::showOverview()
{
    _selectedWarehouse.clear();
    _selectedLocation.clear();
    _showingStock = false;
    refreshBody();
}

void StockManagementPage::setSearching(bool searching)
{
    _isSearching = searching;
    if (!searching) {
        // Closing the search keeps the page the user was on.
        const QSignalBlocker quiet(m_search);
        // With signals blocked, the textChanged handler that would set _page to 1 does not run, so
        // the search text and the list are updated by hand here.
        m_search->clear();
        _searchText.clear();
        showStock();
    }
    m_searchToggle->setIcon(Icons::icon(searching ? 0xF00D : Icons::MagnifyingGlass));  // xmark
    refreshBody();
    if (searching)
        m_search->setFocus();
}

void StockManagementPage::chooseSort(const QString &key)
{
    m_order.choose(key);
    showStock();
}

// Accepts any number, since the pager buttons pass _page - 1 and _page + 1 unchecked; clamping to
// the pages of the current search happens here.
void StockManagementPage::goToPage(int page)
{
    _page = inventory::clampStockPage(page, int(m_visible.size()));
    showStock();
}

std::vector<Json> StockManagementPage::shownRows() const
{
    std::vector<Json> rows;
    for (int i = 0; i < m_model->rowCount(); ++i)
        rows.push_back(m_model->rowAt(i));
    return rows;
}

// Rebuilds the list, pager and footer from _stockRows, _searchText, m_order and _page. It asks the
// server for nothing, so searching, sorting and paging work on the rows already loaded.
void StockManagementPage::showStock()
{
    m_visible = inventory::stockRowOrder(_stockRows, _searchText, m_order);
    // A reload with fewer rows keeps the page within those left.
    _page = inventory::clampStockPage(_page, int(m_visible.size()));
    // Pages count from 1. With 20 rows a page and 45 matches, page 3 gives first = 40 and last =
    // min(60, 45) = 45, so five rows are shown.
    const int first = (_page - 1) * inventory::stockRowsPerPage;
    const int last = std::min(first + inventory::stockRowsPerPage, int(m_visible.size()));
    std::vector<Json> page;
    for (int i = first; i < last; ++i)
        page.push_back(_stockRows[size_t(m_visible[size_t(i)])]);
    m_model->setRows(std::move(page));
    m_stockState->setCurrentIndex(m_visible.empty() ? 0 : 1);
    m_footer->setVisible(!m_visible.empty());
    const int pages = pageCount();
    m_pageLabel->setText(QString::number(_page) + tr(" of ") + QString::number(pages));
    m_previous->setEnabled(_page > 1);
    m_next->setEnabled(_page < pages);
    // The totals come from the summary loaded with the rows, so a search narrows the list without
    // changing them.
    m_items->setText(inventory::summaryFigure(_summary, "total_items"));
    m_cost->setText(inventory::stockMoney(json::at(_summary, "total_cost_value"), m_currencyFormat));
    m_sale->setText(inventory::stockMoney(json::at(_summary, "total_sale_value"), m_currencyFormat));
    refreshBody();
}

// Does nothing when the page has no Navigator above it.
void StockManagementPage::openRow(const Json &row)
{
    // The editor opens over this page; the stock shown is not reloaded on return.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pushNamed(QStringLiteral("/inventory/products/new"), QVariant::fromValue(inventory::stockRowProductMap(row)));
}
