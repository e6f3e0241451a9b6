#pragma once
// The user's shortcuts in one scrolling row, with the button that edits them.
#include <QFrame>
#include "core/QuickActions.h"

class Translations;

class ShortcutsCard : public QFrame {
    Q_OBJECT
public:
    ShortcutsCard(const Translations &translations, QWidget *parent = nullptr);
    void setActions(const QList<QuickAction> &actions);

signals:
    void editRequested();
    void actionTriggered(const QuickAction &action);

private:
    QWidget *buildItem(const QuickAction &action);

    const Translations &m_translations;
    QWidget *m_row = nullptr;
    QWidget *m_scroll = nullptr;
};
