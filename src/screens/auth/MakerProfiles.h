#pragma once
// The row of the maker's pages (Instagram, LinkedIn, YouTube, website) under the sign-in and
// sign-up forms; each button opens its page in the browser.
#include <QHBoxLayout>
#include <QList>
#include <QToolButton>
#include "core/Translations.h"

namespace makerprofiles {
// Adds the four buttons, centred, to the row; returns them in that order.
QList<QToolButton *> addButtons(QHBoxLayout *row, QWidget *parent);
// Names the buttons (tool tip and accessible name) in the page's language.
void name(const QList<QToolButton *> &buttons, const Translations &translations);
}
