/*
 * Supplies the theme colours, icon labels and small widgets that the dashboard's sections are
 * built from. RowButton gets its icons from iconLabel and leaves ownership of its pieces to Qt
 * parenting. The dialog refuses Escape and close events until closeForAction lifts the block, and
 * the resize watcher hands new sizes to a callback without consuming the event.
 */
#include "screens/home/HomeWidgets.h"
#include "screens/partials/Theme.h"
#include "core/Preferences.h"
#include "screens/partials/PlainWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace homeui {

QColor primaryColor() { return Theme::color(Theme::Role::Primary); }

QColor errorColor() { return Theme::color(Theme::Role::Error); }

// Gives a style sheet colour: pure red with alpha 0.5 becomes "rgba(255,0,0,0.5)". The alpha
// stored in `c` itself is ignored.
QString rgba(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel *iconLabel(char32_t codePoint, int size, const QColor &color, Icons::Style style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(codePoint, style, size, color));
    label->setFixedSize(size, size);
    return label;
}

BouncingBall::BouncingBall(QWidget *parent) : QWidget(parent)
{
    setFixedSize(80, 80);
    setAccessibleName(QStringLiteral("Loading"));
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(600);
    m_animation.setLoopCount(-1);
    // The easing bends t over time: t reaches 0.5, the top of the bounce, after about 0.29 of the
    // 600 ms, so the ball rises in roughly 176 ms and falls in roughly 424 ms.
    m_animation.setEasingCurve(QEasingCurve::OutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BouncingBall::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = m_animation.currentValue().toDouble();
    const double bounce = 1.0 - 4.0 * (t - 0.5) * (t - 0.5);  // 0 at the floor, 1 at the top
    const double r = 12;
    // With a height of 80 and a radius of 12 the centre moves between 68 at the floor and 12 at
    // the top. At t = 0.25 the bounce is 0.75 and y is 26.
    const double y = height() - r - bounce * (height() - 2 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(primaryColor());
    p.drawEllipse(QPointF(width() / 2.0, y), r, r);
}

RowButton::RowButton(char32_t leading, const QString &title, const QString &subtitle, char32_t trailing, QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    const QColor text = palette().color(QPalette::WindowText);
    row->addWidget(iconLabel(leading, 20, text));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(title);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        auto *sub = plainLabel(subtitle);
        sub->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(Theme::css(Theme::Role::MutedText)));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(iconLabel(trailing, 18, text));
    // Must follow addLayout(texts), because the title and subtitle become children of the button
    // only then. Mouse events now pass through the labels to the button.
    for (QLabel *l : findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RowButton::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

// QPushButton would size itself from its own text and icon, which are unset here, so both hints
// come from the layout.
QSize RowButton::sizeHint() const { return layout()->sizeHint(); }
QSize RowButton::minimumSizeHint() const { return layout()->minimumSize(); }

void NonDismissableDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void NonDismissableDialog::closeEvent(QCloseEvent *event)
{
    // A close event arrives accepted, so nothing needs doing once closing is allowed.
    if (!m_allowClose)
        event->ignore();
}

void NonDismissableDialog::closeForAction()
{
    // Set before accept(), so that a close event raised while the dialog closes is not refused.
    m_allowClose = true;
    accept();
}

// Being a child of the watched widget, the watcher is destroyed with it; whatever the callback
// captures must stay valid that long.
ResizeWatcher::ResizeWatcher(QWidget *watched, std::function<void(const QSize &)> onResize)
    : QObject(watched), m_onResize(std::move(onResize))
{
    watched->installEventFilter(this);
}

bool ResizeWatcher::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        m_onResize(static_cast<QResizeEvent *>(event)->size());
    // The event goes on to the widget, whose own resizeEvent therefore runs after the callback.
    return false;
}

} // namespace homeui
