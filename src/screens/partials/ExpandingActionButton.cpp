/*
 * Stacks a page's action buttons above a round main button and shows them only while expanded.
 * Each change of state goes through setExpanded, which shows or hides the actions, swaps the main
 * icon, places the widget again, moves the focus and emits the signal. place() takes the size from
 * the inner layout and the position from the page's foot. An event filter on the page calls it
 * again when the page is resized or laid out.
 */
#include "screens/partials/ExpandingActionButton.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Theme colours only: palette() in a style sheet follows the light or dark palette.
const char *const MainStyle = "QToolButton { border-radius: %1px; background: palette(highlight);"
                              " color: palette(highlighted-text); border: none; }"
                              "QToolButton:focus { border: 2px solid palette(highlighted-text); }";
const char *const ChildStyle = "QToolButton { border-radius: 18px; background: palette(button);"
                               " color: palette(button-text); padding: 6px 12px; border: 1px solid palette(mid); }"
                               "QToolButton:focus { border: 2px solid palette(highlight); }";
} // namespace

ExpandingActionButton::ExpandingActionButton(QWidget *page, QList<FloatingAction> actions, const QString &name)
    : QWidget(page), m_actions(std::move(actions))
{
    setAccessibleName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    for (int i = 0; i < m_actions.size(); ++i) {
        const FloatingAction &action = m_actions.at(i);
        auto *child = new QToolButton(this);
        child->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        child->setIcon(Icons::icon(action.icon));
        child->setText(action.label);
        child->setAccessibleName(action.label);
        child->setFocusPolicy(Qt::StrongFocus);
        child->setStyleSheet(QString::fromLatin1(ChildStyle));
        // Hidden explicitly, so it stays hidden when the parent is shown and takes no room in the
        // layout: folded, the size hint covers the main button alone.
        child->hide();
        layout->addWidget(child, 0, Qt::AlignRight);
        m_children << child;
        // The slot keeps the index and reads m_actions at the click, so the list must keep its
        // order while the buttons exist.
        connect(child, &QToolButton::clicked, this, [this, i] {
            // Fold first: the action may open a dialog or leave the page.
            setExpanded(false);
            if (m_actions.at(i).onChosen)
                m_actions.at(i).onChosen();
        });
    }

    // A message stands above it, never over the page's actions.
    MessageBar::keepClear(this);
    m_main = new QToolButton(this);
    m_main->setFixedSize(Diameter, Diameter);
    m_main->setIconSize(QSize(24, 24));
    m_main->setIcon(Icons::icon(Icons::Plus, Icons::Style::Solid, palette().color(QPalette::HighlightedText)));
    m_main->setAccessibleName(name);
    m_main->setToolTip(name);
    m_main->setFocusPolicy(Qt::StrongFocus);
    // Half the diameter as corner radius, 28 for 56, makes the square button a circle.
    m_main->setStyleSheet(QString::fromLatin1(MainStyle).arg(Diameter / 2));
    layout->addWidget(m_main, 0, Qt::AlignRight);
    connect(m_main, &QToolButton::clicked, this, &ExpandingActionButton::toggle);

    // A child is not told when its parent is resized, so the page's events are watched.
    page->installEventFilter(this);
    place();
    raise();
}

void ExpandingActionButton::setExpanded(bool expanded)
{
    // Setting the same state again neither moves the focus nor emits the signal.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    for (QToolButton *child : m_children)
        child->setVisible(expanded);
    const QColor glyph = palette().color(QPalette::HighlightedText);
    m_main->setIcon(Icons::icon(expanded ? Icons::Xmark : Icons::Plus, Icons::Style::Solid, glyph));
    m_main->setAccessibleDescription(expanded ? tr("Expanded") : tr("Collapsed"));
    // Only after the children's visibility has changed, since the size depends on it.
    place();
    raise();
    // Folding hides the action that may hold the focus, so the focus goes to the main button,
    // unless the widget is itself not visible.
    if (expanded && !m_children.isEmpty())
        m_children.last()->setFocus(Qt::OtherFocusReason);  // the nearest action to the button
    else if (!expanded && isVisible())
        m_main->setFocus(Qt::OtherFocusReason);
    emit expandedChanged(expanded);
}

void ExpandingActionButton::place()
{
    // Brings the layout up to date now; otherwise the size hint could still be the one from before
    // the children were shown or hidden.
    layout()->activate();
    const QSize size = sizeHint();
    const QWidget *page = parentWidget();
    // At the end corner of the page's foot (the left one right to left), above a write's check view.
    const int x = page->layoutDirection() == Qt::RightToLeft ? Margin : page->width() - Margin - size.width();
    // The lower edge stays put and the widget grows upwards: with the foot at 600, a height of 56
    // gives y 528 and a height of 176 gives y 408, both ending at 584.
    setGeometry(x, floatingFoot(page) - Margin - size.height(), size.width(), size.height());
}

bool ExpandingActionButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        place();
        // Again once the page's layout has settled: a check view shown at its foot moves the foot.
        QMetaObject::invokeMethod(this, &ExpandingActionButton::place, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Keys the focused button leaves unhandled come up to here. Escape is taken only while expanded;
// folded, it goes on to the base class, so the page can still use it.
void ExpandingActionButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_expanded) {
        setExpanded(false);
        return;
    }
    QWidget::keyPressEvent(event);
}
