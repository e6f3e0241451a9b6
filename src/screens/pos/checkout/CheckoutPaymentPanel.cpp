/*
 * Shows what a sale owes and takes the payments for it, while every sum and rule stays in
 * pos::Payments. Buttons and keys call that object directly; its changed signal brings refresh(),
 * which writes the figures and enabled states back from it, so no handler here touches a label for
 * a payment. The upper part scrolls, and the errors, the check of an unresolved order and the
 * action buttons stay fixed below it. The panel books nothing: it emits completeRequested and is
 * told of progress through setProcessing() and setOrderError(). The method chips carry list
 * positions, so showMethods() has to run again whenever the list of methods is replaced.
 */
#include "screens/pos/checkout/CheckoutPaymentPanel.h"

#include "core/pos/Balance.h"
#include "core/pos/Payments.h"
#include "screens/partials/AccessibleCaption.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/checkout/CheckoutRewards.h"
#include "screens/partials/WriteCheckView.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kPanelErrorMs = 2000;
constexpr char32_t kCashGlyph = 0xF3D1;  // money-bill-1

// The accessible name is passed apart from the text because the two often differ: a text may hold
// a shortcut or a second line, and the backspace key has an icon and no text at all.
QPushButton *panelButton(const QString &text, const QString &name, const QString &accessible, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    return b;
}

// Generic leaves the switch and shares the wallet with whatever no case names. With no default
// label, a compiler that warns about unhandled enum values can point here when a kind is added.
QIcon methodIcon(pos::PaymentIcon kind, const QColor &colour = {})
{
    switch (kind) {
    case pos::PaymentIcon::Cash: return Icons::icon(kCashGlyph, Icons::Style::Solid, colour);
    case pos::PaymentIcon::Card: return Icons::icon(Icons::CreditCard, Icons::Style::Solid, colour);
    case pos::PaymentIcon::Mobile: return Icons::icon(Icons::MobileScreen, Icons::Style::Solid, colour);
    case pos::PaymentIcon::Generic: break;
    }
    return Icons::icon(Icons::Wallet, Icons::Style::Solid, colour);
}

// One summary row: its label on the left, the amount (named for tests) on the right.
QWidget *summaryRow(const QString &text, const QString &name, QLabel *&amount, QWidget *parent, Theme::Role role,
                    bool large = false)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text, row);
    // The label is handed back through the reference for refresh() to write to; the row owns it,
    // so the caller's pointer lasts only as long as the row.
    amount = new QLabel(row);
    amount->setObjectName(name);
    // Plain text keeps Qt from reading a figure as markup.
    amount->setTextFormat(Qt::PlainText);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    readWithCaption(amount, label);
    QString css = QStringLiteral("color: %1;").arg(Theme::css(role));
    if (large) {
        QFont f = label->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.25);
        label->setFont(f);
        amount->setFont(f);
    }
    label->setStyleSheet(css);
    amount->setStyleSheet(css);
    layout->addWidget(label);
    // The stretch gives the amount all the spare width, so its right alignment lines the figures
    // up at the box's edge.
    layout->addWidget(amount, 1);
    return row;
}
} // namespace

