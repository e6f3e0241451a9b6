/*
 * Builds the till's cart column and keeps it in step with pos::Cart. Presses on the lines, the
 * keypad and the tip buttons become calls on the cart; its signals then run refresh for the lines,
 * totals and tip, and refreshEdit for the keypad, and both read the cart again instead of keeping
 * a copy. Checkout and the applying of an edit leave as signals for the owner to act on. The
 * constructor builds every widget before the first refresh, because both refresh methods use them
 * without a null check.
 */
#include "screens/pos/till/PosCartPanel.h"
#include "screens/pos/till/PosCartLines.h"

#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/pos/till/LineAuthorisation.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// refresh pairs the tip buttons with these by index, 0 to 2, and takes the button after them,
// index 3, as None. A percentage added here therefore gets both its button and its checked state
// with no other change, as long as None stays last.
constexpr int kTipPercents[] = {10, 15, 20};

// The text doubles as the accessible name. A button made with an empty text, to show only an icon,
// has no name until the caller sets one.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}

// Plain text keeps Qt from reading a value as markup, and the right alignment lines the amounts up
// under each other.
QLabel *amountLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

PosCartPanel::PosCartPanel(pos::Cart *cart, QWidget *parent) : QWidget(parent), m_cart(cart)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    // A sheet without a selector reaches the header's children as well, so the title, count and
    // hint share this background.
    header->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::Role::InfoSurface)));
    auto *headerLayout = new QGridLayout(header);
    auto *title = new QLabel(QStringLiteral("Cart"), header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    headerLayout->addWidget(title, 0, 0);
    m_count = amountLabel(QStringLiteral("cartCount"), header);
    headerLayout->addWidget(m_count, 0, 1);
    m_hint = new QLabel(QStringLiteral("Tap again for qty • Use icons for price/discount • F3=Discount F4=Price"), header);
    m_hint->setStyleSheet(QStringLiteral("color: %1; font-size: small;").arg(Theme::css(Theme::Role::Info)));
    m_hint->setWordWrap(true);
    headerLayout->addWidget(m_hint, 1, 0, 1, 2);
    layout->addWidget(header);
    // Why the sale takes no change, and what resolves it, while its order is unresolved.
    m_frozen = new QLabel(this);
    m_frozen->setObjectName(QStringLiteral("cartFrozen"));
    m_frozen->setTextFormat(Qt::PlainText);
    m_frozen->setWordWrap(true);
    m_frozen->setStyleSheet(QStringLiteral("color: %1; padding: 6px;").arg(Theme::css(Theme::Role::Error)));
    layout->addWidget(m_frozen);

    // The lines and the keypad scroll together when the window is short; the totals and
    // Checkout stay below them, always in sight and in reach.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cartScroll"));
    // The content follows the viewport's size, so the lines take up spare height; once the
    // content's minimum height exceeds the viewport, it scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(content);
    // Keeps the lines from being squeezed away when the keypad opens below them; the scroll area
    // takes up the difference.
    m_body->setMinimumHeight(140);
    auto *empty = new QLabel(QStringLiteral("Cart is empty\n\nScan or select products"), m_body);
    empty->setObjectName(QStringLiteral("emptyCart"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    // The order of the pages matters: refresh picks them by index, 0 for the empty message and 1
    // for the lines.
    m_body->addWidget(empty);
    m_table = new PosCartLines(cart, m_body);
    m_body->addWidget(m_table);
    contentLayout->addWidget(m_body, 1);
    // A press on the selected line opens its quantity; on another line, selects it.
    connect(m_table, &PosCartLines::linePressed, this, [this](int row) {
        // selected() is an optional, so with nothing selected it equals no row and the press
        // selects the line.
        if (m_cart->selected() == row)
            openEdit(pos::EditMode::Quantity);
        else
            m_cart->select(row);
    });
    connect(m_table, &PosCartLines::editPressed, this, [this](int row, int which) {
        // The line is selected first because the edit opens on the selected line. Of the icon
        // numbers, 0 is the quantity, 1 the price, and any other value the discount.
        m_cart->select(row);
        openEdit(which == 0 ? pos::EditMode::Quantity : which == 1 ? pos::EditMode::Price : pos::EditMode::Discount);
    });

    m_keypad = buildKeypad();
    // buildKeypad makes the keypad a child of this panel; it moves into the scrolled content here
    // so that it scrolls with the lines.
    m_keypad->setParent(content);
    contentLayout->addWidget(m_keypad);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    layout->addWidget(buildTotals());

    m_checkout = button(QStringLiteral("Checkout (F2 / F10)"), QStringLiteral("checkout"), this);
    // The padding holds in both states: a button that grew only once enabled kept the height it
    // was laid out at, its text pushed below the window's edge.
    m_checkout->setStyleSheet(QStringLiteral("QPushButton { padding: 10px; } QPushButton:enabled { background: %1; color: %2; border: none; border-radius: 4px; } QPushButton:focus { border: 2px solid palette(text); }")
                                  .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    connect(m_checkout, &QPushButton::clicked, this, &PosCartPanel::checkoutRequested);
    auto *foot = new QVBoxLayout;
    foot->setContentsMargins(9, 0, 9, 9);
    foot->addWidget(m_checkout);
    layout->addLayout(foot);

    // A change to the keypad edit runs refreshEdit alone, so a typed digit does not redraw the
    // totals. The other three signals share refresh, since lines, selection and freezing affect
    // the same widgets.
    connect(cart, &pos::Cart::changed, this, &PosCartPanel::refresh);
    connect(cart, &pos::Cart::selectionChanged, this, &PosCartPanel::refresh);
    connect(cart, &pos::Cart::quickEditChanged, this, &PosCartPanel::refreshEdit);
    connect(cart, &pos::Cart::frozenChanged, this, &PosCartPanel::refresh);
    // The signals tell only of later changes, so the cart's present lines and any edit already
    // open are drawn once here.
    refresh();
    refreshEdit();
}

// The cart decides whether an edit may open. When it answers with a notice, that is shown on the
// window; otherwise the keypad appears through quickEditChanged and refreshEdit, not from here.
void PosCartPanel::openEdit(pos::EditMode mode)
{
    if (auto notice = m_cart->openQuickEdit(mode))
        showPosNotice(window(), *notice);
}

// Lays the keypad out in three columns: title and close button in row 0, the display in row 1, the
// digits in rows 2 to 4, then C, 0 and backspace, and last Cancel and Apply. The keys change the
// cart's edit, never the display itself; refreshEdit writes the resulting text back. Apply only
// emits applyRequested, because applying may need an authorisation this panel cannot ask for.
QWidget *PosCartPanel::buildKeypad()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("keypadEdit"));
    auto *grid = new QGridLayout(panel);
    m_editTitle = new QLabel(panel);
    QFont bold = m_editTitle->font();
    bold.setBold(true);
    m_editTitle->setFont(bold);
    grid->addWidget(m_editTitle, 0, 0, 1, 2);
    auto *close = button(QString(), QStringLiteral("closeEdit"), panel);
    close->setIcon(Icons::icon(Icons::Xmark));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, m_cart, &pos::Cart::cancelQuickEdit);
    grid->addWidget(close, 0, 2);
    // The display takes typed figures too (a decimal text, read by the keypad's rule).
    m_editDisplay = new QLineEdit(panel);
    m_editDisplay->setObjectName(QStringLiteral("editDisplay"));
    m_editDisplay->setAccessibleName(QStringLiteral("Value"));
    m_editDisplay->setAlignment(Qt::AlignRight);
    QFont large = m_editDisplay->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    m_editDisplay->setFont(large);
    // textEdited fires for the user's typing but not for setText, so the text refreshEdit writes
    // here does not return to the cart as input.
    connect(m_editDisplay, &QLineEdit::textEdited, m_cart, &pos::Cart::quickEditText);
    connect(m_editDisplay, &QLineEdit::returnPressed, this, &PosCartPanel::applyRequested);
    grid->addWidget(m_editDisplay, 1, 0, 1, 3);
    for (int digit = 1; digit <= 9; ++digit) {
        auto *key = button(QString::number(digit), QStringLiteral("key%1").arg(digit), panel);
        connect(key, &QPushButton::clicked, m_cart, [this, digit] { m_cart->quickEditDigit(digit); });
        // Digit 5 gives (5 - 1) / 3 = 1 and (5 - 1) % 3 = 1, so it sits in row 3, column 1; 9 ends
        // the block in row 4, column 2.
        grid->addWidget(key, 2 + (digit - 1) / 3, (digit - 1) % 3);
    }
    auto *clear = button(QStringLiteral("C"), QStringLiteral("keyClear"), panel);
    clear->setAccessibleName(QStringLiteral("Clear"));
    clear->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::Role::ErrorSurface)));
    connect(clear, &QPushButton::clicked, m_cart, &pos::Cart::quickEditClear);
    grid->addWidget(clear, 5, 0);
    auto *zero = button(QStringLiteral("0"), QStringLiteral("key0"), panel);
    connect(zero, &QPushButton::clicked, m_cart, [this] { m_cart->quickEditDigit(0); });
    grid->addWidget(zero, 5, 1);
    auto *back = button(QString(), QStringLiteral("keyBackspace"), panel);
    back->setIcon(Icons::icon(Icons::DeleteLeft));
    back->setAccessibleName(QStringLiteral("Backspace"));
    connect(back, &QPushButton::clicked, m_cart, &pos::Cart::quickEditBackspace);
    grid->addWidget(back, 5, 2);
    auto *cancel = button(QStringLiteral("Cancel (ESC)"), QStringLiteral("cancelEdit"), panel);
    connect(cancel, &QPushButton::clicked, m_cart, &pos::Cart::cancelQuickEdit);
    grid->addWidget(cancel, 6, 0, 1, 1);
    auto *apply = button(QStringLiteral("Apply (Enter)"), QStringLiteral("applyEdit"), panel);
    apply->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                             .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    connect(apply, &QPushButton::clicked, this, &PosCartPanel::applyRequested);
    grid->addWidget(apply, 6, 1, 1, 2);
    return panel;
}

