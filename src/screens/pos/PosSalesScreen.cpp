/*
 * Runs the selling page of one till session. The constructor builds title bar, sale tabs, product
 * panel and cart around one SaleTabs and one ProductSearch, then starts a load whose answer passes
 * through loaded() to the cards, the search, the keyboard and the salesperson list. From then on
 * signals drive the page: changes of tabs or cart run showTabs(), new search results run
 * showResults(), and both redraw from the models. A grid row is a position in the search results,
 * whose values are indices into the loaded products, so the card list and the search catalogue
 * have to be set together and in the same order.
 */
#include "screens/pos/PosSalesScreen.h"

#include "api/pos/Load.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Preferences.h"
#include "core/pos/ProductSearch.h"
#include "core/pos/SaleTabs.h"
#include "screens/inventory/ProductGrid.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "screens/pos/ConfigurationRequiredDialog.h"
#include "screens/pos/PosCheckoutScreen.h"
#include "screens/pos/LineAuthorisation.h"
#include "screens/pos/PosCartPanel.h"
#include "screens/pos/PosKeyboard.h"
#include "screens/pos/PosSalespersonSelector.h"
#include "screens/pos/PosScreens.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Taken off a grid cell before the tile's three by four shape is worked out, then added back to
// its height; see layoutGrid().
constexpr int kCardGap = 12;
constexpr char32_t kExit = 0xF2F5;
constexpr char32_t kBarcode = 0xF02A;

// These buttons show an icon and no text, so the tip doubles as the name a screen reader speaks.
QToolButton *barButton(char32_t glyph, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(Icons::icon(glyph));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

// Without a table the session number makes the title. With one, its name wins and the number
// stands in when the name is empty: table 7 without a name gives "Multi-Tab POS - Table 7".
QString titleOf(qint64 sessionId, std::optional<qint64> tableId, const QString &tableName)
{
    if (!tableId)
        return QStringLiteral("Multi-Tab POS - Session %1").arg(sessionId);
    return QStringLiteral("Multi-Tab POS - ") + (tableName.isEmpty() ? QStringLiteral("Table %1").arg(*tableId) : tableName);
}

// A row of chips: one checkable button each, only one on.
void fillChips(QHBoxLayout *row, const QList<std::pair<QString, bool>> &chips, const std::function<void(int)> &chosen)
{
    // The same row is filled again on each redraw, so it is emptied first. takeAt() hands over the
    // layout item but not its widget, hence two deletes; the trailing stretch has a null widget,
    // and deleting null does nothing.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *group = new QButtonGroup(row);
    for (int i = 0; i < chips.size(); ++i) {
        auto *chip = new QPushButton(chips[i].first);
        chip->setAccessibleName(chips[i].first);
        chip->setCheckable(true);
        chip->setChecked(chips[i].second);
        // The id is the chip's position in the list and is what chosen receives: 0 for the leading
        // "All" chip, 1 for the first category after it.
        group->addButton(chip, i);
        row->addWidget(chip);
    }
    row->addStretch(1);
    // idClicked comes from a press and not from setChecked(), so filling the row does not call
    // chosen. An exclusive group still reports a press on the chip that is already on, which
    // showCategories() needs to undo a choice.
    QObject::connect(group, &QButtonGroup::idClicked, group, chosen);
}
} // namespace