// The order of building matters: buildSummary() creates the labels that are filled right after it,
// and the refresh() at the end of showMethods() writes to widgets from every section, so that call
// comes last.
CheckoutPaymentPanel::CheckoutPaymentPanel(pos::Payments *payments, Money subtotal, Money tax, PageTasks *tasks,
                                           QWidget *page, QWidget *parent, PaymentPanelOptions options)
    : QWidget(parent), m_payments(payments), m_page(page), m_options(std::move(options))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable content widget and no horizontal bar, a narrow window has to squeeze the
    // content; that is why the quick amounts and the keypad ignore their preferred width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(buildSummary());
    // Subtotal, tax and tip are written once, here. refresh() leaves them alone, so a change to
    // them after construction would not show.
    m_subtotal->setText(money::formatRand(subtotal));
    m_tax->setText(money::formatRand(tax));
    if (m_options.tip)
        m_tip->setText(money::formatRand(*m_options.tip));
    if (m_options.rewards) {
        m_rewards = new CheckoutRewards(payments, tasks, page, content);
        layout->addWidget(m_rewards);
    }

    m_methodsBox = new QWidget(content);
    m_methodRow = new QHBoxLayout(m_methodsBox);
    m_methodRow->setContentsMargins(0, 0, 0, 0);
    m_noMethods = new QLabel(QStringLiteral("No payment methods configured"), content);
    m_noMethods->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(m_methodsBox);
    layout->addWidget(m_noMethods);
    QWidget *amount = buildAmount();
    QWidget *keypad = buildKeypad();
    layout->addWidget(amount);
    layout->addWidget(keypad);
    // What refresh() disables as a block while the payments are frozen. A new widget that enters
    // or alters payments belongs in this list, or it stays usable while the order is unresolved.
    m_entry = {m_methodsBox, amount, keypad};
    if (m_rewards)
        m_entry << m_rewards;
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The fixed part: always in reach, however far the rest is scrolled.
    auto *fixed = new QVBoxLayout;
    fixed->setContentsMargins(9, 0, 9, 9);
    auto *hint = new QLabel(m_options.keysHint, this);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    hint->setWordWrap(true);
    fixed->addWidget(hint);
    m_orderError = new QLabel(this);
    m_orderError->setObjectName(QStringLiteral("orderError"));
    m_orderError->setTextFormat(Qt::PlainText);
    m_orderError->setWordWrap(true);
    m_orderError->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Hidden until setOrderError() brings a text, so an empty line takes no room above the
    // buttons.
    m_orderError->hide();
    fixed->addWidget(m_orderError);
    // The sale's unresolved order: what the last look found, and the cashier's choices.
    m_check = new WriteCheckView(this);
    m_check->setChoiceTexts(QStringLiteral("This is the sale"), QStringLiteral("None of these is the sale"));
    fixed->addWidget(m_check);
    // What keeps the order from completing although it is paid (non-cash payments above the total).
    m_blocked = new QLabel(this);
    m_blocked->setObjectName(QStringLiteral("paymentsBlocked"));
    m_blocked->setTextFormat(Qt::PlainText);
    m_blocked->setWordWrap(true);
    m_blocked->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    m_blocked->hide();
    fixed->addWidget(m_blocked);
    m_add = panelButton(QStringLiteral("Add Payment"), QStringLiteral("addPayment"), QStringLiteral("Add Payment"), this);
    // The accessible name is the text up to the first " (", so a shortcut in brackets is not read
    // out: "Complete Order (Enter)" gives "Complete Order". A text without brackets is kept whole.
    m_complete = panelButton(m_options.completeText, QStringLiteral("completeOrder"),
                             m_options.completeText.section(QStringLiteral(" ("), 0, 0), this);
    m_payLater = panelButton(QStringLiteral("Pay Later"), QStringLiteral("payLater"), QStringLiteral("Pay Later"), this);
    for (QPushButton *b : {m_add, m_complete, m_payLater})
        fixed->addWidget(b);
    outer->addLayout(fixed);
    connect(m_add, &QPushButton::clicked, this, &CheckoutPaymentPanel::addPayment);
    // Both buttons send the same signal; the flag is true only for Pay Later. The checks are left
    // to the receiver.
    connect(m_complete, &QPushButton::clicked, this, [this] { emit completeRequested(false); });
    connect(m_payLater, &QPushButton::clicked, this, [this] { emit completeRequested(true); });

    // changed also fires for changes made outside this panel, such as a payment removed from the
    // list, so the figures follow those too.
    connect(m_payments, &pos::Payments::changed, this, &CheckoutPaymentPanel::refresh);
    showMethods();
}

