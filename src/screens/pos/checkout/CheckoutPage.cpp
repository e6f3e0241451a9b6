#include "screens/pos/checkout/CheckoutPage.h"

#include "api/ApiError.h"
#include "api/pos/Load.h"
#include "api/pos/Orders.h"
#include "app/LeaveGuard.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "core/pos/CheckoutResult.h"
#include "core/pos/Payments.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "core/HostMoments.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/checkout/CheckoutPaymentsList.h"
#include "screens/partials/CheckedWrites.h"
#include "api/pos/Receipts.h"
#include "api/WriteCatalog.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/pos/admin/PosOrderCards.h"
#include "screens/pos/checkout/ReceiptOutput.h"
#include "screens/pos/till/LineAuthorisation.h"
#include "services/NativePrinterService.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kCheckoutPageErrorMs = 2000;
// The page's own requests take kinds below these.
enum CheckoutRequest { LoadRequest = 1000, CompleteRequest, PrintRequest, AskRequest, SendRequest };

// An order of the session that may be the sale's, as the cashier judges it: "Order #813 · Mar 5,
// 2024 14:07 · R 95.00", then its lines ("1 × Lamp R 95.00").
QString candidateText(const Json &record)
{
    const pos::PosOrder order = pos::PosOrder::fromJson(record);
    QStringList parts{ordersScreen::title(order)};
    // When it was made, by the cashier's clock (the host's time names UTC when it names no zone).
    if (const QString made = order.createdAt.isEmpty() ? QString() : dates::shownHostMoment(order.createdAt); !made.isEmpty())
        parts << made;
    parts << money::formatRand(order.total);
    if (!order.paymentMethod.isEmpty())
        parts << order.paymentMethod;
    QStringList lines;
    for (const pos::PosOrderLine &line : order.lines)
        lines << QStringLiteral("%1 × %2 %3").arg(json::text(line.quantity), line.description, money::formatRand(line.total));
    const QString head = parts.join(QStringLiteral(" · "));
    return lines.isEmpty() ? head : head + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

// The till's words for what became of its order.
QString orderText(api::Told told)
{
    switch (told) {
    case api::Told::Found:
        return QStringLiteral("The connection dropped, but the order was booked");
    case api::Told::NotFoundYet:
        return pos::orderNotFoundYetText();
    case api::Told::Choose:
        return pos::orderCandidatesText();
    case api::Told::Unknown:
        return pos::orderMayBeBookedText();
    case api::Told::Booked:
        return pos::orderBookedText();
    default:
        return QString();
    }
}

// The receipt number a found order is told by.
QString receiptOf(const Json &record)
{
    const QString receipt = json::str(record, "receipt_number");
    return receipt.isEmpty() ? ordersScreen::title(pos::PosOrder::fromJson(record)) : receipt;
}

// What the completion shows of the order as it was sent.
CompletedOrder completedFrom(const Json &order, const QString &tableLine, const QString &receipt)
{
    return {tableLine, receipt, Money::fromJson(json::at(order, "total")), Money::fromJson(json::at(order, "total_paid")),
            Money::fromJson(json::at(order, "change"))};
}
} // namespace

// The back action asks the page first: payments are never dropped by it.
class CheckoutPage::Guard : public LeaveGuard {
public:
    explicit Guard(CheckoutPage *page) : LeaveGuard(page), m_page(page) {}
    bool mayLeave() override { return m_page->mayLeave(); }

private:
    CheckoutPage *m_page;
};

