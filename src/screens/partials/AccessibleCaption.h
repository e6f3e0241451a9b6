#pragma once
// A value shown beside its caption ("Subtotal:" and "R 200.00") is read by a screen reader with
// the caption, whatever the value's text is at the time: the caption becomes the value's label
// (its buddy) and the value's accessible name is the caption and the value together.
class QLabel;

void readWithCaption(QLabel *value, QLabel *caption);
