/*
 * Runs one till session's selling screen: the title bar, catalogue and cart work on one
 * pos::SaleTabs, whose current cart holds the sale. A data load fills m_data and the panels. The
 * first load that may sell here also starts the tabs and reads the session's orders. Product
 * presses, keys and scans change the cart, and its signals bring the title bar up to date through
 * showSale(). Checkout, cash-up and exit each pass their checks first, and their answers come back
 * through m_tasks under a Request kind. The widgets must exist before their signals are connected,
 * and the connections before the first load.
 */
#include "screens/pos/till/PosSalesScreen.h"

#include "api/ApiError.h"
#include "api/pos/Load.h"
#include "api/pos/Orders.h"
#include "api/pos/Sessions.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Preferences.h"
#include "core/pos/ProductSearch.h"
#include "core/pos/SaleTabs.h"
#include "platform/BarcodeScanner.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "screens/pos/till/ConfigurationRequiredDialog.h"
#include "screens/pos/checkout/PosCheckoutScreen.h"
#include "screens/pos/till/LineAuthorisation.h"
#include "screens/pos/till/PosCartPanel.h"
#include "screens/pos/till/PosKeyboard.h"
#include "screens/pos/till/PosProductPanel.h"
#include "screens/pos/till/PosQuestion.h"
#include "screens/pos/till/PosSalespersonSelector.h"
#include "screens/pos/PosScreens.h"
#include "screens/pos/till/PosTabStrip.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Below this width the catalogue and the cart no longer fit side by side.
constexpr int kSideBySideWidth = 760;

// The button shows only a glyph, so the tip is also its accessible name; without that a screen
// reader would have no text to read.
QToolButton *barButton(char32_t glyph, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(Icons::icon(glyph));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

// Session 12 without a table gives "Multi-Tab POS - Session 12". With table 5 the session is left
// out: the title ends in the table's name, or in "Table 5" when the name is empty.
QString titleOf(qint64 sessionId, std::optional<qint64> tableId, const QString &tableName)
{
    if (!tableId)
        return QStringLiteral("Multi-Tab POS - Session %1").arg(sessionId);
    return QStringLiteral("Multi-Tab POS - ") + (tableName.isEmpty() ? QStringLiteral("Table %1").arg(*tableId) : tableName);
}

} // namespace

