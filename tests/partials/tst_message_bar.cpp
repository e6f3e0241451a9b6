// What a screen reader gets from the message bar: the message itself and its kind. (The
// announcement when it shows reaches assistive technology only while a platform bridge is
// active, which the headless platform of the tests never is.)
#include "testkit/TestRegistry.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>


class MessageBarTest : public QObject {
    Q_OBJECT
private slots:
    void readsAndAnnouncesTheMessageWithItsKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<int>("role");
        QTest::newRow("error") << int(MessageBar::Kind::Error) << "Error saving invoice" << "Error" << int(QAccessible::AlertMessage);
        QTest::newRow("success") << int(MessageBar::Kind::Success) << "Invoice saved successfully" << "Success"
                                 << int(QAccessible::StatusBar);
        QTest::newRow("information") << int(MessageBar::Kind::Info) << "Link copied to clipboard" << "Information"
                                     << int(QAccessible::StatusBar);
    }

    void readsAndAnnouncesTheMessageWithItsKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, kindName);
        QFETCH(int, role);
        QWidget window;
        window.resize(500, 300);
        window.show();
        MessageBar::show(&window, QStringLiteral("Something before"), MessageBar::Kind::Info);
        MessageBar::show(&window, text, MessageBar::Kind(kind));

        auto *bar = window.findChild<MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(bar && bar->isVisible());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), text);
        QCOMPARE(iface->text(QAccessible::Description), kindName);
        QCOMPARE(int(iface->role()), role);
        // The kind shows as an icon too, and each kind in its own colour.
        auto *icon = bar->findChild<QLabel *>(QStringLiteral("messageKindIcon"));
        QVERIFY(icon && !icon->pixmap().isNull());
        const QColor fill = bar->property("barColor").value<QColor>();
        MessageBar::show(&window, text, MessageBar::Kind(kind) == MessageBar::Kind::Error ? MessageBar::Kind::Success
                                                                                           : MessageBar::Kind::Error);
        QVERIFY(bar->property("barColor").value<QColor>() != fill);
    }

    // For its seconds the bar takes no control away: it stands above a write's check view at the
    // foot of the page, and a click on it reaches a button it covers.
    void theBarStandsAboveTheCheckViewAndLetsClicksThrough()
    {
        QWidget window;
        window.resize(500, 400);
        auto *column = new QVBoxLayout(&window);
        column->addStretch(1);
        auto *check = new WriteCheckView(&window);
        check->showState(WriteCheckView::Shows::CheckAgain, QStringLiteral("The server did not answer"));
        column->addWidget(check);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MessageBar::show(&window, QStringLiteral("The server did not answer"));
        auto *bar = window.findChild<MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(bar && bar->isVisible());
        QVERIFY(bar->geometry().bottom() < check->geometry().top());

        // A button the bar covers, at the foot of a page that keeps nothing clear.
        QWidget plain;
        plain.resize(500, 400);
        auto *button = new QPushButton(QStringLiteral("Under the bar"), &plain);
        button->setGeometry(0, 300, 500, 100);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        MessageBar::show(&plain, QStringLiteral("A message over the button"));
        auto *over = plain.findChild<MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(over && over->geometry().intersects(button->geometry()));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(plain.windowHandle(), Qt::LeftButton, {}, over->geometry().center());
        QCOMPARE(clicked.count(), 1);
    }

    // A long message in a narrow window wraps, and the bar is as tall as its lines need, within
    // the window, also when the window is narrowed while it shows.
    void aLongMessageShowsWholeInANarrowWindow()
    {
        const QString text = QStringLiteral("The server did not answer, and what it holds could not be read: it may have been done. "
                                            "Check again before doing it again.");
        QWidget window;
        window.resize(1200, 800);
        window.show();
        MessageBar::show(&window, text, MessageBar::Kind::Error);
        auto *bar = window.findChild<MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(bar && bar->isVisible());
        for (int width : {400, 320}) {
            window.resize(width, 800);
            QTRY_VERIFY(bar->width() <= window.width() - 24);
            QVERIFY2(bar->height() >= bar->heightForWidth(bar->width()),
                     qPrintable(QStringLiteral("%1 < %2").arg(bar->height()).arg(bar->heightForWidth(bar->width()))));
        }
        MessageBar::show(&window, text + text, MessageBar::Kind::Info);
        QVERIFY(bar->height() >= bar->heightForWidth(bar->width()));
    }
};
TARVEL_TEST(MessageBarTest)

#include "tst_message_bar.moc"
