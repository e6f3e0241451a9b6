#pragma once
// The icon buttons of the partner pages' title bars: named, with a tooltip, reachable by keyboard.
#include <QToolButton>
#include "screens/partials/Icons.h"

inline QToolButton *titleBarButton(char32_t glyph, const QString &name, const char *objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->setIcon(Icons::icon(glyph));
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}
