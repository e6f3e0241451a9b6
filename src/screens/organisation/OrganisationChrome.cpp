/*
 * Builds the shared frame of the organisation pages: icon buttons, the title bar that holds them,
 * and a scrolling area with a grid for cards. A page takes its grid from addCardGridArea, asks
 * cardGridColumns how many columns its width allows, and passes both to placeCardPair, again
 * whenever the number changes. Nothing is remembered between calls; the widgets belong to their Qt
 * parents.
 */
#include "screens/organisation/OrganisationChrome.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QToolButton>

QToolButton *organisationIconButton(char32_t glyph, const QString &name, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(glyph));
    button->setAccessibleName(name);
    button->setToolTip(plainToolTip(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QFrame *organisationTitleBar(const QString &title, QWidget *page, const QList<QToolButton *> &actions)
{
    const TitleBar top = makeTitleBar(page, title);
    for (QToolButton *action : actions) {
        // The bar becomes the parent, so the buttons are destroyed with it. They appear in list
        // order.
        action->setParent(top.bar);
        top.row->addWidget(action);
    }
    return top.bar;
}

// Both limits are exclusive: 1201 gives 3 columns, 1200 and 501 give 2, 500 gives 1.
int cardGridColumns(int width) { return width > 1200 ? 3 : width > 500 ? 2 : 1; }

void placeCardPair(QGridLayout *grid, QWidget *first, QWidget *second, int columns)
{
    // Removing only takes the cards out of the layout, without deleting them, so they can be
    // placed anew.
    grid->removeWidget(first);
    grid->removeWidget(second);
    // Runs over all three possible columns so that one no longer used loses its earlier stretch.
    // With 3 columns the third stays empty but keeps its share of the width.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
    grid->addWidget(first, 0, 0);
    if (columns == 1)
        grid->addWidget(second, 1, 0);
    else
        grid->addWidget(second, 0, 1);
}

QGridLayout *addCardGridArea(QWidget *content, QVBoxLayout *column, const QString &objectName)
{
    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    auto *grid = new QGridLayout;
    grid->setSpacing(16);
    bodyLayout->addLayout(grid);
    // Takes up the spare height below the grid, so the cards stay at the top.
    bodyLayout->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    return grid;
}
