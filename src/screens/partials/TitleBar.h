#pragma once
// The bar at the top of a page: a back arrow (shown while a page lies below) and the title.
// The page adds its own actions to the returned row.
#include <QFrame>
#include <QHBoxLayout>

class QLabel;

struct TitleBar {
    QFrame *bar;
    QHBoxLayout *row;
    QLabel *title;
};

TitleBar makeTitleBar(QWidget *page, const QString &title);
// A plain icon button at the end of the bar (refresh, search, a filter), named by `name` for
// screen readers and its tooltip.
class QToolButton;
QToolButton *addTitleAction(const TitleBar &bar, char32_t glyph, const QString &name);

// The one look of a page title (bold, a little larger than the text), for bars built by hand.
void setTitleFont(QLabel *title);
