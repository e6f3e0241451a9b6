#include "screens/partials/TitleBar.h"

#include "screens/partials/BackControl.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QToolButton>

TitleBar makeTitleBar(QWidget *page, const QString &title)
{
    auto *bar = new QFrame(page);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 8, 4);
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
    QFont big = label->font();
    big.setPointSize(big.pointSize() + 6);
    label->setFont(big);
    row->addWidget(label, 1);
    return {bar, row, label};
}
