#pragma once
// The sale a till is working on: its cart lines, the selected line, the keypad edit, the tip,
// the customer and the salesperson. The lines sit in an editable line model, so a view of the
// cart changes one row at a time. Every change of what the sale holds emits changed(): the
// totals are due again and the open sales (SaleTabs) save themselves.
//
//     pos::Cart &cart = tabs.cart();
//     cart.addProduct(product, data.taxes);          // a second add counts one more
//     cart.totals().total();                          // Money, without the tip
//     if (auto notice = cart.openQuickEdit(pos::EditMode::Price)) showError(notice->text);
//
// Prices and discounts typed by the cashier pass the authorisation rules first (Authorisation.h);
// setPrice and setDiscount only apply what was allowed.
//
// A frozen cart (its sale's order went out unanswered, SaleTabs) refuses every change of lines,
// quantities, prices, discounts, tip, customer and salesperson: each refusal emits refused() with
// the reason, and the sale stays as it was.
#include <QObject>
#include <optional>
#include <vector>
#include "core/list/LineModel.h"
#include "core/pos/CartLine.h"
#include "core/pos/Keypad.h"
#include "core/pos/Notice.h"

namespace pos {

// Everything of a sale that moves with its tab.
struct Sale {
    std::vector<CartLine> lines;
    Money tip;
    std::optional<Json> customer;
    std::optional<Json> salesperson;  // a user record without its PIN
};

// A price or discount the keypad edit asks for, to be authorised and then applied.
struct LineChange {
    EditMode mode = EditMode::Price;  // Price or Discount
    int row = -1;                     // the line when the edit was applied
    Id productId;                     // to find the line again after a dialog
    Money price;                      // mode Price
    Decimal discount;                 // mode Discount, percent
};

// What applying the keypad edit came to: a notice to show, or a change to authorise.
struct QuickEditResult {
    std::optional<Notice> notice;
    std::optional<LineChange> change;
};

class Cart : public QObject {
    Q_OBJECT
public:
    explicit Cart(QObject *parent = nullptr);

    // The lines, for a view (columns "Product", "Qty", "Price", "Amount").
    LineModel<CartLine> &model() { return m_lines; }
    const std::vector<CartLine> &lines() const { return m_lines.lines(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    int count() const { return m_lines.count(); }

    CartTotals totals() const { return cartTotals(lines()); }
    Money tip() const { return m_tip; }
    // The total shown to the customer: the sale's total and the tip.
    Money grandTotal() const { return totals().total() + m_tip; }
    void setTip(Money tip);
    // A tip of a percentage of the total (without tip), rounded once; later cart changes leave it.
    void setTipPercent(const Decimal &percent);

    const std::optional<Json> &customer() const { return m_customer; }
    void setCustomer(std::optional<Json> customer);
    const std::optional<Json> &salesperson() const { return m_salesperson; }
    // The user is kept without the PIN.
    void setSalesperson(const std::optional<PosUser> &user);

    // Adds one unit: a product already in the cart counts one more (its price and tax stay),
    // another becomes a new line with the tax chooseTax gives. Answers the line's row.
    int addProduct(const PosProduct &product, const QList<PosTax> &taxes);
    // A quantity above 0 replaces the line's; 0 or less removes the line (the minus button).
    void setQuantity(int row, qint64 quantity);
    void removeLine(int row);
    // Only what the authorisation rules allowed: a discount within 0 to 100, a price above 0.
    void setDiscount(int row, const Decimal &percent);
    void setPrice(int row, Money price);
    // The line a change was asked for: its row when that line is still there, else the first
    // line of the product; -1 when it is gone.
    int rowOf(const LineChange &change) const;

    std::optional<int> selected() const { return m_selected; }
    void select(std::optional<int> row);
    // Up and down: the previous or next line, staying on the first or last; with nothing
    // selected, the last or the first line.
    void selectPrevious();
    void selectNext();

    const QuickEdit &quickEdit() const { return m_edit; }
    // Opens the keypad edit on the selected line; "Select cart item first" without one.
    std::optional<Notice> openQuickEdit(EditMode mode);
    void quickEditDigit(int digit);
    void quickEditBackspace();
    void quickEditClear();
    void quickEditText(const QString &text);
    void cancelQuickEdit();
    // Applies and closes the edit: a quantity of 1 or more at once (below 1 is refused with a
    // notice, the line stays); a price above 0 or a discount from 0 to 100 comes back as a change
    // to authorise; other values are ignored.
    QuickEditResult applyQuickEdit();

    // Refuses every change with the reason while set; nothing lifts it but another call.
    void setFrozen(std::optional<QString> reason);
    const std::optional<QString> &frozen() const { return m_frozen; }

    // The sale as it stands, and replacing it by another (a tab switch).
    Sale sale() const;
    void load(Sale sale);
    // After a completed order: no lines, no selection, no tip, no customer; the salesperson stays.
    void reset();

signals:
    // Lines, tip, customer or salesperson changed.
    void changed();
    // A change was refused because the cart is frozen; the reason.
    void refused(const QString &reason);
    // The cart was frozen or thawed.
    void frozenChanged();
    void selectionChanged();
    void quickEditChanged();

private:
    void setSelected(std::optional<int> row);
    void closeEdit();
    // True (and refused() emitted) while the cart is frozen.
    bool refuse();

    LineModel<CartLine> m_lines;
    std::optional<int> m_selected;
    QuickEdit m_edit;
    Money m_tip;
    std::optional<Json> m_customer;
    std::optional<Json> m_salesperson;
    std::optional<QString> m_frozen;
};

} // namespace pos
