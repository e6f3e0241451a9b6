#include "screens/partials/FloatingButton.h"

#include <QToolButton>
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"

QToolButton *floatingButton(QWidget *page, char32_t icon, const QString &name, const QString &objectName)
{
    auto *button = new QToolButton(page);
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(icon, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    button->setIconSize(QSize(22, 22));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFixedSize(56, 56);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; }").arg(Theme::css(Theme::Role::Primary)));
    MessageBar::keepClear(button);
    return button;
}
