#include "screens/partials/MessageBar.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>

namespace {
QStringList g_history;
// The widgets the bar stands above, in every window.
QList<QPointer<QWidget>> &g_keptClear()
{
    static QList<QPointer<QWidget>> widgets;
    return widgets;
}
QList<MessageBar::Kind> g_kinds;  // the kind of each message of the history
MessageBar::Kind g_lastKind = MessageBar::Kind::Info;
constexpr int kIconSize = 18;
constexpr int kMargin = 12;

// What assistive technology sees of the bar: an alert for errors, a status line otherwise.
class MessageBarAccessible : public QAccessibleWidget {
public:
    explicit MessageBarAccessible(MessageBar *bar)
        : QAccessibleWidget(bar, bar->kind() == MessageBar::Kind::Error ? QAccessible::AlertMessage : QAccessible::StatusBar)
    {
    }
    QAccessible::Role role() const override
    {
        return bar()->kind() == MessageBar::Kind::Error ? QAccessible::AlertMessage : QAccessible::StatusBar;
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value:
            return bar()->text();
        case QAccessible::Description:
            return MessageBar::kindName(bar()->kind());
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    MessageBar *bar() const { return static_cast<MessageBar *>(widget()); }
};

QAccessibleInterface *messageBarFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("MessageBar") && object && object->isWidgetType())
        return new MessageBarAccessible(static_cast<MessageBar *>(object));
    return nullptr;
}
} // namespace

MessageBar::MessageBar(QWidget *window) : QLabel(window), m_icon(new QLabel(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(messageBarFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("messageBar"));
    setTextFormat(Qt::PlainText);  // server and user text is never rich text
    setWordWrap(true);
    setMargin(kMargin);
    // Room for the kind's icon before the text.
    setIndent(kIconSize + 10);
    m_icon->setObjectName(QStringLiteral("messageKindIcon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A press on the bar goes to what is under it: a tab or a button the bar happens to cover
    // still answers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

QString MessageBar::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Error: return tr("Error");
    case Kind::Success: return tr("Success");
    case Kind::Info: break;
    }
    return tr("Information");
}

void MessageBar::show(QWidget *anchor, const QString &text, Kind kind, int durationMs)
{
    g_history << text;
    g_kinds << kind;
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
    const QColor ink = Theme::color(Theme::Role::OnPrimary);
    bar->setProperty("barColor", fill);
    bar->setStyleSheet(QStringLiteral("border-radius: 4px; color: %1; background: %2;").arg(Theme::css(ink), Theme::css(fill)));
    const char32_t glyph = kind == Kind::Error     ? Icons::TriangleExclamation
                         : kind == Kind::Success ? Icons::CircleCheck
                                                 : Icons::CircleInfo;
    bar->m_icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, kIconSize, ink));
    bar->setText(text);
    // What a screen reader reads: the text, and its kind as the description.
    bar->setAccessibleName(text);
    bar->setAccessibleDescription(kindName(kind));
    bar->place();
    bar->QLabel::show();
    bar->raise();
    bar->m_timer.start(durationMs);
    // A live region: the text is announced when it changes, an error as an alert.
    QAccessibleEvent changed(bar, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent announced(bar, kind == Kind::Error ? QAccessible::Alert : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&announced);
}

void MessageBar::hideError(QWidget *anchor)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    auto *bar = window ? window->findChild<MessageBar *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly) : nullptr;
    if (bar && bar->isVisible() && bar->m_kind == Kind::Error) {
        bar->m_timer.stop();
        bar->hide();
    }
}

void MessageBar::keepClear(QWidget *widget)
{
    QList<QPointer<QWidget>> &kept = g_keptClear();
    kept.removeAll(nullptr);
    if (widget && !kept.contains(widget))
        kept << widget;
}

void MessageBar::place()
{
    QWidget *window = parentWidget();
    const int width = qMax(qMin(window->width() - 24, 640), 120);
    setFixedWidth(width);
    // As tall as the wrapped text needs at this width (the size hint would keep an earlier width's).
    resize(width, heightForWidth(width));
    constexpr int kGap = 16;
    const QRect atFoot((window->width() - this->width()) / 2, window->height() - height() - kGap, this->width(), height());
    // Above whatever keeps clear of it and is shown where the bar would be; each step only rises.
    QRect shown = atFoot;
    for (bool rose = true; rose && shown.top() >= 0;) {
        rose = false;
        for (const QPointer<QWidget> &kept : std::as_const(g_keptClear())) {
            if (!kept || kept->window() != window || !kept->isVisible())
                continue;
            const QRect area(kept->mapTo(window, QPoint(0, 0)), kept->size());
            if (area.intersects(shown)) {
                shown.moveBottom(area.top() - kGap / 2 - 1);
                rose = true;
            }
        }
    }
    // No room above them: at the foot after all, where clicks pass through it.
    move((shown.top() >= 0 ? shown : atFoot).topLeft());
}

void MessageBar::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    m_icon->move(kMargin, (height() - kIconSize) / 2);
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
QList<MessageBar::Kind> MessageBar::kindHistory() { return g_kinds; }
void MessageBar::clearHistory()
{
    g_history.clear();
    g_kinds.clear();
}
