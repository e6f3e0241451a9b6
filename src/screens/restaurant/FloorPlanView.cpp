/*
 * Paints the plan's tables as tiles and turns mouse, keyboard and screen reader input into signals
 * that carry a table index. Painting, hit testing, sizing and arrow navigation all take positions
 * from tileRect, which reads the plan afresh each time, so the plan must outlive the view. A left
 * press records the table; moving in design mode makes it a drag, the timer may make it a long
 * press, and the release decides which signal follows. Indexes go stale when the table list
 * changes, so refresh() must follow such a change.
 */
#include "screens/restaurant/FloorPlanView.h"
#include "screens/partials/DrawnItems.h"

#include "core/restaurant/FloorPlan.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr int kTileLongPressMs = 500;
constexpr int kFloorMargin = 20;  // room beyond the farthest tile

// Table leaves the switch and gets the chair, which is thus also the fallback glyph.
char32_t glyphOf(pos::TileIcon icon)
{
    switch (icon) {
    case pos::TileIcon::Menu: return Icons::Utensils;
    case pos::TileIcon::People: return Icons::Users;
    case pos::TileIcon::Schedule: return Icons::Clock;
    case pos::TileIcon::Cleaning: return Icons::Broom;
    case pos::TileIcon::Table: break;
    }
    return Icons::Chair;
}

QColor toneColour(pos::TileTone tone)
{
    switch (tone) {
    case pos::TileTone::Orange: return Theme::color(Theme::Role::StatusOrange);
    case pos::TileTone::Red: return Theme::color(Theme::Role::StatusRed);
    case pos::TileTone::Blue: return Theme::color(Theme::Role::StatusBlue);
    case pos::TileTone::Yellow: return Theme::color(Theme::Role::Highlight);
    case pos::TileTone::Green: break;
    }
    return Theme::color(Theme::Role::StatusGreen);
}

// A light wash of the status colour over the card colour: the tile's fill in either theme.
QColor wash(const QColor &tone)
{
    const QColor card = Theme::color(Theme::Role::Card);
    // This is the tone's share of the mix. In the light theme, a card channel of 1.0 and a tone
    // channel of 0.5 give 0.7 + 0.15 = 0.85.
    const qreal a = Theme::isDark() ? 0.35 : 0.3;
    return QColor::fromRgbF(card.redF() * (1 - a) + tone.redF() * a, card.greenF() * (1 - a) + tone.greenF() * a,
                            card.blueF() * (1 - a) + tone.blueF() * a);
}

QColor edgeColour(pos::TileEdge edge)
{
    switch (edge) {
    case pos::TileEdge::Design: return Theme::color(Theme::Role::StatusBlue);
    case pos::TileEdge::Order: return Theme::color(Theme::Role::StatusOrange);
    case pos::TileEdge::Plain: break;
    }
    return Theme::color(Theme::Role::Outline);
}
} // namespace

FloorPlanView::FloorPlanView(const pos::FloorPlan *plan, QWidget *parent) : QWidget(parent), m_plan(plan)
{
    setObjectName(QStringLiteral("floorArea"));
    // Each table is a button to a screen reader, named as the keyboard's focus announces it.
    DrawnItems tables;
    // These callbacks read the plan and the current index when they are called, so they need no
    // new registration after tables are added or removed.
    tables.count = [this] { return int(m_plan->tables().size()); };
    tables.name = [this](int index) { return tableText(index); };
    tables.rect = [this](int index) { return tileRect(index).toAlignedRect(); };
    tables.press = [this](int index) { emit activated(index); };
    tables.current = [this] { return m_current; };
    offerDrawnItems(this, std::move(tables));
    setAccessibleName(QStringLiteral("Tables"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kTileLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // refresh() clears the pressed table without stopping the timer, so the timeout can arrive
        // with no table to ask about.
        if (m_pressed < 0 || m_dragging)
            return;
        // Set before the signal goes out, so that a release handled while a receiver is still busy
        // does not also activate the table.
        m_longPressed = true;
        emit optionsRequested(m_pressed);
    });
}

void FloorPlanView::setDesignMode(bool on)
{
    m_design = on;
    update();
}

// A current index past the end falls back to the first table, or to -1 when none are left: with
// index 4 and three tables remaining it becomes 0. A press in progress is dropped, because its
// index may now mean another table.
void FloorPlanView::refresh()
{
    if (m_current >= m_plan->tables().size())
        m_current = m_plan->tables().isEmpty() ? -1 : 0;
    m_pressed = -1;
    m_dragging = false;
    // The size hints are computed from the tile positions, so the layout has to ask for them
    // again.
    updateGeometry();
    update();
}

// An index out of range is ignored, which lets the key handler ask for table 0 even on an empty
// plan.
void FloorPlanView::setCurrent(int index)
{
    if (index < 0 || index >= m_plan->tables().size())
        return;
    m_current = index;
    update();
    announce();
}

