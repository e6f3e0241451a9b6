#include "screens/partials/LoadStates.h"

#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FailedView failedView(const QString &text, QWidget *parent)
{
    FailedView f;
    f.view = new QWidget(parent);
    f.view->setObjectName(QStringLiteral("loadFailed"));
    f.view->setProperty(loadstates::errorMark, true);
    f.layout = new QVBoxLayout(f.view);
    f.layout->addStretch(1);
    auto *icon = new QLabel(f.view);
    icon->setPixmap(Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 40, Theme::color(Theme::Role::Error)));
    f.layout->addWidget(icon, 0, Qt::AlignHCenter);
    f.text = plainLabel(text, f.view);
    f.text->setObjectName(QStringLiteral("loadErrorText"));
    f.text->setAccessibleName(text);
    f.text->setWordWrap(true);
    f.text->setAlignment(Qt::AlignCenter);
    f.text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    f.layout->addWidget(f.text);
    f.retry = new QPushButton(Icons::icon(Icons::RotateRight), QStringLiteral("Retry"), f.view);
    f.retry->setObjectName(QStringLiteral("retryLoad"));
    f.retry->setAccessibleName(f.retry->text());
    f.layout->addWidget(f.retry, 0, Qt::AlignHCenter);
    f.layout->addStretch(1);
    return f;
}

OfflineNote offlineNote(QWidget *parent)
{
    OfflineNote note;
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("offlineNote"));
    frame->setProperty(loadstates::errorMark, true);
    frame->setStyleSheet(QStringLiteral("QFrame#offlineNote { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(Theme::css(Theme::Role::ErrorSurface), Theme::css(Theme::Role::Error)));
    note.view = frame;
    auto *row = new QHBoxLayout(frame);
    auto *icon = new QLabel(frame);
    icon->setPixmap(Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 20, Theme::color(Theme::Role::Error)));
    row->addWidget(icon, 0, Qt::AlignTop);
    note.text = plainLabel(QString(), frame);
    note.text->setObjectName(QStringLiteral("offlineText"));
    note.text->setWordWrap(true);
    note.text->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(Theme::css(Theme::legible(Theme::color(Theme::Role::Error), Theme::color(Theme::Role::ErrorSurface)))));
    row->addWidget(note.text, 1);
    note.retry = new QPushButton(Icons::icon(Icons::RotateRight), QStringLiteral("Retry"), frame);
    note.retry->setObjectName(QStringLiteral("retryOffline"));
    note.retry->setAccessibleName(note.retry->text());
    row->addWidget(note.retry, 0, Qt::AlignVCenter);
    frame->hide();
    return note;
}

void OfflineNote::show(const QString &why) const
{
    text->setText(QStringLiteral("Offline: ") + why);
    text->setAccessibleName(text->text());
    view->show();
}

LoadStates::LoadStates(QWidget *records, QWidget *empty, QWidget *parent)
    : QStackedWidget(parent), m_records(records), m_empty(empty)
{
    m_loading = loadingView(this);
    addWidget(m_loading);
    m_empty->setProperty(loadstates::emptyMark, true);
    addWidget(m_empty);
    addWidget(m_records);

    const FailedView failed = failedView(QString(), this);
    m_failed = failed.view;
    m_error = failed.text;
    m_retry = failed.retry;
    addWidget(m_failed);
    connect(m_retry, &QPushButton::clicked, this, &LoadStates::retryRequested);
    setCurrentWidget(m_loading);
}

void LoadStates::showLoading()
{
    // Records already shown stay while they are read again.
    if (!m_hasRecords)
        setCurrentWidget(m_loading);
}

void LoadStates::showRecords(bool any)
{
    m_hasRecords = any;
    setCurrentWidget(any ? m_records : m_empty);
}

bool LoadStates::showFailed(const QString &text)
{
    if (m_hasRecords)
        return false;
    m_error->setText(text);
    m_error->setAccessibleName(text);
    setCurrentWidget(m_failed);
    return true;
}
