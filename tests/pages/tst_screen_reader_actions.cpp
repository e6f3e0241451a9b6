// What a screen reader does on a page does what a click does. On every page, with the demo data:
// every list whose rows answer a click offers "Press" on its rows (Qt's own rows offer only
// "Toggle", which selects a row and opens nothing); and no check box or radio button acts on
// `clicked`, which a screen reader's "Toggle" never sends.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/list/RowGestures.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListView>
#include <QListWidget>
#include <QMetaMethod>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {
// Whether anything listens to a view's signal (QObject keeps this to itself and its kind).
struct SignalPeek : QObject {
    static bool connected(const QObject *object, const QMetaMethod &signal)
    {
        return (object->*(&SignalPeek::isSignalConnected))(signal);
    }
};

bool anyConnected(const QObject *object, std::initializer_list<QMetaMethod> signals_)
{
    return std::any_of(signals_.begin(), signals_.end(), [object](const QMetaMethod &signal) { return SignalPeek::connected(object, signal); });
}

bool answersClicks(const QAbstractItemView *view)
{
    if (view->findChild<RowGestures *>() || view->findChild<QObject *>(QStringLiteral("accessibleRowActions")))
        return true;
    // A list or table of items listens to its own clicks, to pass them on as its items' signals.
    if (auto *items = qobject_cast<const QListWidget *>(view))
        return anyConnected(items, {QMetaMethod::fromSignal(&QListWidget::itemClicked), QMetaMethod::fromSignal(&QListWidget::itemActivated),
                                    QMetaMethod::fromSignal(&QListWidget::itemDoubleClicked), QMetaMethod::fromSignal(&QListWidget::itemPressed)});
    if (auto *cells = qobject_cast<const QTableWidget *>(view))
        return anyConnected(cells, {QMetaMethod::fromSignal(&QTableWidget::itemClicked), QMetaMethod::fromSignal(&QTableWidget::itemActivated),
                                    QMetaMethod::fromSignal(&QTableWidget::cellClicked), QMetaMethod::fromSignal(&QTableWidget::cellActivated)});
    return anyConnected(view, {QMetaMethod::fromSignal(&QAbstractItemView::clicked), QMetaMethod::fromSignal(&QAbstractItemView::activated),
                               QMetaMethod::fromSignal(&QAbstractItemView::doubleClicked), QMetaMethod::fromSignal(&QAbstractItemView::pressed)});
}

// Lists and tables whose rows are chosen whole; a tree and a table of separate cells keep Qt's cells.
bool readAsRows(const QAbstractItemView *view)
{
    return qobject_cast<const QListView *>(view)
        || (qobject_cast<const QTableView *>(view) && view->selectionBehavior() == QAbstractItemView::SelectRows);
}

QStringList unpressableLists(QWidget *page)
{
    QStringList problems;
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        if (!view->isVisibleTo(page) || !view->isEnabled() || !view->model() || view->model()->rowCount(view->rootIndex()) == 0
            || !readAsRows(view) || !answersClicks(view))
            continue;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QAccessibleInterface *row = list ? list->child(0) : nullptr;
        const QStringList actions = row && row->actionInterface() ? row->actionInterface()->actionNames() : QStringList();
        if (!actions.contains(QAccessibleActionInterface::pressAction()))
            problems << QString::fromLatin1(view->metaObject()->className()) + u' ' + view->objectName() + QStringLiteral(" (")
                    + view->accessibleName() + QStringLiteral("): its rows offer ") + actions.join(QStringLiteral(", "));
    }
    return problems;
}

// What a page does wrong for a screen reader.
QStringList unreachableByScreenReader(QWidget *page)
{
    QStringList problems = unpressableLists(page);
    const auto isBox = [](QAbstractButton *button) { return qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button); };
    const auto actsOnClicks = [](const QString &what, const QString &name) {
        return what + QStringLiteral(" (") + name + QStringLiteral("): acts on a click, which a screen reader's toggle never sends");
    };
    for (QAbstractButton *box : page->findChildren<QAbstractButton *>()) {
        if (isBox(box) && SignalPeek::connected(box, QMetaMethod::fromSignal(&QAbstractButton::clicked)))
            problems << actsOnClicks(QString::fromLatin1(box->metaObject()->className()) + u' ' + box->objectName(), box->accessibleName());
    }
    for (QButtonGroup *group : page->findChildren<QButtonGroup *>()) {
        const QList<QAbstractButton *> buttons = group->buttons();
        if (std::any_of(buttons.begin(), buttons.end(), isBox)
            && (SignalPeek::connected(group, QMetaMethod::fromSignal(&QButtonGroup::idClicked))
                || SignalPeek::connected(group, QMetaMethod::fromSignal(&QButtonGroup::buttonClicked))))
            problems << actsOnClicks(QStringLiteral("the group of ") + buttons.first()->objectName(), buttons.first()->accessibleName());
    }
    return problems;
}
} // namespace

class ScreenReaderActionsTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlActsOnAScreenReadersAction_data() { pages::addPageRows(); }

    void everyControlActsOnAScreenReadersAction()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        testkit::PageHarness harness(pages::options(QSize(1200, 800)));
        QVERIFY(harness.started());
        QString why;
        QWidget *page = pages::openSeeded(harness, {route, argument}, why);
        QVERIFY2(page, qPrintable(why));
        // A tab's lists may load when it shows: their rows are read once its loads have settled.
        const QStringList problems = pages::problemsOnEveryTab(page, [&harness](QWidget *shown) {
            return harness.settle() ? unreachableByScreenReader(shown) : QStringList{QStringLiteral("the page did not settle")};
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    }
};
TARVEL_TEST(ScreenReaderActionsTest)

#include "tst_screen_reader_actions.moc"