// Builds every row whether or not it will be seen, because refresh() writes to their labels
// unconditionally. The visibility of subtotal, tax and tip is settled here from the options; the
// discounts, the change and the points are shown and hidden by refresh().
QWidget *CheckoutPaymentPanel::buildSummary()
{
    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(box);
    if (!m_options.tableLine.isEmpty()) {
        auto *table = new QLabel(m_options.tableLine, box);
        table->setObjectName(QStringLiteral("tableLine"));
        table->setTextFormat(Qt::PlainText);
        setTitleFont(table);
        layout->addWidget(table);
    }
    QWidget *subtotalRow = summaryRow(QStringLiteral("Subtotal"), QStringLiteral("subtotal"), m_subtotal, box, Theme::Role::Text);
    QWidget *taxRow = summaryRow(QStringLiteral("Tax"), QStringLiteral("tax"), m_tax, box, Theme::Role::Text);
    QWidget *tipRow = summaryRow(QStringLiteral("Tip"), QStringLiteral("tip"), m_tip, box, Theme::Role::Text);
    subtotalRow->setVisible(m_options.saleFigures);
    taxRow->setVisible(m_options.saleFigures);
    tipRow->setVisible(m_options.tip.has_value());
    for (QWidget *row : {subtotalRow, taxRow, tipRow})
        layout->addWidget(row);
    m_voucherRow = summaryRow(QStringLiteral("Voucher Discount"), QStringLiteral("voucherDiscount"), m_voucher, box,
                              Theme::Role::Success);
    m_loyaltyRow = summaryRow(QStringLiteral("Loyalty Discount"), QStringLiteral("loyaltyDiscount"), m_loyalty, box,
                              Theme::Role::Success);
    layout->addWidget(m_voucherRow);
    layout->addWidget(m_loyaltyRow);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addWidget(summaryRow(QStringLiteral("Total"), QStringLiteral("total"), m_total, box, Theme::Role::Text, true));
    layout->addWidget(summaryRow(QStringLiteral("Paid"), QStringLiteral("paid"), m_paid, box, Theme::Role::Success));
    layout->addWidget(summaryRow(QStringLiteral("Remaining"), QStringLiteral("remaining"), m_remaining, box, Theme::Role::Text));
    m_changeRow = summaryRow(QStringLiteral("Change"), QStringLiteral("change"), m_change, box, Theme::Role::Info, true);
    layout->addWidget(m_changeRow);
    m_pointsRow = summaryRow(QStringLiteral("Points to earn:"), QStringLiteral("pointsToEarn"), m_points, box, Theme::Role::Info);
    layout->addWidget(m_pointsRow);
    return box;
}

