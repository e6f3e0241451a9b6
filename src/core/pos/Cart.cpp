/*
 * Holds the sale being worked on and guards its edits. A setter checks the row and value, asks
 * refuse(), and only then writes; line edits go through m_lines, whose linesChanged is forwarded
 * as changed(), while the setters for tip, customer and salesperson emit it themselves. A keypad
 * edit runs from openQuickEdit through the typing methods to applyQuickEdit, which sets a quantity
 * itself but hands a price or discount back, to be authorised and passed to setPrice or
 * setDiscount. load() and reset() replace the whole sale without asking refuse().
 */
#include "core/pos/Cart.h"

namespace pos {

namespace {
std::vector<LineModel<CartLine>::Column> cartColumns()
{
    return {
        {QStringLiteral("Product"), [](const CartLine &l) { return l.productName; }},
        {QStringLiteral("Qty"), [](const CartLine &l) { return QString::number(l.quantity); },
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Price"), [](const CartLine &l) { return money::formatRand(l.price); },
         Qt::AlignRight | Qt::AlignVCenter},
        // A discounted line: the price it came at and the percent off.
        {QStringLiteral("Discount"),
         [](const CartLine &l) {
             // An original price of 95.00 at 12.5 % off reads "R 95.00 (-13%)".
             return l.discount > Decimal() ? QStringLiteral("%1 (-%2%)").arg(money::formatRand(l.originalPrice)).arg(l.discountShown())
                                           : QString();
         },
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Amount"), [](const CartLine &l) { return money::formatRand(l.net()); },
         Qt::AlignRight | Qt::AlignVCenter},
    };
}
} // namespace

Cart::Cart(QObject *parent) : QObject(parent), m_lines(cartColumns())
{
    // Because of this forwarding, the methods that edit lines emit nothing themselves; an emit
    // there would announce one edit twice.
    connect(&m_lines, &LineModelBase::linesChanged, this, &Cart::changed);
}

// Stands last in the setters' conditions, so a bad row or value is dropped silently and refused()
// is emitted only for an otherwise acceptable change.
bool Cart::refuse()
{
    if (!m_frozen)
        return false;
    emit refused(*m_frozen);
    return true;
}

void Cart::setFrozen(std::optional<QString> reason)
{
    if (reason == m_frozen)
        return;
    m_frozen = std::move(reason);
    // Closing the edit here, and opening none while frozen, means that an open edit belongs to a
    // cart that is not frozen. applyQuickEdit relies on this when it hands back a price or
    // discount, as it does not look at m_frozen.
    if (m_frozen && m_edit.isOpen())
        closeEdit();
    emit frozenChanged();
}

void Cart::setTip(Money tip)
{
    if (refuse())
        return;
    m_tip = tip;
    emit changed();
}

void Cart::setTipPercent(const Decimal &percent) { setTip(totals().total().percentage(percent)); }

void Cart::setCustomer(std::optional<Json> customer)
{
    if (refuse())
        return;
    m_customer = std::move(customer);
    emit changed();
}

void Cart::setSalesperson(const std::optional<PosUser> &user)
{
    if (refuse())
        return;
    m_salesperson = user ? std::optional<Json>(user->record()) : std::nullopt;
    emit changed();
}

int Cart::addProduct(const PosProduct &product, const QList<PosTax> &taxes)
{
    if (refuse())
        return -1;
    // Lines are matched by product id alone, so one more unit of a discounted product gets that
    // line's discount too.
    const int row = m_lines.find([&product](const CartLine &line) { return line.productId == product.id; });
    if (row >= 0) {
        m_lines.modify(row, [](CartLine &line) { ++line.quantity; });
        return row;
    }
    m_lines.append(CartLine::fromProduct(product, chooseTax(taxes, product.salesTaxId)));
    return m_lines.count() - 1;
}

void Cart::setQuantity(int row, qint64 quantity)
{
    if (row < 0 || row >= count() || refuse())
        return;
    if (quantity <= 0) {
        removeLine(row);
        return;
    }
    m_lines.modify(row, [quantity](CartLine &line) { line.quantity = quantity; });
}

void Cart::removeLine(int row)
{
    if (row < 0 || row >= count() || refuse())
        return;
    // The selection follows its line, not its row number. With row 3 selected, removing row 1
    // makes it 2, removing row 3 clears it, and removing row 5 leaves it at 3.
    std::optional<int> selection = m_selected;
    if (selection == row)
        selection.reset();
    else if (selection && *selection > row)
        selection = *selection - 1;
    m_lines.remove(row);
    setSelected(selection);
}

void Cart::setDiscount(int row, const Decimal &percent)
{
    // Both ends are allowed: 0 takes a discount off again, 100 makes the line free.
    if (row < 0 || row >= count() || percent < Decimal() || percent > Decimal::whole(100) || refuse())
        return;
    m_lines.modify(row, [&percent](CartLine &line) { line.discount = percent; });
}

void Cart::setPrice(int row, Money price)
{
    if (row < 0 || row >= count() || !price.isPositive() || refuse())
        return;
    // originalPrice is left alone, so the line still knows the price it came at.
    m_lines.modify(row, [price](CartLine &line) { line.price = price; });
}

int Cart::rowOf(const LineChange &change) const
{
    // Rows may shift while a dialog is open, so the remembered row counts only if it still holds
    // the same product. If a line above it was removed, the search finds the product at its new
    // row.
    if (change.row >= 0 && change.row < count() && m_lines.at(change.row).productId == change.productId)
        return change.row;
    return m_lines.find([&change](const CartLine &line) { return line.productId == change.productId; });
}

void Cart::select(std::optional<int> row)
{
    // openQuickEdit uses m_selected as an index without checking it, so a row outside the cart
    // must not be stored; it clears the selection.
    if (row && (*row < 0 || *row >= count()))
        row.reset();
    setSelected(row);
}

void Cart::selectPrevious()
{
    if (isEmpty())
        return;
    // With three lines and nothing selected this goes to row 2; from row 0 it stays there, and
    // setSelected emits nothing.
    setSelected(m_selected ? std::max(0, *m_selected - 1) : count() - 1);
}

void Cart::selectNext()
{
    if (isEmpty())
        return;
    setSelected(m_selected ? std::min(count() - 1, *m_selected + 1) : 0);
}

void Cart::setSelected(std::optional<int> row)
{
    if (row == m_selected)
        return;
    m_selected = row;
    emit selectionChanged();
}

std::optional<Notice> Cart::openQuickEdit(EditMode mode)
{
    // The reason comes back as the notice and refused() is not emitted, so the caller gets it
    // once.
    if (m_frozen)
        return Notice::failure(*m_frozen);
    if (!m_selected)
        return Notice::failure(QStringLiteral("Select cart item first"));
    const CartLine &line = m_lines.at(*m_selected);
    switch (mode) {
    case EditMode::Quantity:
        m_edit.open(mode, Decimal::whole(line.quantity));
        break;
    case EditMode::Price:
        m_edit.open(mode, line.price.toDecimal());
        break;
    case EditMode::Discount:
        m_edit.open(mode, line.discount);
        break;
    }
    emit quickEditChanged();
    return std::nullopt;
}

void Cart::quickEditDigit(int digit)
{
    if (!m_edit.isOpen())
        return;
    m_edit.digit(digit);
    emit quickEditChanged();
}

void Cart::quickEditBackspace()
{
    if (!m_edit.isOpen())
        return;
    m_edit.backspace();
    emit quickEditChanged();
}

void Cart::quickEditClear()
{
    if (!m_edit.isOpen())
        return;
    m_edit.clear();
    emit quickEditChanged();
}

void Cart::quickEditText(const QString &text)
{
    if (!m_edit.isOpen())
        return;
    m_edit.setText(text);
    emit quickEditChanged();
}

void Cart::cancelQuickEdit()
{
    if (m_edit.isOpen())
        closeEdit();
}

void Cart::closeEdit()
{
    m_edit.close();
    emit quickEditChanged();
}

QuickEditResult Cart::applyQuickEdit()
{
    QuickEditResult result;
    if (!m_edit.isOpen() || !m_selected)
        return result;
    // Row, value and mode are copied before closeEdit(), so the rest depends neither on what
    // closing leaves in m_edit nor on a listener of quickEditChanged that moves the selection.
    const int row = *m_selected;
    const Decimal value = m_edit.value();
    const EditMode mode = m_edit.mode();
    closeEdit();
    switch (mode) {
    case EditMode::Quantity:
        // A quantity is never taken to mean "remove": that is what the delete button is for.
        if (value < Decimal::whole(1))
            result.notice = Notice::failure(QStringLiteral("Quantity must be at least 1"));
        else
            setQuantity(row, value.wholeValue().value_or(1));
        break;
    case EditMode::Price:
        // A price of 0, like a discount of 101 below, leaves the result empty: the edit has
        // closed, the line is unchanged and there is no notice.
        if (value > Decimal())
            result.change = LineChange{mode, row, m_lines.at(row).productId, Money::fromDecimal(value), {}};
        break;
    case EditMode::Discount:
        if (value >= Decimal() && value <= Decimal::whole(100))
            result.change = LineChange{mode, row, m_lines.at(row).productId, {}, value};
        break;
    }
    return result;
}

Sale Cart::sale() const { return Sale{lines(), m_tip, m_customer, m_salesperson}; }

void Cart::load(Sale sale)
{
    // The edit and the selected row belong to the outgoing sale, and its row 4 may not exist in
    // the next one, so both go before the lines are replaced.
    if (m_edit.isOpen())
        closeEdit();
    m_selected.reset();
    // These three are set before setLines because its signal makes listeners read the cart; a
    // listener calling sale() would otherwise get the new lines with the old tip.
    m_tip = sale.tip;
    m_customer = std::move(sale.customer);
    m_salesperson = sale.salesperson ? std::optional<Json>(withoutPin(*sale.salesperson)) : std::nullopt;
    m_lines.setLines(std::move(sale.lines));  // emits changed()
    emit selectionChanged();
}

void Cart::reset()
{
    // load() replaces the salesperson as well, so the present one has to travel inside the empty
    // sale.
    Sale empty;
    empty.salesperson = m_salesperson;
    load(std::move(empty));
}

} // namespace pos
