/*
 * Covers the whole page with a translucent child widget and lays an opaque panel over its lower
 * part. Presenting sizes the sheet to the page, and an event filter on the page repeats that at
 * each resize. The close button, Escape and clicks outside the panel all end in dismiss(), which
 * hides the sheet, emits closed() and schedules its deletion, so a sheet serves for one showing.
 */
#include "screens/partials/BottomSheet.h"

#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

BottomSheet::BottomSheet(const QString &objectName, const QString &title, QWidget *page) : QWidget(page)
{
    setObjectName(objectName);
    // A QWidget subclass paints its style sheet background only with this attribute; without it
    // the page would not be dimmed.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object alone, so the dimming colour is not inherited by the panel
    // and its children.
    setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }")
                      .arg(objectName, Theme::css(Theme::withAlpha(Theme::Role::Overlay, 0.5))));
    m_panel = new QFrame(this);
    m_panel->setObjectName(objectName + QStringLiteral("Panel"));
    m_panel->setAutoFillBackground(true);
    m_body = new QVBoxLayout(m_panel);
    m_bar = new QHBoxLayout;
    auto *close = new QToolButton(m_panel);
    close->setObjectName(QStringLiteral("closeSheetButton"));
    close->setIcon(Icons::icon(Icons::Xmark));
    close->setAccessibleName(tr("Close"));
    close->setToolTip(tr("Close"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &BottomSheet::dismiss);
    m_bar->addWidget(close);
    QLabel *heading = plainLabel(title, m_panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_bar->addWidget(heading, 1);
    m_body->addLayout(m_bar);
    page->installEventFilter(this);
}

void BottomSheet::present(QWidget *focus)
{
    place();
    show();
    raise();
    if (focus)
        focus->setFocus();
}

void BottomSheet::place()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    // For a page 600 high the panel is 540 high and starts at 60, leaving the top 60 as the dimmed
    // strip.
    const int height = int(this->height() * 0.9);
    m_panel->setGeometry(0, this->height() - height, width(), height);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only observed, so the page still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    // A click on the dimmed part above the sheet dismisses it.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::dismiss()
{
    if (m_closed)
        return;
    // Set before the signal, so a handler that calls dismiss() again returns at once and closed()
    // is emitted a single time.
    m_closed = true;
    hide();
    emit closed();
    deleteLater();
}
