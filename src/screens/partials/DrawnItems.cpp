/*
 * Presents regions that a widget paints itself to assistive technology as child buttons.
 * offerDrawnItems hangs a holder with the widget's callbacks on the widget, and the accessibility
 * factory recognises such a widget by finding that holder. The widget's interface numbers real
 * child widgets first and drawn items after them, and makes an item's interface when it is first
 * asked for. An item's interface stores just the widget and a number and asks the callbacks for
 * the rest at each call. The announce functions use the same numbering in the events they send.
 */
#include "screens/partials/DrawnItems.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

const char *const kHolderName = "drawnItems";

// What the widget draws, and the interfaces a reader was handed for its items (by number, made
// once each and dropped with the widget).
class DrawnItemsHolder : public QObject {
public:
    DrawnItemsHolder(QWidget *widget, DrawnItems items) : QObject(widget), items(std::move(items))
    {
        setObjectName(QLatin1String(kHolderName));
    }
    // QAccessible's cache owns the registered interfaces, so they are removed there by id; nothing
    // else would drop them along with the widget.
    ~DrawnItemsHolder() override
    {
        for (QAccessible::Id id : std::as_const(made))
            QAccessible::deleteAccessibleInterface(id);
    }

    DrawnItems items;
    QHash<int, QAccessible::Id> made;
};

// The holder class declares no Q_OBJECT, so the type argument matches any QObject and the object
// name does the choosing: no other direct child may carry that name. Searching direct children
// only keeps a nested widget's holder from being taken for its parent's.
DrawnItemsHolder *holderOf(const QObject *widget)
{
    return widget ? widget->findChild<DrawnItemsHolder *>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly) : nullptr;
}

class DrawnItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DrawnItemAccessible(QWidget *widget, int item) : m_widget(widget), m_item(item) {}

    // Looked up afresh at each call; null once the widget is gone, since m_widget then reads as
    // null.
    const DrawnItems *items() const
    {
        const DrawnItemsHolder *holder = holderOf(m_widget);
        return holder ? &holder->items : nullptr;
    }

    // The count is asked live, so an interface can outlast its item: when 31 items become 28,
    // numbers 28 to 30 turn invalid, and they are valid again if the count grows back.
    bool isValid() const override
    {
        const DrawnItems *drawn = items();
        return drawn && m_item < drawn->count();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_widget ? QAccessible::queryAccessibleInterface(m_widget) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? items()->name(m_item) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect drawn = items()->rect(m_item);
        // Accessibility wants screen coordinates while the callback gives the widget's. An item at
        // (10, 20) in a widget whose corner is at (100, 200) on screen is reported at (110, 220),
        // its size unchanged.
        return QRect(m_widget->mapToGlobal(drawn.topLeft()), drawn.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.selected = items()->selected(m_item);
        // The current item counts as focused only while the widget itself holds the keyboard
        // focus.
        s.focused = m_widget->hasFocus() && items()->current() == m_item;
        s.disabled = !m_widget->isEnabled();
        s.invisible = !m_widget->isVisible();
        return s;
    }
    // A reader reaches doAction by asking for this interface; without the cast the items would
    // offer no press.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() && m_widget->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &name) override
    {
        // Checked again here, because the item may have gone or the widget been disabled since the
        // action names were read.
        if (name == pressAction() && isValid() && m_widget->isEnabled())
            items()->press(m_item);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QWidget> m_widget;
    int m_item = 0;
};

// The widget with its own child widgets first, then its items in order.
class DrawingAccessible : public QAccessibleWidget {
public:
    explicit DrawingAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}

    int childCount() const override { return widgetCount() + drawn().count(); }
    // With 2 child widgets, index 1 goes to the base class and index 5 is item 3. An item asked
    // for again gets the interface made the first time, so a reader keeps one identity per item.
    QAccessibleInterface *child(int index) const override
    {
        const int widgets = widgetCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const int item = index - widgets;
        if (item >= drawn().count())
            return nullptr;
        DrawnItemsHolder *holder = holderOf(widget());
        if (auto found = holder->made.constFind(item); found != holder->made.cend())
            return QAccessible::accessibleInterface(*found);
        auto *made = new DrawnItemAccessible(widget(), item);
        // Registering hands the interface to QAccessible's cache; the holder keeps the id to find
        // it again and to delete it.
        holder->made.insert(item, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    // Only items already handed out by child() are in the map; whatever is not found there is left
    // to the base class, which knows the child widgets.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const DrawnItemsHolder *holder = holderOf(widget());
        for (auto it = holder->made.cbegin(); it != holder->made.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return widgetCount() + it.key();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        // From the last item down, so where rectangles overlap the higher number wins. Items are
        // tried before child widgets.
        for (int item = drawn().count() - 1; item >= 0; --item)
            if (drawn().rect(item).contains(at))
                return child(widgetCount() + item);
        return QAccessibleWidget::childAt(x, y);
    }
    QAccessibleInterface *focusChild() const override
    {
        const int item = drawn().current();
        if (!widget()->hasFocus() || item < 0 || item >= drawn().count())
            return QAccessibleWidget::focusChild();
        return child(widgetCount() + item);
    }

    // Names the base class explicitly: the overridden childCount() calls this function, so an
    // unqualified call would recurse without end.
    int widgetCount() const { return QAccessibleWidget::childCount(); }

private:
    // Relies on drawingFactory making this interface only for a widget that has a holder.
    const DrawnItems &drawn() const { return holderOf(widget())->items; }
};

QAccessibleInterface *drawingFactory(const QString &, QObject *object)
{
    // The factory is asked about other objects too; null leaves them to the other factories. The
    // holder must be in place before the widget's interface is first made, as that interface is
    // then kept.
    if (object && object->isWidgetType() && holderOf(object))
        return new DrawingAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void announce(QWidget *widget, int item, QAccessible::Event kind)
{
    if (!widget || item < 0 || !QAccessible::isActive())
        return;
    // The cast fails when the widget's interface is of another kind, and nothing is sent then, as
    // the item number would mean nothing to it.
    auto *spoken = dynamic_cast<DrawingAccessible *>(QAccessible::queryAccessibleInterface(widget));
    if (!spoken)
        return;
    QAccessibleEvent event(widget, kind);
    event.setChild(spoken->widgetCount() + item);
    QAccessible::updateAccessibility(&event);
}
} // namespace

void offerDrawnItems(QWidget *widget, DrawnItems items)
{
    // The static's initialiser runs once, at the first offer, so one factory serves all such
    // widgets.
    static const bool installed = [] {
        QAccessible::installFactory(drawingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    new DrawnItemsHolder(widget, std::move(items));
}

void announceDrawnFocus(QWidget *widget, int item)
{
    if (widget && widget->hasFocus())
        announce(widget, item, QAccessible::Focus);
}

void announceDrawnSelection(QWidget *widget, int item) { announce(widget, item, QAccessible::Selection); }
