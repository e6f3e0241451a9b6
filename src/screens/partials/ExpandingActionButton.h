#pragma once
// A round button floating at the bottom-right corner of its page. Activated, it unfolds the
// page's labelled actions above itself; a second activation, Escape, or choosing an action
// folds them away again.
#include <QList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QToolButton;
class QVBoxLayout;

struct FloatingAction {
    char32_t icon;  // a code point of Icons
    QString label;
    std::function<void()> onChosen;
};

class ExpandingActionButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 16;  // from the page's right and bottom edges
    static constexpr int Diameter = 56;

    ExpandingActionButton(QWidget *page, QList<FloatingAction> actions, const QString &name = tr("Actions"));

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }
    QToolButton *mainButton() const { return m_main; }
    QList<QToolButton *> actionButtons() const { return m_children; }

signals:
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();
    QList<FloatingAction> m_actions;
    QList<QToolButton *> m_children;
    QToolButton *m_main;
    bool m_expanded = false;
};
