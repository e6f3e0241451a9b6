#pragma once
// The loading animation: a ball bouncing inside a square of the given size.
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

class BouncingBall : public QWidget {
    Q_OBJECT
public:
    explicit BouncingBall(const QColor &color, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QColor m_color;
    int m_size;
    QVariantAnimation m_animation;
};
