#include "screens/restaurant/PosRestaurantCheckout.h"

#include "api/ApiError.h"
#include "api/pos/Load.h"
#include "api/pos/Orders.h"
#include "app/LeaveGuard.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "core/pos/Cart.h"
#include "core/pos/CheckoutResult.h"
#include "core/pos/Payments.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"
#include "screens/pos/till/LineAuthorisation.h"
#include "screens/pos/checkout/ReceiptOutput.h"
#include "screens/restaurant/RestaurantCompletion.h"
#include "screens/restaurant/RestaurantPaymentsList.h"
#include "screens/restaurant/RestaurantPrinting.h"
#include "screens/restaurant/RestaurantSplitTab.h"
#include "services/NativePrinterService.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
enum Page { Loading, Paying, Completed };
enum Tab { PaymentTab, BillTab, SplitTab, KitchenTab };
} // namespace

// The back action asks the page first: payments are never dropped by it.
class PosRestaurantCheckout::Guard : public LeaveGuard {
public:
    explicit Guard(PosRestaurantCheckout *page) : LeaveGuard(page), m_page(page) {}
    bool mayLeave() override { return m_page->mayLeave(); }

private:
    PosRestaurantCheckout *m_page;
};

pos::RestaurantSale restaurantSaleOf(const PosScreens::RestaurantCheckout &opened)
{
    pos::RestaurantSale sale;
    if (const pos::Cart *cart = opened.cart) {
        sale.items = cart->lines();
        sale.subtotal = cart->totals().subtotal;
        sale.taxTotal = cart->totals().tax;
        sale.total = cart->totals().total();
        sale.tip = cart->tip();
        sale.customer = cart->customer();
        sale.salesperson = cart->salesperson();
    }
    sale.sessionId = opened.sessionId;
    sale.tableId = opened.tableId;
    sale.tableName = opened.tableName;
    sale.defaults = opened.defaults;
    return sale;
}

PosRestaurantCheckout::PosRestaurantCheckout(pos::RestaurantSale sale, std::optional<Json> savedState, QWidget *parent)
    : QWidget(parent), m_sale(std::move(sale)), m_attempt(std::make_shared<api::pos::OrderAttempt>())
{
    setObjectName(QStringLiteral("PosRestaurantCheckout"));
    setFocusPolicy(Qt::StrongFocus);
    m_attempt->sessionId = m_sale.sessionId;
    m_tasks = new PageTasks(this);
    new Guard(this);
    // The tip is collected with the order: what is due includes it.
    m_payments = new pos::Payments(m_sale.amountDue(), this);
    // The saved method is not taken back: once the methods load, cash (else the first) is chosen.
    if (savedState)
        m_payments->restore(*savedState);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TitleBar bar = makeTitleBar(this, m_sale.title());
    m_title = bar.title;
    m_back = bar.bar->findChild<QToolButton *>(QStringLiteral("backButton"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bar.bar);
    m_cancel->setObjectName(QStringLiteral("cancelCheckout"));
    m_cancel->setAccessibleName(m_cancel->text());
    connect(m_cancel, &QPushButton::clicked, this, &PosRestaurantCheckout::cancel);
    bar.row->addWidget(m_cancel);
    layout->addWidget(bar.bar);

    m_states = new QStackedWidget(this);
    auto *busy = loadingView(m_states);
    m_states->addWidget(busy);
    m_tabs = new QTabWidget(m_states);
    m_tabs->setObjectName(QStringLiteral("checkoutTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Checkout"));
    m_tabs->addTab(buildPaymentTab(), QStringLiteral("Payment"));
    const RestaurantTicketSource source = [this] { return ticket(); };
    m_bill = new RestaurantBillTab(source, m_tabs);
    m_tabs->addTab(m_bill, QStringLiteral("Print Bill"));
    m_split = new RestaurantSplitTab(m_sale.items, m_payments, this, m_tabs);
    m_tabs->addTab(m_split, QStringLiteral("Split Bill"));
    m_kitchen = new RestaurantKitchenTab(source, m_tabs);
    m_tabs->addTab(m_kitchen, QStringLiteral("Kitchen"));
    m_states->addWidget(m_tabs);
    m_completion = new RestaurantCompletion(m_states);
    m_states->addWidget(m_completion);
    layout->addWidget(m_states, 1);

    connect(m_completion, &RestaurantCompletion::newOrder, this, &PosRestaurantCheckout::finish);
    connect(m_completion, &RestaurantCompletion::printRequested, this, [this] {
        m_tasks->exclusive(Print, [this] { return printRestaurantDocument(this, pos::RestaurantDocument::Receipt, ticket()); }, [] {});
    });
    connect(m_completion, &RestaurantCompletion::sendRequested, this,
            [this](bool sms) { sendReceiptFrom(this, m_tasks, Ask, Send, sms, m_orderId.value_or(0)); });
    connect(m_list, &RestaurantPaymentsList::removeRequested, this, &PosRestaurantCheckout::removePayment);
    // Every payment taken or taken back, a group's too, is kept with the table at once.
    connect(&m_payments->model(), &LineModelBase::linesChanged, this, [this] {
        saveTableOrder();
        refreshPrintTabs();
    });
    connect(m_split, &RestaurantSplitTab::groupPaid, this, &PosRestaurantCheckout::saveTableOrder);
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool running) {
        if (kind != Complete)
            return;
        m_panel->setProcessing(running);
        m_cancel->setVisible(!running && !m_completed);
        if (m_back)
            m_back->setEnabled(!running);
    });

    NativePrinterService::instance().initialize();
    saveTableOrder();
    m_tasks->latest<pos::PosData>(
        Load, api::pos::load(), [this](pos::PosData data) { loaded(data); },
        [this](const std::exception &e) {
            qDebug().noquote() << "Error loading configuration:" << errorText(e);
            loaded(pos::PosData());
        });
}

