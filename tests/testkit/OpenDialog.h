#pragma once
// The dialog that a running coroutine opened and is waiting on.
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testkit {

// Waits for a visible top-level dialog of the type; a dialog that never opens ends the test run.
template <typename Dialog>
Dialog *openDialog()
{
    Dialog *found = nullptr;
    QTest::qWaitFor([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    if (!found)
        qFatal("the awaited dialog never opened");
    return found;
}

} // namespace testkit
