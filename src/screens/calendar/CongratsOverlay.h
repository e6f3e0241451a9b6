#pragma once
// The celebration shown over the whole window when a task due today is marked done: a dim layer,
// twelve confetti pieces falling and fading for 900 ms, and a card with a cheering line that
// fades in. It draws nothing interactive and lets every input through.
#include <QColor>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

class _CongratsOverlay : public QWidget {
    Q_OBJECT
public:
    struct _Particle {
        double x;      // start, as a fraction of the width
        double drift;  // sideways travel over the animation
        double size;
        QColor color;
        double spin;   // radians over the animation
    };

    static const QStringList messages;

    explicit _CongratsOverlay(QWidget *window);
    QString _randomMessage() const { return m_message; }
    const QList<_Particle> &_particles() const { return m_particles; }
    double progress() const { return m_t; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_message;
    QList<_Particle> m_particles;
    QVariantAnimation m_controller;
    double m_t = 0;
};
