/*
 * Paints a bouncing ball from a looping animation and builds the centred waiting view around it.
 * The animation's value is the ball's height; each change requests a repaint, and paintEvent
 * derives ball and shadow from it. Show and hide events start and stop the loop.
 */
#include "screens/partials/LoadingIndicator.h"

#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

LoadingIndicator::LoadingIndicator(const QColor &colour, int size, QWidget *parent)
    : QWidget(parent), m_colour(colour), m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(tr("Loading"));
    m_bounce.setStartValue(0.0);
    // Up and back down within one loop, so that the restart at 0 shows no jump.
    m_bounce.setKeyValueAt(0.5, 1.0);
    m_bounce.setEndValue(0.0);
    m_bounce.setDuration(900);
    m_bounce.setEasingCurve(QEasingCurve::InOutQuad);
    // A loop count of -1 repeats until stop() is called.
    m_bounce.setLoopCount(-1);
    connect(&m_bounce, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void LoadingIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double height = m_bounce.currentValue().toDouble();  // 0 on the floor, 1 at the top
    const double ball = m_size * 0.3;
    const double floor = m_size - ball * 0.25;
    // The shadow shrinks as the ball rises.
    const double shadowWidth = ball * (1.0 - 0.5 * height);
    QColor shadow = m_colour;
    shadow.setAlphaF(0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(m_size / 2.0, floor), shadowWidth / 2, ball * 0.12);
    p.setBrush(m_colour);
    // For size 50 the ball is 15 and the floor 46.25, so the top edge moves from 31.25 at rest to
    // 2.25 at the peak, inside the widget.
    const double top = floor - ball - height * (m_size - ball * 1.4);
    p.drawEllipse(QRectF(m_size / 2.0 - ball / 2, top, ball, ball));
}

void LoadingIndicator::showEvent(QShowEvent *event)
{
    m_bounce.start();
    QWidget::showEvent(event);
}

void LoadingIndicator::hideEvent(QHideEvent *event)
{
    // A hidden indicator needs no timer ticks or repaints; showing it again starts the bounce from
    // the floor.
    m_bounce.stop();
    QWidget::hideEvent(event);
}

QWidget *loadingView(QWidget *parent, const QString &caption)
{
    auto *view = new QWidget(parent);
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 50, view), 0, Qt::AlignCenter);
    if (!caption.isEmpty()) {
        QLabel *text = plainLabel(caption, view);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::PrimaryText)));
        column->addWidget(text, 0, Qt::AlignCenter);
    }
    column->addStretch(1);
    return view;
}