// The typed amount and the change box are built in every case, since refresh() writes to both;
// only the quick amounts are optional and come last, behind the early return.
QWidget *CheckoutPaymentPanel::buildAmount()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(box);
    icon->setPixmap(Icons::pixmap(kCashGlyph, Icons::Style::Solid, 24, Theme::color(Theme::Role::Success)));
    row->addWidget(icon);
    m_typed = new QLabel(box);
    m_typed->setObjectName(QStringLiteral("typedAmount"));
    // Read as "Amount" and the figure; the caption is for screen readers only.
    auto *typedCaption = new QLabel(QStringLiteral("Amount"), box);
    typedCaption->hide();
    readWithCaption(m_typed, typedCaption);
    QFont big = m_typed->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_typed->setFont(big);
    row->addWidget(m_typed, 1);
    auto *clear = new QToolButton(box);
    clear->setObjectName(QStringLiteral("clearAmount"));
    clear->setIcon(Icons::icon(Icons::Xmark));
    clear->setToolTip(QStringLiteral("Clear (Esc)"));
    clear->setAccessibleName(QStringLiteral("Clear (Esc)"));
    auto *exact = new QToolButton(box);
    exact->setObjectName(QStringLiteral("exactAmount"));
    exact->setIcon(Icons::icon(Icons::Check));
    exact->setToolTip(QStringLiteral("Exact (Ctrl+E)"));
    exact->setAccessibleName(QStringLiteral("Exact (Ctrl+E)"));
    row->addWidget(clear);
    row->addWidget(exact);
    layout->addLayout(row);
    connect(clear, &QToolButton::clicked, m_payments, &pos::Payments::clearTyped);
    connect(exact, &QToolButton::clicked, m_payments, &pos::Payments::exact);

    m_changeBox = new QLabel(box);
    m_changeBox->setObjectName(QStringLiteral("changeBox"));
    m_changeBox->setTextFormat(Qt::PlainText);
    m_changeBox->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 8px; font-weight: bold;")
                                   .arg(Theme::css(Theme::Role::InfoSurface), Theme::css(Theme::Role::Info)));
    layout->addWidget(m_changeBox);

    if (!m_options.quickAmounts)
        return box;
    layout->addWidget(new QLabel(QStringLiteral("Quick Amounts:"), box));
    auto *quick = new QHBoxLayout;
    // The position in quickAmountCents is also the function key: button i is labelled F(i + 1),
    // and handleKey() reads the same entry for that key. Changing the number of buttons means
    // changing the F1 to F5 range there as well.
    for (int i = 0; i < 5; ++i) {
        const qint64 cents = pos::quickAmountCents[i];
        // Whole rands only: 20000 cents gives "+200" and the object name "quick200". The division
        // drops odd cents, so an entry that had them would be labelled with less than it adds.
        const QString amount = QStringLiteral("+%1").arg(cents / 100);
        // "+200" stays one run, its sign before its figure, in a window that reads from the right.
        QPushButton *b = panelButton(rowpaint::isolated(amount) + QStringLiteral("\nF%1").arg(i + 1),
                                     QStringLiteral("quick%1").arg(cents / 100), amount, box);
        // Five in a row share whatever width there is, down to a phone's.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // cents is captured by value because it ends with this pass of the loop. The button is a
        // child of the panel, so `this` outlives every click.
        connect(b, &QPushButton::clicked, m_payments, [this, cents] { m_payments->addQuick(Money::fromCents(cents)); });
        quick->addWidget(b);
    }
    layout->addLayout(quick);
    return box;
}

QWidget *CheckoutPaymentPanel::buildKeypad()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Touch Keypad"), box), 0, 0, 1, 3);
    // The order is the layout: key i goes to row 1 + i / 3, column i % 3, below the caption in row
    // 0. "1" lands at row 1, column 0, "00" (i = 9) at row 4, column 0 and "0" at row 4, column 1,
    // which leaves row 4, column 2 for the backspace.
    const QStringList keys{"1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "0"};
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        QPushButton *b = panelButton(key, QStringLiteral("pay%1").arg(key), key, box);
        b->setMinimumHeight(40);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Payments takes one digit at a time, so "00" is entered as two zeros, just as if "0" had
        // been pressed twice.
        connect(b, &QPushButton::clicked, m_payments, [this, key] {
            for (QChar c : key)
                m_payments->digit(c.digitValue());
        });
        grid->addWidget(b, 1 + i / 3, i % 3);
    }
    QPushButton *back = panelButton(QString(), QStringLiteral("payBackspace"), QStringLiteral("Backspace"), box);
    back->setIcon(Icons::icon(Icons::DeleteLeft, Icons::Style::Solid, Theme::color(Theme::Role::Error)));
    back->setMinimumHeight(40);
    connect(back, &QPushButton::clicked, m_payments, &pos::Payments::backspace);
    grid->addWidget(back, 4, 2);
    return box;
}

