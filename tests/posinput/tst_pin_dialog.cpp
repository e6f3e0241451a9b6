// The cashier PIN dialog as a colleague uses it, and the line edits that ask for it: keys
// pressed, PINs right and wrong, cancelled, and slowed down after repeated wrong PINs.
#include "testkit/Await.h"
#include "testkit/JsonText.h"
#include "testkit/MoneyText.h"
#include "testkit/OpenDialog.h"
#include "testkit/TestRegistry.h"
#include "core/Http.h"
#include "core/pos/Authorisation.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/till/LineAuthorisation.h"
#include "screens/pos/till/PosPinAuthDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using testkit::js;
using testkit::openDialog;

namespace {
// Works the PIN dialog through its own buttons: first on its own, then through showPinAuthDialog,
// and last through applyLineChange, which asks for a PIN when a change to a cart line needs one.
// The tests share the cashiers built here: one without a PIN, one whose PIN arrives as a number
// and one whose PIN is text with a leading zero. Wrong PINs are counted in the shared PinThrottle
// and not in a dialog, so the count is reset around each test.
QList<pos::PosUser> cashiers()
{
    QList<pos::PosUser> users;
    for (const Json &user : js("[{'id':1,'first_name':'Dana'},{'id':2,'first_name':'Sipho','pos_pin':1234},"
                               "{'id':3,'first_name':'Lerato','pos_pin':'0852'}]"))
        users << pos::PosUser::fromJson(user);
    return users;
}

// Presses the keys one after the other; '<' stands for the backspace key and 'C' for clear. A
// failing QVERIFY returns from this helper alone, so the calling test goes on with the digits
// entered up to then.
void press(PosPinAuthDialog *dialog, const QString &keys)
{
    for (const QChar key : keys) {
        QPushButton *button = dialog->keyButton(key == u'<' ? QStringLiteral("⌫") : QString(key));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// Gives the error's text while its label is visible. A missing or hidden label gives an empty
// string, so isEmpty() means that no error is shown.
QString shownError(PosPinAuthDialog *dialog)
{
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("pinError"));
    return label && label->isVisible() ? label->text() : QString();
}
} // namespace

class PinDialogTest : public QObject {
    Q_OBJECT
    QWidget *m_page = nullptr;

private slots:
    void init()
    {
        Timeouts::setDivisorForTests(50);  // the half second an attempt takes: 10 ms
        pos::PinThrottle::shared().reset();
        MessageBar::clearHistory();
        m_page = new QWidget;
        m_page->resize(800, 600);
        m_page->show();
    }

    // The throttle and the timeout divisor outlive the test, so both go back to their normal
    // values for whatever runs next.
    void cleanup()
    {
        delete m_page;
        Timeouts::setDivisorForTests(1);
        pos::PinThrottle::shared().reset();
    }

