#pragma once
// The strip of open sales above the till: one tab per sale (a dot when it holds lines or a
// checkout state, its name, a red badge with its line count, its close mark), "New Tab", and the
// tab menu with "Rename Current Tab" and "Close Other Tabs". The highlighted tab is always the
// sale on show, however the highlight moved. Closing asks first when a sale would be dropped.
#include <QWidget>

class PageTasks;
class QTabBar;
class QToolButton;
namespace pos {
class SaleTabs;
}

class PosTabStrip : public QWidget {
    Q_OBJECT
public:
    PosTabStrip(pos::SaleTabs *tabs, QWidget *parent = nullptr);

    QTabBar *bar() const { return m_bar; }
    // The close mark of a tab: "Cannot close the last tab", or the question when it holds a sale.
    void closeTab(int index);
    void renameCurrent();
    void closeOthers();
    // Shows the tabs as they stand.
    void refresh();

private:
    QWidget *tabEnd(QWidget *parent);

    enum Ask { Question };
    pos::SaleTabs *m_tabs;
    PageTasks *m_tasks;
    QTabBar *m_bar;
};