PosSalesScreen::PosSalesScreen(qint64 sessionId, std::optional<qint64> tableId, QString tableName,
                               std::optional<Json> tableOrder, QWidget *parent)
    : QWidget(parent), m_sessionId(sessionId), m_tableId(tableId), m_tableName(std::move(tableName)),
      m_tableOrder(std::move(tableOrder))
{
    setObjectName(QStringLiteral("PosSalesScreen"));
    m_tasks = new PageTasks(this);
    // The tabs and the search come before the widgets, because buildProducts() connects to
    // m_search and the cart panel takes its cart from m_tabs.
    m_tabs = new pos::SaleTabs(Preferences::instance().getString(QStringLiteral("org_id")).value_or(QString()), m_tableId, m_tableName, this);
    m_search = new pos::ProductSearch(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The title is made from the members: the tableName parameter was already moved from in the
    // initialiser list.
    TitleBar bar = makeTitleBar(this, titleOf(sessionId, m_tableId, m_tableName));
    m_salesperson = new PosSalespersonSelector(bar.bar);
    connect(m_salesperson, &PosSalespersonSelector::chosen, this,
            [this](const std::optional<pos::PosUser> &user) { m_tabs->cart().setSalesperson(user); });
    bar.row->addWidget(m_salesperson);
    m_customer = new QWidget(bar.bar);
    auto *customerRow = new QHBoxLayout(m_customer);
    customerRow->setContentsMargins(0, 0, 0, 0);
    m_customerName = new QLabel(m_customer);
    // The name comes from a customer record; plain text keeps QLabel from reading markup in it.
    m_customerName->setTextFormat(Qt::PlainText);
    customerRow->addWidget(m_customerName);
    QToolButton *clearCustomer = barButton(Icons::Xmark, QStringLiteral("Remove customer"), m_customer);
    connect(clearCustomer, &QToolButton::clicked, this, [this] { m_tabs->cart().setCustomer(std::nullopt); });
    customerRow->addWidget(clearCustomer);
    bar.row->addWidget(m_customer);
    QToolButton *refresh = barButton(Icons::RotateRight, QStringLiteral("Refresh Data"), bar.bar);
    connect(refresh, &QToolButton::clicked, this, &PosSalesScreen::refreshData);
    bar.row->addWidget(refresh);
    QToolButton *cashUp = barButton(Icons::Wallet, QStringLiteral("Cash Up"), bar.bar);
    cashUp->setEnabled(bool(PosScreens::cashUpFactory()));
    bar.row->addWidget(cashUp);
    QToolButton *exit = barButton(kExit, QStringLiteral("Exit POS"), bar.bar);
    connect(exit, &QToolButton::clicked, this, &PosSalesScreen::exitPos);
    bar.row->addWidget(exit);
    layout->addWidget(bar.bar);

    // Page 0 is the spinner and page 1 the selling area, fixed by the order of the addWidget()
    // calls. isLoading() and loaded() count on these numbers.
    m_states = new QStackedWidget(this);
    auto *busy = new QWidget(m_states);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addStretch(1);
    busyLayout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 48, busy), 0, Qt::AlignCenter);
    busyLayout->addWidget(new QLabel(QStringLiteral("Loading POS..."), busy), 0, Qt::AlignCenter);
    busyLayout->addStretch(1);
    m_states->addWidget(busy);

    auto *ready = new QWidget(m_states);
    auto *readyLayout = new QVBoxLayout(ready);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QHBoxLayout;
    m_tabBar = new QTabBar(ready);
    m_tabBar->setObjectName(QStringLiteral("saleTabs"));
    m_tabBar->setAccessibleName(QStringLiteral("Open sales"));
    m_tabBar->setTabsClosable(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    // tabBarClicked reports -1 for a press beside the tabs, and setCurrentIndex() does not send
    // it, so showTabs() can move the bar without switching sales again.
    connect(m_tabBar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index != m_tabs->current())
            m_tabs->switchTo(index);
    });
    // QTabBar removes nothing itself on this signal. The model decides, possibly answering with a
    // notice, and the bar follows when showTabs() runs.
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (auto notice = m_tabs->closeTab(index))
            showPosNotice(this, *notice);
    });
    strip->addWidget(m_tabBar, 1);
    QToolButton *newTab = barButton(Icons::Plus, QStringLiteral("New Tab"), ready);
    newTab->setObjectName(QStringLiteral("newTab"));
    connect(newTab, &QToolButton::clicked, this, [this] { m_tabs->createTab(); });
    strip->addWidget(newTab);
    readyLayout->addLayout(strip);

    auto *body = new QSplitter(ready);
    body->setChildrenCollapsible(false);
    body->addWidget(buildProducts());
    // The cart's address is taken once here, once for the keyboard and once for the changed
    // connection. This relies on SaleTabs keeping the same Cart object while tabs are switched.
    m_cart = new PosCartPanel(&m_tabs->cart(), body);
    body->addWidget(m_cart);
    // Spare width is shared two to one between products and cart.
    body->setStretchFactor(0, 2);
    body->setStretchFactor(1, 1);
    readyLayout->addWidget(body, 1);
    m_states->addWidget(ready);
    layout->addWidget(m_states, 1);

    // Has to follow buildProducts(), which creates m_searchField. Keyboard and cart panel lead to
    // the same checkout() and applyEdit(), so a key and a button behave alike.
    m_keys = new PosKeyboard(this, &m_tabs->cart(), m_searchField);
    connect(m_keys, &PosKeyboard::checkoutRequested, this, &PosSalesScreen::checkout);
    connect(m_keys, &PosKeyboard::applyRequested, this, &PosSalesScreen::applyEdit);
    connect(m_cart, &PosCartPanel::applyRequested, this, &PosSalesScreen::applyEdit);
    connect(m_cart, &PosCartPanel::checkoutRequested, this, &PosSalesScreen::checkout);
    connect(m_cart, &PosCartPanel::tipChosen, m_tabs, &pos::SaleTabs::flush);
    connect(m_tabs, &pos::SaleTabs::tabsChanged, this, &PosSalesScreen::showTabs);
    // Cart changes redraw the tabs too, because a tab's text carries its line count and its icon
    // the unsaved mark, and the title bar shows the cart's customer and salesperson.
    connect(&m_tabs->cart(), &pos::Cart::changed, this, &PosSalesScreen::showTabs);

    // Comes last, since the answer reaches the search, the keyboard, the grid and the selector,
    // which must exist by then.
    refreshData();
}

