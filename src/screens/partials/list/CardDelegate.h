#pragma once
// Draws each row of a list as a card: the frame, the selection and the focus come from here, in
// the palette's colours (so dark mode holds); what is inside comes from the page's function.
// The row is read straight from the RecordTableModel, so painting copies no JSON.
// Cards take the width of the list they are in and follow it: the list gets no horizontal scroll
// bar and lays its cards out again when it is resized (a scroll bar appearing included).
#include <QStyledItemDelegate>
#include <functional>
#include "core/Json.h"
#include "screens/partials/list/RowPainting.h"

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
        // Where a rectangle laid out from the content's left edge goes in the list's direction:
        // painters measure from the left and draw at place(rect); texts align by themselves.
        rowpaint::Mirror place{};
        QColor fill{};        // the card's own colour under the content
        // A status or accent colour for text on this card: darkened (or lightened) until it reads
        // at 4.5:1 on the card, and the selected card's text colour on a selected card.
        QColor ink(const QColor &tone) const;
        // Below about 600 px a row of figures does not fit: they go one under the other.
        bool narrow() const { return content.width() < narrowWidth; }
    };
    // A caption and its value, drawn by drawFigures.
    struct Figure {
        QString caption;
        QString value;
        QColor colour;  // invalid: the card's text colour
    };
    using Paint = std::function<void(const Card &card)>;
    // The card's height for a row at a given width; cards of one height make long lists cheaper.
    using Height = std::function<int(const Json &row, int width)>;
    static constexpr int narrowWidth = 560;  // the content width below which figures stack

    CardDelegate(Paint paint, int height, QObject *parent = nullptr);
    void setHeightFunction(Height height) { m_height = std::move(height); }
    // A height that depends on the content width only, so every card of a list keeps one height.
    void setHeightForWidth(std::function<int(int width)> height) { m_heightForWidth = std::move(height); }
    bool hasUniformHeight() const { return !m_height; }

    // Figures in `columns` columns of "caption value" lines from the top of the area; on a narrow
    // card one per line, the caption at the start and the value at the end, mirrored right to left.
    // Answers the height used.
    static int drawFigures(const Card &card, const QRect &area, const std::vector<Figure> &figures, int columns);
    // The height drawFigures takes for that many figures.
    static int figuresHeight(const QFont &font, int count, int columns, bool narrow);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int margin = 6;   // between cards
    static constexpr int padding = 10; // inside a card

private:
    // The card's record, good until the next record is read from the model.
    const Json *rowOf(const QModelIndex &index) const;
    // Makes the list follow the cards' width (once per view, after the current layout).
    void adopt(const QWidget *view) const;

    Paint m_paint;
    int m_fixedHeight = 0;
    Height m_height;
    std::function<int(int width)> m_heightForWidth;
    mutable const QWidget *m_adopted = nullptr;
};