PosSalesScreen::PosSalesScreen(qint64 sessionId, std::optional<qint64> tableId, QString tableName,
                               std::optional<Json> tableOrder, QWidget *parent)
    : QWidget(parent), m_sessionId(sessionId), m_tableId(tableId), m_tableName(std::move(tableName)),
      m_tableOrder(std::move(tableOrder))
{
    setObjectName(QStringLiteral("PosSalesScreen"));
    m_tasks = new PageTasks(this);
    // Takes m_tableName, not the tableName parameter, which was moved from in the initialiser
    // list. The tabs come before the widgets because the strip, the cart panel and the keyboard
    // are built on them.
    m_tabs = new pos::SaleTabs(Preferences::instance().getString(QStringLiteral("org_id")).value_or(QString()), m_tableId, m_tableName, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TitleBar bar = makeTitleBar(this, titleOf(sessionId, m_tableId, m_tableName));
    m_salesperson = new PosSalespersonSelector(bar.bar);
    // The choice goes to the cart only. The selector shows it once the cart's changed signal has
    // run showSale(), and a refused change puts the old name back the same way.
    connect(m_salesperson, &PosSalespersonSelector::chosen, this,
            [this](const std::optional<pos::PosUser> &user) { m_tabs->cart().setSalesperson(user); });
    bar.row->addWidget(m_salesperson);
    m_customer = new QWidget(bar.bar);
    auto *customerRow = new QHBoxLayout(m_customer);
    customerRow->setContentsMargins(0, 0, 0, 0);
    m_customerName = new QLabel(m_customer);
    // A customer's name is data: as plain text, a name holding "<b>" is shown as typed and not
    // rendered as markup.
    m_customerName->setTextFormat(Qt::PlainText);
    customerRow->addWidget(m_customerName);
    QToolButton *clearCustomer = barButton(Icons::Xmark, QStringLiteral("Remove customer"), m_customer);
    connect(clearCustomer, &QToolButton::clicked, this, [this] { m_tabs->cart().setCustomer(std::nullopt); });
    customerRow->addWidget(clearCustomer);
    bar.row->addWidget(m_customer);
    m_backToFloor = barButton(Icons::TableCells, QStringLiteral("Back to Floor"), bar.bar);
    m_backToFloor->setObjectName(QStringLiteral("backToFloor"));
    // Hidden until loaded() knows whether the till is in restaurant mode.
    m_backToFloor->setVisible(false);
    connect(m_backToFloor, &QToolButton::clicked, this, &PosSalesScreen::backToFloor);
    bar.row->addWidget(m_backToFloor);
    QToolButton *refresh = barButton(Icons::RotateRight, QStringLiteral("Refresh Data"), bar.bar);
    refresh->setObjectName(QStringLiteral("refreshData"));
    connect(refresh, &QToolButton::clicked, this, &PosSalesScreen::refreshData);
    bar.row->addWidget(refresh);
    QToolButton *cashUp = barButton(Icons::Wallet, QStringLiteral("Cash Up"), bar.bar);
    cashUp->setObjectName(QStringLiteral("cashUp"));
    // Read once, when the screen is built: a factory registered later does not enable the button.
    // goToCashUp() checks the factory again for callers that do not come through the button.
    cashUp->setEnabled(bool(PosScreens::cashUpFactory()));
    connect(cashUp, &QToolButton::clicked, this, &PosSalesScreen::goToCashUp);
    bar.row->addWidget(cashUp);
    QToolButton *exit = barButton(Icons::RightFromBracket, QStringLiteral("Exit POS"), bar.bar);
    exit->setObjectName(QStringLiteral("exitPos"));
    connect(exit, &QToolButton::clicked, this, &PosSalesScreen::exitPos);
    bar.row->addWidget(exit);
    layout->addWidget(bar.bar);

    // The order of the pages matters: the busy page is index 0, which isLoading() tests, and the
    // selling page is index 1, which loaded() switches to.
    m_states = new QStackedWidget(this);
    auto *busy = new QWidget(m_states);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addStretch(1);
    busyLayout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 48, busy), 0, Qt::AlignCenter);
    m_loadingText = new QLabel(QStringLiteral("Loading POS..."), busy);
    busyLayout->addWidget(m_loadingText, 0, Qt::AlignCenter);
    busyLayout->addStretch(1);
    m_states->addWidget(busy);

    auto *ready = new QWidget(m_states);
    auto *readyLayout = new QVBoxLayout(ready);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    m_strip = new PosTabStrip(m_tabs, ready);
    readyLayout->addWidget(m_strip);
    m_panelSwitch = new QWidget(ready);
    auto *switchRow = new QHBoxLayout(m_panelSwitch);
    switchRow->setContentsMargins(6, 4, 6, 4);
    auto *switchGroup = new QButtonGroup(m_panelSwitch);
    for (QPushButton **b : {&m_showProducts, &m_showCart}) {
        *b = new QPushButton(m_panelSwitch);
        (*b)->setCheckable(true);
        // A QButtonGroup is exclusive by default, so checking one button unchecks the other and a
        // narrow window has one panel chosen.
        switchGroup->addButton(*b);
        switchRow->addWidget(*b);
    }
    m_showProducts->setObjectName(QStringLiteral("showProducts"));
    m_showProducts->setText(QStringLiteral("Products"));
    m_showProducts->setAccessibleName(m_showProducts->text());
    // Checked before toggled is connected further down: showPanels() uses m_products and m_cart,
    // which are not made yet at this point.
    m_showProducts->setChecked(true);
    m_showCart->setObjectName(QStringLiteral("showCart"));
    m_showCart->setText(QStringLiteral("Cart (0)"));
    m_showCart->setAccessibleName(m_showCart->text());
    m_panelSwitch->hide();
    readyLayout->addWidget(m_panelSwitch);
    m_body = new QSplitter(ready);
    m_body->setChildrenCollapsible(false);
    m_products = new PosProductPanel(m_body);
    m_body->addWidget(m_products);
    // The cart's address is taken once here, for the keyboard and for the signal connections
    // below. All of them count on cart() handing out the same object whichever tab is current.
    m_cart = new PosCartPanel(&m_tabs->cart(), m_body);
    m_body->addWidget(m_cart);
    // Spare width is shared two to one: of 300 extra pixels the catalogue gets about 200 and the
    // cart about 100.
    m_body->setStretchFactor(0, 2);
    m_body->setStretchFactor(1, 1);
    readyLayout->addWidget(m_body, 1);
    for (QPushButton *b : {m_showProducts, m_showCart})
        connect(b, &QPushButton::toggled, this, &PosSalesScreen::showPanels);
    m_states->addWidget(ready);
    layout->addWidget(m_states, 1);

    m_keys = new PosKeyboard(this, &m_tabs->cart(), m_products->searchField());
    // The taxes are read from m_data at the moment of the press, so a product added after a
    // refresh uses the newly loaded ones.
    connect(m_products, &PosProductPanel::chosen, this, [this](const pos::PosProduct &product) {
        m_tabs->cart().addProduct(product, m_data.taxes);
        m_products->clearSearch();  // the next code scanned into the field starts afresh
    });
    connect(m_products, &PosProductPanel::refused, this,
            [this](const QString &text) { showPosNotice(this, pos::Notice::failure(text)); });
    connect(m_products, &PosProductPanel::scanRequested, this, &PosSalesScreen::scan);
    connect(m_keys, &PosKeyboard::checkoutRequested, this, &PosSalesScreen::checkout);
    connect(m_keys, &PosKeyboard::applyRequested, this, &PosSalesScreen::applyEdit);
    connect(m_cart, &PosCartPanel::applyRequested, this, &PosSalesScreen::applyEdit);
    connect(m_cart, &PosCartPanel::checkoutRequested, this, &PosSalesScreen::checkout);
    connect(m_cart, &PosCartPanel::tipChosen, m_tabs, &pos::SaleTabs::flush);
    connect(m_tabs, &pos::SaleTabs::tabsChanged, this, &PosSalesScreen::showSale);
    connect(&m_tabs->cart(), &pos::Cart::changed, this, &PosSalesScreen::showSale);
    // A sale whose order is unresolved takes no change: the cashier reads why, and the title
    // bar shows the sale as it stands again (a salesperson picked meanwhile, say).
    connect(&m_tabs->cart(), &pos::Cart::refused, this, [this](const QString &reason) {
        showPosNotice(this, pos::Notice::failure(reason));
        showSale();
    });

    refreshData();
}

