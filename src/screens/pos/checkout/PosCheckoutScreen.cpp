/*
 * Runs the checkout of a till sale on top of CheckoutPage, which calls back into the overrides
 * here. The sale is turned into the base's setup, loaded() then picks the paying view or the
 * configuration page, and orderBody() builds the request from the sale and the payments. Once the
 * order is placed, booked() builds the receipt record and sends the rewards. printReceipt() prints
 * the m_receipt that booked() stored, so it has a receipt to print only after that.
 */
#include "screens/pos/checkout/PosCheckoutScreen.h"

#include "api/pos/Load.h"
#include "api/pos/Orders.h"
#include "api/pos/Rewards.h"
#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "core/pos/Payments.h"
#include "core/pos/SaleReceipt.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/checkout/CheckoutCompletion.h"
#include "screens/pos/checkout/ReceiptOutput.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kRewardErrorMs = 2000;
enum SaleRequest { RewardsRequest = 1, FollowUpRequest };

// Plain text keeps markup characters in a text, such as a setting's name, from being read as rich
// text.
QLabel *boxLabel(const QString &text, QWidget *parent, Theme::Role role)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(role)));
    return label;
}

// The first of a sale's follow-ups still unresolved, shown with "Send again" and "It was not
// done"; once it is decided, the next.
void showUnresolvedFollowUps(QPointer<QWidget> page, QPointer<CheckedWrites> writes, std::vector<api::pos::OrderFollowUp> steps)
{
    // This runs again from a later callback, when the page or its check view may be gone; hence
    // the guarded pointers, tested at each use.
    if (!writes)
        return;
    // The loop shows one step at most: it passes over those no longer pending and returns after
    // the first that is. With steps A, B and C and only A resolved, B is shown and C waits.
    for (const api::pos::OrderFollowUp &step : steps) {
        if (!api::PendingWrites::instance().isUnresolved(step.write.decl(), step.write.record()))
            continue;
        const QString what = step.what;
        const QString doneVerb = step.doneVerb;
        // The check says which follow-up of which order it is ("Voucher TEN of order 812: …").
        const QString order = step.write.record().section(u'/', 0, 0).section(u':', 1);
        // The order is what follows the first colon in the record's part before the first slash:
        // "x:812/y" gives "x:812", then "812". Without a colon it is empty and the text names the
        // follow-up alone.
        const QString named = order.isEmpty() ? what : QStringLiteral("%1 of order %2").arg(what, order);
        // Unknown and Booked share one wording that warns against a blind repeat. An empty routine
        // text stays empty, so the follow-up's name is not shown with nothing after it.
        writes->setTexts([named](api::Told told) {
            const QString text = told == api::Told::Unknown || told == api::Told::Booked
                ? QStringLiteral("The server did not answer: it may have been done. Send it again only if it was not.")
                : api::WriteRoutine::text(told);
            return text.isEmpty() ? QString() : named + QStringLiteral(": ") + text;
        });
        // The callback starts over with the whole list instead of the remainder. That moves on
        // because the step just answered should no longer count as unresolved; if it still did, it
        // would be shown again.
        writes->showIfUnresolved<bool>(
            FollowUpRequest, step.write,
            [page, writes, steps, what, doneVerb](bool) {
                if (page)
                    MessageBar::showSuccess(page, QStringLiteral("%1 %2").arg(what, doneVerb));
                showUnresolvedFollowUps(page, writes, steps);
            });
        return;
    }
}

CheckoutPage::Setup setupOf(const PosCheckoutSale &sale)
{
    CheckoutPage::Setup setup;
    setup.title = QStringLiteral("Checkout");
    setup.due = sale.total;
    setup.subtotal = sale.subtotal;
    setup.tax = sale.taxTotal;
    setup.tab = sale.tab;
    setup.resumeState = sale.resumeState;
    setup.receiptPrefix = QStringLiteral("POS-");
    return setup;
}
} // namespace

// The base is initialised before m_sale, so setupOf() reads the sale before it is moved from. The
// body must use m_sale, since the parameter has been emptied by then.
PosCheckoutScreen::PosCheckoutScreen(PosCheckoutSale sale, QWidget *parent)
    : CheckoutPage(setupOf(sale), parent), m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("PosCheckoutScreen"));
    m_configurationRequired = buildConfigurationRequired(m_sale.defaults.missing());
    addPage(m_configurationRequired);
    addPage(payingView());
    // Comes last: both views are in place, and virtual calls reach this class's overrides, which
    // they would not do from the base's constructor.
    start();
}

PosCheckoutScreen::~PosCheckoutScreen() = default;

QVariant PosCheckoutScreen::resultOf(const Json &result) { return QVariant::fromValue(result); }

