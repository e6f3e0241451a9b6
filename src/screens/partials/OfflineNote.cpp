/*
 * Builds a row of warning icon, wrapping text and retry button that a page shows when its load
 * failed. The widget keeps no state of its own: being shown or hidden is the state, and text()
 * reads it back. Pressing the button only emits a signal; the listener reloads and calls clear().
 */
#include "screens/partials/OfflineNote.h"

#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

OfflineNote::OfflineNote(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("offlineNote"));
    // The whole-page checks tell a page that says its load failed by this mark.
    setProperty(loadstates::errorMark, true);
    setStyleSheet(QStringLiteral("QFrame#offlineNote { background: %1; }").arg(Theme::css(Theme::Role::WarningSurface)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 16, Theme::color(Theme::Role::OnWarningSurface)));
    row->addWidget(icon);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("offlineText"));
    // Plain text, so that markup inside a message shows as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::OnWarningSurface)));
    row->addWidget(m_text, 1);
    m_retry = new QPushButton(QStringLiteral("Retry"), this);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setAccessibleName(m_retry->text());
    row->addWidget(m_retry);
    connect(m_retry, &QPushButton::clicked, this, &OfflineNote::retryRequested);
    hide();
}

void OfflineNote::showText(const QString &text)
{
    m_text->setText(text);
    setAccessibleName(text);
    show();
}

// Asks whether the note itself is hidden, so the text reads back even while the page is off
// screen. After clear() the label keeps its old words but this returns an empty string.
QString OfflineNote::text() const { return isVisibleTo(parentWidget()) ? m_text->text() : QString(); }