// Stacks label and amount pairs in a four-column grid, then the tip buttons and the line buttons
// across its full width. It fills in no amounts and hides nothing; refresh does both.
QWidget *PosCartPanel::buildTotals()
{
    auto *section = new QWidget(this);
    auto *grid = new QGridLayout(section);
    int row = 0;
    // Captures row by reference and moves it on, so the calls' order is the order on screen:
    // Subtotal 0, Tax 1, Tip 2, Total 3, then the tip buttons in 4 and the line buttons in 5. The
    // label is returned so that the tip's can be hidden with its amount and the total's enlarged.
    // The buddy ties label and amount together for assistive tools.
    auto addRow = [&](const QString &text, QLabel *amount) {
        auto *label = new QLabel(text, section);
        label->setBuddy(amount);
        grid->addWidget(label, row, 0);
        grid->addWidget(amount, row++, 1, 1, 3);
        return label;
    };
    m_subtotal = amountLabel(QStringLiteral("subtotal"), section);
    addRow(QStringLiteral("Subtotal"), m_subtotal);
    m_tax = amountLabel(QStringLiteral("tax"), section);
    addRow(QStringLiteral("Tax"), m_tax);
    m_tipRow = amountLabel(QStringLiteral("tipAmount"), section);
    m_tipRow->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Warning)));
    m_tipLabel = addRow(QStringLiteral("Tip"), m_tipRow);
    m_total = amountLabel(QStringLiteral("total"), section);
    QFont big = m_total->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    m_total->setFont(big);
    addRow(QStringLiteral("Total"), m_total)->setFont(big);

    m_tips = new QWidget(section);
    auto *tips = new QHBoxLayout(m_tips);
    tips->setContentsMargins(0, 0, 0, 0);
    // A tip is chosen by its button's change of state, which a screen reader's action makes
    // without a click; the buttons then show the tip the cart holds.
    for (int percent : kTipPercents) {
        auto *b = button(QStringLiteral("%1%").arg(percent), QStringLiteral("tip%1").arg(percent), m_tips);
        b->setCheckable(true);
        // toggled also fires on unchecking, and the handler does not look at the new state:
        // pressing the button of the tip already held sets the same percentage again. A tip is
        // removed with None.
        connect(b, &QPushButton::toggled, this, [this, percent] {
            m_cart->setTipPercent(Decimal::fromUnits(percent, 0));
            emit tipChosen();
        });
        tips->addWidget(b);
        m_tipButtons << b;
    }
    auto *none = button(QStringLiteral("None"), QStringLiteral("tipNone"), m_tips);
    none->setCheckable(true);
    connect(none, &QPushButton::toggled, this, [this] {
        // A default Money stands for no tip, the same value refresh compares with to check None.
        m_cart->setTip(Money());
        emit tipChosen();
    });
    tips->addWidget(none);
    m_tipButtons << none;
    grid->addWidget(m_tips, row++, 0, 1, 4);

    // These act on the selected line, so refresh shows them only while there is one and the sale
    // is not frozen.
    m_lineButtons = new QWidget(section);
    auto *lineRow = new QHBoxLayout(m_lineButtons);
    lineRow->setContentsMargins(0, 0, 0, 0);
    auto *qty = button(QStringLiteral("Qty"), QStringLiteral("editQty"), m_lineButtons);
    connect(qty, &QPushButton::clicked, this, [this] { openEdit(pos::EditMode::Quantity); });
    auto *price = button(QStringLiteral("Price (F4)"), QStringLiteral("editPrice"), m_lineButtons);
    connect(price, &QPushButton::clicked, this, [this] { openEdit(pos::EditMode::Price); });
    auto *disc = button(QStringLiteral("Disc (F3)"), QStringLiteral("editDiscount"), m_lineButtons);
    connect(disc, &QPushButton::clicked, this, [this] { openEdit(pos::EditMode::Discount); });
    for (QPushButton *b : {qty, price, disc})
        lineRow->addWidget(b);
    grid->addWidget(m_lineButtons, row++, 0, 1, 4);
    return section;
}

