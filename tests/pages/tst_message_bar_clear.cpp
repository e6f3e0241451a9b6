// A message never covers a page's floating buttons (Add partner, Add product, a list's new
// document, a page's unfolding actions) for its seconds, as it never covers the bottom menu: on
// every page at the narrowest width, with the demo data, a message shown stands clear of every
// button the page lays over its content.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/MessageBar.h"

#include <QAbstractButton>
#include <QLayout>
#include <QTest>

namespace {
// Whether the layout, or one nested in it, places the widget.
bool places(QLayout *layout, QWidget *widget)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || places(item->layout(), widget))
            return true;
    }
    return false;
}

// The buttons laid over the page by hand rather than by its layouts: those a page floats.
QList<QAbstractButton *> floatingButtons(QWidget *page)
{
    QList<QAbstractButton *> floating;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        QWidget *holder = button->parentWidget();
        if (button->isVisible() && holder && holder->layout() && !places(holder->layout(), button) && !button->isWindow())
            floating << button;
    }
    return floating;
}
} // namespace

class MessageBarClearTest : public QObject {
    Q_OBJECT
private slots:
    void aMessageNeverCoversAFloatingButton_data() { pages::addPageRows(); }

    void aMessageNeverCoversAFloatingButton()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        testkit::PageHarness harness(pages::options(QSize(400, 760)));
        QVERIFY(harness.started());
        QString why;
        QWidget *page = pages::openSeeded(harness, {route, argument}, why);
        QVERIFY2(page, qPrintable(why));
        const QList<QAbstractButton *> floating = floatingButtons(page);
        if (floating.isEmpty())
            return;
        MessageBar::show(page, QStringLiteral("A message long enough to take two lines of the bar at this width"));
        auto *bar = page->window()->findChild<MessageBar *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly);
        QVERIFY(bar && bar->isVisible());
        const QRect shown(bar->mapTo(page->window(), QPoint(0, 0)), bar->size());
        for (QAbstractButton *button : floating) {
            const QRect area(button->mapTo(page->window(), QPoint(0, 0)), button->size());
            QVERIFY2(!shown.intersects(area), qPrintable(button->objectName() + QStringLiteral(" (") + button->accessibleName()
                                                         + QStringLiteral(") lies under the message")));
        }
    }
};
TARVEL_TEST(MessageBarClearTest)

#include "tst_message_bar_clear.moc"