PosSalesScreen::~PosSalesScreen() = default;

bool PosSalesScreen::isLoading() const { return m_states->currentIndex() == 0; }

// Serves both the first load and the refresh button. loaded() tells them apart by m_started, so a
// later refresh renews the catalogue without starting the tabs a second time.
void PosSalesScreen::refreshData()
{
    m_tasks->latest<pos::PosData>(
        Load, api::pos::load(), [this](pos::PosData data) { loaded(std::move(data)); },
        [this](const std::exception &e) {
            showPosNotice(this, pos::Notice::failure(QStringLiteral("Cache load failed: ") + posErrorText(e)));
            // What a load brought stays until another load works; a first load that failed sells
            // from empty lists, and checkout then asks for the configuration.
            if (!m_started)
                loaded(pos::PosData());
        });
}

// The upper part runs after every load and passes the new data on; the m_started block runs once.
// A failed first load also comes through here with empty data, so the screen still leaves its busy
// page.
void PosSalesScreen::loaded(pos::PosData data)
{
    m_data = std::move(data);
    const bool restaurant = m_data.config.restaurantMode;
    // The panel and the keyboard are each given the products, so both must be told on every load;
    // otherwise a scanned code would be looked up in an older list than the one on show.
    m_products->setCatalogue(m_data);
    m_keys->setCatalogue(m_data.products, m_data.taxes);
    m_salesperson->setUsers(m_data.users);
    m_salesperson->setVisible(!m_data.users.isEmpty());
    // Shown only for a table in restaurant mode. Without a floor factory it stays visible but
    // disabled.
    m_backToFloor->setVisible(restaurant && m_tableId);
    m_backToFloor->setEnabled(bool(PosScreens::restaurantFloorFactory()));
    // Tips are charged only by the restaurant checkout: elsewhere none is offered.
    m_cart->setTipsOffered(restaurant);
    m_cart->setCheckoutOffered(!restaurant || bool(PosScreens::restaurantCheckoutFactory()));
    // m_started stays false and the busy page stays up, so a refresh meets this test again. If the
    // new configuration is no longer in restaurant mode, that load starts the till as usual.
    if (restaurant && !m_tableId && !m_started) {
        // Without a table the floor plan sells; no tab is made or written here.
        if (PosScreens::restaurantFloorFactory())
            QTimer::singleShot(0, this, &PosSalesScreen::backToFloor);  // once this answer is handled
        else
            m_loadingText->setText(QStringLiteral("Restaurant mode needs the restaurant floor, which is not installed"));
        return;
    }
    if (!m_started) {
        // Set before the steps below, which must happen once per screen: starting the tabs again
        // on a refresh would run over sales already being worked on.
        m_started = true;
        if (auto restored = m_tabs->start())
            showPosNotice(this, *restored);
        if (const QString others = m_tabs->othersUnsettledText(); !others.isEmpty())
            MessageBar::show(this, others, MessageBar::Kind::Info, 8000);
        // The order handed to the constructor is restored only after start() has brought up the
        // tabs, and not again on a refresh.
        if (m_tableOrder)
            if (auto restored = m_tabs->restoreTableOrder(*m_tableOrder))
                showPosNotice(this, *restored);
        takeUpSession();
    }
    m_strip->refresh();
    showSale();
    // The page is switched before the grid is laid out, so layoutGrid() works on a panel that is
    // on show, as it does in showPanels().
    m_states->setCurrentIndex(1);
    m_products->layoutGrid();
}

