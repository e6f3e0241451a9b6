#pragma once
// The till's cart side: the line count, the lines of the sale, the keypad edit of the selected
// line, the totals with the tip and the checkout button. It shows the cart and sends the
// cashier's presses to it; applying a keypad edit and checking out are the sales screen's, since
// both need more than the cart (authorisation, the configuration).
#include <QWidget>
#include "core/pos/Cart.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class PosCartLines;

class PosCartPanel : public QWidget {
    Q_OBJECT
public:
    explicit PosCartPanel(pos::Cart *cart, QWidget *parent = nullptr);

    PosCartLines *lines() const { return m_table; }
    QPushButton *checkoutButton() const { return m_checkout; }
    // Opens the keypad edit on the selected line, showing the notice when none is.
    void openEdit(pos::EditMode mode);
    // Tips are offered only where the checkout charges them (restaurant mode): elsewhere the tip
    // buttons and row are hidden and the total shown is the total charged.
    void setTipsOffered(bool offered);
    // The checkout button works only when there is a checkout to open.
    void setCheckoutOffered(bool offered);

signals:
    void checkoutRequested();
    // "Apply (Enter)": apply the keypad edit.
    void applyRequested();
    // A tip button: the tabs save at once.
    void tipChosen();

private:
    QWidget *buildKeypad();
    QWidget *buildTotals();
    void refresh();
    void refreshEdit();

    pos::Cart *m_cart;
    QLabel *m_count = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_frozen = nullptr;
    QStackedWidget *m_body = nullptr;
    PosCartLines *m_table = nullptr;
    QWidget *m_keypad = nullptr;
    QLabel *m_editTitle = nullptr;
    QLineEdit *m_editDisplay = nullptr;
    QLabel *m_subtotal = nullptr;
    QLabel *m_tax = nullptr;
    QLabel *m_tipLabel = nullptr;
    QLabel *m_tipRow = nullptr;
    QLabel *m_total = nullptr;
    QWidget *m_tips = nullptr;
    QList<QPushButton *> m_tipButtons;
    QWidget *m_lineButtons = nullptr;
    QPushButton *m_checkout = nullptr;
    bool m_tipsOffered = false;
    bool m_checkoutOffered = true;
};
