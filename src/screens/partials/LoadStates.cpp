/*
 * Switches one stack between waiting, empty, records and failure views as a page reports its load.
 * The page calls showLoading, then showRecords or showFailed; whether the last showRecords had any
 * records decides if the other two may replace what is on screen.
 */
#include "screens/partials/LoadStates.h"

#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoadFailedView *failedView(const QString &text, QWidget *parent)
{
    auto *view = new LoadFailedView(parent);
    view->setError(text);
    return view;
}

LoadStates::LoadStates(QWidget *records, QWidget *empty, QWidget *parent)
    : QStackedWidget(parent), m_records(records), m_empty(empty)
{
    m_loading = loadingView(this);
    addWidget(m_loading);
    m_empty->setProperty(loadstates::emptyMark, true);
    addWidget(m_empty);
    addWidget(m_records);

    m_failed = failedView(QString(), this);
    m_error = m_failed->errorLabel();
    m_retry = m_failed->retryButton();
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
    // An empty result clears the flag, so the next showLoading or showFailed replaces the empty
    // view.
    m_hasRecords = any;
    setCurrentWidget(any ? m_records : m_empty);
}

bool LoadStates::showFailed(const QString &text)
{
    // False tells the caller that the text was not shown here and must be reported elsewhere.
    if (m_hasRecords)
        return false;
    m_failed->setError(text);
    setCurrentWidget(m_failed);
    return true;
}