// Runs from the first successful start. A record that exists but was not read is fetched again;
// only one with isRead() true ends the method early.
void PosSalesScreen::takeUpSession()
{
    // The session's orders as they stand now are other sales: an order of this till that goes
    // unanswered is told from them. Read once per session, and kept with the tabs.
    if (const std::optional<pos::SeenOrders> seen = m_tabs->seenOrders(m_sessionId); seen && seen->isRead())
        return;
    // Kept by value so that the answer is filed under the session it was asked for, together with
    // the time it arrived.
    const qint64 sessionId = m_sessionId;
    m_tasks->latest<QList<pos::PosOrder>>(
        SessionOrders, api::pos::listOrders(sessionId),
        [this, sessionId](QList<pos::PosOrder> orders) {
            m_tabs->setSessionOrdersRead(sessionId, pos::orderIds(orders), QDateTime::currentDateTime());
        },
        [](const std::exception &e) {
            // The checkout reads them before the session's first order instead.
            qDebug().noquote() << "Could not read the session's orders:" << errorText(e);
        });
}

// Acts only when the width crosses the limit: 760 still shows both panels, 759 shows one. m_narrow
// starts false, in line with the hidden switch, so a first wide size needs no work.
void PosSalesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool narrow = event->size().width() < kSideBySideWidth;
    if (narrow != m_narrow) {
        m_narrow = narrow;
        m_panelSwitch->setVisible(narrow);
        showPanels();
    }
}

