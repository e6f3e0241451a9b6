#include "screens/partials/LoadFailedView.h"

#include "screens/partials/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoadFailedView::LoadFailedView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadFailed"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("loadError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    layout->addWidget(m_error);
    m_retry = new QPushButton(QStringLiteral("Retry"), this);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setAccessibleName(m_retry->text());
    layout->addWidget(m_retry, 0, Qt::AlignCenter);
    layout->addStretch(1);
    connect(m_retry, &QPushButton::clicked, this, &LoadFailedView::retryRequested);
}

void LoadFailedView::setText(const QString &text) { m_error->setText(text); }

QString LoadFailedView::text() const { return m_error->text(); }
