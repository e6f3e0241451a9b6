#pragma once
// The till's questions before it drops or leaves a sale: a box with the answers as buttons,
// waited for through the page's tasks (a second press while one is open asks nothing).
//
//     askPos(m_tasks, Ask, this, {"Exit POS", text, {"Discard & Exit", "Save & Exit"}},
//            [this](const QString &answer) { ... });   // "" when the box was dismissed
#include <QString>
#include <QStringList>
#include <functional>

class PageTasks;
class QWidget;

struct PosQuestion {
    QString title;
    QString text;
    QStringList answers;  // left to right
    QString danger;       // the answer drawn red, if any
    QString cancel;       // the answer that only dismisses, if any
};

// False when a question of this kind is still open (nothing is asked then).
bool askPos(PageTasks *tasks, int kind, QWidget *parent, const PosQuestion &question,
            std::function<void(const QString &answer)> answered);

// "Rename Tab": the name typed into "Tab Name", nothing when cancelled.
bool askTabName(PageTasks *tasks, int kind, QWidget *parent, const QString &current,
                std::function<void(const QString &name)> renamed);
