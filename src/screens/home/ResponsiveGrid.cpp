/*
 * Places the cells that are not hidden row by row in equal boxes, with the column count taken from
 * HomeController. heightForWidth tells the parent layout the height needed, and resizeEvent then
 * places the cells with the same arithmetic, so both must change together.
 */
#include "screens/home/ResponsiveGrid.h"
#include "api/home/HomeController.h"

#include <QResizeEvent>

ResponsiveGrid::ResponsiveGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ResponsiveGrid::addCell(QWidget *cell)
{
    cell->setParent(this);
    m_cells << cell;
    updateGeometry();
}

int ResponsiveGrid::columns() const { return HomeController::joinColumnsForWidth(width()); }

int ResponsiveGrid::visibleCount() const
{
    int n = 0;
    for (QWidget *c : m_cells)
        n += c->isHidden() ? 0 : 1;
    return n;
}

int ResponsiveGrid::heightForWidth(int width) const
{
    const int count = visibleCount();
    // Without this, zero rows would give a height of -16, one negative gap.
    if (count == 0)
        return 0;
    const int cols = HomeController::joinColumnsForWidth(width);
    const int cellWidth = (width - spacing * (cols - 1)) / cols;
    const int cellHeight = qRound(cellWidth / aspectRatio);
    // Rounds up: 5 cells in 3 columns make 2 rows. At width 932 each cell is 300 by 353, so the
    // height is 2 * 353 + 16 = 722.
    const int rows = (count + cols - 1) / cols;
    return rows * cellHeight + (rows - 1) * spacing;
}

QSize ResponsiveGrid::sizeHint() const { return QSize(400, heightForWidth(400)); }

void ResponsiveGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int cols = columns();
    const int cellWidth = (width() - spacing * (cols - 1)) / cols;
    const int cellHeight = qRound(cellWidth / aspectRatio);
    int i = 0;
    for (QWidget *c : m_cells) {
        if (c->isHidden())
            continue;
        const int row = i / cols, col = i % cols;
        c->setGeometry(col * (cellWidth + spacing), row * (cellHeight + spacing), cellWidth, cellHeight);
        ++i;
    }
}