// Redraws everything but the keypad from the cart's present state, so the cart's signals and the
// two setters can call it in any order and as often as they like. It must not change the cart,
// since the cart's own changes bring it here.
void PosCartPanel::refresh()
{
    const bool empty = m_cart->isEmpty();
    const auto selected = m_cart->selected();
    m_count->setText(QString::number(m_cart->count()) + QStringLiteral(" items"));
    m_hint->setVisible(selected && !empty);
    m_body->setCurrentIndex(empty ? 0 : 1);
    // Keeps the selected line in sight when the selection moves by the arrow keys or a scan, not
    // by a press on a visible line.
    if (selected)
        m_table->scrollTo(m_table->model()->index(*selected, 0));

    const pos::CartTotals totals = m_cart->totals();
    m_subtotal->setText(money::formatRand(totals.subtotal));
    m_tax->setText(money::formatRand(totals.tax));
    // Where tips are not offered, a tip the cart still holds counts as zero, so its row hides and
    // the total leaves it out. totals.total() is without the tip: 100.00 with a tip of 15.00 shows
    // 115.00 when tips are offered and 100.00 when not.
    const Money tip = m_tipsOffered ? m_cart->tip() : Money();
    m_tipRow->setText(money::formatRand(tip));
    m_tipRow->setVisible(tip > Money());
    m_tipLabel->setVisible(tip > Money());
    m_total->setText(money::formatRand(totals.total() + tip));
    m_tips->setVisible(m_tipsOffered && !empty);
    for (int i = 0; i < m_tipButtons.size(); ++i) {
        // The tip is read as an amount, so its button is found by working out each percentage
        // again: on a total of 200.00 a tip of 30.00 fails 10% (20.00), matches 15% and fails 20%
        // (40.00). A tip that matches none leaves all the buttons unchecked. The test for a tip
        // above zero matters on a zero total, where every percentage is zero and would light up
        // together with None.
        const bool on = i < int(std::size(kTipPercents))
                            ? tip > Money() && tip == totals.total().percentage(Decimal::fromUnits(kTipPercents[i], 0))
                            : tip == Money();
        // Without the block, setChecked would run the toggled handlers: going from 10% to 20%
        // unchecks the 10% button, whose handler would set 10% again and emit tipChosen.
        const QSignalBlocker shown(m_tipButtons[i]);  // the cart's tip shown, not chosen
        m_tipButtons[i]->setChecked(on);
    }
    const std::optional<QString> &frozen = m_cart->frozen();
    m_frozen->setText(frozen.value_or(QString()));
    m_frozen->setVisible(frozen.has_value());
    // While frozen, the tip buttons stay in sight but greyed, and the line buttons go away
    // altogether. Checkout does not depend on freezing: only an empty cart or
    // setCheckoutOffered(false) disables it.
    m_tips->setEnabled(!frozen);
    m_lineButtons->setVisible(selected.has_value() && !frozen);
    m_checkout->setEnabled(!empty && m_checkoutOffered);
}

void PosCartPanel::setTipsOffered(bool offered)
{
    // Changes what is shown and added to the total, not the tip in the cart; offering tips again
    // brings back one the cart still holds.
    m_tipsOffered = offered;
    refresh();
}

void PosCartPanel::setCheckoutOffered(bool offered)
{
    // Kept as a flag because refresh works out the button's state at every cart change and would
    // undo a direct setEnabled.
    m_checkoutOffered = offered;
    refresh();
}

void PosCartPanel::refreshEdit()
{
    const pos::QuickEdit &edit = m_cart->quickEdit();
    // A closed edit only hides the keypad; the title and display keep their old contents out of
    // sight.
    m_keypad->setVisible(edit.isOpen());
    if (!edit.isOpen())
        return;
    m_editTitle->setText(edit.title());
    // While the cashier types into the display, the text stays theirs.
    if (!m_editDisplay->hasFocus())
        m_editDisplay->setText(edit.displayText());
}