PosRestaurantCheckout::~PosRestaurantCheckout() = default;

bool PosRestaurantCheckout::isLoading() const { return m_states->currentIndex() == Loading; }

QWidget *PosRestaurantCheckout::buildPaymentTab()
{
    m_body = new QSplitter(m_tabs);
    m_body->setChildrenCollapsible(false);
    PaymentPanelOptions options;
    options.rewards = false;
    options.quickAmounts = false;
    options.tip = m_sale.tip;
    options.tableLine = m_sale.tableLine();
    options.completeText = QStringLiteral("Complete Order");
    options.keysHint = QStringLiteral("Enter: Pay | Esc: Clear | Ctrl+E: Exact");
    m_panel = new CheckoutPaymentPanel(m_payments, m_sale.subtotal, m_sale.taxTotal, m_tasks, this, m_body, options);
    connect(m_panel, &CheckoutPaymentPanel::completeRequested, this, &PosRestaurantCheckout::completeOrder);
    m_body->addWidget(m_panel);

    auto *side = new QWidget(m_body);
    auto *sideLayout = new QVBoxLayout(side);
    m_paymentsTitle = new QLabel(side);
    m_paymentsTitle->setObjectName(QStringLiteral("paymentsTitle"));
    setTitleFont(m_paymentsTitle);
    sideLayout->addWidget(m_paymentsTitle);
    m_list = new RestaurantPaymentsList(m_payments, side);
    sideLayout->addWidget(m_list, 1);
    m_body->addWidget(side);
    m_body->setStretchFactor(0, 2);
    m_body->setStretchFactor(1, 1);
    auto refreshTitle = [this] {
        const int count = m_payments->model().count();
        m_paymentsTitle->setText(count == 0 ? QStringLiteral("Payments (0)\n\nNo payments added")
                                            : QStringLiteral("Payments (%1)").arg(count));
    };
    connect(m_payments, &pos::Payments::changed, this, refreshTitle);
    refreshTitle();
    return m_body;
}

void PosRestaurantCheckout::loaded(const pos::PosData &data)
{
    m_organisation = data.organisation;
    m_autoPrint = data.config.autoPrintReceipt;
    const QList<pos::PaymentMethod> methods = data.checkoutMethods();
    m_payments->setMethods(methods);
    m_split->setMethods(methods);
    m_panel->setPayLaterAllowed(data.config.allowPayLater);
    m_panel->showMethods();
    m_states->setCurrentIndex(Paying);
    refreshPrintTabs();
    setFocus();
}

void PosRestaurantCheckout::saveTableOrder()
{
    if (!pos::writeTableOrder(m_sale, m_payments->lines(), m_split ? m_split->groupRecords() : QList<Json>(),
                              QDateTime::currentDateTime()))
        qDebug() << "Could not keep the table's order on this machine";
}

void PosRestaurantCheckout::refreshPrintTabs()
{
    m_bill->refresh();
    m_kitchen->refresh();
}

pos::RestaurantTicket PosRestaurantCheckout::ticket() const
{
    pos::RestaurantTicket t;
    for (const pos::CartLine &line : m_sale.items)
        t.lines << line.toJson();
    t.subtotal = m_sale.subtotal;
    t.tax = m_sale.taxTotal;
    t.total = m_sale.total;
    t.tip = m_sale.tip;
    t.tableId = m_sale.tableId;
    t.tableName = m_sale.tableName;
    t.organisation = m_organisation;
    for (const pos::PaymentLine &payment : m_payments->lines())
        t.payments << payment.toJson();
    t.receiptNumber = m_receiptNumber;
    return t;
}

