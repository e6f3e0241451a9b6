// The till's keyboard as a cashier and a USB scanner use it: a scanned code ends up in the cart
// wherever the focus is in the window, typing in the search field stays a search, and the
// function keys, arrows and Escape work on the cart.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/till/PosKeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using testkit::js;

class PosKeyboardTest : public QObject {
    Q_OBJECT
    QWidget *m_page = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_tile = nullptr;
    pos::Cart *m_cart = nullptr;
    PosKeyboard *m_keys = nullptr;

    // What a scanner sends: the code's characters in a burst, then Enter, to whatever has the focus.
    static void scan(const QString &code)
    {
        QTest::keyClicks(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    static void key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

private slots:
    void init()
    {
        MessageBar::clearHistory();
        m_page = new QWidget;
        auto *layout = new QVBoxLayout(m_page);
        m_search = new QLineEdit(m_page);
        m_search->setAccessibleName(QStringLiteral("Search products"));
        m_tile = new QPushButton(QStringLiteral("Tea"), m_page);
        layout->addWidget(m_search);
        layout->addWidget(m_tile);
        m_cart = new pos::Cart(m_page);
        m_keys = new PosKeyboard(m_page, m_cart, m_search);
        QList<pos::PosProduct> products;
        for (const Json &p : js("[{'id':301,'productname':'Lamp','barcode':'6001234500301','sellingPrice':899},"
                                "{'id':302,'productname':'Pen','sku':'OFF-PN-09','sellingPrice':'45.5'}]"))
            products << pos::PosProduct::fromJson(p);
        m_keys->setCatalogue(products, {});
        m_page->show();
        QApplication::setActiveWindow(m_page);
        QVERIFY(QTest::qWaitForWindowActive(m_page));
        m_tile->setFocus();
        QCOMPARE(QApplication::focusWidget(), m_tile);
    }

    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
    }

    void aScanAddsTheProductWhereverTheFocusIs()
    {
        QSignalSpy added(m_keys, &PosKeyboard::productScanned);
        scan(QStringLiteral("6001234500301"));
        QCOMPARE(m_cart->count(), 1);
        QCOMPARE(m_cart->lines().front().productName, QStringLiteral("Lamp"));
        scan(QStringLiteral("OFF-PN-09"));  // a SKU serves as well
        scan(QStringLiteral("6001234500301"));
        QCOMPARE(m_cart->count(), 2);
        QCOMPARE(m_cart->lines().front().quantity, 2);
        QCOMPARE(added.count(), 3);
        QCOMPARE(QApplication::focusWidget(), m_tile);  // nothing moved the focus
        QVERIFY(MessageBar::history().isEmpty());

        scan(QStringLiteral("999"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Product not found for barcode: 999"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(m_cart->count(), 2);
    }

    void keysFarApartDoNotJoin()
    {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("60012345"));
        QTest::qWait(int(pos::BarcodeBuffer::gap.count()) + 150);
        scan(QStringLiteral("00301"));
        QVERIFY(m_cart->isEmpty());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Product not found for barcode: 00301"));
    }

    void typingInTheSearchFieldIsASearch()
    {
        m_search->setFocus();
        scan(QStringLiteral("6001234500301"));
        QVERIFY(m_cart->isEmpty());
        QCOMPARE(m_search->text(), QStringLiteral("6001234500301"));
        // A space with nothing gathered stays the focused button's.
        m_tile->setFocus();
        QSignalSpy pressed(m_tile, &QPushButton::clicked);
        key(Qt::Key_Space);
        QCOMPARE(pressed.count(), 1);
    }

    void cartKeys()
    {
        QSignalSpy checkout(m_keys, &PosKeyboard::checkoutRequested);
        QSignalSpy apply(m_keys, &PosKeyboard::applyRequested);
        key(Qt::Key_F2);
        key(Qt::Key_F3);
        QCOMPARE(checkout.count(), 0);  // an empty cart has no checkout
        QVERIFY(!m_cart->quickEdit().isOpen());
        scan(QStringLiteral("6001234500301"));
        scan(QStringLiteral("OFF-PN-09"));
        key(Qt::Key_F10);
        QCOMPARE(checkout.count(), 1);

        key(Qt::Key_F3);
        QVERIFY(!m_cart->quickEdit().isOpen());  // nothing selected
        key(Qt::Key_Up);
        QCOMPARE(m_cart->selected(), std::optional<int>(1));
        key(Qt::Key_Down);
        QCOMPARE(m_cart->selected(), std::optional<int>(1));
        key(Qt::Key_Up);
        key(Qt::Key_F3);
        QVERIFY(m_cart->quickEdit().isOpen());
        QCOMPARE(m_cart->quickEdit().mode(), pos::EditMode::Discount);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1250"));
        key(Qt::Key_Backspace);
        QCOMPARE(m_cart->quickEdit().displayText(), QStringLiteral("1.25"));
        key(Qt::Key_Down);  // the selection still moves while the edit is open
        QCOMPARE(m_cart->selected(), std::optional<int>(1));
        key(Qt::Key_Enter);
        QCOMPARE(apply.count(), 1);
        key(Qt::Key_Escape);
        QVERIFY(!m_cart->quickEdit().isOpen());

        key(Qt::Key_F4);
        QCOMPARE(m_cart->quickEdit().mode(), pos::EditMode::Price);
        key(Qt::Key_Escape);
        m_search->setText(QStringLiteral("pen"));
        key(Qt::Key_Escape);
        QVERIFY(m_search->text().isEmpty());

        key(Qt::Key_F1);
        QCOMPARE(QApplication::focusWidget(), m_search);
        key(Qt::Key_Delete);  // typing in the field: Delete is the field's
        QCOMPARE(m_cart->count(), 2);
        m_tile->setFocus();
        key(Qt::Key_Delete);
        QCOMPARE(m_cart->count(), 1);
        QVERIFY(!m_cart->selected());
    }

    // A checkout on top, or a dialog holding the keys: the scanner's keys are not the till's.
    void offWhileSomethingElseHasTheKeys()
    {
        m_keys->setActive(false);
        scan(QStringLiteral("6001234500301"));
        QVERIFY(m_cart->isEmpty());
        m_keys->setActive(true);

        QDialog dialog(m_page);
        auto *field = new QLineEdit(&dialog);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        scan(QStringLiteral("6001234500301"));
        QVERIFY(m_cart->isEmpty());
        QCOMPARE(field->text(), QStringLiteral("6001234500301"));
    }
};

TARVEL_TEST(PosKeyboardTest)
#include "tst_pos_keyboard.moc"
