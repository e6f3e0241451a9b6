#pragma once
// The bar at the top of a page: a back arrow (shown while a page lies below) and the title.
// The page adds its own actions to the returned row.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

// A page's title: shown whole while it fits, else cut with an ellipsis at its end, never widening
// the window (a long partner name at 400 px). text() and the accessible name keep it whole, and
// its tooltip shows it whole while it is cut.
class TitleLabel : public QLabel {
    Q_OBJECT
public:
    explicit TitleLabel(const QString &text = {}, QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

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
