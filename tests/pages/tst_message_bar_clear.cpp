// A message never covers a page's floating buttons (Add partner, Add product, a list's new
// document, a page's unfolding actions) for its seconds, as it never covers the bottom menu: on
// every page at the narrowest width, with the demo data, a message shown stands clear of every
// button the page lays over its content, and of every control pinned to the page rather than
// scrolled with it (a composer's input and Send).
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/MessageBar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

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

// The controls that stay where they are when the page scrolls: a message over one of them would
// take it away for its seconds, where one over scrolled content can be scrolled from under it.
QList<QWidget *> pinnedControls(QWidget *page)
{
    QList<QWidget *> pinned;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
            || qobject_cast<QTextEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
        if (!control || !w->isVisible() || !w->isEnabled() || w->isWindow())
            continue;
        bool scrolled = false;
        for (QWidget *up = w->parentWidget(); up && up != page->window() && !scrolled; up = up->parentWidget())
            scrolled = qobject_cast<QAbstractScrollArea *>(up) != nullptr || qobject_cast<QComboBox *>(up) || qobject_cast<QAbstractSpinBox *>(up);
        if (!scrolled)
            pinned << w;
    }
    return pinned;
}
} // namespace

class MessageBarClearTest : public QObject {
    Q_OBJECT
private slots:
    void aMessageNeverCoversAControl_data() { pages::addPageRows(); }

    void aMessageNeverCoversAControl()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        testkit::PageHarness harness(pages::options(QSize(400, 760)));
        QVERIFY(harness.started());
        QString why;
        QWidget *page = pages::openSeeded(harness, {route, argument}, why);
        QVERIFY2(page, qPrintable(why));
        QList<QWidget *> covered;
        for (QAbstractButton *button : floatingButtons(page))
            covered << button;
        for (QWidget *control : pinnedControls(page))
            if (!covered.contains(control))
                covered << control;
        if (covered.isEmpty())
            return;
        MessageBar::show(page, QStringLiteral("A message long enough to take two lines of the bar at this width"));
        auto *bar = page->window()->findChild<MessageBar *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly);
        QVERIFY(bar && bar->isVisible());
        const QRect shown(bar->mapTo(page->window(), QPoint(0, 0)), bar->size());
        QStringList under;
        for (QWidget *control : covered) {
            const QRect area(control->mapTo(page->window(), QPoint(0, 0)), control->size());
            if (shown.intersects(area))
                under << control->objectName() + QStringLiteral(" (") + control->accessibleName() + QStringLiteral(") lies under the message");
        }
        QVERIFY2(under.isEmpty(), qPrintable(under.join(QLatin1Char('\n'))));
    }
};
TARVEL_TEST(MessageBarClearTest)

#include "tst_message_bar_clear.moc"
