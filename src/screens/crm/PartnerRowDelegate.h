#pragma once
// Draws a partner row of the partners list, as a grid card or as a three-line tile. The "more"
// button that opens a partner's actions is drawn at the card's top right (the tile's right end);
// moreButtonRect says where, so the page can tell a tap on it from a tap on the card.
#include <QSize>
#include <QStyledItemDelegate>

class PictureCache;

class PartnerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setTiles(bool tiles) { m_tiles = tiles; }
    bool tiles() const { return m_tiles; }
    // The size of a grid card (tiles take the view's width).
    void setCardSize(QSize size) { m_cardSize = size; }

    // The partners' pictures ("imageUrl") for the avatars; the type's icon until one arrives.
    void setPictures(PictureCache *pictures) { m_pictures = pictures; }

    // Where the "more" button is in a row of the list's direction.
    static QRect moreButtonRect(const QRect &item, bool tiles, Qt::LayoutDirection direction);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_tiles = false;
    QSize m_cardSize{300, 120};
    PictureCache *m_pictures = nullptr;
};