CheckoutPage::CheckoutPage(Setup setup, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_tab(m_setup.tab),
      m_keeper(std::make_shared<pos::TabOrderKeeper>(m_tab))
{
    setFocusPolicy(Qt::StrongFocus);
    m_tasks = new PageTasks(this);
    new Guard(this);
    m_payments = new pos::Payments(m_setup.due, this);
    // A checkout of this tab left earlier comes back with its payments and discounts.
    if (m_setup.resumeState) {
        const std::optional<Id> method = m_payments->restore(*m_setup.resumeState);
        if (m_setup.resumeMethod)
            m_preferredMethod = method;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TitleBar bar = makeTitleBar(this, m_setup.title);
    m_title = bar.title;
    m_back = bar.bar->findChild<QToolButton *>(QStringLiteral("backButton"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bar.bar);
    m_cancel->setObjectName(QStringLiteral("cancelCheckout"));
    m_cancel->setAccessibleName(m_cancel->text());
    connect(m_cancel, &QPushButton::clicked, this, &CheckoutPage::cancel);
    bar.row->addWidget(m_cancel);
    layout->addWidget(bar.bar);

    m_states = new QStackedWidget(this);
    m_loading = loadingView(m_states);
    m_states->addWidget(m_loading);
    // A load that failed is never shown as a till without payment methods: its error, and Retry.
    m_failed = failedView(QString(), m_states);
    m_states->addWidget(m_failed);
    connect(m_failed, &LoadFailedView::retryRequested, this, [this] {
        m_states->setCurrentWidget(m_loading);
        start();
    });
    layout->addWidget(m_states, 1);

    m_body = new QSplitter(this);
    m_body->setChildrenCollapsible(false);
    m_panel = new CheckoutPaymentPanel(m_payments, m_setup.subtotal, m_setup.tax, m_tasks, this, m_body, m_setup.panel);
    connect(m_panel, &CheckoutPaymentPanel::completeRequested, this, &CheckoutPage::completeOrder);
    m_body->addWidget(m_panel);
    auto *side = new QWidget(m_body);
    auto *sideLayout = new QVBoxLayout(side);
    m_paymentsTitle = new QLabel(side);
    m_paymentsTitle->setObjectName(QStringLiteral("paymentsTitle"));
    setTitleFont(m_paymentsTitle);
    sideLayout->addWidget(m_paymentsTitle);
    m_list = new CheckoutPaymentsList(m_payments, side);
    sideLayout->addWidget(m_list, 1);
    m_body->addWidget(side);
    m_body->setStretchFactor(0, 2);
    m_body->setStretchFactor(1, 1);
    connect(m_list, &CheckoutPaymentsList::removeRequested, this, &CheckoutPage::removePayment);
    auto refreshTitle = [this] {
        const int count = m_payments->model().count();
        m_paymentsTitle->setText(count == 0 ? QStringLiteral("Payments (0)\n\nNo payments added")
                                            : QStringLiteral("Payments (%1)").arg(count));
    };
    connect(m_payments, &pos::Payments::changed, this, refreshTitle);
    refreshTitle();

    m_completion = new CheckoutCompletion(m_states, m_setup.completion);
    m_states->addWidget(m_completion);
    connect(m_completion, &CheckoutCompletion::newOrder, this, &CheckoutPage::finish);
    connect(m_completion, &CheckoutCompletion::printRequested, this, &CheckoutPage::runPrint);
    connect(m_completion, &CheckoutCompletion::sendRequested, this,
            [this](bool sms) {
                // A receipt is sent for the order by its number: without one it would go for another.
                if (!m_orderId) {
                    MessageBar::showError(this, QStringLiteral("The receipt cannot be sent: the order's number is not known"));
                    return;
                }
                sendReceiptFrom(this, m_tasks, m_followUps, AskRequest, SendRequest, sms, *m_orderId);
            });

    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool running) {
        if (kind != CompleteRequest)
            return;
        showAttempt();
        m_panel->setProcessing(running);
        m_cancel->setVisible(!running && !m_completed);
        if (m_back)
            m_back->setEnabled(!running);
    });
    m_writes = new CheckedWrites(m_tasks);
    // Across the foot of the page, apart from the order's own check.
    m_followUps = new CheckedWrites(m_tasks);
    m_writes->setView(m_panel->orderCheck());
    m_writes->setTexts(orderText);
    // The cashier's way out of every unresolved state: the order was not booked (the sale can
    // then be completed afresh).
    m_writes->offerNotDone(CompleteRequest, QStringLiteral("The sale was not booked"),
                           QStringLiteral("Not booked, as you said: the sale can be completed again."));
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, &CheckoutPage::showAttempt);
    // An order of this sale that went out unanswered is looked for before anything is sent.
    showAttempt();
    if (const std::optional<pos::OrderAttempt> attempt = m_keeper->attempt()) {
        m_writes->showIfUnresolved<api::pos::PlacedOrder>(CompleteRequest, orderWrite(false), onBooked(), onFailed());
        // Left while the session's orders were being read, or offered to choose among (which are
        // not kept): they are read again now, as the words shown say, so the cashier sees the
        // choice again rather than a check that nothing makes.
        if (attempt->state != QLatin1String("not_found_yet"))
            m_writes->check<api::pos::PlacedOrder>(CompleteRequest, orderWrite(false), onBooked(), onFailed());
    }
}

CheckoutPage::~CheckoutPage() = default;

bool CheckoutPage::isLoading() const { return m_states->currentWidget() == m_loading; }

void CheckoutPage::addPage(QWidget *page) { m_states->insertWidget(m_states->count() - 1, page); }

void CheckoutPage::showPage(QWidget *page)
{
    // A completed checkout stays completed whatever answers later (its own load, reopened on an
    // order the look found at once).
    if (m_completed && page != m_completion)
        return;
    m_states->setCurrentWidget(page);
    if (!m_completed)
        setFocus();
}

