#pragma once
// The floor area of the restaurant floor: the grid and every table drawn as an 80 × 80 tile at
// its position, in one view rather than a widget per table. A click (or Enter on the table the
// arrow keys chose) activates a table; in design mode a table can be dragged to a new place, and
// a long press or the context menu asks for its options.
#include <QPointF>
#include <QTimer>
#include <QWidget>

namespace pos {
class FloorPlan;
}

class FloorPlanView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTile = 80;
    static constexpr int kGrid = 50;

    explicit FloorPlanView(const pos::FloorPlan *plan, QWidget *parent = nullptr);

    void setDesignMode(bool on);
    // The plan's tables changed: size and picture follow.
    void refresh();

    int current() const { return m_current; }
    void setCurrent(int index);
    // The table whose tile lies under the point, the topmost first; -1 for none.
    int tableAt(QPointF point) const;
    QRectF tileRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click or Enter: outside design mode the table opens, in design mode it is edited.
    void activated(int index);
    // A long press or the context menu, in design mode.
    void optionsRequested(int index);
    // A drag ended with the tile's top-left corner here, in the floor area's coordinates.
    void moved(int index, QPointF topLeft);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintTile(class QPainter &p, int index, QPointF topLeft, qreal opacity) const;
    // The nearest table from the current one in the direction of the arrow key.
    int neighbour(int key) const;
    void announce();
    // What a screen reader hears of a table: its label, seats, status and an order in progress.
    QString tableText(int index) const;

    const pos::FloorPlan *m_plan;
    bool m_design = false;
    int m_current = -1;
    // A press on a table: where the tile was grasped, and whether it became a drag or a long press.
    int m_pressed = -1;
    QPointF m_pressAt;
    QPointF m_grasp;
    QPointF m_dragAt;
    bool m_dragging = false;
    bool m_longPressed = false;
    QTimer m_longPress;
};
