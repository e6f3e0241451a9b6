/*
 * Keeps a QTabBar in step with the open sales held by a SaleTabs object, which stays the authority
 * on their order, names and contents. User actions are passed to that object, and its tabsChanged
 * signal or a change of the cart leads back to refresh(), which rewrites the bar from it. Closing
 * and renaming may have to wait for an answer, so they remember a sale by its id, not by its
 * position. The constructor leaves the bar empty: it fills on the first refresh().
 */
#include "screens/pos/till/PosTabStrip.h"

#include "core/pos/SaleTabs.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/pos/till/LineAuthorisation.h"
#include "screens/pos/till/PosQuestion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

namespace {
// The buttons show an icon and no text, so the tooltip doubles as the name a screen reader speaks.
QToolButton *stripButton(char32_t glyph, const QString &tip, const char *name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(Icons::icon(glyph));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

PosTabStrip::PosTabStrip(pos::SaleTabs *tabs, QWidget *parent)
    : QWidget(parent), m_tabs(tabs), m_tasks(new PageTasks(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    m_bar = new QTabBar(this);
    m_bar->setObjectName(QStringLiteral("saleTabs"));
    m_bar->setAccessibleName(QStringLiteral("Open sales"));
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(true);
    m_bar->setDrawBase(false);
    // Whatever moves the highlight (a click, the wheel, the arrow keys) switches the sale, so the
    // tab highlighted is always the sale on show.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when its last tab goes, and an index equal to the current sale needs
        // no switch.
        if (index >= 0 && index != m_tabs->current())
            m_tabs->switchTo(index);
    });
    row->addWidget(m_bar, 1);

    QToolButton *newTab = stripButton(Icons::Plus, QStringLiteral("New Tab"), "newTab", this);
    connect(newTab, &QToolButton::clicked, this, [this] { m_tabs->createTab(); });
    row->addWidget(newTab);
    QToolButton *menuButton = stripButton(Icons::EllipsisVertical, QStringLiteral("Tab menu"), "tabMenu", this);
    // Without InstantPopup a plain click would not open the menu; the default mode waits for a
    // long press.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    menu->addAction(QStringLiteral("Rename Current Tab"), this, &PosTabStrip::renameCurrent);
    menu->addAction(QStringLiteral("Close Other Tabs"), this, &PosTabStrip::closeOthers);
    menuButton->setMenu(menu);
    row->addWidget(menuButton);

    connect(m_tabs, &pos::SaleTabs::tabsChanged, this, &PosTabStrip::refresh);
    // The badges and dots depend on the lines of a sale, so a cart change has to redraw the strip
    // too. The cart is fetched once here, so the connection holds for that one object.
    connect(&m_tabs->cart(), &pos::Cart::changed, this, &PosTabStrip::refresh);
}

void PosTabStrip::closeTab(int index)
{
    // The method is public and tab(index) is read below, so an index outside 0 to count - 1 is
    // dropped first.
    if (index < 0 || index >= m_tabs->count())
        return;
    // With one tab left no question is put: the model is asked to close it straight away, and the
    // notice it may return is shown instead.
    const std::optional<QString> question = m_tabs->count() > 1 ? m_tabs->closeQuestion(index) : std::nullopt;
    if (!question) {
        if (auto notice = m_tabs->closeTab(index))
            showPosNotice(window(), *notice);
        return;
    }
    // The tab is found again by its id when the answer comes: the tabs may have moved meanwhile.
    const qint64 id = m_tabs->tab(index).id;
    askPos(m_tasks, Question, this, {QStringLiteral("Close Tab"), *question, {QStringLiteral("Cancel"), QStringLiteral("Close")},
                                     QStringLiteral("Close"), QStringLiteral("Cancel")},
           [this, id](const QString &answer) {
               // Answers are the button texts themselves, so this must match the "Close" in the
               // list above; another answer keeps the tab.
               if (answer != QStringLiteral("Close"))
                   return;
               for (int i = 0; i < m_tabs->count(); ++i)
                   if (m_tabs->tab(i).id == id) {
                       if (auto notice = m_tabs->closeTab(i))
                           showPosNotice(window(), *notice);
                       // Closing shifts the positions and the count, so the loop must not go on.
                       // If no id matched, the sale is already gone and nothing happens.
                       return;
                   }
           });
}

void PosTabStrip::renameCurrent()
{
    const int index = m_tabs->current();
    if (index < 0 || index >= m_tabs->count())
        return;
    const qint64 id = m_tabs->tab(index).id;
    askTabName(m_tasks, Question, this, m_tabs->tab(index).name, [this, id](const QString &name) {
        // A sale closed while its name was being typed matches no id, and the new name is dropped.
        for (int i = 0; i < m_tabs->count(); ++i)
            if (m_tabs->tab(i).id == id)
                m_tabs->rename(i, name);
    });
}

void PosTabStrip::closeOthers()
{
    const std::optional<QString> question = m_tabs->closeOthersQuestion();
    if (!question) {
        m_tabs->closeOtherTabs();
        return;
    }
    askPos(m_tasks, Question, this,
           {QStringLiteral("Close Other Tabs"), *question, {QStringLiteral("Cancel"), QStringLiteral("Close All")},
            QStringLiteral("Close All"), QStringLiteral("Cancel")},
           [this](const QString &answer) {
               // No ids are kept here: which tabs are the others is settled when the answer comes.
               if (answer == QStringLiteral("Close All"))
                   m_tabs->closeOtherTabs();
           });
}

// Builds the right-hand widget of one tab. refresh() finds the badge and the close button again by
// their object names, so those names must change in both places together.
QWidget *PosTabStrip::tabEnd(QWidget *parent)
{
    // After the name: the red badge with the number of lines, then the close mark.
    auto *end = new QWidget(parent);
    auto *row = new QHBoxLayout(end);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *badge = new QLabel(end);
    badge->setObjectName(QStringLiteral("lineCount"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 0 5px; font-size: small; "
                                        "font-weight: bold; }")
                             .arg(Theme::css(Theme::Role::ErrorFill), Theme::css(Theme::Role::OnPrimary)));
    row->addWidget(badge);
    auto *close = new QToolButton(end);
    close->setObjectName(QStringLiteral("closeTab"));
    close->setIcon(Icons::icon(Icons::Xmark));
    close->setAutoRaise(true);
    close->setIconSize(QSize(10, 10));
    close->setFocusPolicy(Qt::TabFocus);  // a tab closes from the keyboard too
    // The position is looked up at the click, because a number captured when the widget was built
    // could be out of date.
    connect(close, &QToolButton::clicked, this, [this, end] {
        for (int i = 0; i < m_bar->count(); ++i)
            if (m_bar->tabButton(i, QTabBar::RightSide) == end)
                closeTab(i);
    });
    row->addWidget(close);
    return end;
}

void PosTabStrip::refresh()
{
    // Removing tabs and setting the index would emit currentChanged, and its handler would switch
    // sales halfway through the redraw.
    const QSignalBlocker block(m_bar);
    // Surplus tabs go from the end and the rest are overwritten: with 4 tabs and 3 sales, position
    // 3 is removed and 0 to 2 take the current names.
    while (m_bar->count() > m_tabs->count())
        m_bar->removeTab(m_bar->count() - 1);
    for (int i = 0; i < m_tabs->count(); ++i) {
        const pos::PosTab tab = m_tabs->tab(i);
        if (i >= m_bar->count())
            m_bar->addTab(tab.name);
        else
            m_bar->setTabText(i, tab.name);
        // Existing end widgets are reused and only their contents change.
        if (!m_bar->tabButton(i, QTabBar::RightSide))
            m_bar->setTabButton(i, QTabBar::RightSide, tabEnd(m_bar));
        QWidget *end = m_bar->tabButton(i, QTabBar::RightSide);
        const int lines = int(tab.sale.lines.size());
        auto *badge = end->findChild<QLabel *>(QStringLiteral("lineCount"));
        badge->setText(QString::number(lines));
        badge->setVisible(lines > 0);
        end->findChild<QToolButton *>(QStringLiteral("closeTab"))->setAccessibleName(QStringLiteral("Close ") + tab.name);
        m_bar->setTabToolTip(i, tab.name);
        // What a screen reader reads of the tab: its name and its lines.
        m_bar->setAccessibleTabName(i, lines > 0 ? QStringLiteral("%1, %2 lines").arg(tab.name).arg(lines) : tab.name);
        m_bar->setTabIcon(i, tab.hasUnsavedData() ? Icons::icon(Icons::Circle, Icons::Style::Solid, Theme::color(Theme::Role::Warning))
                                                  : QIcon());
    }
    // Comes last because the index may belong to a tab added in the loop above.
    m_bar->setCurrentIndex(m_tabs->current());
}
