#pragma once
// A focusable panel that acts like a button: a click, Enter or Space emits activated().
#include <QFrame>
#include <QMetaMethod>

class ClickableFrame : public QFrame {
    Q_OBJECT
public:
    explicit ClickableFrame(QWidget *parent = nullptr);
    // Whether anything acts on it; a frame nobody listens to is only a decorated heading.
    bool isActionable() const { return isSignalConnected(QMetaMethod::fromSignal(&ClickableFrame::activated)); }

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
