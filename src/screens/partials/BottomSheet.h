#pragma once
// A sheet that rises over the lower 90 % of a page and dims the rest: a title bar with a close
// button, then the caller's content. A click on the dimmed part, Escape or the close button
// dismisses it, once; it follows the page's size while it is shown.
#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

class BottomSheet : public QWidget {
    Q_OBJECT
public:
    // The object name names the sheet (its panel is the name + "Panel").
    BottomSheet(const QString &objectName, const QString &title, QWidget *page);

    // The title bar: the close button and the title; further buttons go at its end.
    QHBoxLayout *titleBar() const { return m_bar; }
    // Below the title bar; the panel's widgets are children of panel().
    QVBoxLayout *body() const { return m_body; }
    QFrame *panel() const { return m_panel; }

    // Places the sheet over the page, shows it and gives the focus to the given widget.
    void present(QWidget *focus);
    void dismiss();

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();
    QFrame *m_panel;
    QHBoxLayout *m_bar;
    QVBoxLayout *m_body;
    bool m_closed = false;
};