// Throws the chips away and builds them anew from the current list, so it can be called any number
// of times. The closing refresh() ticks the chip of the method already chosen.
void CheckoutPaymentPanel::showMethods()
{
    // takeAt() hands over ownership of the item but not of its widget, so both are deleted. The
    // stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_methodRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old group takes its two connections with it; kept and connected again, it would report
    // each choice more than once.
    delete m_methodGroup;
    m_methodGroup = new QButtonGroup(this);
    const QList<pos::PaymentMethod> &methods = m_payments->methods();
    for (int i = 0; i < methods.size(); ++i) {
        const pos::PaymentMethod &method = methods[i];
        auto *chip = new QPushButton(methodIcon(pos::paymentIcon(method.type, method.code)), method.displayName(), m_methodsBox);
        chip->setObjectName(QStringLiteral("method_") + method.code);
        chip->setAccessibleName(method.displayName());
        chip->setCheckable(true);
        // The id is the method's position in the list, the same number that chooseMethod() takes
        // and method() gives back.
        m_methodGroup->addButton(chip, i);
        m_methodRow->addWidget(chip);
    }
    m_methodRow->addStretch(1);
    // A chip chosen by a click and one ticked through its accessible action (which toggles it
    // without a click) take the same road; the chip refresh ticks for the method already chosen
    // changes nothing.
    connect(m_methodGroup, &QButtonGroup::idClicked, m_payments, &pos::Payments::chooseMethod);
    // Moving from one chip to another toggles both, so only the one that comes on counts. The
    // comparison with the current method ends the loop chooseMethod, refresh, setChecked,
    // idToggled.
    connect(m_methodGroup, &QButtonGroup::idToggled, m_payments, [this](int id, bool checked) {
        if (checked && m_payments->method() != id)
            m_payments->chooseMethod(id);
    });
    // With no methods the sentence takes the place of the chips; exactly one of the two is shown.
    m_methodsBox->setVisible(!methods.isEmpty());
    m_noMethods->setVisible(methods.isEmpty());
    refresh();
}

// A refusal comes back as a value instead of an exception, and its text is shown for a moment on
// the page. The Add button and the Enter key both come through here, so they refuse alike.
void CheckoutPaymentPanel::addPayment()
{
    if (auto refused = m_payments->addPayment())
        MessageBar::showError(m_page, refused->text, kPanelErrorMs);
}

// Returns true when the key was used and false when the caller may pass it on. The frozen case is
// tested first, so that no digit, Escape or function key reaches the payments while the order is
// unresolved.
bool CheckoutPaymentPanel::handleKey(QKeyEvent *event)
{
    // A key held down counts once: otherwise a long press would type a row of digits, or Enter
    // would add a payment and then go straight on to complete the order.
    if (event->isAutoRepeat())
        return false;
    const QString text = event->text();
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (m_payments->frozen()) {
        // The sale takes nothing now: Enter only asks to look for its order again.
        if (!enter)
            return false;
        // Enter is used up even while a look is running, but asks for no second one.
        if (!m_processing)
            emit completeRequested(false);
    } else if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128) {
        // isDigit() also accepts the digits of other scripts; the bound of 128 leaves 0 to 9.
        // Going by the text rather than the key code covers the number pad and layouts that need
        // Shift for digits.
        m_payments->digit(text.at(0).digitValue());
    } else if (key == Qt::Key_Backspace) {
        m_payments->backspace();
    } else if (key == Qt::Key_Escape) {
        m_payments->clearTyped();
    } else if (enter) {
        // The order is on its way: Enter is swallowed, so an impatient second press sends no
        // second request.
        if (m_processing)
            return true;
        // Enter does the next thing due. While more than the tolerance is owed it adds the typed
        // payment; once the sale is covered it completes, unless non-cash payments exceed the
        // total, which it explains instead. A sale paid in one amount thus takes two presses: one
        // to add, one to complete.
        if (m_payments->remaining() > pos::paidTolerance)
            addPayment();
        else if (auto blocked = m_payments->nonCashExcess())
            MessageBar::showError(m_page, blocked->text, kPanelErrorMs);
        else
            emit completeRequested(false);
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F5 && m_options.quickAmounts) {
        // Qt numbers the function keys consecutively, so F3 minus F1 is 2, the third quick amount.
        // With quick amounts off, these keys fall through to the end and are left to the caller.
        m_payments->addQuick(Money::fromCents(pos::quickAmountCents[key - Qt::Key_F1]));
    } else if (key == Qt::Key_E && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        // Meta is accepted beside Control because Qt on macOS reports Command as Control and the
        // Control key as Meta. E without either is not handled.
        m_payments->exact();
    } else {
        return false;
    }
    event->accept();
    return true;
}

// While set, Complete and Pay Later are disabled here and handleKey() ignores Enter, so neither
// road starts a second request. The caller has to clear it after a failure too, or the order
// cannot be tried again.
void CheckoutPaymentPanel::setProcessing(bool processing)
{
    m_processing = processing;
    refresh();
}

