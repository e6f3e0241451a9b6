#pragma once
// The transient message bar at the bottom of the window (4 s unless a caller says otherwise).
// Tests read what was shown through lastText()/history().
#include <QLabel>
#include <QPointer>
#include <QTimer>

class MessageBar : public QLabel {
    Q_OBJECT
public:
    enum class Kind { Plain, Error, Success };

    static void show(QWidget *anchor, const QString &text, Kind kind = Kind::Plain, int durationMs = 4000);
    static void showError(QWidget *anchor, const QString &text, int durationMs = 4000)
    { show(anchor, text, Kind::Error, durationMs); }
    static void showSuccess(QWidget *anchor, const QString &text, int durationMs = 4000)
    { show(anchor, text, Kind::Success, durationMs); }

    static QString lastText();
    static Kind lastKind();
    static QStringList history();
    static void clearHistory();

    Kind kind() const { return m_kind; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MessageBar(QWidget *window);
    void place();
    Kind m_kind = Kind::Plain;
    QTimer m_timer;
};
