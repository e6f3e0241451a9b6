/*
 * Builds a page's top bar and draws its title so that a long one gives way to the buttons.
 * makeTitleBar lays out the back button and the label and returns pointers to both the row and the
 * bar, which addTitleAction uses to append buttons. The label keeps its whole text and works out
 * the cut form anew at each paint, so a resize needs no extra handling.
 */
#include "screens/partials/TitleBar.h"

#include "screens/partials/BackControl.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

TitleLabel::TitleLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Ignored drops the width hint, which for a long title would otherwise ask for the full text's
    // width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TitleLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone: the bar's buttons keep their room, the title gives way.
    QSize size = QLabel::minimumSizeHint();
    size.setWidth(fontMetrics().horizontalAdvance(QChar(0x2026)) + 2 * margin());
    return size;
}

QString TitleLabel::shownText() const
{
    // The same width paintEvent draws into: 200 px of contents with a margin of 4 leaves 192.
    // Clamped at zero for a label narrower than its margins.
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, contentsRect().width() - 2 * margin()));
}

void TitleLabel::paintEvent(QPaintEvent *)
{
    const QString shown = shownText();
    // The whole title on hovering a cut one; a screen reader reads text(), whole, as the name.
    const QString tip = shown == text() ? QString() : plainToolTip(text());
    // Painting happens often, and setting a tooltip sends a change event, so it is set only when
    // it differs.
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(), isEnabled(), shown, foregroundRole());
}

TitleBar makeTitleBar(QWidget *page, const QString &title)
{
    auto *bar = new QFrame(page);
    auto *row = new QHBoxLayout(bar);
    bar->setObjectName(QStringLiteral("titleBar"));
    row->setContentsMargins(8, 4, 8, 4);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(Icons::icon(Icons::ArrowLeft));
    back->setAutoRaise(true);
    back->setAccessibleName(QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    // The page is the connection's context, so the lambda cannot run with a page that has been
    // destroyed.
    QObject::connect(back, &QToolButton::clicked, page, [page] { BackControl::goBack(page); });
    BackControl::showWhilePageBelow(back, page);
    row->addWidget(back);
    auto *label = new TitleLabel(title, bar);
    label->setObjectName(QStringLiteral("pageTitle"));
    setTitleFont(label);
    // The stretch gives the title all spare width, which pushes actions added later to the far
    // end.
    row->addWidget(label, 1);
    return {bar, row, label};
}

void setTitleFont(QLabel *title)
{
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    title->setFont(font);
}

QToolButton *addTitleAction(const TitleBar &bar, char32_t glyph, const QString &name)
{
    auto *button = new QToolButton(bar.bar);
    button->setIcon(Icons::icon(glyph));
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setToolTip(name);
    bar.row->addWidget(button);
    return button;
}