PosSalesScreen::~PosSalesScreen() = default;

// Reads the visible page, so it stays true when loaded() returns early for a restaurant session
// without a table. A later refresh does not make it true again, as nothing puts page 0 back.
bool PosSalesScreen::isLoading() const { return m_states->currentIndex() == 0; }

// Called once from the constructor. Besides returning the panel it sets the search field, chip
// rows, grid, model and delegate that the other methods use, so none of those may run before it.
QWidget *PosSalesScreen::buildProducts()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    m_searchField = new QLineEdit(panel);
    m_searchField->setObjectName(QStringLiteral("productSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Scan barcode or search products (F1)..."));
    m_searchField->setAccessibleName(QStringLiteral("Search products"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->addAction(Icons::icon(kBarcode), QLineEdit::LeadingPosition);
    connect(m_searchField, &QLineEdit::textChanged, m_search, &pos::ProductSearch::setText);
    // Enter adds the one product a search found; with more, or none, nothing.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        // Brings the results in line with the text before they are counted: Enter can follow the
        // last character at once, as it does from a scanner, and an older result list could name
        // another product.
        m_search->filterNow();
        if (m_search->results().size() == 1)
            m_tabs->cart().addProduct(m_search->products().at(m_search->results().first()), m_data.taxes);
    });
    layout->addWidget(m_searchField);

    m_categoryRow = new QWidget(panel);
    m_categoryButtons = new QHBoxLayout(m_categoryRow);
    m_categoryButtons->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_categoryRow);
    m_subcategoryRow = new QWidget(panel);
    m_subcategoryButtons = new QHBoxLayout(m_subcategoryRow);
    m_subcategoryButtons->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subcategoryRow);

    // Page 0 is the message and page 1 the grid; showResults() picks between them by number.
    m_productStates = new QStackedWidget(panel);
    m_noProducts = new QLabel(m_productStates);
    m_noProducts->setAlignment(Qt::AlignCenter);
    m_noProducts->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    m_productStates->addWidget(m_noProducts);
    m_products = new ProductGridModel(this);
    m_grid = new QListView(m_productStates);
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_grid->setAccessibleName(QStringLiteral("Products"));
    m_grid->setModel(m_products);
    // Rows of cards laid out from the grid size, so ten thousand products cost no more than a page.
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    // Lets the view take one size for the whole list instead of asking the delegate about each
    // item. This holds because layoutGrid() gives the cards one common size.
    m_grid->setUniformItemSizes(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *pictures = new PictureCache(QSize(200, 150), this);
    m_delegate = new ProductCardDelegate(pictures, m_grid);
    m_grid->setItemDelegate(m_delegate);
    // A picture that arrives later changes no row of the model, so the viewport is repainted to
    // have the visible cards drawn again with it.
    connect(pictures, &PictureCache::arrived, m_grid->viewport(), qOverload<>(&QWidget::update));
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) { addTile(index.row()); });
    connect(m_grid, &QListView::activated, this, [this](const QModelIndex &index) { addTile(index.row()); });
    m_productStates->addWidget(m_grid);
    layout->addWidget(m_productStates, 1);
    connect(m_search, &pos::ProductSearch::resultsChanged, this, &PosSalesScreen::showResults);
    return panel;
}

