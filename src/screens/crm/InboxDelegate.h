#pragma once
// Draws a row of the messages page: the day header when the row opens a new day, then the
// message or notification tile (unread rows bolder, with a pill or a dot) with its menu button at
// the right end; menuButtonRect says where, so the page can tell a press on it from one on the row.
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>
#include "core/Json.h"
#include "screens/partials/list/RowPainting.h"

class InboxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The sender shown on a message tile ("System" when the page knows none).
    using SenderName = std::function<QString(const Json &item)>;
    InboxDelegate(bool messages, SenderName sender, QObject *parent = nullptr);

    static constexpr int tileHeight = 72;
    static constexpr int headerHeight = 36;

    static constexpr int menuButtonSize = 28;
    // Where the row's menu button is drawn, for the row `index` shown at `item`.
    QRect menuButtonRect(const QModelIndex &index, const QRect &item, Qt::LayoutDirection direction) const;

    // What a screen reader hears of a row: what its tile shows, in its order (a message's sender,
    // its text and its time; a notification's title, its description and its time).
    QString spokenText(const Json &item) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool hasHeader(const QModelIndex &index) const;
    void paintMessage(QPainter *p, const rowpaint::Mirror &place, const QRect &r, const Json &item, const QStyleOptionViewItem &option,
                      const QColor &ground) const;
    void paintNotification(QPainter *p, const rowpaint::Mirror &place, const QRect &r, const Json &item,
                           const QStyleOptionViewItem &option, const QColor &ground) const;

    bool m_messages;
    SenderName m_sender;
    // Which rows of the model open a day: a list is laid out by every row's height, so each row's
    // time is read once per reset of the rows rather than for each height asked.
    mutable QPointer<const QAbstractItemModel> m_dayModel;
    mutable std::vector<char> m_dayStarts;
    mutable bool m_dayStartsKnown = false;
};
