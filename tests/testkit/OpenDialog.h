#pragma once
// The dialog that a running coroutine opened and is waiting on.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

namespace testkit {

// Waits for a visible top-level dialog of the type; a dialog that never opens ends the test run.
template <typename Dialog>
Dialog *openDialog()
{
    Dialog *found = nullptr;
    const bool opened = QTest::qWaitFor([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    if (!opened || !found)
        qFatal("the awaited dialog never opened");
    return found;
}

// Presses the button of the message box that shows this text, as a user would; false when the
// box has no such button.
inline bool pressButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text) {
            b->click();
            return true;
        }
    return false;
}

} // namespace testkit
