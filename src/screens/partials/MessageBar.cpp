#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"

#include <QEvent>
#include <QApplication>

namespace {
QStringList g_history;
MessageBar::Kind g_lastKind = MessageBar::Kind::Plain;
}

MessageBar::MessageBar(QWidget *window) : QLabel(window)
{
    setObjectName(QStringLiteral("messageBar"));
    setTextFormat(Qt::PlainText);  // server and user text is never rich text
    setWordWrap(true);
    setMargin(12);
    setAccessibleName(tr("Message"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

void MessageBar::show(QWidget *anchor, const QString &text, Kind kind, int durationMs)
{
    g_history << text;
    g_lastKind = kind;
    QWidget *window = anchor ? anchor->window() : QApplication::activeWindow();
    if (!window)
        return;
    auto *bar = window->findChild<MessageBar *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new MessageBar(window);
    bar->m_kind = kind;
    const QColor fill = Theme::color(kind == Kind::Error     ? Theme::Role::ErrorFill
                                     : kind == Kind::Success ? Theme::Role::SuccessFill
                                                             : Theme::Role::NeutralFill);
    bar->setProperty("barColor", fill);
    bar->setStyleSheet(QStringLiteral("border-radius: 4px; color: %1; background: %2;")
                           .arg(Theme::css(Theme::Role::OnPrimary), Theme::css(fill)));
    bar->setText(text);
    bar->place();
    bar->QLabel::show();
    bar->raise();
    bar->m_timer.start(durationMs);
}

void MessageBar::place()
{
    QWidget *window = parentWidget();
    const int width = qMin(window->width() - 24, 640);
    setFixedWidth(qMax(width, 120));
    adjustSize();
    move((window->width() - this->width()) / 2, window->height() - height() - 16);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

QString MessageBar::lastText() { return g_history.isEmpty() ? QString() : g_history.last(); }
MessageBar::Kind MessageBar::lastKind() { return g_lastKind; }
QStringList MessageBar::history() { return g_history; }
void MessageBar::clearHistory() { g_history.clear(); }
