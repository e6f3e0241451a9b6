#pragma once
// A widget that draws the things a click chooses itself (a calendar's days, a floor's tables),
// rather than as widgets of their own, offers them to a screen reader as buttons: after the
// widget's own child widgets, one child per item, named as the widget names it, marked when
// selected or under the keyboard's focus, whose "Press" does what a click on it does.
//
// Offered once, in the widget's constructor: a widget's accessible interface is made the first
// time anything asks for it, and kept.
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

struct DrawnItems {
    std::function<int()> count;
    std::function<QString(int item)> name;
    std::function<QRect(int item)> rect;  // in the widget's coordinates
    std::function<void(int item)> press;
    std::function<bool(int item)> selected = [](int) { return false; };
    // The item the keyboard's focus is on, or -1.
    std::function<int()> current = [] { return -1; };
};

void offerDrawnItems(QWidget *widget, DrawnItems items);
// Tells a screen reader that the keyboard's focus moved to `item` (when the widget has it), or
// that `item` was selected.
void announceDrawnFocus(QWidget *widget, int item);
void announceDrawnSelection(QWidget *widget, int item);
