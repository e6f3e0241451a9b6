/*
 * Runs a looping animation from 0 to 1 and repaints at each step, deriving the ball's position
 * from the current value. The animation follows the widget's visibility, so a hidden indicator
 * causes no repaints.
 */
#include "screens/partials/BouncingBall.h"

#include <QEasingCurve>
#include <QPainter>

BouncingBall::BouncingBall(const QColor &color, int size, QWidget *parent)
    : QWidget(parent), m_color(color), m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(tr("Loading"));
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(1000);
    // A count of -1 repeats until stop() is called.
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BouncingBall::showEvent(QShowEvent *) { m_animation.start(); }
void BouncingBall::hideEvent(QHideEvent *) { m_animation.stop(); }

void BouncingBall::paintEvent(QPaintEvent *)
{
    // Up and down once per loop: a parabola over the loop's progress.
    const double t = m_animation.currentValue().toDouble();
    // For size 100 the ball is 30 wide: at t = 0 height is 0 and y is 70, the bottom; at t = 0.5
    // height is 1 and y is 0, the top.
    const double height = 4.0 * t * (1.0 - t);
    const double ball = m_size * 0.3;
    const double y = (m_size - ball) * (1.0 - height);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF((m_size - ball) / 2.0, y, ball, ball));
}
