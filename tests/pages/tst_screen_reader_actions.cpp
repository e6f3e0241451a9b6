// What a screen reader does on a page does what a click does. On every page, with the demo data:
// every list whose rows answer a click (a click signal listened to, or mouse events of its own)
// offers "Press" on its rows (Qt's own rows offer only "Toggle", which selects a row and opens
// nothing); and no checkable button (a check box, a radio button, a chip or a tab that stays
// down) acts on `clicked`, which a screen reader's "Toggle" never sends; and a widget that takes
// the keyboard's focus and draws what a click chooses itself (the calendar's days) offers "Press"
// on itself or on what it draws.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/list/RowGestures.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QListView>
#include <QListWidget>
#include <QMetaMethod>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <memory>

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

// Whether the view's class handles a mouse event itself, overriding what its Qt class does (a
// list that opens a card on its own mouse release). Told from the virtual table, as the
// Itanium C++ ABI lays it out (GCC and Clang): a pointer to a virtual member holds one more than
// its slot's offset in the table; the view's slot and that of a plain view of its Qt class differ
// exactly when the class overrides the function.
struct MouseEventsPeek : QAbstractItemView {
    using Handler = void (QWidget::*)(QMouseEvent *);
    static QList<Handler> handlers()
    {
        return {static_cast<Handler>(&MouseEventsPeek::mousePressEvent), static_cast<Handler>(&MouseEventsPeek::mouseReleaseEvent),
                static_cast<Handler>(&MouseEventsPeek::mouseDoubleClickEvent)};
    }
};
static_assert(sizeof(MouseEventsPeek::Handler) == 2 * sizeof(std::uintptr_t), "an Itanium pointer to member");

std::uintptr_t slotOf(MouseEventsPeek::Handler handler)
{
    std::uintptr_t parts[2] = {};
    std::memcpy(parts, &handler, sizeof parts);
    return parts[0] & 1 ? (parts[0] - 1) / sizeof(void *) : std::uintptr_t(-1);
}

const void *const *virtualTable(const QObject *object)
{
    // A QWidget's first base is QObject: the table of the whole object stands at its start.
    return *reinterpret_cast<const void *const *const *>(static_cast<const QWidget *>(object));
}

// Whether the widget's class handles a mouse event itself where a plain widget of its Qt class
// does not.
bool overridesMouse(const QWidget *widget, const QWidget *plain)
{
    for (MouseEventsPeek::Handler handler : MouseEventsPeek::handlers()) {
        const std::uintptr_t slot = slotOf(handler);
        if (slot != std::uintptr_t(-1) && virtualTable(widget)[slot] != virtualTable(plain)[slot])
            return true;
    }
    return false;
}

bool handlesMouseItself(const QAbstractItemView *view)
{
    if (QByteArray(view->metaObject()->className()).startsWith('Q'))
        return false;  // Qt's own
    // A plain view of the Qt class the view's class derives from.
    std::unique_ptr<QAbstractItemView> plain;
    if (qobject_cast<const QListView *>(view))
        plain = std::make_unique<QListView>();
    else if (qobject_cast<const QTableView *>(view))
        plain = std::make_unique<QTableView>();
    else
        return false;
    return overridesMouse(view, plain.get());
}

// Whether a widget of the program's own, drawn by itself (its nearest Qt class a plain widget or
// frame), handles a mouse press or release itself: it answers clicks where it draws them.
bool drawsItsOwnClicks(const QWidget *widget)
{
    if (QByteArray(widget->metaObject()->className()).startsWith('Q'))
        return false;
    const QMetaObject *qtClass = widget->metaObject();
    while (qtClass && !QByteArray(qtClass->className()).startsWith('Q'))
        qtClass = qtClass->superClass();
    std::unique_ptr<QWidget> plain;
    if (qtClass == &QWidget::staticMetaObject)
        plain = std::make_unique<QWidget>();
    else if (qtClass == &QFrame::staticMetaObject)
        plain = std::make_unique<QFrame>();
    else
        return false;
    return overridesMouse(widget, plain.get());
}

// Whether a screen reader can press the widget, or something it draws.
bool offersPressWithin(QAccessibleInterface *spoken, int depth = 0)
{
    if (!spoken || depth > 3)
        return false;
    if (spoken->actionInterface() && spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return true;
    for (int i = 0; i < spoken->childCount(); ++i) {
        QAccessibleInterface *child = spoken->child(i);
        // Its own widgets' children are looked at on their own.
        if (child && !child->object() && offersPressWithin(child, depth + 1))
            return true;
    }
    return false;
}

// Widgets that draw what a click chooses (a calendar's days, a chart's bars) and offer a
// screen reader nothing to press.
QStringList unpressableDrawings(QWidget *page)
{
    QStringList problems;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(page) || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus || !drawsItsOwnClicks(widget))
            continue;
        if (!offersPressWithin(QAccessible::queryAccessibleInterface(widget)))
            problems << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() + QStringLiteral(" (")
                    + widget->accessibleName() + QStringLiteral("): answers clicks a screen reader cannot make");
    }
    return problems;
}

bool answersClicks(const QAbstractItemView *view)
{
    if (view->findChild<RowGestures *>() || view->findChild<QObject *>(QStringLiteral("accessibleRowActions"))
        || handlesMouseItself(view))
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
    QStringList problems = unpressableLists(page) + unpressableDrawings(page);
    // A checkable button offers a screen reader "Toggle", which changes its state and sends no click.
    const auto isCheckable = [](QAbstractButton *button) { return button->isCheckable(); };
    const auto actsOnClicks = [](const QString &what, const QString &name) {
        return what + QStringLiteral(" (") + name + QStringLiteral("): acts on a click, which a screen reader's toggle never sends");
    };
    // One whose accessible interface offers "Press" (a menu bar's tab that goes where a click
    // goes) can be clicked from a screen reader all the same.
    const auto offersPress = [](QAbstractButton *button) {
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(button);
        return spoken && spoken->actionInterface()
            && spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
    };
    // One that acts on its change of state as well is reached by the toggle all the same.
    const auto actsOnToggles = [](QAbstractButton *button) {
        QButtonGroup *group = button->group();
        return SignalPeek::connected(button, QMetaMethod::fromSignal(&QAbstractButton::toggled))
            || (group && (SignalPeek::connected(group, QMetaMethod::fromSignal(&QButtonGroup::idToggled))
                          || SignalPeek::connected(group, QMetaMethod::fromSignal(&QButtonGroup::buttonToggled))));
    };
    for (QAbstractButton *box : page->findChildren<QAbstractButton *>()) {
        if (isCheckable(box) && SignalPeek::connected(box, QMetaMethod::fromSignal(&QAbstractButton::clicked)) && !offersPress(box)
            && !actsOnToggles(box))
            problems << actsOnClicks(QString::fromLatin1(box->metaObject()->className()) + u' ' + box->objectName(), box->accessibleName());
    }
    for (QButtonGroup *group : page->findChildren<QButtonGroup *>()) {
        const QList<QAbstractButton *> buttons = group->buttons();
        if (std::any_of(buttons.begin(), buttons.end(), isCheckable) && !std::all_of(buttons.begin(), buttons.end(), offersPress)
            && !std::all_of(buttons.begin(), buttons.end(), actsOnToggles)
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