    void keypad()
    {
        PosPinAuthDialog dialog(QStringLiteral("Discount Authorization"), QStringLiteral("Enter PIN"), cashiers());
        dialog.show();
        // The leading backspace meets an empty entry and changes nothing, so three digits are
        // left, too few to authenticate.
        press(&dialog, QStringLiteral("<123"));
        QCOMPARE(dialog.digitsEntered(), 3);
        QVERIFY(!dialog.authenticateButton()->isEnabled());
        press(&dialog, QStringLiteral("4567"));
        QCOMPARE(dialog.digitsEntered(), 6);  // a seventh digit is not taken
        QVERIFY(dialog.authenticateButton()->isEnabled());
        // One backspace after seven presses gives five. Had the seventh digit been kept out of
        // sight, six would remain.
        press(&dialog, QStringLiteral("<"));
        QCOMPARE(dialog.digitsEntered(), 5);
        press(&dialog, QStringLiteral("C"));
        QCOMPARE(dialog.digitsEntered(), 0);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("pinDots"))->text(), QStringLiteral("○ ○ ○ ○ ○ ○"));
        QCOMPARE(dialog.keyButton(QStringLiteral("C"))->accessibleName(), QStringLiteral("Clear"));
    }

    void aWrongPinThenTheRightOne()
    {
        auto task = showPinAuthDialog(m_page, QStringLiteral("Price Change Authorization"),
                                      QStringLiteral("Enter PIN to authorize price change"), cashiers());
        auto *dialog = openDialog<PosPinAuthDialog>();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("pinSubtitle"))->text(),
                 QStringLiteral("Enter PIN to authorize price change"));
        // The PIN is compared as text: as numbers the zero in front would vanish and these five
        // digits would match.
        press(dialog, QStringLiteral("01234"));  // Sipho's PIN with a zero in front
        QTest::mouseClick(dialog->authenticateButton(), Qt::LeftButton);
        QVERIFY(!dialog->authenticateButton()->isEnabled());  // busy
        // The verdict comes after the attempt's delay, so it is polled for. The wrong digits are
        // dropped with it, and the next PIN starts from an empty entry.
        QTRY_COMPARE(shownError(dialog), QStringLiteral("Invalid PIN. Please try again."));
        QCOMPARE(dialog->digitsEntered(), 0);
        press(dialog, QStringLiteral("0852"));
        QVERIFY(shownError(dialog).isEmpty());  // a key clears the error
        QTest::mouseClick(dialog->authenticateButton(), Qt::LeftButton);
        const std::optional<pos::PosUser> user = testkit::await(std::move(task));
        QVERIFY(user);
        QCOMPARE(user->firstName, QStringLiteral("Lerato"));
    }

    void cancelAnswersNobody()
    {
        auto task = showPinAuthDialog(m_page, QStringLiteral("T"), QStringLiteral("S"), cashiers());
        auto *dialog = openDialog<PosPinAuthDialog>();
        // These digits would match a cashier, but they are not submitted, so cancelling must still
        // give an empty result.
        press(dialog, QStringLiteral("1234"));
        // Esc does not close it: only Cancel does.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->digitsEntered(), 4);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!testkit::await(std::move(task)));
    }

    // After five wrong PINs the dialog waits before it takes another, even opened anew.
    void repeatedWrongPinsWait()
    {
        // With the divisor of 50 from init() the same wait would last about 40 ms and could be
        // over before the second dialog is looked at.
        Timeouts::setDivisorForTests(2);  // attempts of 250 ms, a first wait of 1 s
        {
            // This dialog is destroyed at the end of the block, so the next one can know of the
            // failures through the shared throttle alone.
            PosPinAuthDialog dialog(QStringLiteral("T"), QStringLiteral("S"), cashiers());
            dialog.show();
            for (int attempt = 0; attempt < 5; ++attempt) {
                press(&dialog, QStringLiteral("9999"));
                QVERIFY(dialog.authenticateButton()->isEnabled());
                QTest::mouseClick(dialog.authenticateButton(), Qt::LeftButton);
                // The emptied entry marks the end of an attempt; the next PIN is not typed before
                // that.
                QTRY_COMPARE(dialog.digitsEntered(), 0);
            }
            press(&dialog, QStringLiteral("1234"));
            auto *wait = dialog.findChild<QLabel *>(QStringLiteral("pinWait"));
            QVERIFY(wait->isVisible());
            QVERIFY(wait->text().startsWith(QStringLiteral("Too many wrong PINs.")));
            QVERIFY(!dialog.authenticateButton()->isEnabled());
        }
        PosPinAuthDialog again(QStringLiteral("T"), QStringLiteral("S"), cashiers());
        again.show();
        press(&again, QStringLiteral("1234"));
        QVERIFY(!again.authenticateButton()->isEnabled());
        // The digits typed during the wait are kept, so the button comes back by itself once the
        // wait ends, with no further key.
        QTRY_VERIFY(again.authenticateButton()->isEnabled());
        QTest::mouseClick(again.authenticateButton(), Qt::LeftButton);
        QTRY_COMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(again.matchedUser()->firstName, QStringLiteral("Sipho"));
        // The right PIN sets the count back to zero, so earlier mistakes no longer weigh on the
        // next colleague.
        QCOMPARE(pos::PinThrottle::shared().failures(), 0);
    }

    // A discount above the threshold asks for a PIN; up to it, it does not.
    void discountOnALine()
    {
        pos::Cart cart;
        cart.addProduct(pos::PosProduct::fromJson(js("{'id':4,'sellingPrice':'20'}")), {});
        const pos::PosConfig config;  // threshold 10 %
        // The fourth value is the price and the fifth the discount; the one the mode does not use
        // stays empty.
        pos::LineChange change{pos::EditMode::Discount, 0, Id::fromJson(Json(4)), {}, Decimal::whole(10)};
        // Exactly 10 is not above the threshold of 10, so the task finishes with no dialog to
        // answer.
        QVERIFY(testkit::await(applyLineChange(m_page, &cart, change, config, cashiers())));
        QCOMPARE(cart.lines().front().discount, Decimal::whole(10));

        change.discount = Decimal::parse(u"10.5").value();
        auto cancelled = applyLineChange(m_page, &cart, change, config, cashiers());
        auto *dialog = openDialog<PosPinAuthDialog>();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("pinSubtitle"))->text(),
                 QStringLiteral("Enter PIN to authorize 10.5% discount"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!testkit::await(std::move(cancelled)));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Discount not authorized"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        // The line still has the 10 granted before: a cancelled PIN leaves the cart as it was.
        QCOMPARE(cart.lines().front().discount, Decimal::whole(10));

        auto granted = applyLineChange(m_page, &cart, change, config, cashiers());
        dialog = openDialog<PosPinAuthDialog>();
        press(dialog, QStringLiteral("1234"));
        QTest::mouseClick(dialog->authenticateButton(), Qt::LeftButton);
        QVERIFY(testkit::await(std::move(granted)));
        QCOMPARE(cart.lines().front().discount, change.discount);
    }

    void priceOnALine()
    {
        pos::Cart cart;
        cart.addProduct(pos::PosProduct::fromJson(js("{'id':4,'sellingPrice':'20'}")), {});
        const pos::LineChange change{pos::EditMode::Price, 0, Id::fromJson(Json(4)), Money::fromCents(1500), {}};
        // The default configuration does not allow price changes, so this is refused outright and
        // no PIN is asked for.
        QVERIFY(!testkit::await(applyLineChange(m_page, &cart, change, pos::PosConfig(), cashiers())));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Price change not allowed"));
        // Allowing the change and asking a PIN for it are separate settings. With the first on and
        // the second off, the price changes without a dialog.
        const pos::PosConfig free =
            pos::PosConfig::fromJson(js("{'allow_price_change':true,'require_auth_price_change':false}"));
        QVERIFY(testkit::await(applyLineChange(m_page, &cart, change, free, cashiers())));
        QCOMPARE(cart.lines().front().price, Money::fromCents(1500));
        // The selling price of 20 stays on the line as 2000 cents beside the new 1500, so the
        // reduction can still be told.
        QCOMPARE(cart.lines().front().originalPrice, Money::fromCents(2000));
    }
};

TARVEL_TEST(PinDialogTest)
#include "tst_pin_dialog.moc"
