#include "screens/partials/TitleBar.h"

#include "screens/partials/BackControl.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QLabel>
#include <QToolButton>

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
    QObject::connect(back, &QToolButton::clicked, page, [page] { BackControl::goBack(page); });
    BackControl::showWhilePageBelow(back, page);
    row->addWidget(back);
    auto *label = plainLabel(title, bar);
    label->setObjectName(QStringLiteral("pageTitle"));
    setTitleFont(label);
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
