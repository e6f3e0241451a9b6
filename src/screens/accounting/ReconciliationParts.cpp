#include "screens/accounting/ReconciliationParts.h"

#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

namespace reconciliation {

namespace {
// A suggestion with its add button at the end; a click anywhere on the row adds it, as one on
// the button does.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem text = option;
        text.rect.setRight(option.rect.right() - kAddSize - 8);
        QStyledItemDelegate::paint(painter, text, index);
        const QRect button(option.rect.right() - kAddSize - 4, option.rect.center().y() - kAddSize / 2, kAddSize, kAddSize);
        painter->drawPixmap(button, Icons::pixmap(Icons::CirclePlus, Icons::Style::Solid, kAddSize, Theme::color(Theme::Role::Primary)));
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return QSize(size.width() + kAddSize + 8, std::max(size.height(), kAddSize + 8));
    }

private:
    static constexpr int kAddSize = 22;
};

} // namespace

QTableView *linesTable(QAbstractItemModel *model, const QString &name, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setModel(model);
    table->setAccessibleName(name);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setMinimumHeight(90);
    table->setMaximumHeight(180);
    return table;
}

QListView *resultList(QStandardItemModel *model, const QString &name, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setItemDelegate(new SuggestionDelegate(view));
    view->setModel(model);
    view->setAccessibleName(name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    view->setMaximumHeight(150);
    view->hide();
    return view;
}

QPushButton *removeButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(Icons::TrashCan, Icons::Style::Solid, Theme::color(Theme::Role::Error)), text, parent);
    b->setAccessibleName(text);
    return b;
}
} // namespace reconciliation