// The index is not checked here; callers must pass one that is valid for the plan's present list.
QRectF FloorPlanView::tileRect(int index) const
{
    const Json &table = m_plan->tables().at(index);
    return {pos::floorPosition(json::at(table, "x_position")), pos::floorPosition(json::at(table, "y_position")), kTile, kTile};
}

// Searches from the last table back, because painting goes forward and later tiles cover earlier
// ones. The table found is the one seen on top.
int FloorPlanView::tableAt(QPointF point) const
{
    for (int i = int(m_plan->tables().size()) - 1; i >= 0; --i)
        if (tileRect(i).contains(point))
            return i;
    return -1;
}

QSize FloorPlanView::sizeHint() const { return minimumSizeHint().expandedTo(QSize(600, 400)); }

// Reaches to the farthest tile edges plus the margin: a rightmost tile at x = 500 ends at 580 and
// asks for a width of 600. The clamp keeps a stray position from demanding an enormous widget, and
// tiles at negative positions add nothing.
QSize FloorPlanView::minimumSizeHint() const
{
    qreal right = 0;
    qreal bottom = 0;
    for (int i = 0; i < m_plan->tables().size(); ++i) {
        const QRectF r = tileRect(i);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    return QSize(int(std::ceil(std::clamp(right, 0.0, 20000.0))) + kFloorMargin, int(std::ceil(std::clamp(bottom, 0.0, 20000.0))) + kFloorMargin);
}

void FloorPlanView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::color(Theme::Role::NeutralSurface));
    p.setPen(QPen(Theme::color(Theme::Role::Border), 0.5));
    for (int x = 0; x < width(); x += kGrid)
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    for (int y = 0; y < height(); y += kGrid)
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    p.setRenderHint(QPainter::Antialiasing);

    if (m_design && m_plan->tables().isEmpty()) {
        QFont hint = font();
        p.setFont(hint);
        p.setPen(Theme::color(Theme::Role::MutedText));
        p.drawText(rect(), Qt::AlignCenter,
                   QStringLiteral("Tap \"+\" to add tables\nDrag tables to position them\nTap tables to edit"));
        return;
    }
    for (int i = 0; i < m_plan->tables().size(); ++i) {
        // During a drag the tile stays faintly at its old place, while a second copy follows the
        // pointer. That copy is painted after the loop so it lies over the other tiles.
        const bool lifted = m_dragging && i == m_pressed;
        paintTile(p, i, tileRect(i).topLeft(), lifted ? 0.3 : 1.0);
    }
    // The range is checked again because a repaint may come after the plan has shrunk but before
    // refresh() has ended the drag.
    if (m_dragging && m_pressed >= 0 && m_pressed < m_plan->tables().size())
        paintTile(p, m_pressed, m_dragAt - m_grasp, 0.7);
}

void FloorPlanView::paintTile(QPainter &p, int index, QPointF topLeft, qreal opacity) const
{
    const Json &table = m_plan->tables().at(index);
    const bool order = m_plan->hasOrder(table);
    const pos::TileLook look = pos::tileLook(table, order, m_design);
    const QRectF box(topLeft, QSizeF(kTile, kTile));
    const QColor fill = wash(toneColour(look.tone));
    const QColor ink = Theme::color(Theme::Role::Text);

    p.save();
    p.setOpacity(opacity);
    // A pen is centred on its path, so moving the path in by half its width keeps the whole edge
    // inside the tile.
    const qreal half = look.edgeWidth / 2.0;
    p.setPen(QPen(edgeColour(look.edge), look.edgeWidth));
    p.setBrush(fill);
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), 8, 8);

    const QString seats = pos::seatsText(table);
    const int iconSize = 24;
    // Icon, label and optional seats line are centred as one block: 24 + 16 + 13 = 53 leaves 13.5
    // above, and without seats 40 leaves 20.
    const qreal content = iconSize + 16 + (seats.isEmpty() ? 0 : 13);
    qreal y = box.top() + (kTile - content) / 2;
    p.setFont(Icons::font(Icons::Style::Solid, iconSize - 4));
    p.setPen(Theme::legible(toneColour(look.tone), fill, 3.0));
    p.drawText(QRectF(box.left(), y, kTile, iconSize), Qt::AlignCenter, Icons::glyph(glyphOf(look.icon)));
    y += iconSize;
    QFont label = font();
    label.setPixelSize(12);
    label.setBold(true);
    p.setFont(label);
    p.setPen(ink);
    const QString name = QFontMetrics(label).elidedText(pos::tableLabel(table), Qt::ElideRight, kTile - 8);
    p.drawText(QRectF(box.left() + 4, y, kTile - 8, 16), Qt::AlignCenter, name);
    y += 16;
    if (!seats.isEmpty()) {
        QFont small = font();
        small.setPixelSize(10);
        p.setFont(small);
        p.drawText(QRectF(box.left(), y, kTile, 13), Qt::AlignCenter, seats);
    }
    if (look.dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(Theme::Role::StatusRed));
        p.drawEllipse(QRectF(box.right() - 4 - 8, box.top() + 4, 8, 8));
    }
    // The ring is left off both drag copies, which are painted at 0.3 and 0.7. The exact
    // comparison holds because the caller passes 1.0 as a literal.
    if (index == m_current && hasFocus() && opacity == 1.0) {
        QPen ring(Theme::color(Theme::Role::Primary), 2, Qt::DashLine);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-4, -4, 4, 4), 10, 10);
    }
    p.restore();
}