// In a wide window both panels show whatever button is checked; in a narrow one the checked button
// decides. A switch fires toggled for both buttons and so runs this twice, which does no harm
// because it depends only on the current state.
void PosSalesScreen::showPanels()
{
    m_products->setVisible(!m_narrow || m_showProducts->isChecked());
    m_cart->setVisible(!m_narrow || m_showCart->isChecked());
    // A hidden catalogue is not laid out; that is done here when it comes back, at the width it
    // then has.
    if (m_products->isVisible())
        m_products->layoutGrid();
}

// Redraws everything from the current cart instead of applying single changes, so it suits a tab
// switch, a cart change and a refusal alike. setCurrent() emits nothing, so showing the
// salesperson does not write back to the cart.
void PosSalesScreen::showSale()
{
    const pos::Cart &cart = m_tabs->cart();
    m_showCart->setText(QStringLiteral("Cart (%1)").arg(cart.count()));
    m_showCart->setAccessibleName(m_showCart->text());
    m_salesperson->setCurrent(cart.salesperson());
    m_customer->setVisible(cart.customer().has_value());
    if (cart.customer()) {
        const QString name = json::str(*cart.customer(), "name");
        // A customer record without a name still shows as "Customer", so the cashier sees that one
        // is attached.
        m_customerName->setText(name.isEmpty() ? QStringLiteral("Customer") : name);
    }
}

void PosSalesScreen::addTile(int row) { m_products->pressTile(row); }

// The notice and the change are tested separately, since a quick edit may bring either, both or
// neither. A change is not finished here: applyLineChange() gets the cart, the configuration and
// the users and completes it as a task.
void PosSalesScreen::applyEdit()
{
    const pos::QuickEditResult result = m_tabs->cart().applyQuickEdit();
    if (result.notice)
        showPosNotice(this, *result.notice);
    if (result.change)
        m_tasks->latest<bool>(Apply, applyLineChange(this, &m_tabs->cart(), *result.change, m_data.config, m_data.users),
                              [](bool) {});
}

