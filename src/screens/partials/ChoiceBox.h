#pragma once
// A drop-down whose value changes only by a choice made in its open list (a click, or Enter on
// a row). A wheel notch over the closed box scrolls the page instead, and arrow keys open the
// list, so a setting that takes effect at once is never changed by passing over it.
#include <QComboBox>

class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