// An empty text hides the line. refresh() does not clear it, so an error stays through further
// typing until the caller replaces it.
void CheckoutPaymentPanel::setOrderError(const QString &text)
{
    m_orderError->setText(text);
    m_orderError->setVisible(!text.isEmpty());
}

// Allowed is only one of the conditions: refresh() also hides the button while the order is
// unresolved and once the sale is paid.
void CheckoutPaymentPanel::setPayLaterAllowed(bool allowed)
{
    m_payLaterAllowed = allowed;
    refresh();
}

// Sets everything that can change from the payments and the panel's two flags, never from what a
// widget showed before, so it may run at any time and as often as needed. It must not change the
// payments itself, since their changed signal leads back here.
void CheckoutPaymentPanel::refresh()
{
    const pos::Payments &p = *m_payments;
    // Discounts are held as positive amounts and negated only for display; a discount of zero
    // hides its row.
    m_voucher->setText(money::formatRand(-p.voucherDiscount()));
    m_voucherRow->setVisible(p.voucherDiscount().isPositive());
    m_loyalty->setText(money::formatRand(-p.loyaltyDiscount()));
    m_loyaltyRow->setVisible(p.loyaltyDiscount().isPositive());
    m_total->setText(money::formatRand(p.finalTotal()));
    m_paid->setText(money::formatRand(p.totalPaid()));
    const Money remaining = p.remaining();
    m_remaining->setText(money::formatRand(remaining));
    m_remaining->setStyleSheet(QStringLiteral("color: %1;")
                                   .arg(Theme::css(remaining.isPositive() ? Theme::Role::Error : Theme::Role::Success)));
    // One figure feeds both the summary row and the box under the typed amount, so the two cannot
    // disagree.
    const Money change = p.changeWithTyped();
    m_change->setText(money::formatRand(change));
    m_changeRow->setVisible(change.isPositive());
    m_changeBox->setText(QStringLiteral("CHANGE: ") + money::formatRand(change));
    m_changeBox->setVisible(change.isPositive());
    m_points->setText(QStringLiteral("%1 pts").arg(p.pointsToEarn()));
    m_pointsRow->setVisible(p.member().has_value());
    m_typed->setText(money::formatRand(p.typed()));
    // Why nothing can be taken (the order is unresolved), else why the order cannot complete
    // although it is paid (non-cash payments above the total).
    const bool frozen = p.frozen().has_value();
    const std::optional<pos::Notice> blocked = p.nonCashExcess();
    // Only one reason fits the line, and the unresolved order goes first: until it is settled, the
    // payments cannot be corrected anyway.
    const QString why = frozen ? *p.frozen() : blocked ? blocked->text : QString();
    m_blocked->setText(why);
    m_blocked->setVisible(!why.isEmpty());
    // In an exclusive group Qt ignores unticking the ticked chip; ticking another one unticks it.
    // Going from chip 0 to chip 2, the call for 0 does nothing and the call for 2 switches both.
    if (m_methodGroup)
        for (QAbstractButton *chip : m_methodGroup->buttons())
            chip->setChecked(p.method() == m_methodGroup->id(chip));
    for (QWidget *entry : m_entry)
        entry->setEnabled(!frozen);

    // Needs at least one cent typed, so an empty entry cannot be added as a payment.
    m_add->setEnabled(!frozen && p.typed().cents() >= 1);
    // While frozen the button stays on even if the payments alone would not allow completion,
    // because a press then looks for the order already sent. Processing turns it off in either
    // case.
    m_complete->setEnabled((frozen || p.canComplete()) && !m_processing);
    m_complete->setText(m_processing ? QStringLiteral("Processing...") : m_options.completeText);
    // Pay Later leaves what remains owed; it is never the way round a refusal of Complete.
    m_payLater->setVisible(m_payLaterAllowed && !frozen && !pos::isPaid(p.remaining()));
    m_payLater->setEnabled(!m_processing);
    m_check->setBusy(m_processing);
}
