#pragma once
// The transient message bar at the bottom of the window (4 s unless a caller says otherwise).
// Each message says its kind three ways: the bar's colour, an icon before the text, and what a
// screen reader gets (the text as the name, the kind as the description, an alert's role for
// errors), announced when it shows. Tests read what was shown through lastText()/history().
// The bar stands above what keeps clear of it (the bottom menu, a write's check view), and a
// click on it reaches whatever lies under it: for its seconds it never takes a control away.
#include <QLabel>
#include <QPointer>
#include <QTimer>

class MessageBar : public QLabel {
    Q_OBJECT
public:
    // Plain is information: a neutral bar with an information icon.
    enum class Kind { Info, Plain = Info, Error, Success };

    static void show(QWidget *anchor, const QString &text, Kind kind = Kind::Info, int durationMs = 4000);
    static void showError(QWidget *anchor, const QString &text, int durationMs = 4000)
    { show(anchor, text, Kind::Error, durationMs); }
    static void showSuccess(QWidget *anchor, const QString &text, int durationMs = 4000)
    { show(anchor, text, Kind::Success, durationMs); }
    // Takes down the window's bar while it shows an error that no longer holds.
    static void hideError(QWidget *anchor);
    // The bar never covers this widget while it shows: it stands above it (or, where there is no
    // room above it, lets clicks through to it as everywhere).
    static void keepClear(QWidget *widget);

    static QString lastText();
    static Kind lastKind();
    static QStringList history();
    static QList<Kind> kindHistory();  // the kind of each message of history()
    static void clearHistory();

    Kind kind() const { return m_kind; }
    // "Error", "Success" or "Information": the word a screen reader adds to the text.
    static QString kindName(Kind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit MessageBar(QWidget *window);
    void place();
    Kind m_kind = Kind::Info;
    QLabel *m_icon;
    QTimer m_timer;
};