void PosRestaurantCheckout::removePayment(int row)
{
    if (m_completed || m_tasks->isBusy(Complete) || row < 0 || row >= m_payments->model().count())
        return;
    // A group whose payment is taken back owes it again.
    m_split->paymentRemoved(m_payments->model().at(row).splitGroup);
    m_payments->removePayment(row);
}

void PosRestaurantCheckout::completeOrder(bool payLater)
{
    if (m_completed || m_states->currentIndex() != Paying)
        return;
    if (!payLater && !m_payments->canComplete()) {
        showPosNotice(this, pos::Notice::failure(QStringLiteral("Payment incomplete. Remaining: ")
                                                 + money::formatRand(m_payments->remaining())));
        return;
    }
    const Json body = pos::restaurantOrderBody(QString::fromStdString(api::Session::current().orgId), m_sale, *m_payments, payLater);
    m_panel->setOrderError(QString());
    m_tasks->exclusive<api::pos::PlacedOrder>(
        Complete, [body, attempt = m_attempt] { return api::pos::placeOrder(body, attempt); },
        [this](api::pos::PlacedOrder placed) { booked(placed); }, [this](const std::exception &e) { orderFailed(e); });
}

void PosRestaurantCheckout::booked(const api::pos::PlacedOrder &placed)
{
    // Booked: the table is free again.
    if (!pos::removeTableOrder(m_sale.tableId))
        qDebug() << "Could not remove the table's kept order";
    m_completed = true;
    m_orderId = placed.orderId;
    m_receiptNumber = !placed.receiptNumber.isEmpty()
        ? placed.receiptNumber
        : QStringLiteral("REST-%1").arg(placed.orderId.value_or(QDateTime::currentMSecsSinceEpoch()));
    m_title->setText(QStringLiteral("Order Complete"));
    m_cancel->hide();
    if (m_back)
        m_back->hide();
    m_completion->showOrder(m_sale.tableLine(), m_receiptNumber);
    m_states->setCurrentIndex(Completed);
    refreshPrintTabs();
    if (placed.foundAfterDrop)
        MessageBar::show(this, QStringLiteral("The connection dropped, but the order was booked: ") + m_receiptNumber);
    if (m_autoPrint)
        m_tasks->exclusive(Print, [this] { return printRestaurantDocument(this, pos::RestaurantDocument::Receipt, ticket()); }, [] {});
}

void PosRestaurantCheckout::orderFailed(const std::exception &e)
{
    // The order, its payments and the table's kept order stay: the cashier can try again.
    QString text = errorText(e);
    if (const auto *failure = dynamic_cast<const api::ApiError *>(&e);
        failure && failure->kind() == api::Failure::NoAnswer && m_attempt->unanswered)
        text += QStringLiteral(" The session's orders could not be read: the next press looks for the order before "
                               "sending it again.");
    m_panel->setOrderError(text);
    showPosNotice(this, pos::Notice::failure(text));
}

void PosRestaurantCheckout::cancel()
{
    if (m_completed || m_tasks->isBusy(Complete))
        return;  // an order that is out is decided by its answer
    saveTableOrder();
    leave(QVariant::fromValue(pos::leftCheckout(m_payments->snapshot())));
}

void PosRestaurantCheckout::finish() { leave(QVariant::fromValue(pos::completedCheckout())); }

void PosRestaurantCheckout::leave(const QVariant &result)
{
    m_leaving = true;
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !navigator->popPage(this, result))
        m_leaving = false;
}

bool PosRestaurantCheckout::mayLeave()
{
    if (m_leaving)
        return true;
    if (m_tasks->isBusy(Complete))
        return false;
    if (!m_completed && m_payments->model().isEmpty())
        return true;
    // Payments entered leave as Cancel does; a booked order as "New Order", so the sales screen
    // never keeps a sale the host already has.
    QTimer::singleShot(0, this, [this] { m_completed ? finish() : cancel(); });
    return false;
}

void PosRestaurantCheckout::keyPressEvent(QKeyEvent *event)
{
    if (m_states->currentIndex() != Paying || m_tabs->currentIndex() != PaymentTab || !m_panel->handleKey(event))
        QWidget::keyPressEvent(event);
}

void PosRestaurantCheckout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Side by side on a wide window; on a narrow one the payments follow the paying panel.
    m_body->setOrientation(width() < 720 ? Qt::Vertical : Qt::Horizontal);
}