QWidget *CheckoutPage::payingView() const { return m_body; }

void CheckoutPage::setTitle(const QString &title)
{
    if (!m_completed || title == QLatin1String("Order Complete"))
        m_title->setText(title);
}

void CheckoutPage::start()
{
    NativePrinterService::instance().initialize();
    m_tasks->latest<pos::PosData>(
        LoadRequest, api::pos::load(),
        [this](pos::PosData data) {
            m_config = data.config;
            m_payments->setMethods(data.checkoutMethods(), m_preferredMethod);
            // A resumed checkout's voucher and points go through their rules again now that it
            // is known which payments are cash; what no longer applies is told, never dropped unsaid.
            QStringList told;
            for (const pos::Notice &dropped : m_payments->reapplyRestored())
                told << dropped.text;
            m_panel->setPayLaterAllowed(data.config.allowPayLater);
            m_panel->showMethods();
            loaded(data);
            // A resumed checkout whose card payments are now above the total says so at once.
            if (auto blocked = m_payments->nonCashExcess())
                told << blocked->text;
            if (!told.isEmpty())
                MessageBar::showError(this, told.join(QLatin1Char('\n')), kCheckoutPageErrorMs);
        },
        [this](const std::exception &e) {
            // Without the methods nothing can be taken: the load's error, and Retry (a completed
            // checkout stays completed).
            if (m_completed)
                return;
            m_failed->setError(posErrorText(e));
            m_states->setCurrentWidget(m_failed);
        });
}

bool CheckoutPage::payingOnShow() const { return m_body->isVisibleTo(this); }

void CheckoutPage::paymentRemoved(int) {}

void CheckoutPage::removePayment(int row)
{
    if (m_completed || m_tasks->isBusy(CompleteRequest) || row < 0 || row >= m_payments->model().count())
        return;
    if (const std::optional<QString> &frozen = m_payments->frozen()) {
        MessageBar::showError(this, *frozen, kCheckoutPageErrorMs);
        return;
    }
    paymentRemoved(row);
    m_payments->removePayment(row);
}

api::Write<api::pos::PlacedOrder> CheckoutPage::orderWrite(bool payLater) const
{
    // While the sale's order is unresolved the write is the one kept with the tab: the look is
    // for what was sent, and "Send again" sends that.
    const std::optional<pos::OrderAttempt> pending = m_keeper->attempt();
    const Json body = pending && pending->hasWholeOrder() ? pending->order : orderBody(payLater);
    api::Write<api::pos::PlacedOrder> write = api::pos::orderWrite(body, m_keeper);
    write.describedBy(candidateText, receiptOf);
    return write;
}

std::function<void(api::pos::PlacedOrder)> CheckoutPage::onBooked()
{
    return [this](api::pos::PlacedOrder placed) { orderBooked(std::move(placed)); };
}

PageTasks::ErrorHandler CheckoutPage::onFailed()
{
    return [this](const std::exception &e) { orderFailed(e); };
}

void CheckoutPage::completeOrder(bool payLater)
{
    if (m_completed || isLoading() || !payingOnShow())
        return;
    // An unresolved order of this sale is looked for first: the press sends nothing and changes
    // nothing of the sale, whichever button it was.
    if (!m_keeper->attempt()) {
        if (const std::optional<pos::Notice> refused = m_payments->completionRefused(payLater)) {
            MessageBar::showError(this, refused->text, kCheckoutPageErrorMs);
            return;
        }
    }
    m_panel->setOrderError(QString());
    m_writes->send<api::pos::PlacedOrder>(CompleteRequest, orderWrite(payLater), onBooked(), onFailed());
}

void CheckoutPage::sendAgain()
{
    if (m_completed || !m_keeper->attempt())
        return;
    m_panel->setOrderError(QString());
    m_writes->sendAgain<api::pos::PlacedOrder>(CompleteRequest, orderWrite(false), onBooked(), onFailed());
}

void CheckoutPage::showAttempt()
{
    // While the order is out, and until its outcome is known, the sale takes no change: no
    // payment, voucher, points or member (none of it would reach the order that went out).
    const bool frozen = m_keeper->attempt() || m_tasks->isBusy(CompleteRequest);
    m_payments->setFrozen(frozen ? std::optional<QString>(pos::saleFrozenText()) : std::nullopt);
}

