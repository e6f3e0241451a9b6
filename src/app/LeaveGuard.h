#pragma once
// A page that must not close unasked (a form with unsaved changes) holds one of these, as a child
// at any depth. The navigator's pop() and popPage() ask every guard inside the page first;
// replacing pages (a session that ended, a sign-out) asks nothing.
#include <QObject>

class LeaveGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False keeps the page where it is; the guard may then ask the user and close the page itself.
    virtual bool mayLeave() = 0;
};
