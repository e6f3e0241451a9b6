#include "screens/pos/checkout/PosCheckoutScreen.h"

#include "api/ApiError.h"
#include "api/pos/Load.h"
#include "api/pos/Orders.h"
#include "api/pos/Rewards.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "core/pos/Balance.h"
#include "core/pos/CheckoutResult.h"
#include "core/pos/Payments.h"
#include "core/pos/SaleReceipt.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/checkout/CheckoutCompletion.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kCheckoutErrorMs = 2000;
enum Page { Loading, ConfigurationRequired, Paying, Completed };

QLabel *boxLabel(const QString &text, QWidget *parent, Theme::Role role)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(role)));
    return label;
}
} // namespace

PosCheckoutScreen::PosCheckoutScreen(PosCheckoutSale sale, QWidget *parent)
    : QWidget(parent), m_sale(std::move(sale)), m_attempt(std::make_shared<api::pos::OrderAttempt>())
{
    setObjectName(QStringLiteral("PosCheckoutScreen"));
    setFocusPolicy(Qt::StrongFocus);
    m_attempt->sessionId = m_sale.sessionId;
    m_tasks = new PageTasks(this);
    m_payments = new pos::Payments(m_sale.total, this);
    // A checkout of this tab left earlier comes back with its payments and discounts.
    if (m_sale.resumeState)
        m_preferredMethod = m_payments->restore(*m_sale.resumeState);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TitleBar bar = makeTitleBar(this, QStringLiteral("Checkout"));
    // The back arrow leaves like Cancel: what was entered goes back with the tab, never lost.
    if (auto *back = bar.bar->findChild<QToolButton *>(QStringLiteral("backButton"))) {
        QObject::disconnect(back, &QToolButton::clicked, nullptr, nullptr);
        connect(back, &QToolButton::clicked, this, [this] { m_completed ? finish() : cancel(); });
        m_back = back;
    }
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bar.bar);
    m_cancel->setObjectName(QStringLiteral("cancelCheckout"));
    m_cancel->setAccessibleName(m_cancel->text());
    connect(m_cancel, &QPushButton::clicked, this, &PosCheckoutScreen::cancel);
    bar.row->addWidget(m_cancel);
    layout->addWidget(bar.bar);

    m_states = new QStackedWidget(this);
    auto *busy = loadingView(m_states);
    m_states->addWidget(busy);
    m_states->addWidget(buildConfigurationRequired(m_sale.defaults.missing()));
    m_states->addWidget(buildCheckout());
    m_completion = new CheckoutCompletion(m_states);
    connect(m_completion, &CheckoutCompletion::newOrder, this, &PosCheckoutScreen::finish);
    m_states->addWidget(m_completion);
    layout->addWidget(m_states, 1);

    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool running) {
        if (kind != Complete)
            return;
        m_panel->setProcessing(running);
        m_cancel->setVisible(!running && !m_completed);
        if (m_back)
            m_back->setEnabled(!running);
    });

    m_tasks->latest<pos::PosData>(
        Load, api::pos::load(), [this](pos::PosData data) { loaded(data); },
        [this](const std::exception &e) {
            // Without the methods nothing can be taken; the page says so where the chips would be.
            qDebug().noquote() << "Error loading payment methods:" << errorText(e);
            loaded(pos::PosData());
        });
}

PosCheckoutScreen::~PosCheckoutScreen() = default;

bool PosCheckoutScreen::isLoading() const { return m_states->currentIndex() == Loading; }

QVariant PosCheckoutScreen::resultOf(const Json &result) { return QVariant::fromValue(result); }

