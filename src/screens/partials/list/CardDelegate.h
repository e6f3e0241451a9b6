#pragma once
// Draws each row of a list as a card: the frame, the selection and the focus come from here, in
// the palette's colours (so dark mode holds); what is inside comes from the page's function.
// The row is read straight from the RecordTableModel, so painting copies no JSON.
#include <QStyledItemDelegate>
#include <functional>
#include "core/Json.h"

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What the page's function gets: where to draw, the row, and the colours to draw with.
    struct Card {
        QPainter *painter;
        QRect content;        // inside the card's padding
        const Json &row;
        QColor text;          // the main text colour (the highlighted one when selected)
        QColor secondaryText; // for labels and less important values
        QFont font;
        bool selected;
    };
    using Paint = std::function<void(const Card &card)>;
    // The card's height for a row at a given width; cards of one height make long lists cheaper.
    using Height = std::function<int(const Json &row, int width)>;

    CardDelegate(Paint paint, int height, QObject *parent = nullptr);
    void setHeightFunction(Height height) { m_height = std::move(height); }
    bool hasUniformHeight() const { return !m_height; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int margin = 6;   // between cards
    static constexpr int padding = 10; // inside a card

private:
    const Json *rowOf(const QModelIndex &index) const;

    Paint m_paint;
    int m_fixedHeight;
    Height m_height;
};