// Success and failure both end in loaded(). A refresh that fails therefore replaces the lists on
// screen with empty ones, while the open sales stay in their tabs.
void PosSalesScreen::refreshData()
{
    m_tasks->latest<pos::PosData>(
        Load, api::pos::load(), [this](pos::PosData data) { loaded(std::move(data)); },
        [this](const std::exception &e) {
            // A failed load sells from empty lists; checkout then asks for the configuration.
            showPosNotice(this, pos::Notice::failure(QStringLiteral("Error loading POS data: ") + errorText(e)));
            loaded(pos::PosData());
        });
}

// Handles the first load and each refresh. m_data is replaced before anything else because the
// show methods called below read from it.
void PosSalesScreen::loaded(pos::PosData data)
{
    m_data = std::move(data);
    QList<Product> products;
    products.reserve(m_data.products.size());
    // The cards draw from the till's own reading of each product: the server's records are
    // loose about kinds, and one odd value must not stop the catalogue.
    for (const pos::PosProduct &p : m_data.products) {
        Product card;
        card.id = p.id.text();
        card.productname = p.name.isEmpty() ? QStringLiteral("Unknown") : p.name;
        if (!p.imageUrl.isEmpty())
            card.imageUrl = p.imageUrl;
        card.sellingPrice = p.price;
        // Cuts the fraction off, so a stock of 2.5 reaches the card as 2. Whether a tile can be
        // pressed is not decided from this number: addTile() asks the original product.
        card.stockQuantity = qint64(p.stock.toDouble());
        card.category = p.categoryId.text();
        products << card;
    }
    m_products->setProducts(std::move(products));
    // Must get the products in the order the cards were built in. showResults() hands the search's
    // indices to the grid model, and a different order would show one product and sell another.
    m_search->setCatalogue(m_data.products, m_data.categories);
    m_keys->setCatalogue(m_data.products, m_data.taxes);
    m_salesperson->setUsers(m_data.users);
    m_salesperson->setVisible(!m_data.users.isEmpty());
    showCategories();
    if (m_data.config.restaurantMode && !m_tableId)
        return;  // the floor plan takes this screen's place once it is installed; until then it stays loading
    // Open sales are brought back once per screen. "Refresh Data" passes here again and must leave
    // the sales in hand alone. The table's order is restored after start(), into tabs that already
    // exist.
    if (!m_started) {
        m_started = true;
        if (auto restored = m_tabs->start())
            showPosNotice(this, *restored);
        if (m_tableOrder)
            if (auto restored = m_tabs->restoreTableOrder(*m_tableOrder))
                showPosNotice(this, *restored);
    }
    showTabs();
    showResults();
    m_states->setCurrentIndex(1);
    // Measured after the page is switched, since the viewport of a hidden page may not have its
    // real width yet.
    layoutGrid();
}

void PosSalesScreen::showTabs()
{
    // Keeps the bar's own signals quiet while tabs are removed, added and selected, so no listener
    // acts on a half updated bar.
    const QSignalBlocker block(m_tabBar);
    // Tabs are matched by position, not identity. If the first of three is closed, the bar drops
    // its last tab and the remaining two get new text.
    while (m_tabBar->count() > m_tabs->count())
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (int i = 0; i < m_tabs->count(); ++i) {
        const pos::PosTab tab = m_tabs->tab(i);
        QString text = tab.name;
        // Counts lines, not units: a single line with a quantity of five adds " (1)".
        if (!tab.sale.lines.empty())
            text += QStringLiteral(" (%1)").arg(tab.sale.lines.size());
        if (i >= m_tabBar->count())
            m_tabBar->addTab(text);
        else
            m_tabBar->setTabText(i, text);
        // The empty icon is set on purpose: positions are reused, so a mark left by another sale
        // has to be taken off.
        m_tabBar->setTabIcon(i, tab.hasUnsavedData()
                                    ? Icons::icon(0xF111, Icons::Style::Solid, Theme::color(Theme::Role::Warning))
                                    : QIcon());
    }
    m_tabBar->setCurrentIndex(m_tabs->current());
    const pos::Cart &cart = m_tabs->cart();
    m_salesperson->setCurrent(cart.salesperson());
    m_customer->setVisible(cart.customer().has_value());
    // A customer whose name is empty is still shown, as "Customer", so the remove button keeps a
    // label beside it.
    if (cart.customer()) {
        const QString name = json::str(*cart.customer(), "name");
        m_customerName->setText(name.isEmpty() ? QStringLiteral("Customer") : name);
    }
}