// Built for every sale, even with nothing missing; loaded() decides whether it is shown. With an
// empty list the box holds just its heading line.
QWidget *PosCheckoutScreen::buildConfigurationRequired(const QStringList &missing)
{
    auto *page = new QWidget(this);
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

void PosCheckoutScreen::loaded(const pos::PosData &data)
{
    // Kept for booked(), which puts it on the receipt. Until this runs it is an empty object.
    m_organisation = data.organisation;
    if (m_sale.defaults.complete()) {
        showPage(payingView());
    } else {
        setTitle(QStringLiteral("Configuration Required"));
        showPage(m_configurationRequired);
    }
}

// The payments are read at the moment of the call, while the cart, customer and figures come from
// m_sale as handed over. Only the payLater flag differs between the two kinds of order.
Json PosCheckoutScreen::orderBody(bool payLater) const
{
    api::pos::OrderDraft draft;
    draft.sessionId = m_sale.sessionId;
    draft.customer = m_sale.customer;
    draft.items = m_sale.items;
    draft.subtotal = m_sale.subtotal;
    draft.taxTotal = m_sale.taxTotal;
    draft.payLater = payLater;
    return api::pos::orderCreateBody(api::Session::current(), draft, payments(), m_sale.defaults);
}

void PosCheckoutScreen::booked(const api::pos::PlacedOrder &placed)
{
    // The receipt and the rewards are those of the order as the host booked it.
    const Json &order = placed.order;
    // Set before the early return below, so an order without an id still has a receipt to print.
    m_receipt = pos::saleReceipt({m_organisation, config(), receiptNumber(), placed.orderId}, order);
    if (!placed.orderId) {
        // Without the host's order id there is nothing to redeem against: what did not go is told,
        // never left unsaid.
        QStringList notSent;
        if (const Json &voucher = json::at(order, "applied_voucher"); voucher.is_object())
            notSent << QStringLiteral("The voucher %1 was not redeemed: the order's number is not known").arg(json::str(voucher, "code"));
        // Points are mentioned only for an order with a member, and only when above zero. An order
        // with voucher TEN, 50 points redeemed and 0 earned gives two messages: the voucher and
        // the 50 points.
        if (json::at(order, "loyalty_member").is_object()) {
            if (const qint64 redeemed = json::toInt(json::at(order, "loyalty_points_redeemed")); redeemed > 0)
                notSent << QStringLiteral("The %1 loyalty points were not redeemed: the order's number is not known").arg(redeemed);
            if (const qint64 earned = json::toInt(json::at(order, "loyalty_points_earned")); earned > 0)
                notSent << QStringLiteral("The %1 loyalty points earned were not added: the order's number is not known").arg(earned);
        }
        for (const QString &text : notSent) {
            // Told twice on purpose: the message bar passes after its time, while the completion
            // is given the text as a failure of this sale.
            completion()->addFailure(text);
            MessageBar::showError(this, text, kRewardErrorMs);
        }
        return;
    }
    api::pos::OrderRewards rewards;
    rewards.orderId = *placed.orderId;
    rewards.orgId = Preferences::instance().getString(QStringLiteral("org_id")).value_or(QString());
    // Without a voucher or member the fields keep their defaults, and the request is still made;
    // bookOrderRewards() gets the whole set and has to tell from it what to do.
    if (const Json &voucher = json::at(order, "applied_voucher"); voucher.is_object())
        rewards.voucherCode = json::str(voucher, "code");
    if (const Json &member = json::at(order, "loyalty_member"); member.is_object())
        rewards.memberId = json::at(member, "id");
    rewards.pointsRedeemed = json::toInt(json::at(order, "loyalty_points_redeemed"));
    rewards.pointsEarned = json::toInt(json::at(order, "loyalty_points_earned"));
    // The rewards are captured by value because the answer comes after booked() has returned. The
    // same values are needed then to rebuild the list of follow-ups.
    tasks()->latest<QStringList>(RewardsRequest, api::pos::bookOrderRewards(rewards), [this, rewards](QStringList refused) {
        for (const QString &text : refused) {
            completion()->addFailure(text);
            MessageBar::showError(this, text, kRewardErrorMs);
        }
        // Refusals were answers and are told above. What got no answer is a different case: it may
        // have been done, so the cashier is asked to decide.
        showUnresolvedFollowUps(this, followUps(), api::pos::orderFollowUps(rewards));
    });
}

// The record is passed by value, so the printing coroutine works on its own copy while it waits. A
// second press prints the same record again.
QCoro::Task<void> PosCheckoutScreen::printReceipt() { return printSaleReceipt(this, m_receipt); }
