#pragma once
// The cart's lines as the till draws them, one card per line: the name (bold on the selected
// line); for a discounted line the original price struck through with " (-N%)"; the price and
// the quantity, and on the selected line three icons after it (edit, money, percent: its
// quantity, price and discount); a stepper (minus, the quantity, plus); the line's amount; and a
// red bin. Minus, plus and the bin answer a click on any line; they are greyed while the sale is
// frozen (its order unresolved), as every change then is refused. A press elsewhere selects the
// line, and on the selected line opens its quantity (PosCartPanel). A screen reader gets the same:
// "Press" on a line, and the stepper and bin as its actions by name.
#include <QListView>

namespace pos {
class Cart;
}

class PosCartLines : public QListView {
    Q_OBJECT
public:
    enum class Part { Line, Minus, Plus, Remove, EditQuantity, EditPrice, EditDiscount };

    PosCartLines(pos::Cart *cart, QWidget *parent = nullptr);

    // Where a part of a row is drawn, in the viewport's coordinates.
    QRect partRect(int row, Part part) const;

signals:
    // A press on a line outside its buttons.
    void linePressed(int row);
    // One of the selected line's icons: 0 its quantity, 1 its price, 2 its discount.
    void editPressed(int row, int which);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect logicalPartRect(int row, Part part) const;  // as a left-to-right row lays it out
    pos::Cart *m_cart;
};
