#pragma once
// The title bar of the inventory pages opened over another page: a back control (shown while a
// page lies below) and the bold title.
#include <QHBoxLayout>
#include "screens/crm/TitleBarButton.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/PlainWidgets.h"

inline QHBoxLayout *inventoryTitleBar(QWidget *page, const QString &title)
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 12, 0);
    auto *back = titleBarButton(Icons::ArrowLeft, QObject::tr("Back"), "backButton", page);
    QObject::connect(back, &QToolButton::clicked, page, [page] { BackControl::goBack(page); });
    BackControl::showWhilePageBelow(back, page);
    bar->addWidget(back);
    QLabel *label = plainLabel(title, page);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    label->setFont(font);
    bar->addWidget(label, 1);
    return bar;
}