// Rebuilds both chip rows from the choice held in m_search. The chips keep no choice of their own,
// so this has to run after each change of category, subcategory or catalogue.
void PosSalesScreen::showCategories()
{
    const QList<pos::PosCategory> top = pos::topLevelCategories(m_data.categories);
    m_categoryRow->setVisible(!top.isEmpty());
    QList<std::pair<QString, bool>> chips{{QStringLiteral("All"), !m_search->category()}};
    for (const pos::PosCategory &c : top)
        chips.append({c.name.isEmpty() ? QStringLiteral("Category") : c.name, m_search->category() == c.id});
    // The list is captured by value because the chips outlive this call, and a refresh may replace
    // m_data in the meantime.
    fillChips(m_categoryButtons, chips, [this, top](int i) {
        // A second press on the chosen chip chooses none.
        const bool again = i > 0 && m_search->category() == top.at(i - 1).id;
        // Chip 0 is "All", so chip i stands for top.at(i - 1). Pressing chip 2 while top.at(1) is
        // chosen makes again true and clears the choice; pressing chip 3 instead chooses
        // top.at(2).
        m_search->chooseCategory(i == 0 || again ? std::nullopt : std::optional<Id>(top.at(i - 1).id));
        // Put off to the event loop because the rebuild deletes the very chip whose click is still
        // being handled.
        QTimer::singleShot(0, this, &PosSalesScreen::showCategories);
    });

    const QList<pos::PosCategory> children =
        m_search->category() ? pos::childCategories(m_data.categories, *m_search->category()) : QList<pos::PosCategory>();
    m_subcategoryRow->setVisible(!children.isEmpty());
    // Chips from an earlier category stay in the hidden row; the next fillChips() on it deletes
    // them.
    if (children.isEmpty())
        return;
    QString parentName;
    for (const pos::PosCategory &c : top)
        if (c.id == *m_search->category())
            parentName = c.name;
    QList<std::pair<QString, bool>> subs{{QStringLiteral("All ") + parentName, !m_search->subcategory()}};
    for (const pos::PosCategory &c : children)
        subs.append({c.name.isEmpty() ? QStringLiteral("Subcategory") : c.name, m_search->subcategory() == c.id});
    fillChips(m_subcategoryButtons, subs, [this, children](int i) {
        // The same shift by one as above: chip 0 is the "All" of the parent, chip 1 the first
        // child.
        const bool again = i > 0 && m_search->subcategory() == children.at(i - 1).id;
        m_search->chooseSubcategory(i == 0 || again ? std::nullopt : std::optional<Id>(children.at(i - 1).id));
        QTimer::singleShot(0, this, &PosSalesScreen::showCategories);
    });
}

void PosSalesScreen::showResults()
{
    const QList<int> &results = m_search->results();
    m_products->setOrder(std::vector<int>(results.begin(), results.end()));
    // Chosen by the text alone, so a category without products also shows "Scan or search
    // products" while nothing is typed.
    m_noProducts->setText(m_search->text().isEmpty() ? QStringLiteral("Scan or search products")
                                                     : QStringLiteral("No products found"));
    m_productStates->setCurrentIndex(results.isEmpty() ? 0 : 1);
}

// Turns a grid row into a product by two steps: with results {4, 9}, row 1 adds products().at(9).
// A row outside the present results is ignored.
void PosSalesScreen::addTile(int row)
{
    const QList<int> &results = m_search->results();
    if (row < 0 || row >= results.size())
        return;
    const pos::PosProduct &product = m_search->products().at(results.at(row));
    if (!product.inStock())
        return;  // out-of-stock tiles take no presses; a scanned code still adds the product
    m_tabs->cart().addProduct(product, m_data.taxes);
}

