#pragma once
// The till's keyboard, wherever the focus is in the page's window: function keys, arrows and a
// barcode scanner. A USB scanner types its code as a fast burst of keys ended by Enter; with the
// focus outside a text field the burst is gathered (keys more than 700 ms apart start afresh)
// and its Enter adds the product of that barcode or SKU to the cart, or shows "Product not found
// for barcode: X". Typing into a text field (the search field) stays that field's.
//
//   keypad edit open   0–9 enter a digit, Backspace drops one, Enter applies (applyRequested)
//   F1                 moves to the search field
//   F2, F10            checkoutRequested, when the cart has lines
//   F3, F4             opens the keypad edit for the selected line's discount or price
//   Up, Down           select the previous or next line
//   Delete             removes the selected line (not while typing in a field)
//   Escape             closes the keypad edit, else empties the search field
//
// Off while the page is hidden, while setActive(false) (a checkout is open) and while another
// window (a dialog) has the keys. Key repeats are ignored.
//
//     auto *keys = new PosKeyboard(this, &tabs.cart(), m_search);
//     keys->setCatalogue(data.products, data.taxes);   // after each load
//     connect(keys, &PosKeyboard::checkoutRequested, this, &PosSalesScreen::checkout);
#include <QList>
#include <QObject>
#include <QPointer>
#include "core/pos/Cart.h"
#include "core/pos/PosRecords.h"
#include "core/pos/ProductSearch.h"

class QKeyEvent;
class QLineEdit;
class QWidget;

class PosKeyboard : public QObject {
    Q_OBJECT
public:
    PosKeyboard(QWidget *page, pos::Cart *cart, QLineEdit *searchField);
    ~PosKeyboard() override;

    // The products a scanned code is looked up in, and the taxes a new line takes.
    void setCatalogue(QList<pos::PosProduct> products, QList<pos::PosTax> taxes);
    // Off while a checkout is open.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // A scanned or typed code: adds its product, or shows that none has it.
    void processBarcode(const QString &code);

signals:
    void checkoutRequested();
    // Enter while the keypad edit is open: apply it (Cart::applyQuickEdit, then applyLineChange).
    void applyRequested();
    // A scanned code added a product (the search field has been emptied).
    void productScanned(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handle(QKeyEvent *key, QWidget *focus);

    QPointer<QWidget> m_page;
    QPointer<pos::Cart> m_cart;
    QPointer<QLineEdit> m_search;
    QList<pos::PosProduct> m_products;
    QList<pos::PosTax> m_taxes;
    pos::BarcodeBuffer m_buffer;
    bool m_active = true;
};
