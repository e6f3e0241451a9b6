#pragma once
// What the session layer reports to whoever shows pages. The core knows nothing of windows:
// when the API host refuses the session it says so here, and the UI side shows the message and
// returns to sign-in.
#include <QObject>
#include <QPointer>

class SessionEvents : public QObject {
    Q_OBJECT
public:
    static SessionEvents &instance();

signals:
    // The API host refused the session; `origin` is the page that asked, or null. Sent before
    // the session record and the preferences are cleared.
    void expired(QObject *origin, const QString &message);
    // The session record is gone and the preferences are cleared; the sign-in page comes next.
    void ended(QObject *origin);
};
