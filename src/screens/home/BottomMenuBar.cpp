#include "screens/home/BottomMenuBar.h"

BottomMenuBar::BottomMenuBar(int, QWidget *parent) : QWidget(parent) {}
