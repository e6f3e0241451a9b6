#pragma once
// A page's back arrow must never leave the program: with nothing below the page there is
// nowhere to go back to, so the arrow is hidden and a press does nothing.
#include <QWidget>

namespace BackControl {
// Keeps `control` visible only while `page` sits in a navigator with a page below it: checked
// once the page is in place (the next turn of the event loop) and again at every route change.
void showWhilePageBelow(QWidget *control, QWidget *page);
// Closes `page` when a page lies below it, answering `result` to its opener; false (and nothing
// happens) otherwise.
bool goBack(QWidget *page, const QVariant &result = {});
}