void CheckoutPage::orderBooked(api::pos::PlacedOrder placed)
{
    // An order kept by an earlier version holds its total alone: the sale, unchanged since it
    // went out, stands for the rest.
    if (!json::at(placed.order, "items").is_array())
        placed.order = orderBody(json::isTrue(json::at(placed.order, "pay_later")));
    m_completed = true;
    showAttempt();
    // Booked: the sale leaves its tab at once, so it can never be sold again.
    m_tab.saleBooked();
    m_orderId = placed.orderId;
    // Booked under a receipt number alone: until a read of the session's orders names it, an
    // unresolved sale of the same content elsewhere on this till is never taken without the cashier.
    if (!placed.orderId) {
        const qint64 session = json::toInt(json::at(placed.order, "session_id"));
        QList<Json> unnamed = m_keeper->seenOrders(session).value_or(pos::SeenOrders()).unnamed;
        unnamed << placed.order;
        m_keeper->setUnnamed(session, unnamed);
    }
    m_receiptNumber = !placed.receiptNumber.isEmpty()
        ? placed.receiptNumber
        : m_setup.receiptPrefix + QString::number(placed.orderId.value_or(QDateTime::currentMSecsSinceEpoch()));
    setTitle(QStringLiteral("Order Complete"));
    m_cancel->hide();
    if (m_back)
        m_back->hide();
    // A refusal of an earlier press is over: it is not left standing over the completed order.
    MessageBar::hideError(this);
    m_panel->setOrderError(QString());
    m_completion->showOrder(completedFrom(placed.order, m_setup.panel.tableLine, m_receiptNumber));
    m_states->setCurrentWidget(m_completion);
    showUnsentReceipts();
    booked(placed);
    if (m_config.autoPrintReceipt)
        runPrint();
}

void CheckoutPage::booked(const api::pos::PlacedOrder &) {}

void CheckoutPage::showUnsentReceipts()
{
    // A receipt of this order sent without an answer (before the program started again, say) is
    // shown with the completion, to be sent again or said not sent.
    if (!m_orderId)
        return;
    for (const bool sms : {true, false}) {
        const api::pos::ReceiptChannel channel = sms ? api::pos::ReceiptChannel::Sms : api::pos::ReceiptChannel::Email;
        const std::optional<api::Pending> pending =
            api::PendingWrites::instance().pending(api::declared::sendReceipt, api::pos::receiptRecord(channel, *m_orderId));
        if (!pending)
            continue;
        const QString to = json::str(pending->sent, sms ? "phone" : "email");
        m_followUps->setTexts({});
        m_followUps->showIfUnresolved<bool>(
            SendRequest, api::pos::receiptWrite(channel, *m_orderId, to),
            [this, sms, to](bool sent) {
                if (sent)
                    MessageBar::showSuccess(window(), QStringLiteral("Receipt sent to ") + to);
                else
                    MessageBar::showError(window(), sms ? QStringLiteral("Failed to send SMS") : QStringLiteral("Failed to send email"), 2000);
            });
        return;
    }
}

void CheckoutPage::orderFailed(const std::exception &e)
{
    // The sale, its payments and the discounts stay as they were: the cashier can try again.
    showAttempt();
    const QString text = posErrorText(e);
    m_panel->setOrderError(text);
    MessageBar::showError(this, text, kCheckoutPageErrorMs);
}

void CheckoutPage::runPrint()
{
    m_tasks->exclusive(PrintRequest, [this] { return printReceipt(); }, [] {});
}

void CheckoutPage::cancel()
{
    if (m_completed || m_tasks->isBusy(CompleteRequest))
        return;  // an order that is out is decided by its answer
    leave(QVariant::fromValue(pos::leftCheckout(m_payments->snapshot())));
}

void CheckoutPage::finish() { leave(QVariant::fromValue(pos::completedCheckout())); }

void CheckoutPage::leave(const QVariant &result)
{
    m_leaving = true;
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !navigator->popPage(this, result))
        m_leaving = false;
}

bool CheckoutPage::mayLeave()
{
    if (m_leaving)
        return true;
    if (m_tasks->isBusy(CompleteRequest))
        return false;
    if (!m_completed && m_payments->model().isEmpty() && !m_payments->voucher() && !m_payments->member())
        return true;
    // Payments entered leave as Cancel does; a booked order as "New Order", so the sales screen
    // never keeps a sale the host already has.
    QTimer::singleShot(0, this, [this] { m_completed ? finish() : cancel(); });
    return false;
}

void CheckoutPage::keyPressEvent(QKeyEvent *event)
{
    if (m_completed || isLoading() || !payingOnShow() || !m_panel->handleKey(event))
        QWidget::keyPressEvent(event);
}

void CheckoutPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Side by side on a wide window; on a narrow one the payments follow the paying panel, so
    // neither is cut to half a phone's width.
    m_body->setOrientation(width() < 720 ? Qt::Vertical : Qt::Horizontal);
}