// The notice and the change are independent: an edit may bring either, both or neither. A change
// is not finished here but handed to applyLineChange() with the configuration and users of the
// last load.
void PosSalesScreen::applyEdit()
{
    const pos::QuickEditResult result = m_tabs->cart().applyQuickEdit();
    if (result.notice)
        showPosNotice(this, *result.notice);
    if (result.change)
        m_tasks->latest<bool>(Apply, applyLineChange(this, &m_tabs->cart(), *result.change, m_data.config, m_data.users),
                              [](bool) {});
}

void PosSalesScreen::checkout()
{
    if (m_tabs->cart().isEmpty()) {
        showPosNotice(this, pos::Notice::failure(QStringLiteral("Cart is empty")));
        return;
    }
    // Checked before the checkout is built, so the cashier learns of missing defaults on the sales
    // screen and the cart stays as it is.
    const QStringList missing = m_data.defaults().missing();
    if (!missing.isEmpty()) {
        m_tasks->latest<bool>(Apply, showConfigurationRequired(this, missing), [](bool) {});
        return;
    }
    // Without a navigator around this page there is nowhere to push the checkout, and the request
    // ends quietly.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const pos::Cart &cart = m_tabs->cart();
    PosCheckoutSale sale;
    sale.items = cart.lines();
    sale.subtotal = cart.totals().subtotal;
    sale.taxTotal = cart.totals().tax;
    sale.total = cart.totals().total();  // the tip is not charged at this checkout
    sale.customer = cart.customer();
    sale.sessionId = m_sessionId;
    sale.defaults = m_data.defaults();
    // Closes a circle with the answer below: the state left by a checkout that ended without an
    // order is stored by setCheckoutState() and handed back on the next opening.
    sale.resumeState = m_tabs->checkoutState();
    // The checkout answers for the tab that opened it: the sales screen is hidden meanwhile, so
    // that tab is still the current one when the answer comes.
    m_tasks->latest<QVariant>(
        Checkout, navigator->pushForResult(new PosCheckoutScreen(std::move(sale))), [this](QVariant answer) {
            const Json result = answer.value<Json>();
            // Compares with the boolean true, so a missing value, a 1 or the text "true" does not
            // complete the sale. Otherwise a state is kept, provided it is an object.
            if (json::at(result, "order_complete") == Json(true))
                m_tabs->completeSale();
            else if (const Json &state = json::at(result, "state"); state.is_object())
                m_tabs->setCheckoutState(state);
        });
}

void PosSalesScreen::exitPos()
{
    // The open sales stay in their tabs: the tabs write themselves when the screen goes.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this);
}

void PosSalesScreen::resizeEvent(QResizeEvent *event)
{
    // The base class goes first. The tiles are then measured again, because their size follows the
    // viewport and their number per row the window.
    QWidget::resizeEvent(event);
    layoutGrid();
}

void PosSalesScreen::layoutGrid()
{
    // Five tiles a row on a wide window, four otherwise; each tile three wide by four high.
    const int columns = window()->width() > 1200 ? 5 : 4;
    int room = m_grid->viewport()->width();
    // While the scroll bar is hidden its width is held back, so its appearance does not change the
    // tile size and shift the rows.
    if (!m_grid->verticalScrollBar()->isVisible())
        room -= m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    // The spare pixel and the rounding down keep a full row narrower than the room, so the last
    // tile does not wrap. The lower limit of 60 covers a viewport that is still tiny or has no
    // real width.
    const int cell = qMax(60, (room - 1) / columns);
    // The gap stays out of the 3:4 ratio. With a room of 801 and four columns the cell is 200
    // wide, the tile 188, its height 188 / 0.75 cut to 250, and the cell 262 high.
    const QSize size(cell, int((cell - kCardGap) / 0.75) + kCardGap);
    // Delegate and view must get the same size, or the cards would be drawn to other bounds than
    // the cells they are laid out in.
    m_delegate->setCardSize(size);
    m_grid->setGridSize(size);
}
