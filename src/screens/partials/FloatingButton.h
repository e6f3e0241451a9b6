#pragma once
// The round button that floats over the foot of a page (Add partner, Add product, a list's new
// document): 56 px, filled with the primary colour, its icon in the colour on it, and its name
// said to a screen reader and shown as its tip. The message bar keeps clear of it, as it does of
// the bottom menu: a message never covers the page's main action for its seconds. The page
// places it.
#include <QString>

class QToolButton;
class QWidget;

QToolButton *floatingButton(QWidget *page, char32_t icon, const QString &name, const QString &objectName);

// Keeps a button floating at the end corner of its page's foot (the left one right to left),
// `margin` from the edges and above a write's check view while one shows, placed again whenever
// the page's size or layout changes.
void floatAtFoot(QWidget *button, int margin);