// The checks run in order: empty cart, missing defaults, navigator, then the page for the mode.
// Each one that fails returns before a page is made, so the sale stays as it was.
void PosSalesScreen::checkout()
{
    if (m_tabs->cart().isEmpty()) {
        showPosNotice(this, pos::Notice::failure(QStringLiteral("Cart is empty")));
        return;
    }
    const QStringList missing = m_data.defaults().missing();
    if (!missing.isEmpty()) {
        m_tasks->latest<bool>(Apply, showConfigurationRequired(this, missing), [](bool) {});
        return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const pos::Cart &cart = m_tabs->cart();
    QWidget *page = nullptr;
    if (m_data.config.restaurantMode) {
        const PosScreens::RestaurantCheckoutFactory &make = PosScreens::restaurantCheckoutFactory();
        if (!make)
            return;
        // The tab's table is the one the order is booked for.
        const std::optional<qint64> tableId = m_tabs->tab(m_tabs->current()).tableId;
        // The table of the current tab wins over the one the screen was opened for: a tab for
        // table 7 on a screen for table 4 books 7, and a tab without a table books 4. This
        // checkout works on the cart itself through its address.
        page = make({&cart, m_sessionId, tableId ? tableId : m_tableId, m_tableName, m_data.defaults(),
                     m_tabs->checkoutState(), {m_tabs, m_tabs->currentId()}});
    } else {
        PosCheckoutSale sale;
        sale.items = cart.lines();
        sale.subtotal = cart.totals().subtotal;
        sale.taxTotal = cart.totals().tax;
        sale.total = cart.totals().total();  // the tip is charged only at the restaurant's checkout
        sale.customer = cart.customer();
        sale.sessionId = m_sessionId;
        sale.defaults = m_data.defaults();
        // What an earlier checkout of this tab left through setCheckoutState() goes in again, so a
        // half-entered payment can be taken up.
        sale.resumeState = m_tabs->checkoutState();
        sale.tab = {m_tabs, m_tabs->currentId()};
        page = new PosCheckoutScreen(std::move(sale));
    }
    if (!page)
        return;
    // The checkout answers for the tab that opened it: the sales screen is hidden meanwhile, so
    // that tab is still the current one when the answer comes. Nothing comes back when it was
    // left before anything was entered.
    m_tasks->latest<QVariant>(Checkout, navigator->pushForResult(page), [this](QVariant answer) {
        // Two forms of answer count as a finished sale: a Json with "order_complete" true, or a
        // plain true. The type is checked before toBool() because a QVariant converts other types
        // too, such as a non-empty string. An unfinished answer with an object under "state" keeps
        // the sale and stores that state for the next checkout.
        const Json result = answer.value<Json>();
        if (json::at(result, "order_complete") == Json(true) || (answer.typeId() == QMetaType::Bool && answer.toBool())) {
            m_tabs->completeSale();
            m_products->clearSearch();
        }
        else if (const Json &state = json::at(result, "state"); state.is_object())
            m_tabs->setCheckoutState(state);
    });
}

void PosSalesScreen::scan()
{
    m_tasks->latest<QString>(
        Scan, scanBarcode(QStringLiteral("Cancel")),
        [this](QString code) {
            // The cancel marker is compared before trimming, with the text exactly as the scanner
            // returned it. A real code loses surrounding blanks and line ends, then takes the
            // keyboard's route.
            if (code != ScanCancelled)
                m_keys->processBarcode(code.trimmed());
        },
        [this](const std::exception &e) {
            showPosNotice(this, pos::Notice::failure(QStringLiteral("Scanner error: ") + errorText(e)));
        });
}

// Can run twice for one press. With an unresolved order it asks and returns; going on sets
// m_unresolvedTold and calls it again, and this time the check is passed and the cart is looked
// at.
void PosSalesScreen::goToCashUp()
{
    if (!PosScreens::cashUpFactory())
        return;
    // The cashier hears of a sale whose order is unresolved before the drawer is counted.
    if (!m_unresolvedTold && !pos::unresolvedOrders(m_tabs->orgId(), m_sessionId).isEmpty()) {
        askUnresolved(QStringLiteral("Cash Up"), QStringLiteral("Go to Cash Up"), [this] { goToCashUp(); });
        return;
    }
    // The consent is used up here, so the next press of Cash Up or Exit asks about unresolved
    // orders again.
    m_unresolvedTold = false;
    if (m_tabs->cart().isEmpty()) {
        openCashUp();
        return;
    }
    askPos(m_tasks, Ask, this,
           {QStringLiteral("Cash Up"),
            QStringLiteral("You have items in your cart. Do you want to save them before going to cash up?"),
            {QStringLiteral("Discard & Continue"), QStringLiteral("Save & Continue"), QStringLiteral("Cancel")},
            {},
            QStringLiteral("Cancel")},
           [this](const QString &answer) {
               // Answers are told apart by their button text, so a label changed in the question
               // must be changed in these comparisons too. An empty answer means the box was
               // dismissed and counts as Cancel.
               if (answer.isEmpty() || answer == QStringLiteral("Cancel"))
                   return;
               // A kept sale stays in its tab; a discarded one leaves the tab as a completed sale
               // does, unless its order is unresolved (it stays then).
               if (answer == QStringLiteral("Discard & Continue"))
                   m_tabs->discardSale();
               openCashUp();
           });
}

void PosSalesScreen::openCashUp()
{
    const qint64 sessionId = m_sessionId;
    // The session is read afresh for each cash-up. The request is passed as a function, not
    // already started as in the latest() calls.
    m_tasks->exclusive<std::optional<Json>>(
        CashUp, [sessionId] { return api::pos::getSession(sessionId); },
        [this](std::optional<Json> session) {
            // A read that worked but found no session is told apart from one that failed, which
            // goes to the error handler below.
            if (!session) {
                showPosNotice(this, pos::Notice::failure(QStringLiteral("Session data not found")));
                return;
            }
            // Looked up when the answer arrives, not when the request is sent, since the screen's
            // surroundings may have changed in between.
            const PosScreens::CashUpFactory &make = PosScreens::cashUpFactory();
            Navigator *navigator = Navigator::of(this);
            if (!make || !navigator)
                return;
            if (QWidget *screen = make(m_sessionId, *session))
                navigator->push(screen);  // the till stays underneath
        },
        [this](const std::exception &e) {
            // A refusal by the server gets a fixed text; any other error is shown with its own
            // details.
            showPosNotice(this, pos::Notice::failure(api::isRefusal(e) ? QStringLiteral("Failed to load session data")
                                                                  : QStringLiteral("Error loading cash up: ") + errorText(e)));
        });
}

void PosSalesScreen::askUnresolved(const QString &title, const QString &goOn, std::function<void()> then)
{
    askPos(m_tasks, Ask, this,
           {title, pos::unresolvedOrdersText(pos::unresolvedOrders(m_tabs->orgId(), m_sessionId)), {goOn, QStringLiteral("Cancel")}, {},
            QStringLiteral("Cancel")},
           [this, goOn, then = std::move(then)](const QString &answer) {
               // goOn is both the button's label and the answer that lets the step continue.
               // Cancel and a dismissed box both end here with the flag untouched.
               if (answer != goOn)
                   return;
               // Must be set before then(), which re-enters goToCashUp() or exitPos(): with the
               // flag still false the same question would come up again.
               m_unresolvedTold = true;
               then();
           });
}

// Follows the same two passes as goToCashUp(): unresolved orders first, then the cart. An empty
// cart leaves without a second question.
void PosSalesScreen::exitPos()
{
    // Leaving keeps the unresolved sales in their tabs; the cashier is told they are there.
    if (!m_unresolvedTold && !pos::unresolvedOrders(m_tabs->orgId(), m_sessionId).isEmpty()) {
        askUnresolved(QStringLiteral("Exit POS"), QStringLiteral("Exit"), [this] { exitPos(); });
        return;
    }
    m_unresolvedTold = false;
    if (m_tabs->cart().isEmpty()) {
        leave();
        return;
    }
    askPos(m_tasks, Ask, this,
           {QStringLiteral("Exit POS"), QStringLiteral("You have items in your cart. Do you want to save them before exiting?"),
            {QStringLiteral("Discard & Exit"), QStringLiteral("Save & Exit")}, {}, {}},
           [this](const QString &answer) {
               if (answer.isEmpty())
                   return;  // dismissed: the cashier stays
               // Only this answer drops the sale. "Save & Exit" needs no step of its own, because
               // leave() flushes the tabs.
               if (answer == QStringLiteral("Discard & Exit"))
                   m_tabs->discardSale();
               leave();
           });
}

void PosSalesScreen::leave()
{
    // The open sales stay in their tabs: the tabs write themselves when the screen goes.
    m_tabs->flush();
    // Pops until the navigator has nothing more to give up. This screen is among the pages popped,
    // so the loop uses only the local pointer and no member.
    if (Navigator *navigator = Navigator::of(this))
        while (navigator->pop()) {
        }
}

void PosSalesScreen::backToFloor()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The floor this table was opened from shows again, rather than a second floor on top; the
    // floor is found by its class name, so that selling does not depend on it.
    const QList<QWidget *> pages = navigator->pages();
    // Searches downwards from the page below this one, so the nearest floor wins: at index 3 it
    // tries 2, 1, 0. If this screen is not in the list, indexOf() gives -1, the loop starts at -2
    // and does not run.
    for (qsizetype i = pages.indexOf(this) - 1; i >= 0; --i)
        if (pages.at(i) && pages.at(i)->inherits("PosRestaurantFloor")) {
            // Written before popUntil() takes this screen off the stack.
            m_tabs->flush();
            navigator->popUntil(pages.at(i));
            return;
        }
    // Reached when no floor lies below, as when loaded() sends a till without a table here. The
    // new floor replaces this screen, so going back from it does not lead to the till.
    const PosScreens::RestaurantFloorFactory &make = PosScreens::restaurantFloorFactory();
    if (!make)
        return;
    if (QWidget *floor = make(m_sessionId))
        navigator->replace(floor);
}
