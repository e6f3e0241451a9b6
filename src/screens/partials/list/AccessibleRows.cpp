#include "screens/partials/list/AccessibleRows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QListView>
#include <QTableView>
#include <QPointer>
#include <QWindow>

namespace {

const char *const kHolderName = "accessibleRowActions";

// What a list's rows do, and the interfaces a reader was handed for them. Rows are answered by
// number, so whenever rows come, go or move, the interfaces handed out are dropped and made anew.
class RowActionHolder : public QObject {
public:
    RowActionHolder(QAbstractItemView *view, RowActions actions) : QObject(view), actions(std::move(actions))
    {
        setObjectName(QLatin1String(kHolderName));
    }
    ~RowActionHolder() override { forget(); }

    // Also for a model the view was given after its rows were made pressable.
    void watch(QAbstractItemModel *model)
    {
        if (!model || model == m_watched)
            return;
        if (m_watched)
            m_watched->disconnect(this);
        m_watched = model;
        forget();
        connect(model, &QAbstractItemModel::modelReset, this, &RowActionHolder::forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, &RowActionHolder::forget);
        connect(model, &QAbstractItemModel::rowsInserted, this, &RowActionHolder::forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RowActionHolder::forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, &RowActionHolder::forget);
    }
    void forget()
    {
        const QHash<int, QAccessible::Id> made = std::exchange(items, {});
        for (QAccessible::Id id : made)
            QAccessible::deleteAccessibleInterface(id);
    }

    RowActions actions;
    QHash<int, QAccessible::Id> items;

private:
    QPointer<QAbstractItemModel> m_watched;
};

RowActionHolder *holderOf(const QObject *view)
{
    return view->findChild<RowActionHolder *>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly);
}

class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(QAbstractItemView *view, int row) : m_view(view), m_row(row) {}

    QModelIndex index() const
    {
        return m_view && m_view->model() ? m_view->model()->index(m_row, 0, m_view->rootIndex()) : QModelIndex();
    }
    int row() const { return m_row; }

    bool isValid() const override { return index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex i = index();
        if (!i.isValid())
            return {};
        if (t == QAccessible::Name) {
            const QVariant spoken = i.data(Qt::AccessibleTextRole);
            return spoken.isValid() ? spoken.toString() : shownText(i);
        }
        if (t == QAccessible::Description)
            return i.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QModelIndex i = index();
        if (!i.isValid())
            return {};
        const QRect shown = m_view->visualRect(i);
        return QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QModelIndex i = index();
        if (!i.isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = m_view->selectionMode() != QAbstractItemView::NoSelection;
        s.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(i);
        s.focused = m_view->hasFocus() && m_view->currentIndex() == i;
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(i)))
            s.offscreen = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const RowActionHolder *holder = m_view ? holderOf(m_view) : nullptr;
        const QModelIndex i = index();
        if (!holder || !i.isValid() || !m_view->isEnabled())
            return {};
        QStringList names{pressAction()};
        if (holder->actions.names)
            names << holder->actions.names(i);
        return names;
    }
    void doAction(const QString &name) override
    {
        // The same road as a click on the row: the row becomes current, then acts.
        if (!actionNames().contains(name))
            return;
        const QModelIndex i = index();
        RowActionHolder *holder = holderOf(m_view);
        m_view->setCurrentIndex(i);
        if (name == pressAction()) {
            if (holder->actions.press)
                holder->actions.press(i);
        } else if (holder->actions.act) {
            holder->actions.act(i, name);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // A row that says nothing of its own is read as its cells read across.
    QString shownText(const QModelIndex &first) const
    {
        QStringList cells;
        const int columns = m_view->model()->columnCount(m_view->rootIndex());
        for (int column = 0; column < columns; ++column) {
            if (const QString text = first.siblingAtColumn(column).data(Qt::DisplayRole).toString(); !text.isEmpty())
                cells << text;
        }
        return cells.join(QStringLiteral(", "));
    }

    QPointer<QAbstractItemView> m_view;
    int m_row = 0;
};

class RowsAccessible : public QAccessibleWidget {
public:
    explicit RowsAccessible(QAbstractItemView *view) : QAccessibleWidget(view, QAccessible::List) {}

    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

    int childCount() const override
    {
        const QAbstractItemModel *model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }
    // Never a row past the end: a reader may ask with a count from before the list shrank.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        RowActionHolder *holder = holderOf(view());
        if (!holder)
            return nullptr;
        holder->watch(view()->model());
        if (const auto made = holder->items.constFind(index); made != holder->items.constEnd())
            return QAccessible::accessibleInterface(*made);
        auto *row = new RowAccessible(view(), index);
        holder->items.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *row = dynamic_cast<const RowAccessible *>(child);
        return row && row->isValid() && row->parent() == this ? row->row() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }
};

// A list, or a table whose rows are chosen whole, is read as rows that can be pressed. A table
// whose cells are chosen one by one, and a tree, keep Qt's own cells: flattened into rows, the
// one would lose its cells and the other its nested rows.
bool readAsRows(const QAbstractItemView *view)
{
    if (qobject_cast<const QListView *>(view))
        return true;
    return qobject_cast<const QTableView *>(view) && view->selectionBehavior() == QAbstractItemView::SelectRows;
}

QAccessibleInterface *rowsFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(object); view && holderOf(view) && readAsRows(view))
        return new RowsAccessible(view);
    return nullptr;
}

} // namespace

void pressableRows(QAbstractItemView *view, RowActions actions)
{
    static const bool installed = [] {
        QAccessible::installFactory(rowsFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (RowActionHolder *made = holderOf(view)) {
        made->actions = std::move(actions);
        return;
    }
    auto *holder = new RowActionHolder(view, std::move(actions));
    holder->watch(view->model());
    // An interface Qt made for the view before it had its actions is kept by Qt: drop it, so the
    // next reader gets the one whose rows can be pressed.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(view); made && !dynamic_cast<RowsAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
