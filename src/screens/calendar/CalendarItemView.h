#pragma once
// The lists of calendar items (the agenda, the day sheet and the three list tabs) as one
// model/view list whose rows are drawn as cards in one of five styles. Task and reminder cards
// carry small buttons (edit, mark done, reschedule; edit, snooze), reachable without a mouse too:
// Enter opens the item, D marks a task done, R reschedules, and the context menu lists them all;
// a screen reader's "Press" opens the item and the buttons are its further actions by name.
// Dragging a task card towards the start edge marks it done.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include "core/Json.h"
#include "core/list/Rows.h"

class CalendarItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setItems(list::Rows items);
    const list::Rows &items() const { return m_items; }
    // A copy of the item on the row.
    Json item(int row) const { return m_items[size_t(row)]; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    list::Rows m_items;
};

enum class ItemAction { Open, MarkDone, Reschedule };

class CalendarItemView : public QListView {
    Q_OBJECT
public:
    enum class Style { Agenda, Sheet, Task, Reminder, Meeting };

    CalendarItemView(Style style, const QString &name, QWidget *parent = nullptr);
    Style style() const { return m_style; }
    CalendarItemModel *itemModel() const { return m_model; }
    void setItems(list::Rows items) { m_model->setItems(std::move(items)); }
    // Where a card's button is drawn (for a row on screen); empty when the card has none.
    QRect actionRect(int row, ItemAction action) const;
    // The actions a card offers besides opening it.
    QList<ItemAction> actionsOf(int row) const;

signals:
    void actionRequested(const Json &item, ItemAction action);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void request(int row, ItemAction action);
    Style m_style;
    CalendarItemModel *m_model;
    QPoint m_pressAt;
    int m_pressRow = -1;
};

class CalendarItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CalendarItemDelegate(CalendarItemView::Style style, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The button column of a task or reminder card.
    static QRect buttonRect(const QRect &card, int slot);

private:
    CalendarItemView::Style m_style;
};

// The start as cards show it ("Sat, Mar 1 • 2:30 PM"), "" when it does not read.
QString cardStartText(const Json &item);
