/*
 * Draws a short celebration over a whole window. The constructor picks a random message and random
 * confetti, covers the window and starts an animation from 0 to 1; each tick stores the progress
 * in m_t and asks for a repaint, and painting works out every position and opacity from that
 * number. The end of the animation does not remove the widget, so whoever creates it has to delete
 * it.
 */
#include "screens/calendar/CongratsOverlay.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>
#include "screens/calendar/CalendarStyle.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

const QStringList _CongratsOverlay::messages{
    QStringLiteral("You did it!"), QStringLiteral("You are crushing the numbers!"), QStringLiteral("You're on the next level!"),
    QStringLiteral("Task completed!"), QStringLiteral("Great job!"), QStringLiteral("Keep up the amazing work!"),
    QStringLiteral("You're unstoppable!"), QStringLiteral("Way to go!")};

namespace {
// The primary colours of the standard material palette: confetti, not meaning.
const QList<QRgb> kConfetti{0xF44336, 0xE91E63, 0x9C27B0, 0x673AB7, 0x3F51B5, 0x2196F3, 0x03A9F4, 0x00BCD4, 0x009688,
                            0x4CAF50, 0x8BC34A, 0xCDDC39, 0xFFEB3B, 0xFFC107, 0xFF9800, 0xFF5722, 0x795548, 0x607D8B};
} // namespace

// The window must not be null: its rectangle is read here and it gets the event filter.
_CongratsOverlay::_CongratsOverlay(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("congratsOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QRandomGenerator *random = QRandomGenerator::global();
    m_message = messages.at(int(random->bounded(int(messages.size()))));
    for (int i = 0; i < 12; ++i) {
        QColor colour(kConfetti.at(int(random->bounded(int(kConfetti.size())))));
        colour.setAlphaF(0.95);
        // Drift lies between -100 and 100 pixels, size between 6 and 20, and spin between none and
        // half a turn.
        m_particles << _Particle{random->generateDouble(), random->generateDouble() * 200 - 100,
                                 6 + 14 * random->generateDouble(), colour, random->generateDouble() * M_PI};
    }
    setGeometry(window->rect());
    // No layout manages the overlay, so it watches the window's resizing to keep covering it.
    window->installEventFilter(this);
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(900);
    connect(&m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toDouble();
        update();
    });
    m_controller.start();
    raise();
    show();
}

bool _CongratsOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void _CongratsOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    p.fillRect(rect(), QColor(0, 0, 0, int(0.12 * 255)));

    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    const double fall = easeOut.valueForProgress(m_t);
    // The confetti fades out evenly while the card below fades in.
    p.setOpacity(std::clamp(1 - m_t, 0.0, 1.0));
    for (const _Particle &particle : m_particles) {
        const double s = particle.size;
        // Vertically a piece runs from 200 pixels above the middle to 500 below it: in a window
        // 800 high, from 200 to 900.
        const QPointF topLeft((particle.x - 0.5) * W + particle.drift * m_t, fall * 700 - 200 + H / 2);
        p.save();
        // The origin moves to the piece's centre before the turn, so that each piece spins about
        // itself and not about the window's corner.
        p.translate(topLeft + QPointF(s / 2, 1.1 * s));
        p.rotate(particle.spin * m_t * 180 / M_PI);
        p.setPen(Qt::NoPen);
        p.setBrush(particle.color);
        p.drawRoundedRect(QRectF(-s / 2, -1.1 * s, s, 2.2 * s), 3, 3);
        p.restore();
    }

    QEasingCurve easeIn(QEasingCurve::BezierSpline);
    easeIn.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    // The card is fully opaque halfway through, after 450 ms; the minimum holds the curve at its
    // end from then on.
    p.setOpacity(easeIn.valueForProgress(std::min(m_t / 0.5, 1.0)));
    QFont font = this->font();
    font.setPixelSize(20);
    font.setBold(true);
    const QFontMetrics fm(font);
    // The card is at least 220 wide, but the 20 pixels left free on each side win: a window 240
    // wide gets a card of 200.
    const int cardWidth = std::min(int(W) - 40, std::max(220, fm.horizontalAdvance(m_message) + 48));
    const QRect cardRect(int(W - cardWidth) / 2, int(H / 2) - 80, cardWidth, 160);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(Theme::Role::Shadow));
    p.drawRoundedRect(cardRect.translated(0, 4), 16, 16);
    p.setBrush(Theme::color(Theme::Role::Card));
    p.drawRoundedRect(cardRect, 16, 16);
    p.drawPixmap(QRect(cardRect.center().x() - 28, cardRect.top() + 20, 56, 56),
                 Icons::pixmap(CalendarStyle::CelebrationIcon, Icons::Style::Solid, 56, Theme::color(Theme::Role::Brand)));
    p.setFont(font);
    p.setPen(Theme::color(Theme::Role::Text));
    p.drawText(QRect(cardRect.left() + 12, cardRect.top() + 88, cardRect.width() - 24, 56),
               Qt::AlignCenter | Qt::TextWordWrap, m_message);
}
