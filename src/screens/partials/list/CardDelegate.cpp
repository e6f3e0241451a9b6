#include "screens/partials/list/CardDelegate.h"
#include "core/list/RecordTableModel.h"

#include <QPainter>
#include <QPainterPath>

CardDelegate::CardDelegate(Paint paint, int height, QObject *parent)
    : QStyledItemDelegate(parent), m_paint(std::move(paint)), m_fixedHeight(height)
{
}

const Json *CardDelegate::rowOf(const QModelIndex &index) const
{
    const auto *model = qobject_cast<const RecordTableModel *>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->rowAt(index.row());
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int height = m_fixedHeight;
    if (m_height) {
        if (const Json *row = rowOf(index))
            height = m_height(*row, option.rect.width() - 2 * (margin + padding));
    }
    return {option.rect.width(), height + 2 * (margin + padding)};
}

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Json *row = rowOf(index);
    if (!row)
        return;
    const QPalette &palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect frame = option.rect.adjusted(margin, margin / 2, -margin, -margin / 2);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor fill = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    if (hovered && !selected)
        fill = palette.color(QPalette::AlternateBase);
    painter->fillPath(shape, fill);
    painter->setPen(QPen(palette.color(focused ? QPalette::Highlight : QPalette::Mid), focused ? 2 : 1));
    painter->drawPath(shape);

    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = text;
    secondary.setAlphaF(0.7);
    painter->setPen(text);
    painter->setFont(option.font);
    const QRect content = frame.adjusted(padding, padding, -padding, -padding);
    painter->setClipRect(content);
    m_paint(Card{painter, content, *row, text, secondary, option.font, selected});
    painter->restore();
}
