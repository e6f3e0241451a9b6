/*
 * Builds the tables, suggestion lists and remove buttons for reconciling, leaving models, data and
 * click handling to the caller. Suggestion rows are drawn by a delegate whose paint() and
 * sizeHint() must reserve the same room for the badge and the add button. That button is only a
 * picture, so clicks on it reach the list view as clicks on the row.
 */
#include "screens/accounting/ReconciliationParts.h"

#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"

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
        const rowpaint::Mirror place{option.direction, option.rect};
        // Positions are worked out for a left-to-right row and passed through place, which mirrors
        // them for right-to-left. With a right edge of 299 the button starts at 299 - 22 - 4 = 273
        // and the text may reach 269.
        const QRect logicalButton(option.rect.right() - kAddSize - 4, option.rect.center().y() - kAddSize / 2, kAddSize, kAddSize);
        int textRight = logicalButton.left() - 4;
        // The invoice's state as the other lists show it: a badge, blue while open, else green.
        const QString badge = index.data(badgeRole).toString();
        if (!badge.isEmpty()) {
            const Theme::Role tone = badge == u"open" ? Theme::Role::StatusBlue : Theme::Role::StatusGreen;
            painter->save();
            painter->setFont(option.font);
            const int top = option.rect.center().y() - (QFontMetrics(option.font).height() + 4) / 2;
            textRight = rowpaint::toneChip(painter, place, textRight, top, badge, Theme::color(tone)) - 6;
            painter->restore();
        }
        QStyleOptionViewItem text = option;
        // The added 1 is there because QRect edges are inclusive: from 0 to 269 is 270 pixels. The
        // base class paints within this narrowed rectangle, so long text stops before the badge
        // and button.
        text.rect = place(QRect(option.rect.left(), option.rect.top(), textRight - option.rect.left() + 1, option.rect.height()));
        QStyledItemDelegate::paint(painter, text, index);
        painter->drawPixmap(place(logicalButton),
                            Icons::pixmap(Icons::CirclePlus, Icons::Style::Solid, kAddSize, Theme::color(Theme::Role::PrimaryText)));
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString badge = index.data(badgeRole).toString();
        // A text 100 wide with a badge text of 30 gives 100 + 48 + 30 = 178. Rows are at least 30
        // high, so the button fits.
        const int badgeWidth = badge.isEmpty() ? 0 : QFontMetrics(option.font).horizontalAdvance(badge) + 18;
        return QSize(size.width() + badgeWidth + kAddSize + 8, std::max(size.height(), kAddSize + 8));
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
    // The columns share the whole width, so none has to be scrolled to.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setMinimumHeight(90);
    table->setMaximumHeight(180);
    return table;
}

QListView *resultList(QStandardItemModel *model, const QString &name, QWidget *parent)
{
    auto *view = new QListView(parent);
    // The view does not take ownership of a delegate, so the delegate is made its child.
    view->setItemDelegate(new SuggestionDelegate(view));
    view->setModel(model);
    view->setAccessibleName(name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One size serves for all rows, so rows must not differ in height.
    view->setUniformItemSizes(true);
    view->setMaximumHeight(150);
    // The list starts hidden; the caller shows it.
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
