/*
 * Builds a card with a heading, an edit button and a sideways-scrolling row of shortcut tiles. The
 * constructor lays out the frame and leaves the row empty but for a trailing stretch; setActions
 * then replaces the tiles in front of that stretch, getting each from buildItem. Clicks do no work
 * here: the edit button and the tiles only turn them into signals for whoever owns the card.
 */
#include "screens/home/ShortcutsCard.h"
#include "core/Translations.h"
#include "screens/home/HomeWidgets.h"
#include "screens/home/QuickActionView.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using homeui::primaryColor;
using homeui::rgba;

// The translations are kept by reference and read again whenever tiles are built, so they must
// outlive the card.
ShortcutsCard::ShortcutsCard(const Translations &translations, QWidget *parent)
    : QFrame(parent), m_translations(translations)
{
    auto translate = [this](const QString &key) { return m_translations.translate(key); };
    makeCard(this);
    QFrame *frame = this;
    frame->setObjectName(QStringLiteral("shortcutsCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    auto *heading = plainLabel(translate(QStringLiteral("home.shortcuts")));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
    header->addWidget(heading, 1);
    auto *edit = new QToolButton(frame);
    edit->setObjectName(QStringLiteral("editShortcuts"));
    edit->setIcon(Icons::icon(0xF303));
    edit->setAutoRaise(true);
    edit->setToolTip(translate(QStringLiteral("home.edit_shortcuts")));
    // The button shows only an icon, so a screen reader needs this name.
    edit->setAccessibleName(edit->toolTip());
    connect(edit, &QToolButton::clicked, this, &ShortcutsCard::editRequested);
    header->addWidget(edit);
    column->addLayout(header);
    column->addSpacing(16);
    auto *scroll = new QScrollArea(frame);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One row of items plus room for the horizontal scroll bar.
    scroll->setFixedHeight(84 + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_row = new QWidget(scroll);
    m_row->setObjectName(QStringLiteral("shortcuts"));
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch stays the last item of the row: it pushes the tiles to the left, and setActions
    // counts on finding it there.
    row->addStretch(1);
    scroll->setWidget(m_row);
    column->addWidget(scroll);
}

void ShortcutsCard::setActions(const QList<QuickAction> &actions)
{
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    // Stops at one item, which is the trailing stretch. An empty action list therefore leaves a
    // valid, empty row.
    while (row->count() > 1) {
        QLayoutItem *item = row->takeAt(0);
        // takeAt hands over the layout item but not its widget, so both are disposed of.
        // deleteLater lets a tile whose click led here finish its signal first.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    int position = 0;
    // Made after the cards below this one (and the bottom menu), the tiles would come last in
    // the Tab order: they follow the edit button and their row, as they are drawn.
    QWidget *previous = m_scroll;
    for (const QuickAction &action : actions) {
        QWidget *item = buildItem(action);
        // Inserting comes before setTabOrder, because it puts the tile into the card's window and
        // the tab order only links widgets of one window.
        row->insertWidget(position++, item);
        QWidget::setTabOrder(previous, item);
        previous = item;
    }
}

QWidget *ShortcutsCard::buildItem(const QuickAction &action)
{
    const QString text = QuickActionView::dashboardText(action, m_translations);
    // Made without a parent; the row's layout gives it one when setActions inserts it.
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("quickAction"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    button->setToolTip(plainToolTip(text));
    button->setFixedWidth(96);  // 80 px of label and 8 px on each side
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    const QColor primary = primaryColor();
    auto *circle = new QLabel(button);
    circle->setObjectName(QStringLiteral("quickActionIcon"));
    circle->setFixedSize(44, 44);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(QuickActionView::pixmap(action, 20, Theme::color(Theme::Role::PrimaryText)));
    // The radius is half of the 44 px side, which makes the square label a circle.
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;").arg(rgba(primary, 0.08)));
    layout->addWidget(circle, 0, Qt::AlignHCenter);
    auto *label = plainLabel(QString(), button);
    label->setObjectName(QStringLiteral("quickActionLabel"));
    label->setFixedWidth(80);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 9pt;"));
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 80));
    // The label may hold a shortened text, so the whole one is kept beside it.
    label->setProperty("fullText", text);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself by its own text and icon, not by a layout inside it; without this
    // the tile could be squeezed below its contents.
    button->setMinimumHeight(layout->sizeHint().height());
    // The action is captured by value, since the caller's list may be gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, action] { emit actionTriggered(action); });
    return button;
}
