#pragma once
class QWidget;

// A check box's switch or a chip's icon after its text in reading order, in either direction of
// the window (left to right: at the right; right to left: at the left), and kept so when the
// language changes.
void markAfterText(QWidget *widget);