QWidget *PosCheckoutScreen::buildConfigurationRequired(const QStringList &missing)
{
    auto *page = new QWidget(m_states);
    auto *outer = new QVBoxLayout(page);
    auto *column = new QWidget(page);
    column->setMaximumWidth(600);
    auto *layout = new QVBoxLayout(column);
    auto *icon = new QLabel(column);
    icon->setPixmap(Icons::pixmap(Icons::Gear, Icons::Style::Solid, 56, Theme::color(Theme::Role::Warning)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *heading = new QLabel(QStringLiteral("POS Configuration Required"), column);
    setTitleFont(heading);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addWidget(boxLabel(QStringLiteral("Before you can process payments, please configure the required POS settings."),
                               column, Theme::Role::Text));
    QStringList lines{QStringLiteral("Missing Configurations:")};
    for (const QString &name : missing)
        lines << QStringLiteral("• ") + name;
    QLabel *missingBox = boxLabel(lines.join(u'\n'), column, Theme::Role::Error);
    missingBox->setObjectName(QStringLiteral("missingConfigurations"));
    layout->addWidget(missingBox);
    layout->addWidget(boxLabel(QStringLiteral("How to Configure:\n1. Go back to Main POS\n2. Click \"Configuration\"\n"
                                              "3. Set up Warehouse and Accounting tabs\n"
                                              "4. Return to checkout to process payments"),
                               column, Theme::Role::Info));
    auto *back = new QPushButton(QStringLiteral("Back to Sales"), column);
    back->setObjectName(QStringLiteral("backToSales"));
    back->setAccessibleName(back->text());
    connect(back, &QPushButton::clicked, this, &PosCheckoutScreen::cancel);
    layout->addWidget(back);
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return page;
}

QWidget *PosCheckoutScreen::buildCheckout()
{
    auto *body = m_body = new QSplitter(m_states);
    body->setChildrenCollapsible(false);
    m_panel = new CheckoutPaymentPanel(m_payments, m_sale.subtotal, m_sale.taxTotal, m_tasks, this, body);
    connect(m_panel, &CheckoutPaymentPanel::completeRequested, this, &PosCheckoutScreen::completeOrder);
    body->addWidget(m_panel);

    auto *list = new QWidget(body);
    auto *listLayout = new QVBoxLayout(list);
    m_paymentsTitle = new QLabel(list);
    m_paymentsTitle->setObjectName(QStringLiteral("paymentsTitle"));
    setTitleFont(m_paymentsTitle);
    listLayout->addWidget(m_paymentsTitle);
    m_paymentsTable = new QTableView(list);
    m_paymentsTable->setObjectName(QStringLiteral("payments"));
    m_paymentsTable->setAccessibleName(QStringLiteral("Payments"));
    m_paymentsTable->setModel(&m_payments->model());
    m_paymentsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_paymentsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_paymentsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_paymentsTable->verticalHeader()->hide();
    m_paymentsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_paymentsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_paymentsTable->installEventFilter(this);
    listLayout->addWidget(m_paymentsTable, 1);
    m_removePayment = new QPushButton(Icons::icon(Icons::TrashCan, Icons::Style::Solid, Theme::color(Theme::Role::Error)),
                                      QStringLiteral("Remove Payment"), list);
    m_removePayment->setObjectName(QStringLiteral("removePayment"));
    m_removePayment->setAccessibleName(m_removePayment->text());
    connect(m_removePayment, &QPushButton::clicked, this, [this] {
        const QModelIndex current = m_paymentsTable->currentIndex();
        m_payments->removePayment(current.isValid() ? current.row() : m_payments->model().count() - 1);
    });
    listLayout->addWidget(m_removePayment);
    body->addWidget(list);
    body->setStretchFactor(0, 2);
    body->setStretchFactor(1, 1);

    auto refreshList = [this] {
        const int count = m_payments->model().count();
        m_paymentsTitle->setText(count == 0 ? QStringLiteral("Payments (0)\n\nNo payments added")
                                            : QStringLiteral("Payments (%1)").arg(count));
        m_removePayment->setEnabled(count > 0);
    };
    connect(m_payments, &pos::Payments::changed, this, refreshList);
    refreshList();
    return body;
}

void PosCheckoutScreen::loaded(const pos::PosData &data)
{
    m_config = data.config;
    m_payments->setMethods(data.checkoutMethods(), m_preferredMethod);
    m_panel->setPayLaterAllowed(data.config.allowPayLater);
    m_panel->showMethods();
    m_states->setCurrentIndex(m_sale.defaults.complete() ? Paying : ConfigurationRequired);
    if (m_states->currentIndex() == Paying)
        setFocus();
}

void PosCheckoutScreen::completeOrder(bool payLater)
{
    if (m_completed || m_states->currentIndex() != Paying)
        return;
    if (!payLater && !m_payments->canComplete()) {
        MessageBar::showError(this, QStringLiteral("Payment incomplete. Remaining: ") + money::formatRand(m_payments->remaining()),
                              kCheckoutErrorMs);
        return;
    }
    api::pos::OrderDraft draft;
    draft.sessionId = m_sale.sessionId;
    draft.customer = m_sale.customer;
    draft.items = m_sale.items;
    draft.subtotal = m_sale.subtotal;
    draft.taxTotal = m_sale.taxTotal;
    draft.payLater = payLater;
    Json body = api::pos::orderCreateBody(api::Session::current(), draft, *m_payments, m_sale.defaults);
    m_panel->setOrderError(QString());
    m_tasks->exclusive<api::pos::PlacedOrder>(
        Complete, [body, attempt = m_attempt] { return api::pos::placeOrder(body, attempt); },
        [this](api::pos::PlacedOrder placed) { booked(placed); }, [this](const std::exception &e) { orderFailed(e); });
}

void PosCheckoutScreen::booked(const api::pos::PlacedOrder &placed)
{
    m_completed = true;
    m_cancel->hide();
    const QString receiptNumber = placed.receiptText(QDateTime::currentMSecsSinceEpoch());
    m_completion->showSale(pos::saleReceipt(m_config, receiptNumber, m_sale.items, *m_payments, placed.orderId,
                                            m_sale.subtotal, m_sale.taxTotal), m_payments->finalTotal(),
                       m_payments->totalPaid(), m_payments->cashChange());
    m_states->setCurrentIndex(Completed);
    if (placed.foundAfterDrop)
        MessageBar::show(this, QStringLiteral("The connection dropped, but the order was booked: ") + receiptNumber);
    if (!placed.orderId)
        return;  // without the host's order id there is nothing to redeem against
    api::pos::OrderRewards rewards;
    rewards.orderId = *placed.orderId;
    rewards.orgId = Preferences::instance().getString(QStringLiteral("org_id")).value_or(QString());
    if (m_payments->voucher())
        rewards.voucherCode = json::str(*m_payments->voucher(), "code");
    if (m_payments->member())
        rewards.memberId = json::at(*m_payments->member(), "id");
    rewards.pointsRedeemed = m_payments->pointsRedeemed();
    rewards.pointsEarned = m_payments->pointsToEarn();
    m_tasks->latest<QStringList>(Rewards, api::pos::bookOrderRewards(rewards), [this](QStringList refused) {
        for (const QString &text : refused) {
            m_completion->addFailure(text);
            MessageBar::showError(this, text, kCheckoutErrorMs);
        }
    });
}

void PosCheckoutScreen::orderFailed(const std::exception &e)
{
    // The cart, the payments and the discounts stay as they were: the cashier can try again.
    QString text = errorText(e);
    if (const auto *failure = dynamic_cast<const api::ApiError *>(&e);
        failure && failure->kind() == api::Failure::NoAnswer && m_attempt->unanswered)
        text += QStringLiteral(" The session's orders could not be read: the next press looks for the order before "
                               "sending it again.");
    m_panel->setOrderError(text);
    MessageBar::showError(this, text, kCheckoutErrorMs);
}

void PosCheckoutScreen::cancel()
{
    if (m_tasks->isBusy(Complete))
        return;  // the order is out: its answer decides
    leave(pos::leftCheckout(m_payments->snapshot()));
}

void PosCheckoutScreen::finish() { leave(pos::completedCheckout()); }

void PosCheckoutScreen::leave(const Json &result)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, resultOf(result));
}

void PosCheckoutScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Side by side on a wide window; on a narrow one the payments follow the paying panel, so
    // neither is cut to half a phone's width.
    m_body->setOrientation(width() < 720 ? Qt::Vertical : Qt::Horizontal);
}

bool PosCheckoutScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The payments list keeps its arrows; the till's keys reach the checkout.
    if (watched == m_paymentsTable && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down && key->key() != Qt::Key_Tab
            && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Delete) {
            keyPressEvent(key);
            return key->isAccepted();
        }
        if (key->key() == Qt::Key_Delete) {
            m_removePayment->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PosCheckoutScreen::keyPressEvent(QKeyEvent *event)
{
    if (m_states->currentIndex() != Paying || !m_panel->handleKey(event))
        QWidget::keyPressEvent(event);
}