void FloorPlanView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = tableAt(event->position());
    m_dragging = false;
    m_longPressed = false;
    if (m_pressed < 0)
        return;
    setCurrent(m_pressed);
    m_pressAt = event->position();
    // Remembers where inside the tile it was taken, so it does not jump to the pointer. A press at
    // (130, 90) on a tile at (100, 50) gives (30, 40), and a release at (200, 150) then reports
    // (170, 110).
    m_grasp = event->position() - tileRect(m_pressed).topLeft();
    // Outside design mode the timer never starts, so a press held for long still activates the
    // table on release.
    if (m_design)
        m_longPress.start();
}

void FloorPlanView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !m_design || m_longPressed)
        return;
    // Small jitters below the system's drag distance still count as a click. Once the drag has
    // begun the distance no longer matters, so the tile can be brought back near its start.
    if (!m_dragging && (event->position() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // A drag rules out the long press; without this the timer would still be running under the
    // moving tile.
    m_longPress.stop();
    m_dragging = true;
    m_dragAt = event->position();
    update();
}

void FloorPlanView::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress.stop();
    // The press is copied and cleared before any signal, so receivers that call back into the view
    // find no press pending.
    const int index = m_pressed;
    m_pressed = -1;
    if (index < 0 || event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        m_dragging = false;
        // The signal comes before refresh(), so a directly connected receiver can store the new
        // position first and the size and picture then follow it.
        emit moved(index, event->position() - m_grasp);
        refresh();
        return;
    }
    // Sliding off the table before letting go cancels the click, and a press already spent as a
    // long press does not activate as well.
    if (!m_longPressed && tableAt(event->position()) == index)
        emit activated(index);
}

void FloorPlanView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_design)
        return;
    // A menu opened from the keyboard has no meaningful pointer position, so it applies to the
    // current table instead.
    const int index = event->reason() == QContextMenuEvent::Mouse ? tableAt(event->pos()) : m_current;
    if (index >= 0) {
        setCurrent(index);
        emit optionsRequested(index);
    }
}

void FloorPlanView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With no current table, an arrow key selects the first one. This test also guards
        // neighbour(), which needs a valid current index.
        if (m_current < 0)
            setCurrent(0);
        else if (const int next = neighbour(event->key()); next >= 0)
            setCurrent(next);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current >= 0)
            emit activated(m_current);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Scores each table by its distance along the arrow's direction plus twice its sideways offset,
// between tile centres; the lowest score wins. A table 100 straight ahead scores 100 and beats one
// 60 ahead but 30 aside, which scores 120. On a tie the earlier table stays, and -1 means nothing
// lies that way.
int FloorPlanView::neighbour(int key) const
{
    const QPointF from = tileRect(m_current).center();
    int best = -1;
    qreal bestScore = 0;
    for (int i = 0; i < m_plan->tables().size(); ++i) {
        if (i == m_current)
            continue;
        const QPointF d = tileRect(i).center() - from;
        qreal along = 0;
        qreal across = 0;
        switch (key) {
        case Qt::Key_Left: along = -d.x(); across = d.y(); break;
        case Qt::Key_Right: along = d.x(); across = d.y(); break;
        case Qt::Key_Up: along = -d.y(); across = d.x(); break;
        default: along = d.y(); across = d.x(); break;
        }
        // Tables behind or exactly level are left out, so an arrow never moves the choice
        // backwards or sideways only.
        if (along <= 0)
            continue;
        // Straight ahead beats a nearer table off to the side.
        const qreal score = along + 2 * std::fabs(across);
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Serves both as the name of the drawn item and as the view's description, so a change in wording
// reaches both.
QString FloorPlanView::tableText(int index) const
{
    const Json &table = m_plan->tables().at(index);
    QString text = pos::tableLabel(table);
    if (const QString seats = pos::seatsText(table); !seats.isEmpty())
        text += QStringLiteral(", %1 seats").arg(json::text(json::at(table, "capacity")));
    text += QStringLiteral(", ") + pos::tables::statusInfo(json::str(table, "pos_status")).label;
    if (m_plan->hasOrder(table))
        text += QStringLiteral(", order in progress");
    return text;
}

void FloorPlanView::announce()
{
    if (m_current < 0)
        return;
    const QString text = tableText(m_current);
    setAccessibleDescription(text);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    announceDrawnFocus(this, m_current);
}

void FloorPlanView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The index is set directly rather than through setCurrent(), so this path does not run
    // announce(). The repaint then shows the focus ring.
    if (m_current < 0 && !m_plan->tables().isEmpty())
        m_current = 0;
    update();
}

void FloorPlanView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // paintTile draws the ring only while the view has focus, so losing focus needs a repaint to
    // remove it.
    update();
}
