/*
 * Reads the till's keys ahead of the focused widget, through an event filter on the whole
 * application. eventFilter decides whether a key press belongs to this page, and handle gives it a
 * meaning: first for an open keypad edit, then as a function or arrow key, last as part of a
 * scanned code, which Enter passes to processBarcode. Returning true swallows the key, false lets
 * it go on to its widget. No code is found until setCatalogue has supplied the products.
 */
#include "screens/pos/till/PosKeyboard.h"
#include "screens/pos/till/LineAuthorisation.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// A widget that takes typed text: its keys are its own.
bool takesText(const QWidget *focus)
{
    // With no focus at all nobody is typing, so a scan is still gathered.
    if (!focus)
        return false;
    if (const auto *combo = qobject_cast<const QComboBox *>(focus))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus);
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A character typed without a command modifier (the keypad's digits count).
bool plainCharacter(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Enter, Escape and Backspace also carry a text, but a control character below 32, so they do
    // not count. Shift is allowed, as capitals in a code need it.
    return !key->text().isEmpty() && key->text().at(0).unicode() >= 32 && !(key->modifiers() & commands);
}
} // namespace

PosKeyboard::PosKeyboard(QWidget *page, pos::Cart *cart, QLineEdit *searchField)
    : QObject(page), m_page(page), m_cart(cart), m_search(searchField)
{
    qApp->installEventFilter(this);
    // Typing in the search field is a search, never part of a scanned code.
    if (m_search)
        connect(m_search, &QLineEdit::textChanged, &m_buffer, &pos::BarcodeBuffer::clear);
}

PosKeyboard::~PosKeyboard() { qApp->removeEventFilter(this); }

void PosKeyboard::setCatalogue(QList<pos::PosProduct> products, QList<pos::PosTax> taxes)
{
    m_products = std::move(products);
    m_taxes = std::move(taxes);
}

void PosKeyboard::setActive(bool active)
{
    m_active = active;
    // Drops a half-gathered code, so that keys from before a checkout cannot join those typed
    // after it.
    m_buffer.clear();
}

void PosKeyboard::processBarcode(const QString &code)
{
    // The cart is held by a QPointer, which turns null if the cart is destroyed first.
    if (code.isEmpty() || !m_cart)
        return;
    const std::optional<int> found = pos::findByCode(m_products, code);
    if (!found) {
        showPosNotice(m_page, pos::Notice::failure(pos::productNotFoundText(code)));
        return;
    }
    const int row = m_cart->addProduct(m_products.at(*found), m_taxes);
    if (m_search)
        m_search->clear();
    emit productScanned(row);
}

bool PosKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees every event of the application, so the cheapest test comes first and nearly
    // all events leave here.
    if (event->type() != QEvent::KeyPress || !m_active || !m_page || !m_cart || !m_page->isVisible())
        return false;
    // The press is also delivered to the native window object, which is no QWidget and is passed
    // over. A dialog's widgets belong to another window and keep their keys.
    auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver || receiver->window() != m_page->window())
        return false;
    // A key not taken by its widget travels up to the parents; it is handled once, on its way in.
    QWidget *focus = QApplication::focusWidget();
    if (receiver != (focus ? focus : receiver->window()))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;
    return handle(key, focus);
}

bool PosKeyboard::handle(QKeyEvent *key, QWidget *focus)
{
    pos::Cart &cart = *m_cart;
    const int code = key->key();
    const bool typing = takesText(focus);

    // An open edit comes before the table of keys below. What it does not use, such as Escape or
    // the arrows, falls through to the switch.
    if (cart.quickEdit().isOpen()) {
        if (plainCharacter(key) && key->text().size() == 1 && key->text().at(0).isDigit()) {
            cart.quickEditDigit(key->text().at(0).digitValue());
            return true;
        }
        if (code == Qt::Key_Backspace) {
            cart.quickEditBackspace();
            return true;
        }
        if (isEnter(code)) {
            emit applyRequested();
            return true;
        }
    }
    switch (code) {
    case Qt::Key_F1:
        if (m_search) {
            m_search->setFocus(Qt::ShortcutFocusReason);
            m_search->selectAll();
        }
        return true;
    case Qt::Key_F2:
    case Qt::Key_F10:
        // Returning false on an empty cart leaves the key to the focused widget.
        if (cart.isEmpty())
            return false;
        emit checkoutRequested();
        return true;
    case Qt::Key_F3:
    case Qt::Key_F4:
        if (!cart.selected())
            return false;
        cart.openQuickEdit(code == Qt::Key_F3 ? pos::EditMode::Discount : pos::EditMode::Price);
        return true;
    case Qt::Key_Up:
        if (cart.isEmpty())
            return false;
        cart.selectPrevious();
        return true;
    case Qt::Key_Down:
        if (cart.isEmpty())
            return false;
        cart.selectNext();
        return true;
    case Qt::Key_Delete:
        if (!cart.selected() || typing)
            return false;
        cart.removeLine(*cart.selected());
        return true;
    case Qt::Key_Escape:
        // One press does one thing beyond dropping a half-gathered code: with an edit open and
        // text in the search field, the first Escape closes the edit and the second empties the
        // field.
        m_buffer.clear();
        if (cart.quickEdit().isOpen())
            cart.cancelQuickEdit();
        else if (m_search)
            m_search->clear();
        return true;
    default:
        break;
    }
    if (plainCharacter(key)) {
        if (typing)
            return false;
        // A space before any code is the focused button's (Space presses it).
        if (m_buffer.isEmpty() && key->text().trimmed().isEmpty())
            return false;
        // The character is swallowed, so a space inside a code does not press the focused button.
        m_buffer.add(key->text());
        return true;
    }
    // With nothing gathered, or in a text field, Enter goes on and works as usual there.
    if (isEnter(code) && !m_buffer.isEmpty() && !typing) {
        processBarcode(m_buffer.take());
        return true;
    }
    return false;
}
