#include "screens/partials/LoadFailedView.h"

#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QPushButton>
#include <QVBoxLayout>

LoadFailedView::LoadFailedView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadFailedView"));
    // The whole-page checks tell a failed load from an empty page by this mark.
    setProperty(loadstates::errorMark, true);
    auto *column = new QVBoxLayout(this);
    m_column = column;
    column->addStretch(1);
    auto *picture = new QLabel(this);
    picture->setPixmap(Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 40, Theme::color(Theme::Role::Error)));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    m_error = plainLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("loadError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    column->addWidget(m_error);
    m_retry = new QPushButton(Icons::icon(Icons::RotateRight), tr("Retry"), this);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setAccessibleName(tr("Retry"));
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_retry, &QPushButton::clicked, this, &LoadFailedView::retryRequested);
}

void LoadFailedView::setError(const QString &text)
{
    m_error->setText(text);
    // A screen reader reads the error as the view's own name, with the word that it is one: once,
    // as most failures begin with it already ("Error loading sessions: …").
    m_error->setAccessibleName(text.startsWith(tr("Error")) ? text : tr("Error: %1").arg(text));
}

QString LoadFailedView::errorText() const { return m_error->text(); }
